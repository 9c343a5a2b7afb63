#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// The quick date ranges of the report screens, in the order they are offered.
enum class ReportPreset { Today, Yesterday, Last7, Last30, ThisMonth, LastMonth };

// A report's range: both ends are local dates at 00:00; the reports count
// the end date in full.
struct ReportRange
{
    QDateTime start;
    QDateTime end;
    bool operator==(const ReportRange &) const = default;
};

class ReportPresets
{
public:
    static QList<ReportPreset> all();
    // "Hari Ini", "Kemarin", "7 Hari Lalu", "30 Hari Lalu", "Bulan Ini",
    // "Bulan Lalu".
    static QString label(ReportPreset preset);
    // Computed from Clock::now() at every call: a range kept from yesterday
    // would no longer be "today".
    static ReportRange range(ReportPreset preset);
    static ReportRange range(ReportPreset preset, const QDateTime &now);
};
