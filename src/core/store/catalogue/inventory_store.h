#pragma once

#include "models/inventory_source.h"
#include "utils/result.h"

#include <QString>

class LocalDatabase;

// The reads behind the inventory table. Nothing is written.
class InventoryStore
{
public:
    explicit InventoryStore(LocalDatabase &database);

    // Materials, products and recipes, the completed sales whose sale time
    // (paid, else created) is at or after `sinceIso`, and the stock_history
    // receipts created since then. A failed read of the sales or of the
    // receipts is logged and leaves what was gathered; only a failed read of
    // the materials, products or recipes is an error.
    Result<InventorySource> read(const QString &sinceIso);

private:
    LocalDatabase &m_database;
};
