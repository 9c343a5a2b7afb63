/*
 * Keeps one ReportConfig per plain-table report together in a single object. The constructor takes
 * the report service they are built over, and the getters then hand out references to the stored
 * objects without copying or rebuilding anything. Because the members are const, their values are
 * fixed at construction and a ReportConfigs can't be assigned to afterwards.
 */
#pragma once

#include "services/reports/report_config.h"

#include <QList>

class LocalReportService;

// The thirteen plain-table reports of the reports menu, built once over the
// till's report service and never changed afterwards.
class ReportConfigs
{
public:
    explicit ReportConfigs(const LocalReportService &reports);

    // The reference points into this object, so it must not be used once the ReportConfigs is
    // destroyed; the same holds for the getters below.
    const ReportConfig &products() const { return m_products; }
    const ReportConfig &topProducts() const { return m_topProducts; }
    const ReportConfig &perCashier() const { return m_perCashier; }
    const ReportConfig &cashRegister() const { return m_cashRegister; }
    const ReportConfig &voidRefund() const { return m_voidRefund; }
    const ReportConfig &extras() const { return m_extras; }
    const ReportConfig &rounding() const { return m_rounding; }
    const ReportConfig &points() const { return m_points; }
    const ReportConfig &attendance() const { return m_attendance; }
    const ReportConfig &daily() const { return m_daily; }
    const ReportConfig &orderType() const { return m_orderType; }
    const ReportConfig &category() const { return m_category; }
    const ReportConfig &payments() const { return m_payments; }

private:
    const ReportConfig m_products;
    const ReportConfig m_topProducts;
    const ReportConfig m_perCashier;
    const ReportConfig m_cashRegister;
    const ReportConfig m_voidRefund;
    const ReportConfig m_extras;
    const ReportConfig m_rounding;
    const ReportConfig m_points;
    const ReportConfig m_attendance;
    const ReportConfig m_daily;
    const ReportConfig m_orderType;
    const ReportConfig m_category;
    const ReportConfig m_payments;
};
