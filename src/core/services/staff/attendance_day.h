#pragma once

#include "models/attendance_row.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The attendance of one day as the till lists it: one line per employee,
// the last clock-in with the clock-out after it.
class AttendanceDay
{
public:
    struct Line
    {
        QString userId;
        QString userName;
        QDateTime clockIn;
        std::optional<QDateTime> clockOut;
        std::optional<QString> photoPath;
    };

    AttendanceDay() = delete;

    // `rows` in the order they were taken. A clock-out without an earlier
    // clock-in of that employee is left out; its photo, when it has one,
    // replaces the clock-in's.
    static QList<Line> lines(const QList<AttendanceRow> &rows);
    static bool isClockIn(const QString &type);
    static bool isClockOut(const QString &type);
};
