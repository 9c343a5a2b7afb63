/*
 * Reads one day's rows from the attendance table and adds new ones. Reading has two stages: SQL
 * narrows the rows by the date text, then each timestamp is parsed and its local date decides
 * whether the row is kept. New rows start as pending, the state in which a row without an outlet
 * is still listed.
 */
#include "store/staff/attendance_store.h"

#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "utils/iso_time.h"

#include <algorithm>

AttendanceStore::AttendanceStore(LocalDatabase &database) : m_database(database)
{ }

Result<QList<AttendanceStore::Row>> AttendanceStore::rowsOfDay(
    const std::optional<QString> &outletId, const QDate &day) const
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    // Stored texts are UTC or local; a day either side of the listed day is
    // read and each row is placed on its local day below.
    sql::Statement select = db->prepare("SELECT userId, userName, type, timestamp, photoPath FROM attendance "
                                        "WHERE (outletId = ? OR (outletId IS NULL AND sync_status = 'pending')) "
                                        "AND substr(timestamp, 1, 10) BETWEEN ? AND ? ORDER BY timestamp ASC");
    // For the 10th the window runs from the 9th to the 11th: at UTC+7, a text of 18:00 UTC on the
    // 9th is 01:00 on the 10th. Without an outletId the first parameter is NULL, which equals
    // nothing in SQL, so only pending rows without an outlet match.
    select.bindAll(outletId, day.addDays(-1).toString(Qt::ISODate), day.addDays(1).toString(Qt::ISODate));
    QList<Row> rows;
    while (true) {
        const sql::Step step = select.step();
        if (step == sql::Step::Done)
            break;
        if (step == sql::Step::Error)
            return Error { select.errorText() };
        const QString stamp = select.text(3);
        const QDateTime time = IsoTime::parse(stamp);
        // One timestamp that cannot be parsed fails the whole call, even if the row lies on a
        // neighbouring day of the window.
        if (!time.isValid())
            return Error { QStringLiteral("invalid timestamp ") + stamp };
        const QDateTime local = time.toLocalTime();
        if (local.date() != day)
            continue;
        rows.append({ select.text(0), select.text(1), select.text(2), local, select.optText(4) });
    }
    // Texts with and without a zone do not sort as text; order by the instant.
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) { return a.time < b.time; });
    return rows;
}

Result<void> AttendanceStore::insert(const QString &id, const QString &userId, const QString &userName,
    const QString &type, const QString &utcTimestamp, const std::optional<QString> &outletId)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    // The first two parameters take the same id. An absent outletId is stored as NULL.
    return db
        ->prepare("INSERT INTO attendance (id, sync_id, userId, userName, type, timestamp, photoPath, "
                  "note, outletId, sync_status, retry_count) "
                  "VALUES (?, ?, ?, ?, ?, ?, NULL, NULL, ?, 'pending', 0)")
        .bindAll(id, id, userId, userName, type, utcTimestamp, outletId)
        .exec();
}
