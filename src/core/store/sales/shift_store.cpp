#include "store/sales/shift_store.h"

#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"

ShiftStore::ShiftStore(LocalDatabase &database) : m_database(database)
{ }

Result<void> ShiftStore::insertClosed(const ClosedShift &shift)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    sql::Statement insert = db->prepare(
        "INSERT OR REPLACE INTO shifts (id, cashierName, startTime, endTime, startingCash, endingCash, expectedCash, "
        "actualCash, difference, totalSales, totalCash, totalNonCash, totalDiscount, totalTransactions, status, "
        "synced, sync_id, sync_status, retry_count) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, 'closed', 0, ?, 'pending', 0)");
    insert.bindAll(shift.id, shift.cashierName, shift.startTime, shift.endTime, shift.startingCash, shift.expectedCash,
        shift.expectedCash, shift.actualCash, shift.difference, shift.totalSales, shift.totalCash, shift.totalNonCash,
        shift.totalTransactions, shift.id);
    return insert.exec();
}

Result<std::optional<QVariantMap>> ShiftStore::newestOpen()
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    Result<QList<QVariantMap>> rows
        = db->prepare("SELECT * FROM shifts WHERE status = 'open' ORDER BY startTime DESC LIMIT 1").fetchAllMaps();
    if (!rows)
        return rows.error();
    if (rows->isEmpty())
        return std::optional<QVariantMap>();
    return std::optional<QVariantMap>(rows->first());
}
