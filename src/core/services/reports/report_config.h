#pragma once

#include "services/reports/report_column.h"
#include "utils/result.h"

#include <QCoroTask>
#include <QDate>
#include <QList>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <functional>

enum class ReportChartType { None, Donut, Bar };

// A plain-table report described as data: one generic screen shows any of
// these, and the export writes the same columns.
struct ReportConfig
{
    using Fetcher = std::function<QCoro::Task<Result<QVariantMap>>(QDate from, QDate to)>;

    QString title;
    // The key of the fetcher's result that holds the table's rows.
    QString dataKey;
    QList<ReportColumn> columns;
    // One line under the title from the whole result; empty when the report
    // has none.
    std::function<QString(const QVariantMap &result)> summaryBuilder;
    Fetcher fetcher;
    ReportChartType chartType = ReportChartType::None;
    QString chartLabelKey;
    QString chartValueKey;

    bool hasChart() const
    {
        return chartType != ReportChartType::None && !chartLabelKey.isEmpty() && !chartValueKey.isEmpty();
    }
    bool hasSummary() const { return bool(summaryBuilder); }
    QVariantList rows(const QVariantMap &result) const { return result.value(dataKey).toList(); }
};
