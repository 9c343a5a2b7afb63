#pragma once

#include "services/reports/report_chart_entry.h"

#include <QList>
#include <QWidget>

// A card with a title over a 130 px ring (one section per entry in the
// palette's colours, its share written on it from 8 % up) beside a legend of
// the first six entries; "Belum ada data" when there is nothing above zero.
class ReportDonutChartCard : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kDonutSize = 130;
    static constexpr int kHoleRadius = 34;
    static constexpr int kRingWidth = 30;
    static constexpr int kEmptyHeight = 140;

    ReportDonutChartCard(const QString &title, const QList<ReportChartEntry> &entries, QWidget *parent = nullptr);
};
