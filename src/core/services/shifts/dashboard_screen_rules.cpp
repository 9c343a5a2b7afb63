/*
 * Computes what the dashboard shows from figures, widths and times handed in, keeping no state
 * between calls. Chart functions return bars with their scale, card and layout functions return
 * texts and column counts, and the rest shape the payment split, the labels and the recent-sales
 * rows. The shown texts are Indonesian and are built here, with amounts and dates passed through
 * the shared formatters. Divisions are guarded against an empty total or count, so a day without
 * sales still gives drawable values.
 */
#include "services/shifts/dashboard_screen_rules.h"

#include "utils/currency_formatter.h"
#include "utils/date_formatter.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kFirstChartHour = 6;
constexpr int kShownRecent = 10;
constexpr double kWeeklyGridStep = 1000000;

// Rounds before clamping, so a share of 0.3 becomes 0 and is then lifted to 1.
int heldPercent(double share)
{
    return int(std::clamp(std::round(share), 1.0, 100.0));
}

// Divides without a check: the caller must rule out a total of 0, as splitBar() does. The text is
// not held at 1 like the weights, so a cash share of 0 reads "0%" beside a weight of 1.
QString percentText(double part, double total)
{
    return QString::number(part / total * 100, 'f', 0) + QLatin1Char('%');
}

} // namespace

