/*
 * Passes stock changes from sales on to StockStore and keeps its failures from reaching the sale.
 * The four public methods feed two private ones, with a flag for the direction. These first settle
 * which database to use, then let StockStore apply the product or option, logging what fails.
 */
#include "store/sales/stock_helper.h"

#include "store/database/local_database.h"
#include "store/sales/stock_store.h"
#include "utils/log.h"

StockHelper::StockHelper(LocalDatabase &database) : m_database(database)
{ }

Result<sql::Database *> StockHelper::resolve(sql::Database *dbEx)
{
    // The caller's executor goes first, so the updates stay within the transaction it has open.
    if (dbEx)
        return dbEx;
    if (sql::Database *db = m_database.database())
        return db;
    return Result<sql::Database *>::failure(m_database.lastError());
}

Result<void> StockHelper::deductStock(const QString &productId, double quantity, sql::Database *dbEx)
{
    return changeProductStock(productId, quantity, dbEx, true);
}

Result<void> StockHelper::restoreStock(const QString &productId, double quantity, sql::Database *dbEx)
{
    return changeProductStock(productId, quantity, dbEx, false);
}

Result<void> StockHelper::deductExtrasStock(const QStringList &extraIds, double quantity)
{
    // Returns before a database is looked up, so a sale without options succeeds even when none
    // can be opened.
    if (extraIds.isEmpty())
        return {};
    return changeExtrasStock(extraIds, quantity, nullptr, true);
}

Result<void> StockHelper::restoreExtrasStock(const QStringList &extraIds, double quantity, sql::Database *dbEx)
{
    if (extraIds.isEmpty())
        return {};
    return changeExtrasStock(extraIds, quantity, dbEx, false);
}

Result<void> StockHelper::changeProductStock(
    const QString &productId, double quantity, sql::Database *dbEx, bool deduct)
{
    auto resolved = resolve(dbEx);
    if (!resolved)
        return resolved.error();
    sql::Database &db = **resolved;

    // A failure ends in the debug log, so the success returned below does not prove that the stock
    // moved.
    if (auto done = StockStore(db).changeProductStock(productId, quantity, deduct); !done) {
        if (deduct)
            QIV_DEBUG("StockHelper") << "Deduct error: " + done.errorMessage();
        else
            QIV_DEBUG("StockHelper") << "Restore error: " + done.errorMessage();
    }
    return {};
}

Result<void> StockHelper::changeExtrasStock(
    const QStringList &extraIds, double quantity, sql::Database *dbEx, bool deduct)
{
    auto resolved = resolve(dbEx);
    if (!resolved)
        return resolved.error();
    sql::Database &db = **resolved;

    // Each id is its own unit, and a failed one does not stop those after it. The ids A, "", A
    // with quantity 2 move A's materials twice, by 2 portions each time.
    for (const QString &extraId : extraIds) {
        if (extraId.isEmpty())
            continue;
        if (auto done = StockStore(db).changeExtraStock(extraId, quantity, deduct); !done) {
            QIV_DEBUG("StockHelper") << QStringLiteral("%1 extras error (%2): %3")
                                            .arg(deduct ? QStringLiteral("Deduct") : QStringLiteral("Restore"), extraId,
                                                done.errorMessage());
        }
    }
    return {};
}
