/*
 * Assembles the dashboard page and keeps it current from its collaborators. Loads are requested at
 * start, on each timer tick and after each completed sync; the loader's signals end the loading
 * state and call rebuild. rebuild pushes m_figures and the order provider's table counts into the
 * panels, then arrange fits them to the width. The date range and the show-all flag affect only
 * the recent sales, which rebuildRecent can refresh alone. The loader, sync, orders, range picker
 * and reprint function are each checked before use, so the screen works without them.
 */
#include "features/dashboard/dashboard_screen.h"

#include "features/dashboard/dashboard_chart_panel.h"
#include "features/dashboard/dashboard_payment_panel.h"
#include "features/dashboard/dashboard_pulsing_logo.h"
#include "features/dashboard/dashboard_recent_panel.h"
#include "features/dashboard/dashboard_summary_cards.h"
#include "features/dashboard/dashboard_top_products.h"
#include "models/mock_data.h"
#include "orders/order_provider.h"
#include "services/shifts/dashboard_loader.h"
#include "services/shifts/dashboard_screen_rules.h"
#include "sync/sync_manager_service.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/clock.h"
#include "utils/date_formatter.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>

namespace {

// Shared by the content's layout and by arrange, which subtracts it twice from the viewport's
// width.
constexpr int kPageMargin = 20;

QDateTime dayAt(const QDate &day, const QTime &time)
{
    return QDateTime(day, time);
}

} // namespace

DashboardScreen::DashboardScreen(Collaborators collaborators, QWidget *parent)
    : QWidget(parent), m_with(std::move(collaborators))
{
    setObjectName(QStringLiteral("DashboardScreen"));
    const QDateTime now = Clock::now();
    const int ms = now.time().msec();
    // Today is the range the picker opens with until another one is chosen.
    m_txStartDate = dayAt(now.date(), QTime(0, 0, 0, ms));
    m_txEndDate = dayAt(now.date(), QTime(23, 59, 59, ms));

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    root->addWidget(m_stack);

    auto *loading = new QWidget;
    loading->setObjectName(QStringLiteral("dashboardLoading"));
    auto *loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addStretch(1);
    m_logo = new DashboardPulsingLogo(loading);
    loadingColumn->addWidget(m_logo, 0, Qt::AlignHCenter);
    loadingColumn->addSpacing(20);
    auto *loadingText = new QLabel(QStringLiteral("Memuat dashboard..."), loading);
    loadingText->setObjectName(QStringLiteral("loadingText"));
    QivTheme::setRole(loadingText, QivTheme::Role::Caption, QivTheme::FontSize::Base);
    loadingColumn->addWidget(loadingText, 0, Qt::AlignHCenter);
    loadingColumn->addStretch(1);
    // rebuild picks the pages by number, so the loading page must be added first, as 0, and the
    // scroll area second, as 1.
    m_stack->addWidget(loading);

    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("dashboardScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QivTheme::setRole(m_scroll, QivTheme::Role::ClearScroll);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("dashboardContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(kPageMargin, kPageMargin, kPageMargin, kPageMargin);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    column->addSpacing(24);
    m_cards = new DashboardSummaryCards(content);
    column->addWidget(m_cards);
    column->addSpacing(20);
    m_payments = new DashboardPaymentPanel(content);
    column->addWidget(m_payments);
    column->addSpacing(20);
    m_hourly = new DashboardChartPanel(QStringLiteral("hourly"),
        { DashboardIcons::Shape::Clock, QStringLiteral("Penjualan Per Jam"), QStringLiteral("Hari ini"),
            QStringLiteral("Belum ada data per jam"), 14, 20 },
        content);
    column->addWidget(m_hourly);
    column->addSpacing(20);
    // The row starts side by side with stretches 3 and 2 and top alignment, the same state arrange
    // sets for a wide page. The two must agree, as arrange leaves the row alone while its
    // direction is unchanged.
    m_chartRow = new QBoxLayout(QBoxLayout::LeftToRight);
    m_chartRow->setSpacing(20);
    m_weekly = new DashboardChartPanel(QStringLiteral("weekly"),
        { DashboardIcons::Shape::Analytics, QStringLiteral("Penjualan Minggu Ini"), QStringLiteral("Minggu ini"),
            QString(), 20, 24 },
        content);
    m_top = new DashboardTopProducts(content);
    m_chartRow->addWidget(m_weekly, 3, Qt::AlignTop);
    m_chartRow->addWidget(m_top, 2, Qt::AlignTop);
    column->addLayout(m_chartRow);
    column->addSpacing(24);
    m_recent = new DashboardRecentPanel(content);
    column->addWidget(m_recent);
    column->addStretch(1);
    m_scroll->setWidget(content);
    m_stack->addWidget(m_scroll);

    connect(m_recent, &DashboardRecentPanel::rangeRequested, this, &DashboardScreen::selectTxDateRange);
    // The dates are kept, so the picker next opens with the last range chosen.
    connect(m_recent, &DashboardRecentPanel::rangeCleared, this, [this] {
        m_showAllTx = true;
        rebuildRecent();
    });
    connect(m_recent, &DashboardRecentPanel::printRequested, this, &DashboardScreen::reprintFromDashboard);

    if (m_with.figures) {
        connect(m_with.figures, &DashboardLoader::loaded, this, [this](const DashboardFigures &figures) {
            // A copy is stored before rebuild, because later changes to the orders or the range
            // redraw from it without a new load.
            m_figures = figures;
            m_loading = false;
            rebuild();
        });
        // The last figures stay; only the loading state ends.
        connect(m_with.figures, &DashboardLoader::failed, this, [this] {
            m_loading = false;
            rebuild();
        });
    }
    if (m_with.sync)
        connect(m_with.sync, &SyncManagerService::onSyncComplete, this, [this] {
            // A screen can have sync but no loader, hence this second check inside the handler.
            if (m_with.figures)
                m_with.figures->requestLoad();
        });
    // Only the table counts come from the orders, so a change redraws with the figures at hand and
    // requests no load.
    if (m_with.orders)
        connect(m_with.orders, &OrderProvider::changed, this, &DashboardScreen::rebuild);
    // The timer runs from construction on, whether or not the screen is visible.
    m_refreshTimer.setInterval(m_with.refreshInterval);
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] {
        if (m_with.figures)
            m_with.figures->requestLoad();
    });
    m_refreshTimer.start();

    // rebuild writes to the panels, so they must all exist by now. The loader's signals are
    // connected before requestLoad, so that even an immediate answer is received.
    rebuild();
    if (m_with.figures)
        m_with.figures->requestLoad();
}

