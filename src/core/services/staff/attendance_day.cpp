/*
 * Folds the day's rows, in the order given, into one line per employee, listed by first clock-in.
 */
#include "services/staff/attendance_day.h"

#include <algorithm>

bool AttendanceDay::isClockIn(const QString &type)
{
    return type == QLatin1String("in") || type == QLatin1String("check_in");
}

bool AttendanceDay::isClockOut(const QString &type)
{
    return type == QLatin1String("out") || type == QLatin1String("check_out");
}

QList<AttendanceDay::Line> AttendanceDay::lines(const QList<AttendanceRow> &rows)
{
    QList<Line> lines;
    for (const AttendanceRow &row : rows) {
        auto at
            = std::find_if(lines.begin(), lines.end(), [&row](const Line &line) { return line.userId == row.userId; });
        if (isClockIn(row.type)) {
            Line line { row.userId, row.userName, row.time, std::nullopt, row.photoPath };
            // Replaces the whole line in place, which clears an earlier clock-out: in 08:00, out
            // 12:00, in 13:00 leaves 13:00 with no clock-out.
            if (at != lines.end())
                *at = line;
            else
                lines.append(line);
        } else if (isClockOut(row.type) && at != lines.end()) {
            // A second clock-out overwrites the first, so the latest one stands.
            at->clockOut = row.time;
            if (row.photoPath)
                at->photoPath = row.photoPath;
        }
    }
    return lines;
}
