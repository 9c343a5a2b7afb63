#pragma once

#include "features/dashboard/dashboard_icons.h"
#include "services/shifts/dashboard_screen_rules.h"

#include <QWidget>

class BarChartView;
class QLabel;

// A titled card around a bar chart: "Penjualan Per Jam" (with an empty text
// in place of the chart and its chip when there is nothing to draw) and
// "Penjualan Minggu Ini".
class DashboardChartPanel : public QWidget
{
    Q_OBJECT

public:
    struct Look
    {
        DashboardIcons::Shape icon;
        QString title;
        QString chip;
        // Empty: the chart is always drawn.
        QString emptyText;
        int barWidth = 14;
        int gapBelowTitle = 20;
    };

    DashboardChartPanel(const QString &objectName, Look look, QWidget *parent = nullptr);

    // `empty` shows the empty text instead of the chart and the chip.
    void setModel(DashboardScreenRules::ChartModel model, bool empty);
    BarChartView *chart() const { return m_chart; }

private:
    BarChartView *m_chart = nullptr;
    QLabel *m_chip = nullptr;
    QLabel *m_empty = nullptr;
};