// The date label stays blank here. rebuild fills m_date on each pass outside loading, so the date
// moves on after midnight with the next one.
QWidget *DashboardScreen::buildHeader()
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("dashboardHeader"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new QLabel(QStringLiteral("Dashboard"));
    title->setObjectName(QStringLiteral("pageTitle"));
    title->setStyleSheet(QivTheme::titleStyle(24));
    texts->addWidget(title);
    m_date = new QLabel;
    m_date->setObjectName(QStringLiteral("dashboardDate"));
    QivTheme::setRole(m_date, QivTheme::Role::Caption, QivTheme::FontSize::Md);
    texts->addWidget(m_date);
    row->addLayout(texts);
    row->addStretch(1);
    // Always shown: it does not follow the connection.
    auto *badge = new QLabel(QStringLiteral("\u25CF Online"));
    badge->setObjectName(QStringLiteral("onlineBadge"));
    badge->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 12px; "
                                        "padding: 4px 12px; font-weight: 600; font-size: 12px; }")
                             .arg(QivTheme::hex(QivTheme::emerald()),
                                 QivTheme::withAlpha(QivTheme::emerald(), 26).name(QColor::HexArgb)));
    row->addWidget(badge, 0, Qt::AlignTop);
    return header;
}

// While loading, only the page is switched and the panels keep what they had. Otherwise all of
// them are rewritten from m_figures, with table counts of 0 when there is no order provider.
void DashboardScreen::rebuild()
{
    m_stack->setCurrentIndex(m_loading ? 0 : 1);
    if (m_loading)
        return;
    const QDateTime now = Clock::now();
    m_date->setText(DateFormatter::formatDate(now));
    int occupied = 0;
    int tables = 0;
    int reserved = 0;
    if (m_with.orders) {
        occupied = m_with.orders->occupiedTableCount();
        tables = int(m_with.orders->tables().size());
        reserved = m_with.orders->reservedTableCount();
    }
    m_cards->setCards(DashboardScreenRules::summaryCards(m_figures, occupied, tables, reserved));
    m_payments->setFigures(m_figures.cashTotal, m_figures.nonCashTotal, m_figures.paymentBreakdown);
    // The second argument is true when there are no hourly sales to plot. The weekly chart below
    // is passed false in every case, in line with the empty string it was built with.
    m_hourly->setModel(DashboardScreenRules::hourlyChart(m_figures.hourlySales, now), m_figures.hourlySales.isEmpty());
    m_weekly->setModel(DashboardScreenRules::weeklyChart(m_figures.weeklySales, m_figures.maxWeekly, now), false);
    m_top->setProducts(m_figures.topProducts);
    rebuildRecent();
    // Runs after setCards, so that the cards are arranged with their new content in place.
    arrange();
}

