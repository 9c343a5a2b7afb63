#pragma once

#include "utils/result.h"

#include <QString>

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

private:
    sql::Database &m_db;
};
