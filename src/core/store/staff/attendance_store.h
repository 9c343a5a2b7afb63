#pragma once

#include "models/attendance_row.h"
#include "utils/result.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class LocalDatabase;

// Clock-ins and clock-outs kept on the till (table attendance).
class AttendanceStore
{
public:
    using Row = AttendanceRow;

    explicit AttendanceStore(LocalDatabase &database);

    // The rows of the outlet (and unsent rows without one) on the local
    // day `day`, ordered by the instant they were taken.
    Result<QList<Row>> rowsOfDay(const std::optional<QString> &outletId, const QDate &day) const;
    // A new pending row; its id is also its sync id.
    Result<void> insert(const QString &id, const QString &userId, const QString &userName, const QString &type,
        const QString &utcTimestamp, const std::optional<QString> &outletId);

private:
    LocalDatabase &m_database;
};
