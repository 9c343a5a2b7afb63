/*
 * Binds both attendance calls to one store by reference, so copies of the result work on that same
 * store; arguments and results pass through unchanged, errors included.
 */
#include "services/staff/attendance_records.h"

#include "store/staff/attendance_store.h"

AttendanceRecords AttendanceRecords::over(AttendanceStore &store)
{
    AttendanceRecords records;
    records.rowsOfDay
        = [&store](const std::optional<QString> &outletId, const QDate &day) { return store.rowsOfDay(outletId, day); };
    records.insert = [&store](const QString &id, const QString &userId, const QString &userName, const QString &type,
                         const QString &utcTimestamp, const std::optional<QString> &outletId) {
        return store.insert(id, userId, userName, type, utcTimestamp, outletId);
    };
    return records;
}
