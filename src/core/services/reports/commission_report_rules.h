#pragma once

#include "utils/json_util.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// What the commission report shows of the cloud's answer. The answer's
// members are read leniently: a number sent as text counts as that number,
// any other type shows "-" rather than a made-up value.
class CommissionReportRules
{
public:
    // The request's date: 5 March 2024 gives "2024-03-05".
    static QString isoDate(const QDate &date);

    // A member as a number: a number, or a text that reads as one; nullopt
    // for anything else, absent and null included.
    static std::optional<double> number(const OrderedJson &row, const char *key);
    // A member as text: a string, a number's decimal form; "-" otherwise.
    static QString text(const OrderedJson &row, const char *key);
    // Money of a member, "-" when it is not a number; absent or null is 0.
    static QString money(const OrderedJson &row, const char *key);

    // An employee row: name, "N transaksi".
    static QString employeeName(const OrderedJson &summaryRow) { return text(summaryRow, "employee_name"); }
    static QString recordCountText(const OrderedJson &summaryRow);
    // (name, total) per employee, largest first.
    static QList<QPair<QString, double>> donutEntries(const OrderedJson &summary);

    // The detail entries whose employee_id equals the row's, in received order.
    static QList<OrderedJson> entriesOf(const OrderedJson &detail, const OrderedJson &summaryRow);
    // product_name, or "Per Transaksi".
    static QString entryTitle(const OrderedJson &entry);
    // "A-1 · 15 Mar 2026 10:00 · Grup · 10%": order number, date and time of
    // its own clock fields, group when present, rate.
    static QString entrySubtitle(const OrderedJson &entry);
    // "10%" for a percentage (rounded), else the value as money.
    static QString rateText(const OrderedJson &entry);
};
