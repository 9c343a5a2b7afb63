/*
 * Turns the state's loading flag, error and rows into one visible page at a time: spinner, error,
 * empty message or content. The constructor builds the frame once; later changes arrive through
 * the state's changed signal in refresh(), which rereads the state and builds the chart and table
 * anew for a good result with rows. The first load waits for the first show, and the filter,
 * picker, retry and pull only ask the state to load. The title, filter and export exist once and
 * move between two header containers as the width crosses kOneRowFrom.
 */
#include "features/reports/report_list_screen.h"

#include "features/reports/report_bar_chart_card.h"
#include "features/reports/report_donut_chart_card.h"
#include "features/reports/report_error_state.h"
#include "features/reports/report_export_button.h"
#include "features/reports/report_fade_in.h"
#include "features/reports/report_inline_title.h"
#include "features/reports/report_list_screen_state.h"
#include "features/reports/report_pull_refresh.h"
#include "features/reports/report_quick_filter.h"
#include "features/reports/report_table.h"
#include "services/reports/report_view_rules.h"
#include "ui/widgets/qiv_spinner.h"
#include "ui/widgets/qiv_theme.h"
#include "ui/widgets/report_colours.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int kListFadeMs = 250;

// Empties a layout without deleting its widgets, which move to another one.
void listEmptyLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0))
        delete item;
}

// Adding `inner` to the layout makes it a child of the page, so callers may create it without a
// parent.
QWidget *listCentred(QWidget *inner, QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *column = new QVBoxLayout(page);
    column->addStretch(1);
    column->addWidget(inner, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

} // namespace

ReportListScreen::ReportListScreen(const ReportConfig &config, Collaborators collaborators, QWidget *parent)
    : QWidget(parent), m_with(std::move(collaborators))
{
    setObjectName(QStringLiteral("ReportListScreen"));
    // Without this attribute a QWidget subclass does not paint the background its style sheet
    // sets.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QivTheme::css(QStringLiteral("#ReportListScreen { background: @background; }")));
    if (!m_with.pickDateRange)
        m_with.pickDateRange = &ReportLoadState::askWithDialog;
    // Must exist before buildHeader(), which reads the title from its config.
    m_state = new ReportListScreenState(config, this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(10);
    buildHeader(column);

    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("reportSummaryBand"));
    m_summary->setWordWrap(true);
    m_summary->setStyleSheet(
        QStringLiteral("QLabel { color: white; font-weight: bold; font-size: 14px; padding: 12px 16px;"
                       " border-radius: 12px; background: qlineargradient(x1:0, y1:0, x2:1, y2:0,"
                       " stop:0 %1, stop:1 %2); }")
            .arg(QivTheme::hex(QivTheme::primary()), QivTheme::hex(ReportColours::bandIndigo())));
    column->addWidget(m_summary);

    m_body = new QStackedWidget(this);
    m_body->setObjectName(QStringLiteral("reportBody"));
    auto *spinner = new QivSpinner(36, QivTheme::primary());
    spinner->setObjectName(QStringLiteral("reportSpinner"));
    m_spinnerPage = listCentred(spinner, m_body);
    m_errorPage = new ReportErrorState(
        std::nullopt, ReportLoadState::kLoadError, [this] { m_state->load(); }, m_body);
    auto *empty = new QLabel(QStringLiteral("Tidak ada data di periode ini"));
    empty->setObjectName(QStringLiteral("reportEmpty"));
    QivTheme::setRole(empty, QivTheme::Role::Caption, QivTheme::FontSize::Base);
    m_emptyPage = listCentred(empty, m_body);
    m_content = new QScrollArea(m_body);
    m_content->setObjectName(QStringLiteral("reportContent"));
    m_content->setWidgetResizable(true);
    m_content->setFrameShape(QFrame::NoFrame);
    m_content->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QivTheme::setRole(m_content, QivTheme::Role::ClearScroll);
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("reportContentHolder"));
    m_holder = new QVBoxLayout(holder);
    m_holder->setContentsMargins(0, 0, 0, 0);
    m_content->setWidget(holder);
    new ReportPullRefresh(m_content, this, [this] { m_state->load(); });
    // The cast gives the braced list one element type; the scroll area is the only page not held
    // as a plain QWidget pointer.
    for (QWidget *page : { m_spinnerPage, m_errorPage, m_emptyPage, static_cast<QWidget *>(m_content) })
        m_body->addWidget(page);
    column->addWidget(m_body, 1);

    connect(m_state, &ReportLoadState::changed, this, &ReportListScreen::refresh);
    // m_oneRow starts at -1, which matches neither layout, so this first call always places the
    // widgets. The refresh after it is made by hand because the state has signalled nothing yet;
    // the state starts out as loading, so the spinner shows.
    placeHeader(width() >= kOneRowFrom);
    refresh();
}

