/*
 * Shows one till's sales by day or by month, each tab with its own date, stored result and loading
 * state. A slot that moves a date starts a load; its coroutine waits for the result, stores it,
 * has the tab's content widget built anew and then lets refreshContent() choose between spinner
 * and pages. Content is not updated in place: a stepper, tile or chart changes by being replaced.
 * The stacked widgets are switched by index, which ties build() to the methods that choose a page.
 */
#include "features/reports/report_screen.h"

#include "features/reports/report_daily_revenue_chart.h"
#include "features/reports/report_hourly_chart.h"
#include "features/reports/report_tile_grid.h"
#include "features/reports/report_top_products_table.h"
#include "ui/widgets/date_picker_dialog.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_spinner.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/clock.h"
#include "utils/currency_formatter.h"
#include "utils/log.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Limits only the calendar: previousDay() and previousMonth() don't check it and can step further
// back.
const QDate kFirstPickableDay(2024, 1, 1);

QDate reportToday()
{
    return Clock::now().date();
}

QToolButton *reportStepButton(QWidget *parent, const QString &name, QivIcons::Shape shape, bool mirrored = false)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIconSize(QSize(20, 20));
    QPixmap icon = QivIcons::pixmap(shape, QivTheme::primary(), 20);
    // Scaling x by -1 flips the back arrow, which gives a matching forward arrow without a second
    // shape.
    if (mirrored)
        icon = icon.transformed(QTransform().scale(-1, 1));
    button->setIcon(icon);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QLabel *reportCardTitle(const QString &text, QWidget *parent)
{
    auto *title = new QLabel(text, parent);
    QivTheme::setRole(title, QivTheme::Role::Title, QivTheme::FontSize::Lg);
    return title;
}

QFrame *reportCard(const QString &name, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(name);
    QivTheme::setRole(card, QivTheme::Role::Card);
    return card;
}

QScrollArea *reportScroll(QWidget *parent, const QString &name)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(name);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    QivTheme::setRole(scroll, QivTheme::Role::ClearScroll);
    return scroll;
}

} // namespace

ReportScreen::ReportScreen(Collaborators with, QWidget *parent)
    : QWidget(parent),
      m_with(std::move(with)),
      m_day(reportToday()),
      m_month(DeviceSalesReport::monthStart(reportToday()))
{
    setObjectName(QStringLiteral("ReportScreen"));
    // Filled in before anything can call pickDate(), which uses the function without checking it.
    // A picker handed in by the caller is left alone.
    if (!m_with.pickDate) {
        m_with.pickDate = [](QWidget *context, QDate first, QDate last, QDate initial) {
            return DatePickerDialog::pick(context, { QString(), first, last, initial });
        };
    }
    // build() must come first: loadDailyReport() goes through refreshContent(), which uses the
    // tabs and both outer stacks.
    build();
    loadDailyReport();
}

