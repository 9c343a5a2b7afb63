/*
 * Supplies the quick date ranges: their order, their Indonesian labels and the dates they stand
 * for. The one-argument range() reads the clock and passes it to the two-argument one, which does
 * all the calendar work from the given moment and so gives the same result for the same input and
 * time zone.
 */
#include "services/reports/report_preset.h"

#include "utils/clock.h"

QList<ReportPreset> ReportPresets::all()
{
    return { ReportPreset::Today, ReportPreset::Yesterday, ReportPreset::Last7, ReportPreset::Last30,
        ReportPreset::ThisMonth, ReportPreset::LastMonth };
}

QString ReportPresets::label(ReportPreset preset)
{
    switch (preset) {
    case ReportPreset::Today:
        return QStringLiteral("Hari Ini");
    case ReportPreset::Yesterday:
        return QStringLiteral("Kemarin");
    case ReportPreset::Last7:
        return QStringLiteral("7 Hari Lalu");
    case ReportPreset::Last30:
        return QStringLiteral("30 Hari Lalu");
    case ReportPreset::ThisMonth:
        return QStringLiteral("Bulan Ini");
    case ReportPreset::LastMonth:
        return QStringLiteral("Bulan Lalu");
    }
    return {};
}

ReportRange ReportPresets::range(ReportPreset preset)
{
    return range(preset, Clock::now());
}

ReportRange ReportPresets::range(ReportPreset preset, const QDateTime &now)
{
    // Days step on the calendar of the local date the sales are stored in:
    // a day of 23 or 25 hours (summer time) is still one day back.
    const QDate today = now.toLocalTime().date();
    const QDate monthStart(today.year(), today.month(), 1);
    // Both ends are the start of their day, so a single-day range has equal start and end.
    const auto span = [](const QDate &first, const QDate &last) {
        return ReportRange { first.startOfDay(), last.startOfDay() };
    };
    switch (preset) {
    case ReportPreset::Today:
        return span(today, today);
    case ReportPreset::Yesterday:
        return span(today.addDays(-1), today.addDays(-1));
    // Today counts as one of the seven days, hence 6 back: on 10 May the range is 4 to 10 May.
    case ReportPreset::Last7:
        return span(today.addDays(-6), today);
    case ReportPreset::Last30:
        return span(today.addDays(-29), today);
    case ReportPreset::ThisMonth:
        return span(monthStart, today);
    case ReportPreset::LastMonth: {
        // Stepping back from the first of this month finds the right length and year: from 1
        // January it gives 31 December of the year before.
        const QDate lastDay = monthStart.addDays(-1);
        return span(QDate(lastDay.year(), lastDay.month(), 1), lastDay);
    }
    }
    return span(today, today);
}
