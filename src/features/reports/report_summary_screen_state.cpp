/*
 * Calls the injected fetcher for a date range, unpacks a good answer into four members and lets
 * ReportSummaryRules turn those into single figures and chart entries on request.
 */
#include "features/reports/report_summary_screen_state.h"

#include "services/reports/report_summary_rules.h"

ReportSummaryScreenState::ReportSummaryScreenState(ReportConfig::Fetcher summary, QObject *parent)
    : ReportLoadState(parent), m_summary(std::move(summary))
{ }

qint64 ReportSummaryScreenState::kpiI(const QString &key) const
{
    return ReportSummaryRules::kpiI(m_kpi, key);
}

double ReportSummaryScreenState::kpiD(const QString &key) const
{
    return ReportSummaryRules::kpiD(m_kpi, key);
}

QList<ReportChartEntry> ReportSummaryScreenState::dailyBarData() const
{
    return ReportSummaryRules::dailyBarData(m_dailyChart);
}

QList<ReportChartEntry> ReportSummaryScreenState::paymentsDonutData() const
{
    return ReportSummaryRules::paymentsDonutData(m_payments);
}

QCoro::Task<Result<QVariantMap>> ReportSummaryScreenState::fetch(QDate from, QDate to)
{
    return m_summary(from, to);
}

bool ReportSummaryScreenState::take(const QVariantMap &result)
{
    // Unpacked into a local first: when the answer can't be split, the return comes before the
    // first assignment, so the previous load stays whole and figures of two ranges don't mix.
    Result<ReportSummaryRules::Parts> parts = ReportSummaryRules::parts(result);
    if (!parts)
        return false;
    m_kpi = parts->kpi;
    m_payments = parts->payments;
    m_topProducts = parts->topProducts;
    m_dailyChart = parts->dailyChart;
    return true;
}
