/*
 * Sets up the look of a chart and its money axis. The two functions are independent and keep no
 * state.
 */
#include "features/reports/report_chart_axes.h"

#include "services/reports/device_sales_report.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/currency_formatter.h"

#include <QCategoryAxis>
#include <QChart>
#include <QPen>

// The axis is a child of the chart but not yet in use: the caller still has to add it and attach
// the series.
QCategoryAxis *ReportChartAxes::moneyAxis(double largest, QChart *chart)
{
    auto *axis = new QCategoryAxis(chart);
    const double top = DeviceSalesReport::axisTop(largest);
    // Must be above 0, or the loop below would not end. With a step of 25 and a top of 120, lines
    // stand at 0, 25, 50, 75 and 100; 125 is past the limit of 120.025.
    const double step = DeviceSalesReport::gridStep(largest);
    axis->setRange(0, top);
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // A category must end above where it starts, the first one included.
    axis->setStartValue(-step / 1000);
    // Category labels must differ; the quarters of the largest value do.
    for (int line = 0; line * step <= top + step / 1000; ++line)
        axis->append(
            CurrencyFormatter::formatCompact(line * step) + QString(QChar(0x200B)).repeated(line), line * step);
    QPen grid(QivTheme::border());
    grid.setStyle(Qt::DashLine);
    axis->setGridLinePen(grid);
    axis->setLineVisible(false);
    axis->setLabelsColor(QivTheme::textSecondary());
    QFont font = axis->labelsFont();
    font.setPixelSize(10);
    axis->setLabelsFont(font);
    return axis;
}

void ReportChartAxes::plain(QChart *chart)
{
    chart->legend()->hide();
    chart->setBackgroundVisible(false);
    chart->setMargins(QMargins(0, 4, 4, 0));
    chart->setBackgroundRoundness(0);
    chart->setAnimationOptions(QChart::NoAnimation);
}
