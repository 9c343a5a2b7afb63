/*
 * Shows the commission report as a stack of pages: a spinner, the scrolling result and, after a
 * failed load, an error page. User actions do not touch the pages; they change or reload the
 * CommissionReportState, whose changed() signal brings refresh() to pick the page to show. Each
 * good answer gets a newly built result page, so its widgets hold no data that must be kept in
 * step. Tapping an employee's card opens a sheet filled from the rows the state already holds,
 * without another request.
 */
#include "features/reports/commission_report_screen.h"

#include "features/reports/commission_detail_sheet.h"
#include "features/reports/report_donut_chart_card.h"
#include "features/reports/report_error_state.h"
#include "features/reports/report_inline_title.h"
#include "features/reports/report_load_state.h"
#include "features/reports/report_quick_filter.h"
#include "services/reports/commission_report_rules.h"
#include "services/reports/report_view_rules.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_spinner.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/clock.h"
#include "utils/currency_formatter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The earliest day handed to the range picker; the latest is today.
const QDate kFirstCommissionDay(2020, 1, 1);

// A button with a layout of labels inside, so the whole card is one click target. The caller
// connects clicked(), as the card does not know its place in the summary.
QPushButton *commissionEmployeeCard(const OrderedJson &row, QWidget *parent)
{
    auto *card = new QPushButton(parent);
    card->setObjectName(QStringLiteral("commissionEmployee"));
    card->setCursor(Qt::PointingHandCursor);
    // A push button takes its size hint from its own text and icon, not from a layout inside it,
    // so the height is set by hand: 64 less the 10 px margins above and below leaves 44, enough
    // for the 40 px avatar.
    card->setMinimumHeight(64);
    card->setStyleSheet(QivTheme::css(QStringLiteral(
        "QPushButton#commissionEmployee { background: @surface; border: 1px solid @border; border-radius: @radiusCard;"
        " text-align: left; }"
        "QPushButton#commissionEmployee:pressed { background: @primaryTint; }")));
    auto *row_ = new QHBoxLayout(card);
    row_->setContentsMargins(14, 10, 14, 10);
    row_->setSpacing(12);
    auto *avatar = new QLabel(card);
    avatar->setFixedSize(40, 40);
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setPixmap(QivIcons::pixmap(QivIcons::Shape::Person, QivTheme::primary(), 22));
    avatar->setStyleSheet(QivTheme::css(QStringLiteral("background: @primaryFill; border-radius: @radiusSheet;")));
    // Mouse events pass through the avatar to the button, as they do for the other labels on the
    // card.
    avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    row_->addWidget(avatar);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = new QLabel(CommissionReportRules::employeeName(row), card);
    name->setObjectName(QStringLiteral("commissionEmployeeName"));
    QivTheme::setRole(name, QivTheme::Role::Label, QivTheme::FontSize::Base);
    auto *count = new QLabel(CommissionReportRules::recordCountText(row), card);
    count->setObjectName(QStringLiteral("commissionEmployeeCount"));
    QivTheme::setRole(count, QivTheme::Role::Caption, QivTheme::FontSize::Sm);
    for (QLabel *label : { name, count })
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
    texts->addWidget(name);
    texts->addWidget(count);
    row_->addLayout(texts, 1);
    auto *amount = new QLabel(CommissionReportRules::money(row, "total_commission"), card);
    amount->setObjectName(QStringLiteral("commissionEmployeeTotal"));
    QivTheme::setRole(amount, QivTheme::Role::Title, QivTheme::FontSize::Base);
    amount->setAttribute(Qt::WA_TransparentForMouseEvents);
    row_->addWidget(amount);
    auto *chevron = new QLabel(QStringLiteral("›"), card);
    chevron->setStyleSheet(QivTheme::css(QStringLiteral("color: @textFaint; font-size: @fontDisplay;")));
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    row_->addWidget(chevron);
    return card;
}

} // namespace

