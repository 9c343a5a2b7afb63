#pragma once

class QCategoryAxis;
class QChart;

// The value axis both device-report charts share: 0 to 1.2 times the
// largest value, a dashed grid line and a compact money label every quarter
// of the largest value.
class ReportChartAxes
{
public:
    static QCategoryAxis *moneyAxis(double largest, QChart *chart);
    // A chart without frame, legend, title or margins to spare.
    static void plain(QChart *chart);
};
