/*
 * Reads and changes rows of `transactions`, mostly those with status 'unpaid', through one SQL
 * statement per call. A method first asks the LocalDatabase for its connection and, when there is
 * none, returns that object's last error. A failed prepare or bind surfaces later, when the
 * statement is stepped or executed, so the calls are chained without a check in between.
 */
#include "store/sales/unpaid_sale_store.h"

#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"

UnpaidSaleStore::UnpaidSaleStore(LocalDatabase &database) : m_database(database)
{ }

Result<void> UnpaidSaleStore::removeUnpaid(const QString &saleId)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    // The status test sits inside the DELETE, so a sale paid in the meantime survives. Matching no
    // row still counts as success.
    return db->prepare("DELETE FROM transactions WHERE id = ? AND status = 'unpaid'").bindAll(saleId).exec();
}

Result<void> UnpaidSaleStore::remove(const QString &saleId)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    return db->prepare("DELETE FROM transactions WHERE id = ?").bindAll(saleId).exec();
}

Result<std::optional<QString>> UnpaidSaleStore::unpaidIdWithProduct(const QString &productId)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    // json_each raises an error on malformed JSON, which would fail the whole search for one bad
    // row; the CASE gives such a row an empty list instead. The id breaks ties between equal
    // createdAt values.
    sql::Statement select
        = db->prepare("SELECT t.id FROM transactions t WHERE t.status = 'unpaid' AND EXISTS (SELECT 1 FROM json_each("
                      "CASE WHEN json_valid(t.items) THEN t.items ELSE '[]' END) AS line WHERE "
                      "json_extract(line.value, '$.productId') = ?) ORDER BY t.createdAt, t.id LIMIT 1");
    select.bindAll(productId);
    return select.firstText();
}

Result<QStringList> UnpaidSaleStore::unpaidIdsOfTable(const QString &tableId, const std::optional<QString> &tableName)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    // The name counts only for rows without a tableId: a row holding another table's id is left
    // out even if its tableName matches. A NULL name switches that branch off.
    sql::Statement select = db->prepare("SELECT id FROM transactions WHERE status = 'unpaid' AND (tableId = ? "
                                        "OR (tableId IS NULL AND ? IS NOT NULL AND tableName = ?))");
    select.bindAll(tableId, tableName, tableName);
    QStringList ids;
    for (sql::Step step = select.step(); step != sql::Step::Done; step = select.step()) {
        // An error halfway discards the ids gathered so far, so a caller gets the full list or
        // none.
        if (step == sql::Step::Error)
            return Error { select.errorText() };
        ids.append(select.text(0));
    }
    return ids;
}

Result<int> UnpaidSaleStore::moveTableToFreeTable(
    const QString &tableId, const std::optional<QString> &tableName, const QString &ownDeviceId)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    // Another till's mirrored row is that till's to upload.
    const Result<void> retyped
        = db->prepare(
                "UPDATE transactions SET orderType = 'free_table', tableId = NULL, tableName = NULL, "
                "sync_status = CASE WHEN ? = '' OR device_id IS NULL OR device_id = ? THEN 'pending' "
                "ELSE sync_status END "
                "WHERE status = 'unpaid' AND (tableId = ? OR (tableId IS NULL AND ? IS NOT NULL AND tableName = ?))")
              .bindAll(ownDeviceId, ownDeviceId, tableId, tableName, tableName)
              .exec();
    if (!retyped)
        return Error { retyped.errorMessage() };
    // The count belongs to the connection's latest write, so it has to be read before another
    // statement changes rows.
    return db->changes();
}
