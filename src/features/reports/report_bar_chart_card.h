#pragma once

#include "services/reports/report_chart_entry.h"

#include <QList>
#include <QWidget>

class QBarSeries;
class QChart;

// A card with a title over a bar chart 180 px high, one violet bar per entry
// in the given order; "Belum ada data" when there is none. Pointing at (or
// tapping) a bar shows its label and value.
class ReportBarChartCard : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kChartHeight = 180;

    // Later: the card stands at once with its title and the chart's room, and
    // the chart comes a turn of the event loop afterwards, so a screen that
    // shows a table with it never builds, lays out and paints both in one turn.
    // Such a screen fades its whole result in, the chart with it: a fade of the
    // chart's own inside it drew the bars into a fresh picture every frame.
    enum class Build { Now, Later };

    ReportBarChartCard(
        const QString &title, QList<ReportChartEntry> entries, QWidget *parent = nullptr, Build build = Build::Now);

private:
    enum class Fade { Own, ByScreen };
    QWidget *buildChart(QWidget *area, Fade fade);
    void buildChartInstead(QWidget *room);
    void fitBars();
    void showValue(int index);

    QList<ReportChartEntry> m_entries;
    QChart *m_chart = nullptr;
    QBarSeries *m_series = nullptr;
};
