#pragma once

#include "utils/result.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class LocalDatabase;

// What the promo picker lists: the active promotions by name, and the
// product names that tell which product a product promotion covers.
class PromoPickerStore
{
public:
    struct Promo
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

    explicit PromoPickerStore(LocalDatabase &database);

    Result<QList<Promo>> activePromos() const;
    Result<QHash<QString, QString>> productNames() const;

private:
    LocalDatabase &m_database;
};
