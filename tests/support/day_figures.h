#pragma once

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>

class ShiftClosingRig;

// Every figure the owner reads of one day on the till of ShiftFixture
// ("DEV1", opened with Rp 500.000 by Budi), each read as its own surface
// reads it: the reports and the sales summary, the device report, the
// dashboard, the closing with its print, the drawer page, the shift history
// with its reprint and the history list. A test compares them by name
// against the figures a person works out by hand.
namespace DayFigures {

struct Day
{
    QDate day;
    // The shift's opening and the time the figures are read.
    QDateTime shiftStart;
    QDateTime readAt;
};

// How money is written: to the rupiah as shown, or as kept, fractions and all.
enum class Money { Shown, Kept };

QHash<QString, QString> read(ShiftClosingRig &rig, const Day &day, Money money);

} // namespace DayFigures
