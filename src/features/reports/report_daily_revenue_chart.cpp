/*
 * Plots one value per day of the month as a line with a shaded area below it. The constructor
 * builds the whole chart from the list and nothing updates it later, so other figures need a new
 * widget. Two series bound the shaded area and a third with the same points draws the line and
 * reports hovering. Both axes join the chart before the series are attached to them, and hovering
 * ends in tooltipText().
 */
#include "features/reports/report_daily_revenue_chart.h"

#include "features/reports/report_chart_axes.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/currency_formatter.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QCursor>
#include <QLineSeries>
#include <QToolTip>

#include <algorithm>
#include <cmath>

ReportDailyRevenueChart::ReportDailyRevenueChart(const QList<double> &days, QWidget *parent) : QChartView(parent)
{
    setObjectName(QStringLiteral("reportDailyRevenueChart"));
    setFixedHeight(kHeight);
    setRenderHint(QPainter::Antialiasing);
    QivTheme::setRole(this, QivTheme::Role::Clear);

    auto *chart = new QChart;
    ReportChartAxes::plain(chart);
    auto *line = new QLineSeries(chart);
    auto *floor = new QLineSeries(chart);
    for (int i = 0; i < days.size(); ++i) {
        // List index 0 is day 1, so x is the day of the month itself.
        line->append(i + 1, days[i]);
        floor->append(i + 1, 0);
    }
    // The shaded area under the line; the line is drawn over it without dots.
    auto *area = new QAreaSeries(line, floor);
    area->setColor(QivTheme::withAlpha(QivTheme::primary(), 38));
    area->setBorderColor(Qt::transparent);
    chart->addSeries(area);
    // The series given to the area only shapes its edge and is not added to the chart, so this
    // copy of its points is what gets drawn and hovered.
    auto *upper = new QLineSeries(chart);
    upper->append(line->points());
    QPen pen(QivTheme::primary());
    pen.setWidth(2);
    upper->setPen(pen);
    upper->setPointsVisible(false);
    chart->addSeries(upper);

    auto *dayAxis = new QCategoryAxis(chart);
    // An empty list still counts as one day, so the range never ends before it starts.
    const int lastDay = std::max(1, int(days.size()));
    dayAxis->setRange(1, lastDay);
    dayAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // With 31 days the labels are 5, 10 and so on to 30; fewer than five days get none.
    for (int day = kLabelEvery; day <= lastDay; day += kLabelEvery)
        dayAxis->append(QString::number(day), day);
    dayAxis->setGridLineVisible(false);
    dayAxis->setLineVisible(false);
    dayAxis->setLabelsColor(QivTheme::textSecondary());
    QFont font = dayAxis->labelsFont();
    font.setPixelSize(10);
    dayAxis->setLabelsFont(font);
    chart->addAxis(dayAxis, Qt::AlignBottom);

    // On an empty list max_element returns the end iterator, which must not be read.
    const double largest = days.isEmpty() ? 0 : *std::max_element(days.cbegin(), days.cend());
    QCategoryAxis *valueAxis = ReportChartAxes::moneyAxis(largest, chart);
    chart->addAxis(valueAxis, Qt::AlignLeft);
    // Area and line need the same two axes, or they would be scaled apart. The casts give the
    // braced list one common element type.
    for (QAbstractSeries *series : { static_cast<QAbstractSeries *>(area), static_cast<QAbstractSeries *>(upper) }) {
        series->attachAxis(dayAxis);
        series->attachAxis(valueAxis);
    }
    setChart(chart);

    // The list is captured by value because the constructor's reference may be gone by the time
    // the pointer moves.
    connect(upper, &QLineSeries::hovered, this, [this, days](const QPointF &point, bool state) {
        // The hovered point can lie between two days: x = 9.6 rounds to day 10 and reads days[9].
        const int day = int(std::lround(point.x()));
        if (state && day >= 1 && day <= days.size())
            QToolTip::showText(QCursor::pos(), tooltipText(day, days[day - 1]), this);
        else
            QToolTip::hideText();
    });
}

QString ReportDailyRevenueChart::tooltipText(int dayOfMonth, double value)
{
    return QStringLiteral("Tgl %1\n").arg(dayOfMonth) + CurrencyFormatter::formatCompact(value);
}
