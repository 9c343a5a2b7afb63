#pragma once

#include "models/category_record.h"
#include "models/delivery_price_table.h"
#include "models/delivery_service_record.h"
#include "utils/result.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class LocalDatabase;

// The rows the selling screen builds its catalogue from, read as they are
// stored. Each read is one plain SELECT; the screen decides what they mean.
class PosCatalogueStore
{
public:
    struct RecipeRow
    {
        QString rawMaterialId;
        // Absent when the column is NULL.
        std::optional<double> quantityUsed;
    };

    explicit PosCatalogueStore(LocalDatabase &database);

    // Sellable products (raw materials excluded), by sortOrder then name when
    // `bySortOrder`, else by name.
    Result<QList<QVariantMap>> products(bool bySortOrder);
    // By name.
    Result<QList<CategoryRecord>> categories();
    // The categories' names as the table holds them, unsorted: the order the
    // printer settings offer them in.
    Result<QStringList> categoryNamesAsStored();
    // Raw material id to its stock; a NULL stock reads as 0.
    Result<QHash<QString, double>> rawMaterialStock();
    // Recipe rows by product id; rows without a product id are dropped.
    Result<QHash<QString, QList<RecipeRow>>> recipes();
    // The active services by name.
    Result<QList<DeliveryServiceRecord>> activeDeliveryServices();
    // Final prices by delivery service, in table order.
    Result<DeliveryPriceTable> deliveryPrices();
    // Products linked to at least one option group.
    Result<QSet<QString>> productIdsWithExtras();

private:
    LocalDatabase &m_database;
};
