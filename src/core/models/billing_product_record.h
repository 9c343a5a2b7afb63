#pragma once

#include <QString>

#include <optional>

// A catalogue product sold by time, as the start of a billing session offers it.
struct BillingProductRecord
{
    QString id;
    QString name;
    double hourlyRate = 0;
    // The package length the start sheet proposes; none for open time only.
    std::optional<qint64> defaultDurationMinutes;

    bool operator==(const BillingProductRecord &other) const = default;
};