// Three levels of stacks: m_content holds the spinner at 0 and the pages at 1, m_pages holds one
// page per tab in tab order, and each of those holds its fallback at 0 and its scroll area at 1.
// The order of the addWidget() calls sets these numbers, so a page inserted earlier would shift
// what the other methods show.
void ReportScreen::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *band = new QWidget(this);
    band->setObjectName(QStringLiteral("reportTabBand"));
    band->setAttribute(Qt::WA_StyledBackground);
    band->setStyleSheet(QivTheme::css(QStringLiteral("QWidget#reportTabBand { background: @primary; }")));
    auto *bandLayout = new QHBoxLayout(band);
    bandLayout->setContentsMargins(12, 4, 12, 0);
    m_tabs = new QTabBar(band);
    m_tabs->setObjectName(QStringLiteral("reportTabs"));
    m_tabs->setExpanding(true);
    m_tabs->setDrawBase(false);
    m_tabs->addTab(QivIcons::icon(QivIcons::Shape::History, QivTheme::onPrimary(), 18), QStringLiteral("Harian"));
    m_tabs->addTab(QivIcons::icon(QivIcons::Shape::BarChart, QivTheme::onPrimary(), 18), QStringLiteral("Bulanan"));
    m_tabs->setStyleSheet(QivTheme::css(QStringLiteral(
        "QTabBar::tab { background: transparent; color: @primaryMuted; padding: 10px 16px; font-weight: 600;"
        " border-bottom: 3px solid transparent; }"
        "QTabBar::tab:selected { color: @onPrimary; border-bottom: 3px solid @onPrimary; }")));
    bandLayout->addWidget(m_tabs);
    layout->addWidget(band);

    m_content = new QStackedWidget(this);
    m_content->setObjectName(QStringLiteral("reportContent"));
    auto *spinnerPage = new QWidget(m_content);
    auto *spinnerLayout = new QVBoxLayout(spinnerPage);
    auto *spinner = new QivSpinner(36, QivTheme::primary(), spinnerPage);
    spinner->setObjectName(QStringLiteral("reportSpinner"));
    spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);
    m_content->addWidget(spinnerPage);

    m_pages = new QStackedWidget(m_content);
    m_pages->setObjectName(QStringLiteral("reportPages"));

    m_dailyPage = new QStackedWidget(m_pages);
    m_dailyPage->setObjectName(QStringLiteral("reportDailyPage"));
    auto *empty = new QWidget(m_dailyPage);
    empty->setObjectName(QStringLiteral("reportDailyEmpty"));
    auto *emptyLayout = new QVBoxLayout(empty);
    emptyLayout->addStretch();
    auto *emptyIcon = new QLabel(empty);
    emptyIcon->setPixmap(QivIcons::pixmap(QivIcons::Shape::BarChart, QivTheme::textFaint(), 64));
    emptyIcon->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(emptyIcon);
    auto *emptyTitle = new QLabel(QStringLiteral("Belum ada data laporan"), empty);
    emptyTitle->setAlignment(Qt::AlignCenter);
    QivTheme::setRole(emptyTitle, QivTheme::Role::Title, QivTheme::FontSize::Xl);
    emptyLayout->addWidget(emptyTitle);
    auto *emptyText = new QLabel(QStringLiteral("Data akan muncul setelah ada transaksi"), empty);
    emptyText->setAlignment(Qt::AlignCenter);
    QivTheme::setRole(emptyText, QivTheme::Role::Caption, QivTheme::FontSize::Md);
    emptyLayout->addWidget(emptyText);
    emptyLayout->addStretch();
    // The first page added is the current one, so this text is what the tab shows until a daily
    // load succeeds, also when the first one fails.
    m_dailyPage->addWidget(empty);
    m_dailyScroll = reportScroll(m_dailyPage, QStringLiteral("reportDailyScroll"));
    m_dailyPage->addWidget(m_dailyScroll);
    m_pages->addWidget(m_dailyPage);

    m_monthlyPage = new QStackedWidget(m_pages);
    m_monthlyPage->setObjectName(QStringLiteral("reportMonthlyPage"));
    m_monthlyError = monthlyErrorPanel();
    m_monthlyPage->addWidget(m_monthlyError);
    m_monthlyScroll = reportScroll(m_monthlyPage, QStringLiteral("reportMonthlyScroll"));
    m_monthlyPage->addWidget(m_monthlyScroll);
    m_pages->addWidget(m_monthlyPage);

    m_content->addWidget(m_pages);
    layout->addWidget(m_content, 1);
    // Connected last because the first addTab() already emits currentChanged; earlier, that would
    // start a load while m_pages and m_content are still null. The constructor starts the first
    // daily load itself.
    connect(m_tabs, &QTabBar::currentChanged, this, &ReportScreen::onTabChanged);
}

QWidget *ReportScreen::monthlyErrorPanel()
{
    auto *panel = new QWidget(m_monthlyPage);
    panel->setObjectName(QStringLiteral("reportMonthlyError"));
    auto *layout = new QVBoxLayout(panel);
    layout->addStretch();
    auto *icon = new QLabel(panel);
    icon->setPixmap(QivIcons::pixmap(QivIcons::Shape::WarningTriangleOutlined, QivTheme::textFaint(), 48));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);
    auto *text = new QLabel(QStringLiteral("Gagal memuat laporan dari data lokal."), panel);
    text->setAlignment(Qt::AlignCenter);
    QivTheme::setRole(text, QivTheme::Role::Caption, QivTheme::FontSize::Base);
    layout->addWidget(text);
    auto *retry = new QPushButton(QStringLiteral("Coba Lagi"), panel);
    retry->setObjectName(QStringLiteral("reportMonthlyRetry"));
    retry->setProperty("qivRole", QStringLiteral("outlined"));
    retry->setCursor(Qt::PointingHandCursor);
    // Tries the month in m_month again, whereas refreshMonth() would first jump to the current
    // one.
    connect(retry, &QPushButton::clicked, this, &ReportScreen::loadMonthlyReport);
    layout->addWidget(retry, 0, Qt::AlignCenter);
    layout->addStretch();
    return panel;
}

