#pragma once

#include "models/transaction.h"
#include "services/shifts/dashboard_figures.h"
#include "ui/widgets/date_range_dialog.h"

#include <QDateTime>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class DashboardChartPanel;
class DashboardLoader;
class DashboardPaymentPanel;
class DashboardPulsingLogo;
class DashboardRecentPanel;
class DashboardSummaryCards;
class DashboardTopProducts;
class OrderProvider;
class QBoxLayout;
class QLabel;
class QScrollArea;
class QStackedWidget;
class SyncManagerService;

// The owner's and manager's first page: today's and this week's selling
// figures of this till, the payment split, charts, best sellers and the
// newest sales with a reprint. It lives as long as the shell, so its figures
// and date range do too; it reloads every 30 s and on every sync event.
class DashboardScreen : public QWidget
{
    Q_OBJECT

public:
    // What a reprint tells the dashboard; each may be empty.
    struct ReprintNotices
    {
        std::function<void()> noPrinter;
        std::function<void()> printing;
        std::function<void(bool printed)> finished;
    };
    using Range = DateRangeDialog::Range;

    struct Collaborators
    {
        // Required: the figures.
        DashboardLoader *figures = nullptr;
        // Optional: no reload on sync events without it; no table counts
        // ("0/0") without the order engine.
        SyncManagerService *sync = nullptr;
        OrderProvider *orders = nullptr;
        // The copy of a stored sale on the cashier printers; the print
        // buttons do nothing without it.
        std::function<void(const Transaction &sale, ReprintNotices notices)> reprint;
        // Seam: the shared range picker when empty.
        std::function<std::optional<Range>(QWidget *context, QDate first, QDate last, Range current)> pickRange;
        std::chrono::milliseconds refreshInterval { 30000 };
    };

    explicit DashboardScreen(Collaborators collaborators, QWidget *parent = nullptr);

    bool isLoading() const { return m_loading; }
    const DashboardFigures &figures() const { return m_figures; }
    bool showsAllSales() const { return m_showAllTx; }
    QDateTime rangeStart() const { return m_txStartDate; }
    QDateTime rangeEnd() const { return m_txEndDate; }

public Q_SLOTS:
    void selectTxDateRange();
    void reprintFromDashboard(const Transaction &sale);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildHeader();
    void rebuild();
    void rebuildRecent();
    void arrange();

    Collaborators m_with;
    // The recent panel's range: today 00:00 to 23:59:59, all sales shown.
    QDateTime m_txStartDate;
    QDateTime m_txEndDate;
    bool m_showAllTx = true;
    bool m_loading = true;
    DashboardFigures m_figures;
    QTimer m_refreshTimer;

    QStackedWidget *m_stack = nullptr;
    DashboardPulsingLogo *m_logo = nullptr;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_date = nullptr;
    DashboardSummaryCards *m_cards = nullptr;
    DashboardPaymentPanel *m_payments = nullptr;
    DashboardChartPanel *m_hourly = nullptr;
    QBoxLayout *m_chartRow = nullptr;
    DashboardChartPanel *m_weekly = nullptr;
    DashboardTopProducts *m_top = nullptr;
    DashboardRecentPanel *m_recent = nullptr;
};
