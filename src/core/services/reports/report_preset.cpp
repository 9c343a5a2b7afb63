#include "services/reports/report_preset.h"

#include "utils/clock.h"

namespace {

// Days step back as fixed durations of 86,400 s from local midnight.
constexpr qint64 kPresetDay = 86400;

} // namespace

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
    const QDateTime today(now.toLocalTime().date(), QTime(0, 0));
    const QDateTime monthStart(QDate(today.date().year(), today.date().month(), 1), QTime(0, 0));
    switch (preset) {
    case ReportPreset::Today:
        return { today, today };
    case ReportPreset::Yesterday: {
        const QDateTime yesterday = today.addSecs(-kPresetDay);
        return { yesterday, yesterday };
    }
    case ReportPreset::Last7:
        return { today.addSecs(-6 * kPresetDay), today };
    case ReportPreset::Last30:
        return { today.addSecs(-29 * kPresetDay), today };
    case ReportPreset::ThisMonth:
        return { monthStart, today };
    case ReportPreset::LastMonth: {
        const QDateTime lastDay = monthStart.addSecs(-kPresetDay);
        return { QDateTime(QDate(lastDay.date().year(), lastDay.date().month(), 1), QTime(0, 0)), lastDay };
    }
    }
    return { today, today };
}
