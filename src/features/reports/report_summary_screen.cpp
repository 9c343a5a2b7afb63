/*
 * Shows the figures of a date range as tiles, charts and a list of best sellers.
 * ReportSummaryScreenState does the loading and keeps the results; the filter, the retry and the
 * pull gesture only call into it, and its changed signal brings refresh() to show the spinner, the
 * error or a list built anew. The first load waits for the first showing. Tile sizes depend on the
 * width, so layoutKpis() runs after each rebuild and on resizes.
 */
#include "features/reports/report_summary_screen.h"

#include "features/reports/report_bar_chart_card.h"
#include "features/reports/report_donut_chart_card.h"
#include "features/reports/report_error_state.h"
#include "features/reports/report_inline_title.h"
#include "features/reports/report_kpi_card.h"
#include "features/reports/report_pull_refresh.h"
#include "features/reports/report_quick_filter.h"
#include "features/reports/report_summary_screen_state.h"
#include "services/reports/report_summary_rules.h"
#include "services/reports/report_view_rules.h"
#include "ui/widgets/qiv_spinner.h"
#include "ui/widgets/qiv_theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Used both as the grid's spacing and in the height sum of layoutKpis(), which must subtract the
// real gaps.
constexpr int kKpiSpacing = 10;

// One accent per figure, in grid order.
QList<QColor> summaryKpiAccents()
{
    // buildList() takes one colour per figure by position, so a ninth figure would need a ninth
    // colour here.
    return { QivTheme::primary(), QivTheme::blue(), QivTheme::indigo(), QivTheme::orange(), QivTheme::success(),
        QivTheme::sky(), QivTheme::danger(), QivTheme::amber() };
}

QWidget *summaryCard(const QString &name, QWidget *parent)
{
    auto *card = new QWidget(parent);
    card->setObjectName(name);
    card->setAttribute(Qt::WA_StyledBackground);
    QivTheme::setRole(card, QivTheme::Role::Card);
    return card;
}

} // namespace

