#pragma once

#include "features/reports/report_load_state.h"
#include "services/reports/report_config.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QGridLayout;
class QScrollArea;
class QStackedWidget;
class ReportKpiCard;
class ReportSummaryScreenState;

// "Ringkasan": eight key figures, the daily revenue, the payment split and
// the ten best sellers of a range, opening on today. It shows exactly one
// of the spinner, the error panel or the list, so no second load can start
// while one runs.
class ReportSummaryScreen : public QWidget
{
    Q_OBJECT

public:
    struct Collaborators
    {
        // LocalReportService::summary of the till.
        ReportConfig::Fetcher summary;
        // Empty: the till's range picker.
        ReportLoadState::PickDateRange pickDateRange;
        // Set when the summary is a page of its own: its title gets a back arrow that calls it.
        std::function<void()> closePage;
    };

    explicit ReportSummaryScreen(Collaborators collaborators, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    QWidget *buildList();
    QWidget *buildBestSellers(QWidget *parent);
    void layoutKpis();

    Collaborators m_with;
    ReportSummaryScreenState *m_state = nullptr;
    bool m_started = false;
    QStackedWidget *m_body = nullptr;
    QWidget *m_spinnerPage = nullptr;
    QWidget *m_errorPage = nullptr;
    QScrollArea *m_list = nullptr;
    QPointer<QWidget> m_kpiGrid;
    QGridLayout *m_kpiLayout = nullptr;
    QList<ReportKpiCard *> m_kpiCards;
    int m_kpiColumns = 0;
};
