#pragma once

#include <QString>

class QVBoxLayout;
class QWidget;

// What the report chart cards share around their chart: the white rounded
// card under `objectName`, its bold title, and the "Belum ada data" line
// that stands in for an empty chart.
class ReportChartCardFrame
{
public:
    // Styles `card` and gives it a column holding the title; the chart or the
    // empty line goes below.
    static QVBoxLayout *build(QWidget *card, const QString &objectName, const QString &title, int bottomMargin);
    static void addEmpty(QVBoxLayout *column, int height);
};
