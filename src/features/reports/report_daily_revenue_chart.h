#pragma once

#include <QChartView>
#include <QList>

// Revenue per day of the month in the device report: a line over a shaded
// area, no dots, days 1..n with labels every 5 days, the value axis to 1.2
// times the largest day with a dashed grid every quarter of it; touching the
// line shows the day and its value.
class ReportDailyRevenueChart : public QChartView
{
    Q_OBJECT

public:
    static constexpr int kHeight = 220;
    static constexpr int kLabelEvery = 5;

    // One value per day of the month, from day 1.
    explicit ReportDailyRevenueChart(const QList<double> &days, QWidget *parent = nullptr);

    // "Tgl 10\nRp 146rb".
    static QString tooltipText(int dayOfMonth, double value);
};
