#pragma once

#include "models/stored_number.h"

#include <QString>
#include <QVariantMap>

#include <optional>

// One raw material as the raw-material page lists it and a recipe uses it.
struct RawMaterialRecord
{
    // "" when NULL.
    QString id;
    std::optional<QString> name;
    std::optional<QString> sku;
    std::optional<QString> unit;
    StoredNumber stock;
    StoredNumber cost;
    // Wins over `cost` whenever it is not NULL, a 0 included.
    StoredNumber costPrice;
    // Absent or NULL counts as tracked.
    bool isTrackingActive = true;

    static RawMaterialRecord fromRow(const QVariantMap &row);
};
