#pragma once

#include "utils/result.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace sql {
class Database;
}

// Stock figures of products, options and raw materials. Works on the
// caller's database, so it can run inside the caller's open transaction.
class StockStore
{
public:
    explicit StockStore(sql::Database &db);

    // Moves the stock of a product by `quantity` (down when `deduct`): its
    // own stock, or the raw materials of its recipe, as one unit. A product
    // that is unknown or not tracked is left alone.
    Result<void> changeProductStock(const QString &productId, double quantity, bool deduct);
    // The same for the raw materials of an option whose stock follows a recipe.
    Result<void> changeExtraStock(const QString &extraId, double quantity, bool deduct);
    // What selling `quantity` of a line takes: its product and each chosen
    // option (listed twice, taken twice; empty ids skipped). Any failure comes
    // back, so a sale written in the caller's transaction is written with its
    // stock or not at all.
    Result<void> deductSoldLine(const QString &productId, const QStringList &optionIds, double quantity);

    // The stock report's lists, by name: products that keep a stock of their
    // own (`id`, `name`, `stock`) and every raw material (`id`, `name`,
    // `stock`, `unit`), values as stored.
    Result<QList<QVariantMap>> ownStockProducts();
    Result<QList<QVariantMap>> rawMaterialStock();

private:
    sql::Database &m_db;
};
