#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// One clock-in or clock-out as kept on the till.
struct AttendanceRow
{
    QString userId;
    QString userName;
    QString type;
    QDateTime time; // local
    std::optional<QString> photoPath;
};
