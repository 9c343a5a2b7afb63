/*
 * Reads a customer's completed sales from the transactions table, either the newest ones or those
 * within a span of days. Both queries select the same four columns in the same order because they
 * share saleOf, which reads by position.
 */
#include "store/customers/customer_sales_store.h"

#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/row_list.h"
#include "store/sql/statement.h"

namespace {

// A row of "SELECT orderNumber, grandTotal, items, createdAt".
CustomerSaleRecord saleOf(const sql::Statement &row)
{
    // The order number may be NULL and stays optional.
    return { row.optText(0), row.real(1), row.text(2), row.text(3) };
}

// The zero-padded form makes text order equal date order: "2024-03-09" sorts before "2024-03-10".
// A missing day becomes an invalid QVariant, which the query sees as NULL.
QVariant dayOrNull(const std::optional<QDate> &day)
{
    return day ? QVariant(day->toString(QStringLiteral("yyyy-MM-dd"))) : QVariant();
}

} // namespace

CustomerSalesStore::CustomerSalesStore(LocalDatabase &database) : m_database(database)
{ }

Result<QList<CustomerSaleRecord>> CustomerSalesStore::newest(
    const QString &serverForm, const QString &bareForm, int limit)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Result<QList<CustomerSaleRecord>>::failure(m_database.lastError());
    sql::Statement select
        = db->prepare("SELECT orderNumber, grandTotal, items, createdAt FROM transactions "
                      "WHERE customerId IN (?, ?) AND status = 'completed' ORDER BY createdAt DESC LIMIT ?");
    select.bindAll(serverForm, bareForm, limit);
    return sql::rowList<CustomerSaleRecord>(select, &saleOf);
}

Result<QList<CustomerSaleRecord>> CustomerSalesStore::between(const QString &serverForm, const QString &bareForm,
    const std::optional<QDate> &from, const std::optional<QDate> &to, int limit)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Result<QList<CustomerSaleRecord>>::failure(m_database.lastError());
    // Times are stored as local ISO text, so the first ten characters are
    // the day; comparing days keeps a sale at 23:30 on the last day.
    const QVariant fromDay = dayOrNull(from);
    const QVariant toDay = dayOrNull(to);
    // Each day is bound twice, once for the NULL test and once for the comparison. With no first
    // day and a last day of 2024-03-31, the first test is true for every row and only the upper
    // bound filters. LIMIT applies after the filter and sorting, and a first day later than the
    // last gives an empty list.
    sql::Statement select = db->prepare(
        "SELECT orderNumber, grandTotal, items, createdAt FROM transactions "
        "WHERE customerId IN (?, ?) AND status = 'completed' "
        "AND (? IS NULL OR substr(createdAt, 1, 10) >= ?) AND (? IS NULL OR substr(createdAt, 1, 10) <= ?) "
        "ORDER BY createdAt DESC LIMIT ?");
    select.bindAll(serverForm, bareForm, fromDay, fromDay, toDay, toDay, limit);
    return sql::rowList<CustomerSaleRecord>(select, &saleOf);
}
