#pragma once

#include <QString>

#include <optional>

// An active promotion as the promo picker lists it.
struct PickerPromo
{
    QString id;
    QString name;
    QString type;
    double value = 0;
    // Null reads as 0.
    double minOrder = 0;
    // Null is "per_transaksi".
    QString scope;
    std::optional<QString> productIds;
    std::optional<QString> startDate;
    std::optional<QString> endDate;
};
