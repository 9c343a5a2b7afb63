#pragma once

#include "models/transaction.h"
#include "services/shifts/dashboard_figures.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <utility>

// What the dashboard page draws from its figures, as pure functions: the
// charts' bars and scales, the card grid, the payment split bar and the
// rows of the recent-sales panel.
namespace DashboardScreenRules {

struct Bar
{
    QString label;
    double value = 0;
    // The current hour or today's weekday.
    bool highlighted = false;
    QString tooltip;
};

// A bar chart as the widget draws it and tests read it.
struct ChartModel
{
    QList<Bar> bars;
    // Top of the vertical scale; the scale starts at 0.
    double top = 0;
    // Distance between horizontal grid lines.
    double gridStep = 0;
};

// Hours 6 to 23 of today; the scale is 1.25 x the highest bar with a grid
// line every quarter of it (every 1 when no bar has a value).
//   14:30, {"14:00": 200,000} -> bar "14" red, top 250,000, grid 50,000.
ChartModel hourlyChart(const QMap<QString, double> &hourly, const QDateTime &now);
// Monday to Sunday, today's red; the scale is 1.3 x maxWeekly with a grid
// line every million.
ChartModel weeklyChart(const std::array<double, 7> &weekly, double maxWeekly, const QDateTime &now);

// One summary card; `positive` shows the green up arrow and a green subtitle.
struct Card
{
    QString title;
    QString value;
    QString subtitle;
    bool positive = false;
};
// The six cards in order: today's sales, count, cash, tables, average, voids.
QList<Card> summaryCards(const DashboardFigures &figures, int occupiedTables, int tableCount, int reservedTables);

// Cards per row and their width-to-height ratio at an available width.
struct CardGrid
{
    int columns = 2;
    double ratio = 1.5;
};
CardGrid cardGrid(int availableWidth);
// The weekly chart stands beside the top products only above 800 px.
bool chartBesideTopProducts(int availableWidth);

// The cash / non-cash split bar: each weight is the share in per cent,
// rounded and held within 1..100, so cash keeps a sliver even at 0; the
// non-cash segment exists only when non-cash is above 0.
struct SplitBar
{
    int cashWeight = 1;
    int nonCashWeight = 0;
    // "Tunai 40%", "Non-tunai 60%".
    QString cashLegend;
    QString nonCashLegend;
};
SplitBar splitBar(double cash, double nonCash);
// A label's share of the total as the fill of its bar, held within 0.02..1.
double labelFill(double amount, double total);
// Labels by amount, highest first; equal amounts keep their order.
QList<std::pair<QString, double>> labelsByAmount(QList<std::pair<QString, double>> labels);

// The average sale, 0 without sales.
double averageSale(double total, int count);

// The recent-sales panel: the first 10 of the source when all are shown,
// else every sale created within [start, end] in source order.
QList<Transaction> recentRows(
    const QList<Transaction> &source, bool showAll, const QDateTime &start, const QDateTime &end);
// "Semua", or "03 Jan - 05 Jan".
QString rangeChipText(bool showAll, const QDateTime &start, const QDateTime &end);

enum class OrderTypeLook { DineIn, Takeaway, Online, Reservation };
OrderTypeLook orderTypeLook(const QString &orderType);
QString orderTypeLabel(OrderTypeLook look);
// "Kasir • 3 jam lalu", or "Kasir • -" for a held order.
QString rowSubtitle(const Transaction &sale);

} // namespace DashboardScreenRules
