#pragma once

#include "services/reports/report_config.h"

#include <QWidget>

class ReportConfigs;

// The main shell's reports page. For now it shows the sales summary.
class ReportsMenuScreen : public QWidget
{
    Q_OBJECT

public:
    struct Collaborators
    {
        // LocalReportService::summary of the till.
        ReportConfig::Fetcher summary;
        // The plain-table reports the page offers.
        const ReportConfigs *configs = nullptr;
    };

    explicit ReportsMenuScreen(Collaborators collaborators, QWidget *parent = nullptr);

private:
    Collaborators m_with;
};
