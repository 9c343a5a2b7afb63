#pragma once

#include <QString>

// One bar or one donut section of a report chart.
struct ReportChartEntry
{
    QString label;
    double value = 0;
    bool operator==(const ReportChartEntry &) const = default;
};
