#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Time added to a running package.
struct BillingExtensionRecord
{
    QString id;
    QString sessionId;
    qint64 extendedDurationSeconds = 0;
    // Invalid when the stored text does not read as a time.
    QDateTime extendedAt;
    std::optional<QString> cashierName;

    bool operator==(const BillingExtensionRecord &other) const = default;
};