void ReportListScreen::buildHeader(QVBoxLayout *column)
{
    const ReportConfig &config = m_state->config();
    m_title = new ReportInlineTitle(config.title, QString(), m_with.closePage, this);
    // Both callbacks look up m_state and m_with when they run, so the picker used is the one the
    // constructor settled on.
    m_filter = new ReportQuickFilter([this](const ReportRange &range) { m_state->applyRange(range); },
        [this] { m_state->pickRange(this, m_with.pickDateRange); }, this);
    m_export = new ReportExportButton({ m_with.saveDialog }, this);

    m_oneRowHeader = new QWidget(this);
    m_oneRowHeader->setObjectName(QStringLiteral("reportHeaderRow"));
    m_oneRowLayout = new QHBoxLayout(m_oneRowHeader);
    m_oneRowLayout->setContentsMargins(0, 0, 0, 0);
    m_oneRowLayout->setSpacing(0);
    column->addWidget(m_oneRowHeader);

    m_stackedHeader = new QWidget(this);
    m_stackedHeader->setObjectName(QStringLiteral("reportHeaderStacked"));
    m_stackedTitle = new QVBoxLayout(m_stackedHeader);
    m_stackedTitle->setContentsMargins(0, 0, 0, 0);
    m_stackedTitle->setSpacing(8);
    // Only the filter and export sit in this sideways scroller. On a narrow window they can be
    // dragged into view while the title above stays put.
    auto *sideways = new QScrollArea(m_stackedHeader);
    sideways->setObjectName(QStringLiteral("reportHeaderScroll"));
    sideways->setFrameShape(QFrame::NoFrame);
    sideways->setWidgetResizable(true);
    sideways->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sideways->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QivTheme::setRole(sideways, QivTheme::Role::ClearScroll);
    sideways->setFixedHeight(52);
    auto *controls = new QWidget;
    m_stackedControls = new QHBoxLayout(controls);
    m_stackedControls->setContentsMargins(0, 0, 0, 0);
    m_stackedControls->setSpacing(0);
    sideways->setWidget(controls);
    m_stackedTitle->addWidget(sideways);
    column->addWidget(m_stackedHeader);
}

// Moves the three header widgets into the container for this width. Adding a widget to a layout
// also reparents it to that layout's widget, so nothing is rebuilt and the filter and export keep
// their state.
void ReportListScreen::placeHeader(bool oneRow)
{
    if (m_oneRow == int(oneRow))
        return;
    m_oneRow = int(oneRow);
    // The 8-pixel spacer goes with the other items, so repeated switches do not pile up gaps.
    listEmptyLayout(m_oneRowLayout);
    listEmptyLayout(m_stackedControls);
    // Taken out alone, because this layout also holds the scroller, which has to stay.
    m_stackedTitle->removeWidget(m_title);
    if (oneRow) {
        m_oneRowLayout->addWidget(m_title, 1);
        m_oneRowLayout->addWidget(m_filter);
        m_oneRowLayout->addSpacing(8);
        m_oneRowLayout->addWidget(m_export);
    } else {
        m_stackedTitle->insertWidget(0, m_title);
        m_stackedControls->addWidget(m_filter);
        m_stackedControls->addSpacing(8);
        m_stackedControls->addWidget(m_export);
        m_stackedControls->addStretch(1);
    }
    m_oneRowHeader->setVisible(oneRow);
    m_stackedHeader->setVisible(!oneRow);
}

void ReportListScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A screen that is hidden and shown again keeps its result; only the first show loads.
    if (m_started)
        return;
    m_started = true;
    m_state->load();
}

void ReportListScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // At 560 pixels the header is one row, at 559 it is stacked. Resizes that stay on one side
    // return early in placeHeader().
    placeHeader(width() >= kOneRowFrom);
}

// Brings every part of the screen in line with the state. It runs at least twice per completed
// load, once when loading starts and once with the outcome, so it has to give the right picture
// from any earlier one.
void ReportListScreen::refresh()
{
    const ReportConfig &config = m_state->config();
    const bool loading = m_state->loading();
    const bool failed = m_state->error().has_value();
    const bool shown = !loading && !failed && m_state->everLoaded();
    m_filter->setLabel(m_state->activePresetLabel());
    // After a failed load the state still holds the rows of the last good one, which is why the
    // button is switched off below.
    m_export->setReport(config.title, config.columns, m_state->rows());
    // What is exported is what is shown: nothing while a range loads or failed.
    if (!shown)
        m_export->setEnabled(false);

    // An empty but successful result counts as shown, so the band then stands above the empty
    // message.
    m_summary->setVisible(shown && config.hasSummary());
    if (shown && config.hasSummary())
        m_summary->setText(config.summaryBuilder(m_state->data()));

    if (loading && m_shown) {
        // Out of sight behind the spinner from now on; dropped in a turn of
        // its own while the worker runs, not in the turn that shows the next result.
        m_shown->deleteLater();
        // Cleared at once: the deferred deletion may have run by the next result, and the delete
        // further down would then reach a dead widget.
        m_shown = nullptr;
    }
    // The order matters: loading comes before error, and both before the row check, since old rows
    // survive a new load and a failure.
    if (loading) {
        m_body->setCurrentWidget(m_spinnerPage);
    } else if (failed) {
        m_body->setCurrentWidget(m_errorPage);
    } else if (m_state->rows().isEmpty()) {
        m_body->setCurrentWidget(m_emptyPage);
    } else {
        // Built in place: a finished tree of styled widgets moved into the
        // scroll area (and the old one moved out) was restyled whole each
        // time, a third of the turn that shows a year's rows.
        delete m_shown;
        // The layout's parent widget is the holder already inside the scroll area, so the new tree
        // is born in its final place.
        m_shown = buildContent(m_holder->parentWidget());
        m_holder->addWidget(m_shown);
        m_body->setCurrentWidget(m_content);
        ReportFadeIn::start(m_shown, kListFadeMs, QivTheme::background());
    }
}

// Builds the chart, if the config has one, and the table under it from the state's current rows.
// The returned widget belongs to `parent`, and the caller still has to add it to a layout.
QWidget *ReportListScreen::buildContent(QWidget *parent)
{
    const ReportConfig &config = m_state->config();
    auto *content = new QWidget(parent);
    content->setObjectName(QStringLiteral("reportContentBody"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (config.hasChart()) {
        if (config.chartType == ReportChartType::Donut)
            column->addWidget(
                new ReportDonutChartCard(QStringLiteral("Distribusi ") + config.title, m_state->chartData(), content));
        else
            column->addWidget(new ReportBarChartCard(QStringLiteral("Tren ") + config.title, m_state->chartData(),
                content, ReportBarChartCard::Build::Later));
        column->addSpacing(14);
    }
    auto *table = new ReportTable(m_state->rows(), config.columns, content);
    // With a fixed height the table does not squeeze when a chart stands above it; the whole page
    // scrolls instead.
    table->setFixedHeight(kTableHeight);
    column->addWidget(table);
    // Takes up the spare height of a tall window, so the content stays at the top.
    column->addStretch(1);
    return content;
}