// A click on the tab that is already open emits no currentChanged, so only a real switch reloads
// here.
void ReportScreen::onTabChanged(int index)
{
    if (index == kMonthlyTab)
        loadMonthlyReport();
    else
        loadDailyReport();
}

// Looks only at the open tab's flag. With the monthly tab open and still loading, a daily load
// that ends comes here with tab 1 and m_monthlyLoading true, so m_content stays at 0, the spinner.
// Call it after each change of a loading flag, or the spinner no longer matches it.
void ReportScreen::refreshContent()
{
    const int tab = m_tabs->currentIndex();
    m_pages->setCurrentIndex(tab);
    const bool loading = tab == kMonthlyTab ? m_monthlyLoading : m_dailyLoading;
    m_content->setCurrentIndex(loading ? 0 : 1);
}

void ReportScreen::loadDailyReport()
{
    if (!m_with.loadDay)
        return;
    // The flag goes up before the coroutine starts, since a QCoro task runs at once up to its
    // first real wait: a load that is ready immediately would finish, and clear the flag, inside
    // this call.
    m_dailyLoading = true;
    refreshContent();
    // The raised number marks this load as the newest. If loads 4 and 5 overlap, 4 finds
    // m_dailyLoadNumber at 5 and gives up, whichever ends first.
    runDaily(QPointer<ReportScreen>(this), m_with.loadDay(m_day), ++m_dailyLoadNumber);
}

void ReportScreen::loadMonthlyReport()
{
    if (!m_with.loadMonth)
        return;
    m_monthlyLoading = true;
    refreshContent();
    runMonthly(QPointer<ReportScreen>(this), m_with.loadMonth(m_month, reportToday()), ++m_monthlyLoadNumber);
}

// Static, with the screen held by a QPointer, because the screen can be destroyed while the
// coroutine waits. The parameters are taken by value and live in the coroutine's frame; after the
// co_await only self may be used to reach the screen.
QCoro::Task<void> ReportScreen::runDaily(
    QPointer<ReportScreen> self, QCoro::Task<Result<DeviceSalesReport::Daily>> load, int number)
{
    Result<DeviceSalesReport::Daily> result = co_await std::move(load);
    // The null test has to stand first, as the number is read through self. A replaced load leaves
    // without clearing the flag, which by now belongs to the newer load.
    if (!self || number != self->m_dailyLoadNumber)
        co_return;
    self->m_dailyLoading = false;
    if (result) {
        self->m_daily = std::move(result).value();
        self->rebuildDaily();
    } else {
        // A failure leaves m_daily and the page as they were; refreshContent() below then takes
        // the spinner away.
        QIV_DEBUG("Report") << "Daily load error: " + result.errorMessage();
    }
    self->refreshContent();
}

QCoro::Task<void> ReportScreen::runMonthly(
    QPointer<ReportScreen> self, QCoro::Task<Result<DeviceSalesReport::Monthly>> load, int number)
{
    Result<DeviceSalesReport::Monthly> result = co_await std::move(load);
    if (!self || number != self->m_monthlyLoadNumber)
        co_return;
    self->m_monthlyLoading = false;
    if (result) {
        self->m_monthly = std::move(result).value();
        self->rebuildMonthly();
    } else {
        QIV_DEBUG("Report") << "Monthly load error: " + result.errorMessage();
        if (!self->m_monthly)
            self->rebuildMonthly();
    }
    self->refreshContent();
}

void ReportScreen::previousDay()
{
    m_day = m_day.addDays(-1);
    loadDailyReport();
}

void ReportScreen::nextDay()
{
    // Asked again here because the Next button's state dates from when the row was built, and the
    // slot is public and can be called without the button.
    if (!DeviceSalesReport::canStepDay(m_day, reportToday()))
        return;
    m_day = m_day.addDays(1);
    loadDailyReport();
}

void ReportScreen::refreshDay()
{
    // Goes back to today first: pressed while an older day is open, it loads today, not that day
    // again.
    m_day = reportToday();
    loadDailyReport();
}

