#include "store/customers/customer_sales_store.h"

#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"

namespace {

QVariant dayOrNull(const std::optional<QDate> &day)
{
    return day ? QVariant(day->toString(QStringLiteral("yyyy-MM-dd"))) : QVariant();
}

} // namespace

CustomerSalesStore::CustomerSalesStore(LocalDatabase &database) : m_database(database)
{ }

Result<QList<QVariantMap>> CustomerSalesStore::newest(const QString &serverForm, const QString &bareForm, int limit)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Result<QList<QVariantMap>>::failure(m_database.lastError());
    return db
        ->prepare("SELECT orderNumber, grandTotal, items, createdAt FROM transactions "
                  "WHERE customerId IN (?, ?) AND status = 'completed' ORDER BY createdAt DESC LIMIT ?")
        .bindAll(serverForm, bareForm, limit)
        .fetchAllMaps();
}

Result<QList<QVariantMap>> CustomerSalesStore::between(const QString &serverForm, const QString &bareForm,
    const std::optional<QDate> &from, const std::optional<QDate> &to, int limit)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Result<QList<QVariantMap>>::failure(m_database.lastError());
    // Times are stored as local ISO text, so the first ten characters are
    // the day; comparing days keeps a sale at 23:30 on the last day.
    const QVariant fromDay = dayOrNull(from);
    const QVariant toDay = dayOrNull(to);
    return db
        ->prepare("SELECT orderNumber, grandTotal, items, createdAt FROM transactions "
                  "WHERE customerId IN (?, ?) AND status = 'completed' "
                  "AND (? IS NULL OR substr(createdAt, 1, 10) >= ?) AND (? IS NULL OR substr(createdAt, 1, 10) <= ?) "
                  "ORDER BY createdAt DESC LIMIT ?")
        .bindAll(serverForm, bareForm, fromDay, fromDay, toDay, toDay, limit)
        .fetchAllMaps();
}
