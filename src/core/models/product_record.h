#pragma once

#include "models/stored_number.h"

#include <QString>
#include <QVariantMap>

#include <optional>

// One stored product as the catalogue pages list and edit it. Absent and
// NULL columns keep the meaning the pages have always given them.
struct ProductRecord
{
    // "" when NULL.
    QString id;
    std::optional<QString> name;
    std::optional<QString> sku;
    // Nothing for a product outside every category.
    std::optional<QString> categoryId;
    std::optional<QString> trackingMode;
    std::optional<QString> photoPath;
    StoredNumber price;
    StoredNumber costPrice;
    StoredNumber stock;
    // Absent or NULL counts as available; only 1 is available otherwise.
    bool isAvailable = true;

    // The columns of one products row, read where the row is read: by the
    // catalogue store, and from the row the selling screen loaded when it
    // opens the product form.
    static ProductRecord fromRow(const QVariantMap &row);
};
