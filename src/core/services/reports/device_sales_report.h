#pragma once

#include "store/reports/report_store.h"
#include "utils/result.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <utility>

// The device's own sales report: one day or one month of this till's
// database, read with queries of its own rather than through the report
// engine. Pure functions over the rows read; the service runs them on a
// worker.
class DeviceSalesReport
{
public:
    struct ProductRow
    {
        QString name;
        double qty = 0;
        double revenue = 0;
    };

    // Product rows in order of first sight, with an index by name.
    struct ProductTally
    {
        QList<ProductRow> rows;
        QHash<QString, qsizetype> at;
    };

    struct Daily
    {
        double totalRevenue = 0;
        int totalTx = 0;
        double avgPerTx = 0;
        int voidCount = 0;
        double cashIn = 0;
        double cashOut = 0;
        // "HH:00" to the grand totals of that hour.
        QMap<QString, double> hourly;
        // By quantity, largest first, at most 10.
        QList<ProductRow> topProducts;

        // The drawer's cash as the day's records say it should be.
        double expectedCash() const { return cashIn + totalRevenue - cashOut; }
    };

    struct Monthly
    {
        double totalRevenue = 0;
        int totalTx = 0;
        double avgPerDay = 0;
        // Day of month and its revenue; absent when no day has sales.
        std::optional<std::pair<int, double>> bestDay;
        QMap<int, double> dailyRevenue;
        int daysInMonth = 30;
        // By revenue, largest first, at most 10.
        QList<ProductRow> topProducts;
    };

    static constexpr int kTopProducts = 10;
    // The hours that get a bar; earlier sales count everywhere else.
    static constexpr int kFirstChartHour = 8;
    static constexpr int kLastChartHour = 23;

    // The stored-time text of local midnight of `day`: "2026-12-13T00:00:00.000".
    static QString boundText(const QDate &day);
    // First day of the month of `day`.
    static QDate monthStart(const QDate &day);

    // The paid sales (SaleTakings::paidStatuses) by paid time (or creation
    // time) within the day, the day's voids by creation time, its cash
    // entries. Each sale counts what it kept (SaleTakings); a bill paid in
    // parts is one sale.
    static Daily daily(
        const QList<ReportStore::DeviceSale> &paid, int voidCount, const QList<ReportStore::DeviceCashEntry> &cash);
    // The paid sales created within the month of `month`, counted as the
    // day's; `today` decides the day count of the average.
    static Monthly monthly(const QList<ReportStore::DeviceSale> &paid, const QDate &month, const QDate &today);

    // The days the month's revenue is spread over: days begun so far in the
    // current month, every day of a past one.
    static int averageDayCount(const QDate &month, const QDate &today);
    // "HH:00" of a stored time; nullopt when it does not read as a time.
    static std::optional<QString> hourKey(const QString &storedTime);
    // --- what the screen shows -------------------------------------------------
    // "Hari Ini — 10 Mar 2026" on today, else "10 Mar 2026".
    static QString dayLabel(const QDate &selected, const QDate &today);
    // "Maret 2026".
    static QString monthLabel(const QDate &month);
    // The next day or month exists only up to today's.
    static bool canStepDay(const QDate &selected, const QDate &today) { return selected < today; }
    static bool canStepMonth(const QDate &month, const QDate &today) { return monthStart(month) < monthStart(today); }
    // One value per chart hour, 08 to 23, 0 where the hour has no sales.
    static QList<double> hourBars(const QMap<QString, double> &hourly);
    // One value per day 1..daysInMonth, 0 where the day has no sales.
    static QList<double> dayPoints(const QMap<int, double> &dailyRevenue, int daysInMonth);
    // The value axis reaches 1.2 times the largest value; grid lines stand
    // every quarter of it, every 1 when it is 0.
    static double axisTop(double largest) { return largest > 0 ? largest * 1.2 : 1; }
    static double gridStep(double largest) { return largest > 0 ? largest / 4 : 1; }

    // The sale's lines added into `tally`. A line that cannot be read ends
    // the sale's lines; earlier ones stay. The line carrying the rest of a
    // bill paid in parts is no product and is skipped.
    static void addLines(const std::optional<QString> &items, ProductTally &tally);
    // The units a refund gave back (and their price) taken out of `tally`.
    static void takeBackRefunded(const QList<TransactionItem> &refundedItems, ProductTally &tally);
};
