#pragma once

#include "features/reports/report_load_state.h"
#include "services/reports/report_chart_entry.h"
#include "services/reports/report_config.h"

#include <QList>
#include <QVariantList>
#include <QVariantMap>

// The report list screen's state over one config: the last good result and
// its rows. A failed load keeps them but the screen shows only the error.
class ReportListScreenState : public ReportLoadState
{
    Q_OBJECT

public:
    explicit ReportListScreenState(ReportConfig config, QObject *parent = nullptr);

    const ReportConfig &config() const { return m_config; }
    const QVariantMap &data() const { return m_data; }
    const QVariantList &rows() const { return m_rows; }
    QList<ReportChartEntry> chartData() const;

protected:
    QCoro::Task<Result<QVariantMap>> fetch(QDate from, QDate to) override;
    bool take(const QVariantMap &result) override;

private:
    ReportConfig m_config;
    QVariantMap m_data;
    QVariantList m_rows;
};