CommissionReportScreen::CommissionReportScreen(Collaborators with, QWidget *parent)
    : QWidget(parent), m_with(std::move(with))
{
    setObjectName(QStringLiteral("CommissionReportScreen"));
    // Filled in once here, so pickRange() can call it without a check; calling an empty
    // std::function throws.
    if (!m_with.pickRange)
        m_with.pickRange = &ReportLoadState::askWithDialog;
    // A child of the screen, so it is destroyed with it. Nothing is requested yet: the first load
    // waits for showEvent().
    m_state = new CommissionReportState({ m_with.fetch, m_with.retryDelay }, this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("commissionPages"));
    auto *spinnerPage = new QWidget(m_pages);
    auto *spinnerLayout = new QVBoxLayout(spinnerPage);
    auto *spinner = new QivSpinner(36, QivTheme::primary(), spinnerPage);
    spinner->setObjectName(QStringLiteral("commissionSpinner"));
    spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);
    // Must stay the first page added: refresh() reaches the spinner as index 0, and a new stack
    // shows its first page until told otherwise.
    m_pages->addWidget(spinnerPage);
    m_scroll = new QScrollArea(m_pages);
    m_scroll->setObjectName(QStringLiteral("commissionScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    QivTheme::setRole(m_scroll, QivTheme::Role::ClearScroll);
    m_pages->addWidget(m_scroll);
    layout->addWidget(m_pages);

    // The desktop's pull-to-refresh.
    auto *refresh = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // F5 works while the focus is on this screen or a widget inside it, so other screens in the
    // same window can have an F5 of their own.
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QShortcut::activated, this, &CommissionReportScreen::load);
    connect(m_state, &CommissionReportState::changed, this, &CommissionReportScreen::refresh);
}

void CommissionReportScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Later shows, such as coming back from another page, keep the result already there; F5 or a
    // range change loads again.
    if (m_shown)
        return;
    m_shown = true;
    load();
}

void CommissionReportScreen::load()
{
    m_state->load();
}

void CommissionReportScreen::pickRange()
{
    // The picker may run a dialog with its own event loop, during which this screen can be
    // destroyed. The guard is tested before any member is used again.
    const QPointer<CommissionReportScreen> self(this);
    const QDateTime now = Clock::now();
    // The state keeps plain dates while the helper takes date-times, so both ends are passed as
    // midnight.
    const DateRange current = ReportViewRules::pickerInitialRange(
        QDateTime(m_state->from(), QTime(0, 0)), QDateTime(m_state->to(), QTime(0, 0)), now);
    const std::optional<DateRange> picked = m_with.pickRange(this, kFirstCommissionDay, now.date(), current);
    // No value means no range was chosen: the present range stays and nothing is loaded.
    if (!self || !picked)
        return;
    m_state->applyRange(picked->first, picked->second);
}

// Runs on each changed() of the state, which load() emits once at its start and take() once at its
// end. Loading is tested first, then the error, and what remains is a good answer.
void CommissionReportScreen::refresh()
{
    if (m_state->loading()) {
        // Just switches the page. The previous result or error page stays in the stack, hidden,
        // until the outcome is known.
        m_pages->setCurrentIndex(0);
        return;
    }
    if (m_error) {
        m_pages->removeWidget(m_error);
        // Deleted later, not at once: its retry callback calls load(), and if the answer is ready
        // immediately this runs while that callback is still on the call stack.
        m_error->deleteLater();
        m_error = nullptr;
    }
    if (m_state->error()) {
        m_error = new ReportErrorState(
            m_state->errorCode(), *m_state->error(), [this] { load(); }, m_pages);
        m_error->setObjectName(QStringLiteral("commissionError"));
        m_pages->addWidget(m_error);
        m_pages->setCurrentWidget(m_error);
        return;
    }
    // setWidget() would delete the previous page on the spot. Taking it out first allows a delayed
    // delete, which matters when the page's own filter started the load and its callback has not
    // returned yet.
    if (QWidget *old = m_scroll->takeWidget())
        old->deleteLater();
    m_scroll->setWidget(loadedPage());
    m_pages->setCurrentWidget(m_scroll);
}

