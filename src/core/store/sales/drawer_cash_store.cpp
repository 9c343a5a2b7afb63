/*
 * Collects the raw rows for the drawer-cash estimate and leaves the arithmetic to the caller.
 * Sales are narrowed to one cashier, while cash entries are taken from the whole table within the
 * window. Either read fails as a whole when a step fails, so no estimate is built on part of the
 * rows.
 */
#include "store/sales/drawer_cash_store.h"

#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"

DrawerCashStore::DrawerCashStore(LocalDatabase &database) : m_database(database)
{ }

Result<QList<DrawerCashStore::Sale>> DrawerCashStore::completedSalesOf(
    const QString &cashierName, const QString &from, const QString &to)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    // For cashier "X1" the prefix is "X1 (ACC: ", nine characters: "X1 (ACC: Y)" matches, "X12"
    // does not. Comparing with substr instead of LIKE keeps "%" and "_" in a name from acting as
    // wildcards.
    const QString approved = cashierName + QStringLiteral(" (ACC: ");
    sql::Statement read = db->prepare("SELECT grandTotal, payments FROM transactions "
                                      "WHERE createdAt >= ? AND createdAt <= ? AND status = 'completed' "
                                      "AND (cashierName = ? OR substr(cashierName, 1, length(?)) = ?)");
    read.bindAll(from, to, cashierName, approved, approved);
    QList<Sale> sales;
    sql::Step step = read.step();
    for (; step == sql::Step::Row; step = read.step())
        sales.append({ read.real(0), read.text(1) });
    if (step == sql::Step::Error)
        return Error { read.errorText() };
    return sales;
}

Result<QList<DrawerCashStore::Entry>> DrawerCashStore::cashEntries(const QString &from, const QString &to)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    // No filter on cashier or device_id, so the entries of everyone in this table count.
    sql::Statement read
        = db->prepare("SELECT type, amount FROM cash_register_entries WHERE createdAt >= ? AND createdAt <= ?");
    read.bindAll(from, to);
    QList<Entry> entries;
    sql::Step step = read.step();
    for (; step == sql::Step::Row; step = read.step())
        entries.append({ read.text(0), read.real(1) });
    if (step == sql::Step::Error)
        return Error { read.errorText() };
    return entries;
}
