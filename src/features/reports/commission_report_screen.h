#pragma once

#include "features/reports/commission_report_state.h"

#include <QDate>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QScrollArea;
class QStackedWidget;
class ReportQuickFilter;

// The commissions the cloud has recorded for the outlet's employees over a
// range: the total, a donut per employee, one card per employee and, on a
// tap, a sheet of that employee's entries. Every load is one request; nothing
// is kept on the till.
class CommissionReportScreen : public QWidget
{
    Q_OBJECT

public:
    using DateRange = std::pair<QDate, QDate>;
    using PickDateRange
        = std::function<std::optional<DateRange>(QWidget *context, QDate first, QDate last, DateRange current)>;

    struct Collaborators
    {
        CommissionReportState::Fetch fetch;
        std::chrono::milliseconds retryDelay = CommissionReportState::kRetryDelay;
        // Set on a page of its own: the title row's back arrow.
        std::function<void()> onBack;
        // The till's range dialog when empty.
        PickDateRange pickRange;
    };

    explicit CommissionReportScreen(Collaborators with, QWidget *parent = nullptr);

    CommissionReportState &state() { return *m_state; }

public Q_SLOTS:
    void load();
    void pickRange();
    // The sheet of the employee at `row` of the summary.
    void showDetail(int row);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    QWidget *loadedPage();

    Collaborators m_with;
    CommissionReportState *m_state = nullptr;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_error = nullptr;
    QScrollArea *m_scroll = nullptr;
    bool m_shown = false;
};
