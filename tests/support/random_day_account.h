#pragma once

#include "support/random_day.h"

#include <QList>
#include <QString>
#include <QVariant>

// What a day kept, worked out by hand from a RandomDay::Ledger, and every
// figure the till should show of it. Nothing here calls the till's own
// reading of its takings; it is plain arithmetic over the facts:
//  - a payment counts what it settled; a cash tender's change never counts;
//  - a bill paid in parts is one sale, counted by its first part; each part
//    adds the money it took, on the day and in the shift it was paid;
//  - a refund gives back its amount once; its cash share (the bill's cash in
//    the refund's proportion, in whole rupiah) leaves this till's drawer and
//    comes off the bill's cash payments, the rest off its other payments,
//    each in proportion to what they settled;
//  - the drawer holds the opening cash, the cash taken in the shift (sales
//    refunded later included), this till's cash in, less its cash out and
//    the refunds' cash shares; another till's entries are that till's;
//  - a day runs from its midnight to the next, by when a sale was paid
//    (when it was created while unpaid); a shift from its opening on.
//  - a count of sales counts bills not given back in full; the closing's
//    transactions count every order selected, each bill once.
namespace RandomDayAccount {

enum class Group { ClosingAndDrawer, History, Dashboard, Reports, Upload };
QString groupName(Group group);

struct Figure
{
    Group group;
    QString name;
    // A double for money and counts (equal to the rupiah), a QString for lists.
    QVariant value;
};

// The days whose figures are read: the day itself, and with the day's edges
// the day before and the next day; named "day", "day before", "next day".
QList<std::pair<QDate, QString>> daysRead(const RandomDay::Day &day);

// The expected figures, in a fixed order. `thisDevice` is the till's id.
QList<Figure> expected(const RandomDay::Day &day, const RandomDay::Ledger &ledger, const QString &thisDevice);

// A count of the drawer's estimate as shown, `countedOff` above or below
// it, at the close: how the closing screen ("closing count label") and its
// print ("closing count print") read the difference.
QList<Figure> expectedCount(const RandomDay::Day &day);

// The hour key ("09:00") a time falls in on the outlet's clock (UTC+7).
QString outletHourKey(const QDateTime &time);

} // namespace RandomDayAccount