namespace DashboardScreenRules {

ChartModel hourlyChart(const QMap<QString, double> &hourly, const QDateTime &now)
{
    ChartModel chart;
    double highest = 0;
    // The hour is taken in the outlet's zone. Before 06:00 it matches no bar, so none is
    // highlighted.
    const int currentHour = DateFormatter::inOutletZone(now).time().hour();
    for (int hour = kFirstChartHour; hour < 24; ++hour) {
        // The map is keyed by padded hours such as "06:00", while the bar's label is the bare "6".
        // An hour missing from the map becomes a bar of 0, so the chart keeps its 18 bars.
        const QString key = QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0'));
        const double value = hourly.value(key, 0);
        highest = std::max(highest, value);
        chart.bars.append({ QString::number(hour), value, hour == currentHour,
            key + QLatin1Char('\n') + CurrencyFormatter::formatCompact(value) });
    }
    chart.top = highest * 1.25;
    // With no sales, a quarter of the highest bar would be a step of 0, hence the fixed 1.
    chart.gridStep = highest > 0 ? highest / 4 : 1;
    return chart;
}

ChartModel weeklyChart(const std::array<double, 7> &weekly, double maxWeekly, const QDateTime &now)
{
    static const std::array<const char *, 7> kDays { "Sen", "Sel", "Rab", "Kam", "Jum", "Sab", "Min" };
    ChartModel chart;
    // Qt numbers weekdays from 1 for Monday to 7 for Sunday, hence the i + 1 in the comparison
    // below.
    const int today = now.toLocalTime().date().dayOfWeek();
    for (int i = 0; i < 7; ++i)
        chart.bars.append({ QString::fromLatin1(kDays[size_t(i)]), weekly[size_t(i)], i + 1 == today,
            CurrencyFormatter::formatCompact(weekly[size_t(i)]) });
    chart.top = maxWeekly * 1.3;
    chart.gridStep = kWeeklyGridStep;
    return chart;
}

QList<Card> summaryCards(const DashboardFigures &f, int occupiedTables, int tableCount, int reservedTables)
{
    const double average = averageSale(f.todayTotal, f.todayCount);
    // The cards follow a fixed order. The arrow for sales, cash and average depends on an amount
    // above 0, is always on for the count and tables, and is always off for voids. The count
    // card's subtitle is the length of recentTransactions, separate from todayCount.
    return {
        { QStringLiteral("Penjualan Hari Ini"), CurrencyFormatter::format(f.todayTotal),
            QStringLiteral("%1 transaksi hari ini").arg(f.todayCount), f.todayTotal > 0 },
        { QStringLiteral("Total Transaksi"), QString::number(f.todayCount),
            QStringLiteral("%1 total semua").arg(f.recentTransactions.size()), true },
        { QStringLiteral("Tunai"), CurrencyFormatter::format(f.cashTotal),
            QStringLiteral("Non-tunai: ") + CurrencyFormatter::formatCompact(f.nonCashTotal), f.cashTotal > 0 },
        { QStringLiteral("Meja Terisi"), QStringLiteral("%1/%2").arg(occupiedTables).arg(tableCount),
            QStringLiteral("%1 reserved").arg(reservedTables), true },
        { QStringLiteral("Rata-rata"), CurrencyFormatter::format(average), QStringLiteral("Per transaksi"),
            average > 0 },
        { QStringLiteral("Void"), QString::number(f.voidCount), QStringLiteral("Transaksi dibatalkan"), false },
    };
}

CardGrid cardGrid(int availableWidth)
{
    // The limits are exclusive and tested from the widest down: 901 gives six columns, 900 gives
    // three and 600 gives two.
    if (availableWidth > 900)
        return { 6, 1.2 };
    if (availableWidth > 600)
        return { 3, 1.3 };
    return { 2, 1.5 };
}

bool chartBesideTopProducts(int availableWidth)
{
    return availableWidth > 800;
}

SplitBar splitBar(double cash, double nonCash)
{
    SplitBar bar;
    const double total = cash + nonCash;
    // Returns the defaults, weights 1 and 0 with empty legends, and keeps the divisions below from
    // a total of 0.
    if (total <= 0)
        return bar;
    // The weights are rounded separately and need not add up to 100: cash 1 and non-cash 999 give
    // 1 and 100. They are proportions for the layout, not percentages to print; the legends carry
    // those.
    bar.cashWeight = heldPercent(cash / total * 100);
    bar.nonCashWeight = nonCash > 0 ? heldPercent(nonCash / total * 100) : 0;
    bar.cashLegend = QStringLiteral("Tunai ") + percentText(cash, total);
    bar.nonCashLegend = QStringLiteral("Non-tunai ") + percentText(nonCash, total);
    return bar;
}

double labelFill(double amount, double total)
{
    // A total of 0 or less counts as no share, which the clamp then lifts to the smallest fill,
    // 0.02. A label with 30 of 120 fills 0.25.
    const double share = total > 0 ? amount / total : 0;
    return std::clamp(share, 0.02, 1.0);
}

QList<std::pair<QString, double>> labelsByAmount(QList<std::pair<QString, double>> labels)
{
    // The comparison must stay strict: with >= two equal amounts would each sort before the other,
    // which std::stable_sort does not allow.
    std::stable_sort(labels.begin(), labels.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    return labels;
}

double averageSale(double total, int count)
{
    // A count of 0 or below gives 0 instead of a division.
    return count >= 1 ? total / count : 0;
}

QList<Transaction> recentRows(
    const QList<Transaction> &source, bool showAll, const QDateTime &start, const QDateTime &end)
{
    // QList::first() needs a length within the list, so a source of 4 rows asks for 4, not 10. The
    // rows are taken in the order given, without sorting.
    if (showAll)
        return source.first(std::min<qsizetype>(kShownRecent, source.size()));
    QList<Transaction> rows;
    for (const Transaction &sale : source) {
        if (sale.createdAt >= start && sale.createdAt <= end)
            rows.append(sale);
    }
    return rows;
}

QString rangeChipText(bool showAll, const QDateTime &start, const QDateTime &end)
{
    if (showAll)
        return QStringLiteral("Semua");
    return DateFormatter::formatShort(start) + QStringLiteral(" - ") + DateFormatter::formatShort(end);
}

OrderTypeLook orderTypeLook(const QString &orderType)
{
    if (orderType == QLatin1String("dine_in"))
        return OrderTypeLook::DineIn;
    if (orderType == QLatin1String("takeaway"))
        return OrderTypeLook::Takeaway;
    if (orderType == QLatin1String("online"))
        return OrderTypeLook::Online;
    // Any other text, an empty one included, takes the reservation look, so a new order type needs
    // its own test above.
    return OrderTypeLook::Reservation;
}

QString orderTypeLabel(OrderTypeLook look)
{
    switch (look) {
    case OrderTypeLook::DineIn:
        return QStringLiteral("Dine In");
    case OrderTypeLook::Takeaway:
        return QStringLiteral("Bungkus");
    case OrderTypeLook::Online:
        return QStringLiteral("Online");
    case OrderTypeLook::Reservation:
        // Leaves the switch for the return below it, which also covers a value outside the
        // enumerators.
        break;
    }
    return QStringLiteral("Reservasi");
}

QString rowSubtitle(const Transaction &sale)
{
    // The unpaid test comes first, so a held order shows no age even when it has a time. Otherwise
    // the stored time text is preferred, and createdAt is used when there is none.
    const QString age = sale.status == QLatin1String("unpaid") ? QStringLiteral("-")
        : sale.createdAtText                                   ? DateFormatter::formatRelative(*sale.createdAtText)
                                                               : DateFormatter::formatRelative(sale.createdAt);
    return sale.cashierName + QStringLiteral(" \u2022 ") + age;
}

} // namespace DashboardScreenRules
