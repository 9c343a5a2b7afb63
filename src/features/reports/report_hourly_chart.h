#pragma once

#include <QChartView>
#include <QList>

// Sales per hour of the device report: one bar for each hour from 08 to 23,
// the value axis to 1.2 times the largest bar with a dashed grid line every
// quarter of it, compact money on the left; touching a bar shows its hour
// and value.
class ReportHourlyChart : public QChartView
{
    Q_OBJECT

public:
    static constexpr int kHeight = 200;

    // Sixteen values, 08 to 23.
    explicit ReportHourlyChart(const QList<double> &bars, QWidget *parent = nullptr);

    // "09:00\nRp 66rb".
    static QString tooltipText(int barIndex, double value);
};
