/*
 * Supplies the two steps of the base class's load() from one config: fetch() passes the days to
 * the config's fetcher, and take() replaces the result and its rows together, accepting whatever
 * map arrives.
 */
#include "features/reports/report_list_screen_state.h"

#include "services/reports/report_view_rules.h"

ReportListScreenState::ReportListScreenState(ReportConfig config, QObject *parent)
    : ReportLoadState(parent), m_config(std::move(config))
{ }

QList<ReportChartEntry> ReportListScreenState::chartData() const
{
    return ReportViewRules::chartEntries(m_config, m_rows);
}

QCoro::Task<Result<QVariantMap>> ReportListScreenState::fetch(QDate from, QDate to)
{
    return m_config.fetcher(from, to);
}

bool ReportListScreenState::take(const QVariantMap &result)
{
    m_data = result;
    m_rows = m_config.rows(result);
    return true;
}
