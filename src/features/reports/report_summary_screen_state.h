/*
 * Keeps the last accepted answer in four containers that take() replaces together, and works out
 * figures and chart entries from them at each call, so there is no derived copy to refresh after a
 * load.
 */
#pragma once

#include "features/reports/report_load_state.h"
#include "services/reports/report_chart_entry.h"
#include "services/reports/report_config.h"

#include <QList>
#include <QVariantList>
#include <QVariantMap>

// The sales summary's state: the key figures, the payment split, the best
// sellers and the daily revenue of the last good load.
class ReportSummaryScreenState : public ReportLoadState
{
    Q_OBJECT

public:
    explicit ReportSummaryScreenState(ReportConfig::Fetcher summary, QObject *parent = nullptr);

    // The four getters return references to the members, so a reference held across a successful
    // take() shows the new load's data.
    const QVariantMap &kpi() const { return m_kpi; }
    const QVariantList &payments() const { return m_payments; }
    const QVariantList &topProducts() const { return m_topProducts; }
    const QVariantList &dailyChart() const { return m_dailyChart; }

    qint64 kpiI(const QString &key) const;
    double kpiD(const QString &key) const;
    QList<ReportChartEntry> dailyBarData() const;
    QList<ReportChartEntry> paymentsDonutData() const;

protected:
    QCoro::Task<Result<QVariantMap>> fetch(QDate from, QDate to) override;
    // Returns false and leaves the members as they were when the answer can't be split into its
    // parts.
    bool take(const QVariantMap &result) override;

private:
    ReportConfig::Fetcher m_summary;
    QVariantMap m_kpi;
    QVariantList m_payments;
    QVariantList m_topProducts;
    QVariantList m_dailyChart;
};