void ReportScreen::pickDate()
{
    // The picker can run an event loop of its own, during which the screen may be destroyed, so
    // self is tested before m_day is written. A cancelled pick changes nothing and starts no load.
    const QPointer<ReportScreen> self(this);
    const std::optional<QDate> picked = m_with.pickDate(this, kFirstPickableDay, reportToday(), m_day);
    if (!self || !picked)
        return;
    m_day = *picked;
    loadDailyReport();
}

void ReportScreen::previousMonth()
{
    m_month = m_month.addMonths(-1);
    loadMonthlyReport();
}

void ReportScreen::nextMonth()
{
    if (!DeviceSalesReport::canStepMonth(m_month, reportToday()))
        return;
    m_month = m_month.addMonths(1);
    loadMonthlyReport();
}

void ReportScreen::refreshMonth()
{
    m_month = DeviceSalesReport::monthStart(reportToday());
    loadMonthlyReport();
}

// Builds the row for both tabs and leaves it to the caller to connect the buttons and give the row
// a parent. The prefix is the link: reportDay gives reportDayPrevious, reportDayLabel,
// reportDayNext and reportDayRefresh, the names the callers pass to findChild(). A suffix changed
// only here would make that lookup return null and leave the button without effect.
QWidget *ReportScreen::stepperRow(const QString &prefix, const QString &label, bool canStepForward)
{
    auto *row = reportCard(QStringLiteral("%1Selector").arg(prefix), nullptr);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 6, 8, 6);
    auto *previous = reportStepButton(row, prefix + QStringLiteral("Previous"), QivIcons::Shape::ArrowBack);
    auto *labelButton = new QPushButton(label, row);
    labelButton->setObjectName(prefix + QStringLiteral("Label"));
    labelButton->setFlat(true);
    QivTheme::setRole(labelButton, QivTheme::Role::Title, QivTheme::FontSize::Lg);
    auto *next = reportStepButton(row, prefix + QStringLiteral("Next"), QivIcons::Shape::ArrowBack, true);
    next->setEnabled(canStepForward);
    // The icon from reportStepButton() is in the primary colour; a step that is not possible gets
    // the same mirrored arrow in the faint colour.
    if (!canStepForward)
        next->setIcon(QivIcons::pixmap(QivIcons::Shape::ArrowBack, QivTheme::textFaint(), 20)
                          .transformed(QTransform().scale(-1, 1)));
    auto *refresh = reportStepButton(row, prefix + QStringLiteral("Refresh"), QivIcons::Shape::History);
    refresh->setToolTip(QStringLiteral("Muat ulang"));
    layout->addWidget(previous);
    layout->addWidget(labelButton, 1);
    layout->addWidget(next);
    layout->addWidget(refresh);
    return row;
}

void ReportScreen::rebuildDaily()
{
    if (!m_daily) {
        m_dailyPage->setCurrentIndex(0);
        return;
    }
    // takeWidget() comes before setWidget(), which would delete the old content on the spot. With
    // a load that ends at once, this can run inside the click of a button in that content, so the
    // deletion has to wait for the event loop.
    QWidget *old = m_dailyScroll->takeWidget();
    if (old)
        old->deleteLater();
    m_dailyScroll->setWidget(dailyContent());
    m_dailyPage->setCurrentIndex(1);
}

void ReportScreen::rebuildMonthly()
{
    // A failure keeps what an earlier load showed; with nothing to keep it
    // shows the error panel, which waits for the retry.
    if (!m_monthly) {
        m_monthlyPage->setCurrentIndex(0);
        return;
    }
    // Detached and deleted later for the same reason as in rebuildDaily(): a click on the month's
    // own stepper can lead straight here.
    QWidget *old = m_monthlyScroll->takeWidget();
    if (old)
        old->deleteLater();
    m_monthlyScroll->setWidget(monthlyContent());
    m_monthlyPage->setCurrentIndex(1);
}

QWidget *ReportScreen::chartCard(const QString &name, const QString &title, QWidget *chart)
{
    auto *card = reportCard(name, nullptr);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->addWidget(reportCardTitle(title, card));
    chart->setParent(card);
    layout->addWidget(chart);
    return card;
}

