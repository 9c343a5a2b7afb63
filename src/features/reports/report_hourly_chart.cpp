/*
 * Draws one bar per hour from a list of values, with hour labels below and money on the left. The
 * constructor builds everything once, so new figures need a new widget. A bar's position in the
 * list is the only link to its hour: axis labels and tooltipText() both add it to the same first
 * hour, and must keep doing so to agree.
 */
#include "features/reports/report_hourly_chart.h"

#include "features/reports/report_chart_axes.h"
#include "services/reports/device_sales_report.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/currency_formatter.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QCursor>
#include <QToolTip>

#include <algorithm>

ReportHourlyChart::ReportHourlyChart(const QList<double> &bars, QWidget *parent) : QChartView(parent)
{
    setObjectName(QStringLiteral("reportHourlyChart"));
    setFixedHeight(kHeight);
    setRenderHint(QPainter::Antialiasing);
    QivTheme::setRole(this, QivTheme::Role::Clear);

    auto *chart = new QChart;
    ReportChartAxes::plain(chart);
    auto *set = new QBarSet(QString());
    set->setColor(QivTheme::primary());
    set->setBorderColor(QivTheme::primary());
    QStringList hours;
    for (int i = 0; i < bars.size(); ++i) {
        set->append(bars[i]);
        // Padded to two digits: with a first hour of 8, index 0 gives "08" and index 2 gives "10".
        // Categories on this axis must be unique, which counting up ensures.
        hours << QStringLiteral("%1").arg(DeviceSalesReport::kFirstChartHour + i, 2, 10, QLatin1Char('0'));
    }
    auto *series = new QBarSeries(chart);
    // The series takes ownership of the bar set.
    series->append(set);
    series->setBarWidth(0.6);
    chart->addSeries(series);

    auto *hourAxis = new QBarCategoryAxis(chart);
    hourAxis->append(hours);
    hourAxis->setGridLineVisible(false);
    hourAxis->setLineVisible(false);
    hourAxis->setLabelsColor(QivTheme::textSecondary());
    QFont font = hourAxis->labelsFont();
    font.setPixelSize(10);
    hourAxis->setLabelsFont(font);
    chart->addAxis(hourAxis, Qt::AlignBottom);
    // An axis has to be in the chart before a series can be attached to it.
    series->attachAxis(hourAxis);

    // The end iterator of an empty list must not be read, so no bars count as a largest value of
    // zero.
    const double largest = bars.isEmpty() ? 0 : *std::max_element(bars.cbegin(), bars.cend());
    QCategoryAxis *valueAxis = ReportChartAxes::moneyAxis(largest, chart);
    chart->addAxis(valueAxis, Qt::AlignLeft);
    series->attachAxis(valueAxis);
    setChart(chart);

    // The value is read back from the bar set, so the list need not be kept for the tooltip.
    connect(series, &QBarSeries::hovered, this, [this](bool status, int index, QBarSet *barSet) {
        if (status)
            QToolTip::showText(QCursor::pos(), tooltipText(index, barSet->at(index)), this);
        else
            QToolTip::hideText();
    });
}

// The index counts from 0 and is not checked here: with a first hour of 8, index 1 becomes
// "09:00".
QString ReportHourlyChart::tooltipText(int barIndex, double value)
{
    return QStringLiteral("%1:00\n").arg(DeviceSalesReport::kFirstChartHour + barIndex, 2, 10, QLatin1Char('0'))
        + CurrencyFormatter::formatCompact(value);
}