void DashboardScreen::rebuildRecent()
{
    // The sample sales stand in only while the till has none of its own.
    const QList<Transaction> source
        = m_figures.recentTransactions.isEmpty() ? MockData::transactions() : m_figures.recentTransactions;
    // The choice of source looks at the loaded sales before the range is applied. When the till
    // has sales but none in the range, the list comes out empty and no samples step in.
    m_recent->setRows(DashboardScreenRules::recentRows(source, m_showAllTx, m_txStartDate, m_txEndDate), m_showAllTx,
        m_txStartDate, m_txEndDate);
}

void DashboardScreen::arrange()
{
    // A viewport 1000 wide leaves 1000 - 2 * 20 = 960. The lower bound of 0 covers a viewport
    // narrower than its margins.
    const int available = std::max(0, m_scroll->viewport()->width() - 2 * kPageMargin);
    // Stays ahead of the early return below, as the cards need each new width even when the charts
    // keep their direction.
    m_cards->arrange(available);
    const bool beside = DashboardScreenRules::chartBesideTopProducts(available);
    const QBoxLayout::Direction direction = beside ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    // Each setting below lays the whole page out again, even unchanged, and
    // every reload passes here.
    if (m_chartRow->direction() == direction)
        return;
    // Once stacked, stretch factors would divide height instead of width, so both drop to 0, and
    // clearing the alignment lets each panel fill its cell.
    m_chartRow->setDirection(direction);
    m_chartRow->setStretchFactor(m_weekly, beside ? 3 : 0);
    m_chartRow->setStretchFactor(m_top, beside ? 2 : 0);
    m_chartRow->setAlignment(m_weekly, beside ? Qt::AlignTop : Qt::Alignment());
    m_chartRow->setAlignment(m_top, beside ? Qt::AlignTop : Qt::Alignment());
}

void DashboardScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

// The viewport may get its real width only when the screen is shown, so the arrangement is worked
// out again here.
void DashboardScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    arrange();
}

void DashboardScreen::selectTxDateRange()
{
    const QDateTime now = Clock::now();
    const QDate first(2024, 1, 1);
    // Adding 24 hours makes tomorrow the last day on offer: on 10 May the picker reaches 11 May.
    const QDate last = now.addMSecs(24LL * 3600 * 1000).date();
    const Range current { m_txStartDate.date(), m_txEndDate.date() };
    // A supplied pickRange takes the dialog's place. An empty result leaves the dates, the flag
    // and the list as they are.
    const std::optional<Range> chosen = m_with.pickRange ? m_with.pickRange(this, first, last, current)
                                                         : DateRangeDialog::ask(this, first, last, current);
    if (!chosen)
        return;
    // Days become times: 3 to 5 May runs from 3 May 00:00:00 to 5 May 23:59:59. Dates and flag
    // must be set before rebuildRecent, which reads all three.
    m_txStartDate = dayAt(chosen->first, QTime(0, 0));
    m_txEndDate = dayAt(chosen->second, QTime(23, 59, 59));
    m_showAllTx = false;
    rebuildRecent();
}

// Hands the sale to the reprint function with three callbacks that report progress as snack bars.
// Without that function the request is dropped silently.
void DashboardScreen::reprintFromDashboard(const Transaction &sale)
{
    if (!m_with.reprint)
        return;
    // The callbacks can outlive this screen, so they hold a QPointer, which turns null when the
    // screen is destroyed, and test it before showing anything.
    QPointer<DashboardScreen> self(this);
    // Copied because `sale` is only a reference and may be gone by the time a callback runs.
    const QString number = sale.orderNumber;
    ReprintNotices notices;
    notices.noPrinter = [self] {
        if (self)
            QivSnackBar::show(self, QStringLiteral("Printer Kasir belum dikonfigurasi."), QivDialogType::error);
    };
    notices.printing = [self, number] {
        if (self)
            QivSnackBar::showTinted(
                self, QStringLiteral("Mencetak nota %1...").arg(number), QivTheme::primary(), QivIcons::Shape::Printer);
    };
    notices.finished = [self, number](bool printed) {
        if (!self)
            return;
        if (printed)
            QivSnackBar::show(self, QStringLiteral("Struk %1 berhasil dicetak!").arg(number), QivDialogType::success);
        else
            QivSnackBar::show(self, QStringLiteral("Gagal mencetak struk %1.").arg(number), QivDialogType::error);
    };
    // `notices` is moved away here, so all its callbacks must be set before this call.
    m_with.reprint(sale, std::move(notices));
}