QWidget *ReportScreen::cashCard(const DeviceSalesReport::Daily &day)
{
    auto *card = reportCard(QStringLiteral("reportCashCard"), nullptr);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(8);
    layout->addWidget(reportCardTitle(QStringLiteral("Laporan Kas Kasir"), card));
    // Adds one row to the card. The role is put into the text before QivTheme::css() sees it, so
    // success becomes @success. For a bold row the value's style holds font-weight 600 and then
    // 700, and the later one wins.
    const auto line = [card, layout](
                          const QString &name, const QString &label, double amount, const QString &role, bool bold) {
        auto *row = new QHBoxLayout;
        auto *text = new QLabel(label, card);
        auto *value = new QLabel(CurrencyFormatter::format(amount), card);
        value->setObjectName(name);
        const QString weight = bold ? QStringLiteral(" font-weight: 700;") : QString();
        text->setStyleSheet(QivTheme::css(QStringLiteral("color: @textStrong; font-size: @fontMd;") + weight));
        value->setStyleSheet(
            QivTheme::css(QStringLiteral("color: @%1; font-size: @fontMd; font-weight: 600;").arg(role) + weight));
        row->addWidget(text, 1);
        row->addWidget(value, 0, Qt::AlignRight);
        layout->addLayout(row);
    };
    // This till's drawer, line by line as its closing adds it up; the
    // sales line is the cash they took, the refunds' cash leaving among
    // the outs.
    line(QStringLiteral("reportCashOpening"), QStringLiteral("Modal Awal"), day.openingCash, QStringLiteral("success"),
        false);
    line(QStringLiteral("reportCashIn"), QStringLiteral("Kas Masuk"), day.cashIn, QStringLiteral("success"), false);
    line(QStringLiteral("reportCashSales"), QStringLiteral("Penjualan Tunai"), day.cashSales,
        QStringLiteral("blueStrong"), false);
    line(QStringLiteral("reportCashOut"), QStringLiteral("Kas Keluar (Pengeluaran)"), day.cashOut,
        QStringLiteral("danger"), false);
    auto *divider = new QFrame(card);
    divider->setFixedHeight(1);
    QivTheme::setRole(divider, QivTheme::Role::Divider);
    layout->addWidget(divider);
    // The total comes from expectedCash() and is not summed from the rows above, so a row added
    // here does not change it.
    line(QStringLiteral("reportCashExpected"), QStringLiteral("Total Kas Seharusnya"), day.expectedCash(),
        QStringLiteral("primary"), true);
    return card;
}

// Needs m_daily to be set, which rebuildDaily() checks before the call. The figures come from
// m_daily but the selector from m_day; they agree because each slot that moves m_day starts a load
// and only the newest load gets this far.
QWidget *ReportScreen::dailyContent()
{
    const DeviceSalesReport::Daily &day = *m_daily;
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(14);

    QWidget *selector = stepperRow(QStringLiteral("reportDay"), DeviceSalesReport::dayLabel(m_day, reportToday()),
        DeviceSalesReport::canStepDay(m_day, reportToday()));
    selector->setParent(content);
    // The buttons are new with each content widget, and these connections end when the old buttons
    // are deleted, so they don't pile up over the reloads.
    connect(selector->findChild<QToolButton *>(QStringLiteral("reportDayPrevious")), &QToolButton::clicked, this,
        &ReportScreen::previousDay);
    connect(selector->findChild<QToolButton *>(QStringLiteral("reportDayNext")), &QToolButton::clicked, this,
        &ReportScreen::nextDay);
    connect(selector->findChild<QToolButton *>(QStringLiteral("reportDayRefresh")), &QToolButton::clicked, this,
        &ReportScreen::refreshDay);
    connect(selector->findChild<QPushButton *>(QStringLiteral("reportDayLabel")), &QPushButton::clicked, this,
        &ReportScreen::pickDate);
    layout->addWidget(selector);

    auto *tiles = new ReportTileGrid(content);
    tiles->addTile(QStringLiteral("Total Pendapatan"), CurrencyFormatter::format(day.totalRevenue),
        QivIcons::icon(QivIcons::Shape::Wallet, QivTheme::success(), 20), QivTheme::success());
    tiles->addTile(QStringLiteral("Jumlah Transaksi"), QString::number(day.totalTx),
        QivIcons::icon(QivIcons::Shape::Receipt, QivTheme::blue(), 20), QivTheme::blue());
    tiles->addTile(QStringLiteral("Rata-rata/Transaksi"), CurrencyFormatter::format(day.avgPerTx),
        QivIcons::icon(QivIcons::Shape::BarChart, QivTheme::primary(), 20), QivTheme::primary());
    tiles->addTile(QStringLiteral("Void"), QString::number(day.voidCount),
        QivIcons::icon(QivIcons::Shape::CrossCircleFilled, QivTheme::danger(), 20), QivTheme::danger());
    layout->addWidget(tiles);

    layout->addWidget(cashCard(day));

    QWidget *hourly = nullptr;
    if (day.hourly.isEmpty()) {
        // Made without a parent like the chart in the other branch, since chartCard() adopts
        // either.
        auto *none = new QLabel(QStringLiteral("Belum ada data per jam"));
        none->setObjectName(QStringLiteral("reportHourlyEmpty"));
        none->setAlignment(Qt::AlignCenter);
        QivTheme::setRole(none, QivTheme::Role::Faint);
        hourly = none;
    } else {
        hourly = new ReportHourlyChart(DeviceSalesReport::hourBars(day.hourly));
    }
    layout->addWidget(chartCard(QStringLiteral("reportHourlyCard"), QStringLiteral("Penjualan Per Jam"), hourly));
    layout->addWidget(new ReportTopProductsTable(day.topProducts, content));
    layout->addStretch();
    return content;
}

