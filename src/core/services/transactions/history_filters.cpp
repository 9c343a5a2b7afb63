/*
 * Turns presets and picked days into date ranges, then narrows a list of sales to those a range,
 * type, status and search text let through. Filtering runs in two stages: keysOf() prepares
 * comparable values for each sale, and select() tests them and returns indexes, so the keys can be
 * reused while the filters change. apply() does both stages in one go and returns the sales
 * themselves. The remaining functions build short display texts, and the current time comes in as
 * an argument throughout.
 */
#include "services/transactions/history_filters.h"

#include "utils/currency_formatter.h"
#include "utils/date_formatter.h"

#include <limits>

namespace HistoryFilters {

namespace {

constexpr qint64 kDaySeconds = 86400;

// Orders not paid yet. A part of a bill paid in parts ("partial") shows: it
// holds the bill's goods and took money of its own.
bool hiddenStatus(const QString &status)
{
    return status == QLatin1String("unpaid") || status == QLatin1String("pending");
}

} // namespace

// Replaces only the clock time, so the date and time zone stay: 14:05:30.250 becomes 23:59:59.250.
QDateTime endOfDay(const QDateTime &time)
{
    QDateTime end = time;
    end.setTime(QTime(23, 59, 59, time.time().msec()));
    return end;
}

QDateTime startOfDay(const QDateTime &time)
{
    QDateTime start = time;
    start.setTime(QTime(0, 0));
    return start;
}

// The shift start matters only to "today", and it is used as it is: a shift opened before midnight
// makes the range begin on the day before.
std::optional<Range> presetRange(
    const QString &preset, const QDateTime &now, const std::optional<QDateTime> &shiftStart)
{
    const QDateTime end = endOfDay(now);
    if (preset == QLatin1String("today"))
        return Range { shiftStart && shiftStart->isValid() ? *shiftStart : startOfDay(now), end };
    // -1 marks a preset not recognised. The offsets are one less than the days covered, because
    // today is one of them: 6 back gives 7 calendar days, 29 gives 30 and 89 gives 90.
    int daysBack = -1;
    if (preset == QLatin1String("7d"))
        daysBack = 6;
    else if (preset == QLatin1String("1m"))
        daysBack = 29;
    else if (preset == QLatin1String("3m"))
        daysBack = 89;
    if (daysBack < 0)
        return std::nullopt;
    // Back on the calendar, not by 24-hour steps: across a summer-time change
    // a step of 86,400 s from just after midnight lands a day too far.
    QDateTime start = now;
    start.setDate(now.date().addDays(-daysBack));
    return Range { startOfDay(start), end };
}

QDate firstPickerDay(const QDateTime &now)
{
    return now.date().addDays(-kPickerDaysBack);
}

// One day past today can be picked, so the picker spans 91 days: 89 back, today and tomorrow.
QDate lastPickerDay(const QDateTime &now)
{
    return now.date().addDays(1);
}

bool startTooEarly(const QDate &start, const QDateTime &now)
{
    QDateTime picked = now;
    picked.setDate(start);
    picked.setTime(QTime(0, 0));
    // The limit carries the time of day of `now`. At 30 Jun 14:00 it is 2 Apr 14:00, so 2 Apr at
    // 00:00 is too early while 3 Apr passes.
    return picked < now.addSecs(-kPickerDaysBack * kDaySeconds);
}

QDateTime instantOf(const Transaction &sale)
{
    return sale.paidAt ? *sale.paidAt : sale.createdAt;
}

SaleKeys keysOf(const Transaction &sale)
{
    const QDateTime instant = instantOf(sale);
    // An invalid instant gets the lowest value, so the sale falls before any valid range start.
    // Absent names become empty strings.
    return { instant.isValid() ? instant.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min(),
        sale.orderNumber.toLower(), sale.customerName ? sale.customerName->toLower() : QString(),
        sale.tableName ? sale.tableName->toLower() : QString(), sale.cashierName.toLower() };
}

QList<SaleKeys> keysOf(const QList<Transaction> &sales)
{
    QList<SaleKeys> keys;
    keys.reserve(sales.size());
    for (const Transaction &sale : sales)
        keys.append(keysOf(sale));
    return keys;
}

QList<int> select(
    const QList<Transaction> &sales, const QList<SaleKeys> &keys, const Filters &filters, const QDateTime &now)
{
    QList<int> kept;
    // The keys are matched to the sales by position, so lists of different length give an empty
    // result instead of a read past the end.
    if (!filters.range.start || keys.size() != sales.size())
        return kept;
    // An invalid bound compares below every valid instant, as QDateTime's own order has it.
    const auto msOf = [](const QDateTime &time) {
        return time.isValid() ? time.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    };
    const qint64 start = msOf(*filters.range.start);
    // The end is stretched to the end of its day, so a range ending at 10 Mar 00:00 still takes in
    // a sale of 10 Mar 15:00.
    const qint64 end = msOf(endOfDay(filters.range.end.value_or(now)));
    const bool anyType = filters.orderType == QLatin1String("all");
    const bool anyStatus = filters.status == QLatin1String("all");
    const QString needle = filters.search.toLower();
    for (int i = 0; i < sales.size(); ++i) {
        const Transaction &sale = sales.at(i);
        const SaleKeys &key = keys.at(i);
        // Tested before the status filter, so held orders stay out even when that filter names
        // their status.
        if (hiddenStatus(sale.status))
            continue;
        if (!anyType && sale.orderType != filters.orderType)
            continue;
        if (!anyStatus && sale.status != filters.status)
            continue;
        if (key.instantMs < start || key.instantMs > end)
            continue;
        // One match among the four texts is enough. Both sides are lower-cased beforehand, which
        // makes the search ignore case; an empty search lets everything through.
        if (!needle.isEmpty() && !key.number.contains(needle) && !(sale.customerName && key.customer.contains(needle))
            && !(sale.tableName && key.table.contains(needle)) && !key.cashier.contains(needle))
            continue;
        kept.append(i);
    }
    return kept;
}

QList<Transaction> apply(const QList<Transaction> &sales, const Filters &filters, const QDateTime &now)
{
    const QList<int> indexes = select(sales, keysOf(sales), filters, now);
    QList<Transaction> kept;
    kept.reserve(indexes.size());
    for (int index : indexes)
        kept.append(sales.at(index));
    return kept;
}

QString presetBadge(const QString &preset)
{
    if (preset == QLatin1String("today"))
        return {};
    if (preset == QLatin1String("7d"))
        return QStringLiteral("7H");
    if (preset == QLatin1String("1m"))
        return QStringLiteral("1B");
    if (preset == QLatin1String("3m"))
        return QStringLiteral("3B");
    // Any name not matched above counts as a custom range, an empty one included.
    return QStringLiteral("Cstm");
}

QString searchToggleText(const QString &search)
{
    return search.isEmpty() ? QStringLiteral("Cari transaksi...") : QStringLiteral("Pencarian aktif");
}

QString dateButtonText(const Range &range)
{
    // Both bounds must be set; a range with only a start still offers the date choice.
    return range.start && range.end ? QStringLiteral("Filter Aktif") : QStringLiteral("Pilih Tanggal");
}

std::pair<QString, QString> downloadDays(const Range &range, const QDateTime &now)
{
    const QString format = QStringLiteral("yyyy-MM-dd");
    return { range.start.value_or(now).date().toString(format), range.end.value_or(now).date().toString(format) };
}

QString downloadNotice(int result)
{
    // A negative result stands for failure, zero for nothing new, and a positive one is the number
    // of sales fetched.
    if (result < 0)
        return QStringLiteral("Gagal mengunduh dari server. Cek koneksi internet lalu coba lagi.");
    if (result == 0)
        return QStringLiteral("Data sudah lengkap, tidak ada transaksi baru");
    return QString::number(result) + QStringLiteral(" transaksi baru diunduh & disimpan");
}

QString runningTime(const QDateTime &start, const QDateTime &now)
{
    const qint64 seconds = start.secsTo(now);
    const qint64 hours = seconds / 3600; // whole hours, towards zero
    // In C++ the remainder keeps the sign of the dividend, so -30 % 60 is -30. Adding 60 and
    // taking the remainder again brings it into 0..59: -30 becomes 30, while 125 minutes still
    // give 5.
    const qint64 minutes = ((seconds / 60) % 60 + 60) % 60;
    return QString::number(hours) + QStringLiteral("j ") + QString::number(minutes) + QStringLiteral("m");
}

QString bannerLine(const QDateTime &start, double startingCash, const QDateTime &now)
{
    QString line = QStringLiteral("Mulai: ") + DateFormatter::formatOutletTime(start) + QStringLiteral(" · Berjalan ")
        + runningTime(start, now);
    // A starting cash of zero or below leaves the part out.
    if (startingCash > 0)
        line += QStringLiteral(" · Modal: ") + CurrencyFormatter::format(startingCash);
    return line;
}

} // namespace HistoryFilters
