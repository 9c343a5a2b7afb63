#pragma once

#include "utils/result.h"

#include <QString>
#include <QStringList>

class LocalDatabase;

namespace sql {
class Database;
}

// Keeps stock figures in step with sales: a product's own stock, or the raw
// materials of its recipe, and the raw materials of options with a recipe.
// Stock may go negative; amounts are not rounded. A failed statement is
// logged, never returned: the sale itself must go on. Only a database that
// cannot be opened (when no executor is given) comes back as an error;
// without an executor the work runs on the database the helper was built over.
//
// `dbEx` runs the work inside the caller's open transaction, so it commits
// or rolls back with it. Each product (and each option) is applied as one
// unit either way: a failure half-way through a recipe undoes that recipe's
// earlier updates instead of leaving it partly deducted.
class StockHelper
{
public:
    explicit StockHelper(LocalDatabase &database);

    Result<void> deductStock(const QString &productId, double quantity, sql::Database *dbEx = nullptr);
    Result<void> restoreStock(const QString &productId, double quantity, sql::Database *dbEx = nullptr);
    // An option chosen twice is listed, and counted, twice; empty ids are skipped.
    Result<void> deductExtrasStock(const QStringList &extraIds, double quantity);
    Result<void> restoreExtrasStock(const QStringList &extraIds, double quantity, sql::Database *dbEx = nullptr);

private:
    Result<void> changeProductStock(const QString &productId, double delta, sql::Database *dbEx, bool deduct);
    Result<void> changeExtrasStock(const QStringList &extraIds, double delta, sql::Database *dbEx, bool deduct);
    Result<sql::Database *> resolve(sql::Database *dbEx);

    LocalDatabase &m_database;
};
