/*
 * Closes shifts in two steps and reads shift rows back. insertClosed stores the summary with
 * sync_status 'closing'; releaseClosed then moves it to 'pending', or, after a cut-off close,
 * interruptedClosings finds it and dropInterrupted deletes it. That column is the state these four
 * share, so the insert has to come first. history and newestOpen use one column list and one row
 * reader, which must stay in step.
 */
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
    // REPLACE drops the old row before inserting, so a retry also resets synced and retry_count
    // and puts a released row back to 'closing'; a releaseClosed has to follow again.
    sql::Statement insert = db->prepare(
        "INSERT OR REPLACE INTO shifts (id, cashierName, startTime, endTime, startingCash, endingCash, expectedCash, "
        "actualCash, difference, totalSales, totalCash, totalNonCash, totalDiscount, totalTransactions, status, "
        "synced, sync_id, sync_status, retry_count) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'closed', 0, ?, 'closing', 0)");
    // Bound by position: expectedCash goes in twice, first as endingCash, and the id again at the
    // end as sync_id. With 500 expected and 480 counted, endingCash is 500.
    insert.bindAll(shift.id, shift.cashierName, shift.startTime, shift.endTime, shift.startingCash, shift.expectedCash,
        shift.expectedCash, shift.actualCash, shift.difference, shift.totalSales, shift.totalCash, shift.totalNonCash,
        shift.totalDiscount, shift.totalTransactions, shift.id);
    return insert.exec();
}

Result<void> ShiftStore::releaseClosed(const QString &id)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    // The 'closing' condition makes a repeated release change nothing. An update that matches no
    // row is no error in SQL, so success does not prove the shift existed.
    sql::Statement release
        = db->prepare("UPDATE shifts SET sync_status = 'pending' WHERE id = ? AND sync_status = 'closing'");
    release.bindAll(id);
    return release.exec();
}

Result<QList<ShiftStore::Interrupted>> ShiftStore::interruptedClosings()
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    sql::Statement read = db->prepare("SELECT id, startTime FROM shifts WHERE sync_status = 'closing'");
    QList<Interrupted> rows;
    sql::Step step = read.step();
    for (; step == sql::Step::Row; step = read.step())
        rows.append({ read.text(0), read.text(1) });
    // The loop ends on Done and on Error alike; without this check a read that broke off would
    // pass for a complete list.
    if (step == sql::Step::Error)
        return Error { read.errorText() };
    return rows;
}

Result<void> ShiftStore::dropInterrupted(const QString &id)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    // A row already released keeps its place even when its id is passed here.
    sql::Statement drop = db->prepare("DELETE FROM shifts WHERE id = ? AND sync_status = 'closing'");
    drop.bindAll(id);
    return drop.exec();
}

namespace {

// The columns every shift reader selects, in the order readShift takes them.
// An empty end is a shift pulled while still open: it has none.
constexpr char kShiftColumns[] = "SELECT id, cashierName, startTime, nullif(endTime, ''), status, totalSales, "
                                 "startingCash, actualCash, difference, totalTransactions FROM shifts ";

// Takes columns by position, so a change to kShiftColumns must be made here too. NULL amounts and
// counts become 0, while a NULL cashier, end or status stays none.
ShiftRecord readShift(const sql::Statement &read)
{
    ShiftRecord shift;
    shift.id = read.text(0);
    shift.cashierName = read.optText(1);
    shift.startTime = read.text(2);
    shift.endTime = read.optText(3);
    shift.status = read.optText(4);
    shift.totalSales = read.optReal(5).value_or(0);
    shift.startingCash = read.optReal(6).value_or(0);
    shift.actualCash = read.optReal(7).value_or(0);
    shift.difference = read.optReal(8).value_or(0);
    shift.totalTransactions = int(read.optInt64(9).value_or(0));
    return shift;
}

} // namespace

Result<QList<ShiftRecord>> ShiftStore::history(
    const std::optional<QString> &cashierName, const std::optional<QString> &day)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    // Constant texts only; which conditions apply is bound, not spliced.
    sql::Statement read = db->prepare(QByteArray(kShiftColumns)
        + "WHERE (? = 0 OR cashierName = ?) AND (? = 0 OR startTime LIKE ?) ORDER BY startTime DESC LIMIT ?");
    // Each filter takes two values, a flag and its text; an unset flag makes the condition true
    // for every row. The day "2024-05-01" is bound as "2024-05-01%", matching any time on that
    // day.
    read.bindAll(cashierName.has_value(), cashierName.value_or(QString()), day.has_value(),
        day.value_or(QString()) + QLatin1Char('%'), kHistoryLimit);
    QList<ShiftRecord> shifts;
    sql::Step step = read.step();
    for (; step == sql::Step::Row; step = read.step())
        shifts.append(readShift(read));
    if (step == sql::Step::Error)
        return Error { read.errorText() };
    return shifts;
}

Result<std::optional<ShiftRecord>> ShiftStore::newestOpen()
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    sql::Statement read
        = db->prepare(QByteArray(kShiftColumns) + "WHERE status = 'open' ORDER BY startTime DESC LIMIT 1");
    // One step is enough because of LIMIT 1. Done is a success holding no shift, which callers can
    // tell from a failed read.
    switch (read.step()) {
    case sql::Step::Row:
        return std::optional<ShiftRecord>(readShift(read));
    case sql::Step::Done:
        return std::optional<ShiftRecord>();
    default:
        return Error { read.errorText() };
    }
}