ReportSummaryScreen::ReportSummaryScreen(Collaborators collaborators, QWidget *parent)
    : QWidget(parent), m_with(std::move(collaborators))
{
    setObjectName(QStringLiteral("ReportSummaryScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QivTheme::css(QStringLiteral("#ReportSummaryScreen { background: @background; }")));
    if (!m_with.pickDateRange)
        m_with.pickDateRange = &ReportLoadState::askWithDialog;
    m_state = new ReportSummaryScreenState(m_with.summary, this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_body = new QStackedWidget(this);
    m_body->setObjectName(QStringLiteral("reportBody"));
    m_spinnerPage = new QWidget(m_body);
    auto *centred = new QVBoxLayout(m_spinnerPage);
    auto *spinner = new QivSpinner(36, QivTheme::primary(), m_spinnerPage);
    spinner->setObjectName(QStringLiteral("reportSpinner"));
    centred->addStretch(1);
    centred->addWidget(spinner, 0, Qt::AlignHCenter);
    centred->addStretch(1);
    m_errorPage = new ReportErrorState(
        std::nullopt, ReportLoadState::kLoadError, [this] { m_state->load(); }, m_body);
    m_list = new QScrollArea(m_body);
    m_list->setObjectName(QStringLiteral("reportContent"));
    m_list->setWidgetResizable(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QivTheme::setRole(m_list, QivTheme::Role::ClearScroll);
    new ReportPullRefresh(m_list, this, [this] {
        // The list is only there between loads; a refresh replaces it by the spinner.
        if (!m_state->loading())
            m_state->load();
    });
    m_body->addWidget(m_spinnerPage);
    m_body->addWidget(m_errorPage);
    m_body->addWidget(m_list);
    column->addWidget(m_body);

    connect(m_state, &ReportLoadState::changed, this, &ReportSummaryScreen::refresh);
    // No signal has reached this screen yet, so refresh() is called once by hand to pick the first
    // page.
    refresh();
}

void ReportSummaryScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A show event comes each time the screen is shown again; only the first one loads, and later
    // ones leave the results as they are.
    if (m_started)
        return;
    m_started = true;
    m_state->load();
}

void ReportSummaryScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutKpis();
}

// The fixed heights set from here can resize the grid once more, but they depend on widths alone,
// so the second pass sets the same values and it ends there. The event is passed on, not
// swallowed.
bool ReportSummaryScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The grid narrows when the list's scroll bar appears: the tiles follow its width.
    if (watched == m_kpiGrid && event->type() == QEvent::Resize)
        layoutKpis();
    return QWidget::eventFilter(watched, event);
}

// Loading is tested before the error, so a retry shows the spinner even if the earlier error is
// still set.
void ReportSummaryScreen::refresh()
{
    if (m_state->loading()) {
        m_body->setCurrentWidget(m_spinnerPage);
        return;
    }
    if (m_state->error()) {
        m_body->setCurrentWidget(m_errorPage);
        return;
    }
    // Read before the old list goes, because setWidget() puts a scroll area back to the top.
    const int scrolled = m_list->verticalScrollBar()->value();
    delete m_list->takeWidget();
    m_list->setWidget(buildList());
    m_body->setCurrentWidget(m_list);
    layoutKpis();
    // Set last, since setValue() clamps to the range the bar has at that moment.
    m_list->verticalScrollBar()->setValue(scrolled);
}

QWidget *ReportSummaryScreen::buildList()
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("reportSummaryList"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(12);
    column->addWidget(new ReportInlineTitle(
        QStringLiteral("Ringkasan"), QStringLiteral("KPI, grafik, produk terlaris"), m_with.closePage, content));

    auto *filter = new ReportQuickFilter([this](const ReportRange &range) { m_state->applyRange(range); },
        [this] { m_state->pickRange(this, m_with.pickDateRange); }, content);
    // The filter is new with each list and starts out reading Today, so the state has to supply
    // the label of the range in force.
    filter->setLabel(m_state->activePresetLabel());
    column->addWidget(filter, 0, Qt::AlignLeft);

    m_kpiGrid = new QWidget(content);
    m_kpiGrid->setObjectName(QStringLiteral("reportKpiGrid"));
    m_kpiGrid->installEventFilter(this);
    m_kpiLayout = new QGridLayout(m_kpiGrid);
    m_kpiLayout->setContentsMargins(0, 0, 0, 0);
    m_kpiLayout->setSpacing(kKpiSpacing);
    // The old tiles went with the deleted list, so their pointers are dropped. A column count of 0
    // matches no real one and makes layoutKpis() place the new tiles, which are created below
    // without a place in the layout.
    m_kpiCards.clear();
    m_kpiColumns = 0;
    const QList<QColor> accents = summaryKpiAccents();
    const QList<ReportSummaryRules::Kpi> kpis = ReportSummaryRules::kpis(m_state->kpi());
    for (int i = 0; i < kpis.size(); ++i)
        m_kpiCards.append(new ReportKpiCard(kpis.at(i).label, kpis.at(i).value, accents.at(i), m_kpiGrid));
    column->addWidget(m_kpiGrid);

    column->addWidget(new ReportBarChartCard(QStringLiteral("Tren Omzet Harian"), m_state->dailyBarData(), content));
    column->addWidget(
        new ReportDonutChartCard(QStringLiteral("Metode Pembayaran"), m_state->paymentsDonutData(), content));
    column->addWidget(buildBestSellers(content));
    column->addStretch(1);
    return content;
}

QWidget *ReportSummaryScreen::buildBestSellers(QWidget *parent)
{
    QWidget *card = summaryCard(QStringLiteral("reportBestSellers"), parent);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    auto *heading = new QLabel(QStringLiteral("Produk Terlaris"), card);
    heading->setFont(QivTheme::textFont(13, QFont::Bold));
    QivTheme::setRole(heading, QivTheme::Role::Body);
    column->addWidget(heading);
    const QList<ReportSummaryRules::BestSeller> rows = ReportSummaryRules::bestSellers(m_state->topProducts());
    if (rows.isEmpty()) {
        auto *empty = new QLabel(QStringLiteral("Belum ada data"), card);
        empty->setObjectName(QStringLiteral("reportBestSellersEmpty"));
        QivTheme::setRole(empty, QivTheme::Role::Caption, QivTheme::FontSize::Md);
        column->addWidget(empty);
        return card;
    }
    for (int i = 0; i < rows.size(); ++i) {
        const ReportSummaryRules::BestSeller &seller = rows.at(i);
        auto *row = new QWidget(card);
        row->setObjectName(QStringLiteral("reportBestSellerRow"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 4, 0, 4);
        line->setSpacing(10);
        // The rank is just the position, so the order given by bestSellers() decides it.
        auto *rank = new QLabel(QString::number(i + 1), row);
        rank->setFixedWidth(22);
        rank->setStyleSheet(QivTheme::css(QStringLiteral("color: @primary; font-weight: bold; font-size: @fontMd;")));
        line->addWidget(rank);
        auto *name = new QLabel(seller.name, row);
        name->setObjectName(QStringLiteral("reportBestSellerName"));
        QivTheme::setRole(name, QivTheme::Role::Body, QivTheme::FontSize::Md);
        // Without this a long name's own minimum width would widen the whole list, and there is no
        // horizontal scroll bar to reach the rest.
        name->setMinimumWidth(1);
        line->addWidget(name, 1);
        auto *quantity = new QLabel(seller.quantity, row);
        quantity->setObjectName(QStringLiteral("reportBestSellerQty"));
        QivTheme::setRole(quantity, QivTheme::Role::Caption, QivTheme::FontSize::Md);
        line->addWidget(quantity);
        auto *revenue = new QLabel(seller.revenue, row);
        revenue->setObjectName(QStringLiteral("reportBestSellerRevenue"));
        QivTheme::setRole(revenue, QivTheme::Role::Label, QivTheme::FontSize::Md);
        revenue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        revenue->setMinimumWidth(100);
        line->addWidget(revenue);
        column->addWidget(row);
    }
    return card;
}

void ReportSummaryScreen::layoutKpis()
{
    // resizeEvent() can come before any list has been built, with no tiles to place.
    if (!m_kpiGrid || m_kpiCards.isEmpty())
        return;
    // Counted from the screen's width, not the grid's, so the scroll bar coming or going does not
    // change the columns. kpiColumns() has to return at least 1, as it is a divisor below.
    const int columns = ReportSummaryRules::kpiColumns(width());
    if (columns != m_kpiColumns) {
        m_kpiColumns = columns;
        // removeWidget() takes a tile out of the layout without deleting it. With 4 columns, the
        // tile at index 5 then goes to row 1, column 1.
        for (ReportKpiCard *card : std::as_const(m_kpiCards))
            m_kpiLayout->removeWidget(card);
        for (int i = 0; i < m_kpiCards.size(); ++i)
            m_kpiLayout->addWidget(m_kpiCards.at(i), i / columns, i % columns);
    }
    // Each tile one and a half times as wide as tall.
    const int room = std::max(0, m_kpiGrid->width() - (columns - 1) * kKpiSpacing);
    // A grid 430 wide with 4 columns leaves 400 after three gaps of 10, so 100 a tile and a height
    // of 66. Narrow tiles stop at 48: 60 wide would give 40.
    const int height = std::max(48, int(room / columns / 1.5));
    for (ReportKpiCard *card : std::as_const(m_kpiCards))
        card->setFixedHeight(height);
}
