#pragma once

#include "models/transaction.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The rules of the transaction history page that do not draw anything: the
// date presets, the custom range's limits, the filters in their order, and
// the small texts of the header and the active-shift banner. "now" is always
// passed in, so each rule is a plain function of its arguments.
namespace HistoryFilters {

inline constexpr int kLoadLimit = 5000;
inline constexpr int kWindowDays = 90; // the loaded window: now minus 90 days
inline constexpr int kPickerDaysBack = 89;

struct Range
{
    std::optional<QDateTime> start;
    std::optional<QDateTime> end;
    bool operator==(const Range &) const = default;
};

struct Filters
{
    QString orderType = QStringLiteral("all"); // "all", "dine_in", "takeaway", "online"
    QString status = QStringLiteral("all"); // "all", "completed", "voided", "refunded"
    Range range;
    QString search; // as typed: neither trimmed nor split into lines
    bool operator==(const Filters &) const = default;
};

// `time` with 23:59:59, its fraction of a second kept.
QDateTime endOfDay(const QDateTime &time);
QDateTime startOfDay(const QDateTime &time);

// A preset ("today", "7d", "1m", "3m") applied at `now`; "today" starts at
// the shift's start when one parses, else at 00:00. Any other preset gives
// none (the caller keeps its range).
//   "7d" at 10 Mar 14:00 -> 4 Mar 00:00 .. 10 Mar 23:59:59
std::optional<Range> presetRange(
    const QString &preset, const QDateTime &now, const std::optional<QDateTime> &shiftStart);

// The custom picker's first and last day, and whether a chosen first day
// lies before the oldest instant the till keeps (its earliest day does,
// since the picker gives days at 00:00).
QDate firstPickerDay(const QDateTime &now);
QDate lastPickerDay(const QDateTime &now);
bool startTooEarly(const QDate &start, const QDateTime &now);

// The moment a sale counts at: paid, else created.
QDateTime instantOf(const Transaction &sale);

// What the filters read of one sale, worked out once per load (on the
// loading thread): comparing local times converts them to UTC each time,
// and a search would lower-case every text again on each keystroke.
struct SaleKeys
{
    qint64 instantMs = 0; // instantOf() since the epoch; the lowest value when invalid
    QString number; // the order number, customer, table and cashier, lower-cased
    QString customer;
    QString table;
    QString cashier;
};
SaleKeys keysOf(const Transaction &sale);
QList<SaleKeys> keysOf(const QList<Transaction> &sales);

// The filters in order: held orders never show (a paid part of a bill
// paid in parts does); type and status compare exactly; no range start shows nothing; the
// instant lies within [start, end of the end's day] (the end of today when
// there is no end); the lower-cased search text is contained in the order
// number, customer, table or cashier. Gives the indexes of the sales kept,
// in the order of `sales`; `keys` are keysOf(sales).
QList<int> select(
    const QList<Transaction> &sales, const QList<SaleKeys> &keys, const Filters &filters, const QDateTime &now);
// The same, as the sales kept.
QList<Transaction> apply(const QList<Transaction> &sales, const Filters &filters, const QDateTime &now);

// Header texts.
QString presetBadge(const QString &preset); // "" for "today"
QString searchToggleText(const QString &search);
QString dateButtonText(const Range &range);

// The days the download asks the cloud for, yyyy-MM-dd; today for a
// missing bound.
std::pair<QString, QString> downloadDays(const Range &range, const QDateTime &now);
QString downloadNotice(int result);

// "2j 5m": whole hours and the non-negative remainder of whole minutes;
// a start 30 minutes ahead reads "0j 30m".
QString runningTime(const QDateTime &start, const QDateTime &now);
// "Mulai: 08:00 · Berjalan 2j 5m" and " · Modal: Rp 500.000" above 0.
QString bannerLine(const QDateTime &start, double startingCash, const QDateTime &now);

} // namespace HistoryFilters
