/*
 * Turns a report's range and rows into labels, chart entries and sizes, keeping no state between
 * calls. Rows pass through chartEntries first, and the axis and donut checks then work on lists of
 * that kind. Empty input still gives usable sizes: one row, one page and an axis up to 1.
 */
#include "services/reports/report_view_rules.h"

#include "services/reports/report_format.h"
#include "services/reports/report_preset.h"

#include <algorithm>

namespace {

QString viewIsoDate(const QDateTime &time)
{
    return time.date().toString(Qt::ISODate);
}

// A bar label that reads as a date becomes DD/MM; anything else stays.
QString barLabel(const QString &label)
{
    // "2026-03-09" gives "09/03", with or without a time after the date.
    QDate date = QDate::fromString(label, Qt::ISODate);
    if (!date.isValid())
        date = QDateTime::fromString(label, Qt::ISODate).date();
    return date.isValid() ? date.toString(QStringLiteral("dd/MM")) : label;
}

} // namespace

QString ReportViewRules::activePresetLabel(const QDateTime &from, const QDateTime &to, const QDateTime &now)
{
    const QString fromDate = viewIsoDate(from);
    const QString toDate = viewIsoDate(to);
    for (ReportPreset preset : ReportPresets::all()) {
        const ReportRange range = ReportPresets::range(preset, now);
        if (viewIsoDate(range.start) == fromDate && viewIsoDate(range.end) == toDate)
            return ReportPresets::label(preset);
    }
    return QStringLiteral("Kustom (%1 \u2014 %2)").arg(fromDate, toDate);
}

std::pair<QDate, QDate> ReportViewRules::pickerInitialRange(
    const QDateTime &from, const QDateTime &to, const QDateTime &now)
{
    // With `from` on 10 March, `to` on 31 March and `now` on 9 March, the end becomes 9 March and
    // the start is pulled back to it.
    const QDate end = std::min(to, now).date();
    return { std::min(from.date(), end), end };
}

QList<ReportChartEntry> ReportViewRules::chartEntries(const ReportConfig &config, const QVariantList &rows)
{
    if (!config.hasChart())
        return {};
    QList<ReportChartEntry> entries;
    entries.reserve(rows.size());
    for (const QVariant &item : rows) {
        const QVariantMap row = item.toMap();
        entries.append({ ReportFormat::text(row, config.chartLabelKey), row.value(config.chartValueKey).toDouble() });
    }
    if (config.chartType == ReportChartType::Donut) {
        // The sort is stable, so equal values keep their row order, which also settles a tie for
        // the last section.
        std::stable_sort(entries.begin(), entries.end(),
            [](const ReportChartEntry &a, const ReportChartEntry &b) { return a.value > b.value; });
        // Without this check, resizing would pad a short list with empty entries.
        if (entries.size() > kDonutSections)
            entries.resize(kDonutSections);
        return entries;
    }
    // Sorting must come before relabelling: ISO dates sort by time as text, but as DD/MM "01/04"
    // would land ahead of "31/03".
    std::stable_sort(entries.begin(), entries.end(),
        [](const ReportChartEntry &a, const ReportChartEntry &b) { return a.label < b.label; });
    for (ReportChartEntry &entry : entries)
        entry.label = barLabel(entry.label);
    return entries;
}

int ReportViewRules::rowsPerPage(int rowCount)
{
    return std::clamp(rowCount, 1, kMaxRowsPerPage);
}

int ReportViewRules::pageCount(int rowCount)
{
    // Rounds up: 20 rows give 29 / 10 = 2 pages, 21 rows give 3.
    return rowCount <= 0 ? 1 : (rowCount + kMaxRowsPerPage - 1) / kMaxRowsPerPage;
}

int ReportViewRules::barWidth(int entryCount)
{
    return entryCount <= 10 ? 14 : 4;
}

int ReportViewRules::barLabelStep(int entryCount)
{
    // With 31 entries the step is 3, so bars 0, 3 and so on up to 30 are labelled; 11 to 15
    // entries still give a step of 1.
    return entryCount <= 10 ? 1 : std::clamp(entryCount / 8, 1, 999);
}

bool ReportViewRules::barLabelShown(int index, int entryCount)
{
    return index % barLabelStep(entryCount) == 0;
}

double ReportViewRules::barAxisMax(const QList<ReportChartEntry> &entries)
{
    double largest = 0;
    for (const ReportChartEntry &entry : entries)
        largest = std::max(largest, entry.value);
    return std::max(1.0, largest * 1.2);
}

bool ReportViewRules::donutDrawable(const QList<ReportChartEntry> &entries)
{
    double sum = 0;
    for (const ReportChartEntry &entry : entries)
        sum += entry.value;
    return !entries.isEmpty() && sum > 0;
}

QString ReportViewRules::donutCaption(double value, double sum)
{
    if (sum <= 0)
        return {};
    const double percent = value / sum * 100.0;
    // The share is compared before rounding, so 7.9 percent stays empty although it would round to
    // 8.
    if (percent < kDonutCaptionPercent)
        return {};
    return QString::number(qRound64(percent)) + QLatin1Char('%');
}
