#pragma once

#include "models/attendance_row.h"
#include "utils/result.h"

#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class AttendanceStore;

// The clock-ins and clock-outs the attendance page reads and writes, as
// calls, so the page needs neither the database nor the store behind it.
struct AttendanceRecords
{
    // The rows of the outlet (and unsent rows without one) on the local day.
    std::function<Result<QList<AttendanceRow>>(const std::optional<QString> &outletId, const QDate &day)> rowsOfDay;
    // A new pending row.
    std::function<Result<void>(const QString &id, const QString &userId, const QString &userName, const QString &type,
        const QString &utcTimestamp, const std::optional<QString> &outletId)>
        insert;

    // The calls served by `store`, which must outlive the result.
    static AttendanceRecords over(AttendanceStore &store);
};