// Follows dailyContent() with the month's figures and has the same precondition: m_monthly must be
// set, as rebuildMonthly() makes sure.
QWidget *ReportScreen::monthlyContent()
{
    const DeviceSalesReport::Monthly &month = *m_monthly;
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(14);

    QWidget *selector = stepperRow(QStringLiteral("reportMonth"), DeviceSalesReport::monthLabel(m_month),
        DeviceSalesReport::canStepMonth(m_month, reportToday()));
    selector->setParent(content);
    // The month's label button gets no connection, unlike the day's: the month changes through the
    // arrows and the refresh button.
    connect(selector->findChild<QToolButton *>(QStringLiteral("reportMonthPrevious")), &QToolButton::clicked, this,
        &ReportScreen::previousMonth);
    connect(selector->findChild<QToolButton *>(QStringLiteral("reportMonthNext")), &QToolButton::clicked, this,
        &ReportScreen::nextMonth);
    connect(selector->findChild<QToolButton *>(QStringLiteral("reportMonthRefresh")), &QToolButton::clicked, this,
        &ReportScreen::refreshMonth);
    layout->addWidget(selector);

    auto *tiles = new ReportTileGrid(content);
    tiles->addTile(QStringLiteral("Total Pendapatan"), CurrencyFormatter::format(month.totalRevenue),
        QivIcons::icon(QivIcons::Shape::Wallet, QivTheme::success(), 20), QivTheme::success());
    tiles->addTile(QStringLiteral("Total Transaksi"), QString::number(month.totalTx),
        QivIcons::icon(QivIcons::Shape::Receipt, QivTheme::blue(), 20), QivTheme::blue());
    tiles->addTile(QStringLiteral("Rata-rata/Hari"), CurrencyFormatter::format(month.avgPerDay),
        QivIcons::icon(QivIcons::Shape::BarChart, QivTheme::primary(), 20), QivTheme::primary());
    // A best day of 17 is shown as Tgl 17; a month without one shows a dash.
    tiles->addTile(QStringLiteral("Hari Terbaik"),
        month.bestDay ? QStringLiteral("Tgl %1").arg(month.bestDay->first) : QStringLiteral("-"),
        QivIcons::icon(QivIcons::Shape::CheckCircleFilled, QivTheme::amber(), 20), QivTheme::amber());
    layout->addWidget(tiles);

    QWidget *daily = nullptr;
    if (month.dailyRevenue.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("Belum ada data transaksi bulan ini"));
        none->setObjectName(QStringLiteral("reportDailyRevenueEmpty"));
        none->setAlignment(Qt::AlignCenter);
        QivTheme::setRole(none, QivTheme::Role::Faint);
        daily = none;
    } else {
        daily = new ReportDailyRevenueChart(DeviceSalesReport::dayPoints(month.dailyRevenue, month.daysInMonth));
    }
    layout->addWidget(
        chartCard(QStringLiteral("reportDailyRevenueCard"), QStringLiteral("Pendapatan Per Hari"), daily));
    layout->addWidget(new ReportTopProductsTable(month.topProducts, content));
    layout->addStretch();
    return content;
}
