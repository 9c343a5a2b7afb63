#pragma once

#include "models/stored_number.h"

#include <QString>
#include <QVariantMap>

#include <optional>

// One promotion as the promo page lists and edits it.
struct PromoRecord
{
    QString id;
    QString name;
    QString description;
    // "percent" or "nominal"; nothing when NULL.
    std::optional<QString> type;
    // "per_transaksi" or "per_produk"; nothing when NULL or on a file
    // without the column.
    std::optional<QString> scope;
    // As stored: a JSON array of ids, an older single id, or nothing.
    std::optional<QString> productIds;
    StoredNumber value;
    StoredNumber minOrder;
    // Absent or NULL counts as active.
    bool isActive = true;
    // Local ISO times as stored; text that does not read counts as none.
    std::optional<QString> startDate;
    std::optional<QString> endDate;

    static PromoRecord fromRow(const QVariantMap &row);
};