// Builds the page from the state as it is now, top to bottom: title and filter, total, donut, one
// card per employee. It has no parent; the caller passes it to the scroll area, which takes
// ownership.
QWidget *CommissionReportScreen::loadedPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 12, 16, 16);
    layout->setSpacing(12);

    auto *top = new QHBoxLayout;
    top->addWidget(new ReportInlineTitle(QStringLiteral("Laporan Komisi"), QString(), m_with.onBack, page), 1);
    // A preset brings date-times, of which the calendar dates are kept; a custom range goes
    // through pickRange(). Both end in applyRange() and so in a new load.
    auto *filter = new ReportQuickFilter(
        [this](const ReportRange &range) { m_state->applyRange(range.start.date(), range.end.date()); },
        [this] { pickRange(); }, page);
    // The filter is new on every page, so its label is worked out from the state's range instead
    // of being remembered.
    filter->setLabel(m_state->activePresetLabel());
    top->addWidget(filter, 0, Qt::AlignVCenter);
    layout->addLayout(top);

    auto *total = new QFrame(page);
    total->setObjectName(QStringLiteral("commissionTotalCard"));
    total->setStyleSheet(QivTheme::css(
        QStringLiteral("QFrame#commissionTotalCard { background: @primary; border-radius: @radiusPanel; }")));
    auto *totalLayout = new QVBoxLayout(total);
    totalLayout->setContentsMargins(18, 14, 18, 14);
    auto *totalCaption = new QLabel(QStringLiteral("Total Komisi"), total);
    totalCaption->setStyleSheet(QivTheme::css(QStringLiteral("color: @primaryMuted; font-size: @fontMd;")));
    auto *totalValue = new QLabel(CurrencyFormatter::format(m_state->grandTotal()), total);
    totalValue->setObjectName(QStringLiteral("commissionTotal"));
    totalValue->setStyleSheet(QivTheme::css(QStringLiteral("color: @onPrimary; font-size: 24px; font-weight: 700;")));
    totalLayout->addWidget(totalCaption);
    totalLayout->addWidget(totalValue);
    layout->addWidget(total);

    QList<ReportChartEntry> donut;
    for (const auto &[label, value] : CommissionReportRules::donutEntries(m_state->summaryRows()))
        donut.append(ReportChartEntry { label, value });
    layout->addWidget(new ReportDonutChartCard(QStringLiteral("Distribusi Komisi per Karyawan"), donut, page));

    const OrderedJson &summary = m_state->summaryRows();
    if (summary.empty()) {
        auto *none = new QLabel(QStringLiteral("Belum ada data komisi di periode ini"), page);
        none->setObjectName(QStringLiteral("commissionEmpty"));
        none->setAlignment(Qt::AlignCenter);
        QivTheme::setRole(none, QivTheme::Role::Caption);
        layout->addWidget(none);
    }
    // With an empty summary this adds no cards and the notice above stands alone.
    for (int i = 0; i < int(summary.size()); ++i) {
        QPushButton *card = commissionEmployeeCard(summary[size_t(i)], page);
        // Captures the index, not the row: the row belongs to the state and is replaced by the
        // next good answer, after which refresh() builds new cards.
        connect(card, &QPushButton::clicked, this, [this, i] { showDetail(i); });
        layout->addWidget(card);
    }
    layout->addStretch();
    return page;
}

void CommissionReportScreen::showDetail(int row)
{
    const OrderedJson &summary = m_state->summaryRows();
    // The slot is public, so the index may come from elsewhere than a card. With three rows, 0 to
    // 2 pass, while -1 and 3 do nothing.
    if (row < 0 || row >= int(summary.size()))
        return;
    const OrderedJson &employee = summary[size_t(row)];
    // The employee's row serves twice: for the sheet's header and for picking that employee's
    // entries out of the detail rows.
    new CommissionDetailSheet(this, employee, CommissionReportRules::entriesOf(m_state->detailRows(), employee));
}
