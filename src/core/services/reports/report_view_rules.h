#pragma once

#include "services/reports/report_chart_entry.h"
#include "services/reports/report_config.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <utility>

// What the report screens show, decided without widgets: the range's label,
// the chart entries and the sizes the charts and the table take.
class ReportViewRules
{
public:
    // The table shows at most this many rows a page.
    static constexpr int kMaxRowsPerPage = 10;
    // The donut draws this many sections at most, its legend fewer.
    static constexpr int kDonutSections = 8;
    static constexpr int kDonutLegendRows = 6;
    // A section's share is written on it from this percentage upward.
    static constexpr double kDonutCaptionPercent = 8.0;

    // The label of the first preset whose dates (computed at `now`) are those
    // of `from` and `to`, times ignored; otherwise "Kustom (2026-03-03 —
    // 2026-03-09)".
    static QString activePresetLabel(const QDateTime &from, const QDateTime &to, const QDateTime &now);

    // The date-range picker opens on from..to, with the end never after today
    // (the picker offers nothing later) and the start never after the end.
    static std::pair<QDate, QDate> pickerInitialRange(const QDateTime &from, const QDateTime &to, const QDateTime &now);

    // The config's chart over `rows`: a donut keeps the 8 largest values (no
    // remainder section); bars run by label ascending, with a date label
    // written DD/MM. Nothing when the config asks for no chart.
    static QList<ReportChartEntry> chartEntries(const ReportConfig &config, const QVariantList &rows);

    // At least 1 and at most kMaxRowsPerPage.
    static int rowsPerPage(int rowCount);
    static int pageCount(int rowCount);

    // Bars are 14 px wide up to 10 entries, else 4 px.
    static int barWidth(int entryCount);
    // Up to 10 entries every bar is labelled; above, every (n / 8)th from
    // the first, the step kept in 1..999.
    static int barLabelStep(int entryCount);
    static bool barLabelShown(int index, int entryCount);
    // The value axis reaches 1.2 times the largest value, at least 1.
    static double barAxisMax(const QList<ReportChartEntry> &entries);

    // Whether the donut has anything to draw: entries whose sum is above 0.
    static bool donutDrawable(const QList<ReportChartEntry> &entries);
    // "37%" for a share of at least 8 percent of `sum`, else empty.
    static QString donutCaption(double value, double sum);
};
