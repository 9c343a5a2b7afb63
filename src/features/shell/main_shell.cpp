/*
 * Runs the till's main screen: it shows one of several full views and, in the pages view, hosts
 * the pages the signed-in user may open. The constructor fills in default hooks, then calls
 * build(), startLifecycle() and rebuild() in that order. Changes in sign-in, connectivity and app
 * state lead back to rebuild(), which asks ShellRules for the view. Navigation controls only store
 * an index in AppState, and the page turns when AppState reports the change. m_postponed, set by
 * either reminder, feeds both the view choice and the closing-hour check.
 */
#include "features/shell/main_shell.h"

#include "features/attendance/attendance_screen.h"
#include "features/auth/lock_screen_dialog.h"
#include "features/cash_register/cash_register_screen.h"
#include "features/cash_register/close_shift_screen.h"
#include "features/cash_register/shift_history_screen.h"
#include "features/dashboard/dashboard_screen.h"
#include "features/pos/pos_screen.h"
#include "features/reports/reports_menu_screen.h"
#include "features/settings/settings_screen.h"
#include "features/settings/settings_screen_state.h"
#include "features/shell/close_shift_dialog.h"
#include "features/shell/closing_reminder_dialog.h"
#include "features/shell/navigation_drawer.h"
#include "features/shell/session_expired_banner.h"
#include "features/shell/shell_bottom_bar.h"
#include "features/shell/stale_shift_reminder_page.h"
#include "features/shell/user_menu_sheet.h"
#include "features/transactions/transaction_screen.h"
#include "printing/multi_printer_manager.h"
#include "printing/outlet_info.h"
#include "providers/app_state.h"
#include "providers/auth_provider.h"
#include "services/connectivity_watcher.h"
#include "sync/sync_manager_service.h"
#include "ui/routes.h"
#include "ui/widgets/missing_services_page.h"
#include "ui/widgets/qiv_dialog.h"
#include "ui/widgets/qiv_header.h"
#include "ui/widgets/qiv_icons.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/qiv_theme.h"
#include "utils/clock.h"
#include "utils/log.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kLoginRoute = QString::fromLatin1(Routes::Login);
const QString kOwnerLoginRoute = QString::fromLatin1(Routes::OwnerLogin);
constexpr int kLockFadeMs = 220;

// The lock screen fades in over the shell.
void fadeIn(QWidget *page)
{
    auto *effect = new QGraphicsOpacityEffect(page);
    // Transparent from the start, so the page is not painted at full strength before the
    // animation's first step.
    effect->setOpacity(0.0);
    page->setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", page);
    fade->setDuration(kLockFadeMs);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    // The effect is only needed while fading; it costs on every paint.
    QObject::connect(fade, &QPropertyAnimation::finished, page, [page] { page->setGraphicsEffect(nullptr); });
    // The animation frees itself at the end of its 220 ms, and as a child of the page it goes with
    // the page if that is closed sooner.
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// The attendance page offers the signed-in till's staff.
AttendanceScreen::Collaborators shellAttendanceWith(AuthProvider &auth, const AttendanceRecords &records)
{
    AttendanceScreen::Collaborators with;
    with.records = records;
    // A pointer, not a copy: the provider must outlive every attendance page made with it.
    with.staff = &auth.mockData();
    return with;
}

} // namespace

namespace {

// A page's collaborator left empty is the shell's own.
template <typename Collaborator> void orShells(Collaborator &chosen, const Collaborator &shells)
{
    // Works for raw pointers and std::function alike, since both test false when empty. A
    // collaborator the page was given is left as it is.
    if (!chosen)
        chosen = shells;
}

} // namespace

MainShell::MainShell(Collaborators collaborators, QWidget *parent) : QWidget(parent), m_with(std::move(collaborators))
{
    // The optional hooks get defaults here so that later code can call them without checking each
    // time.
    if (!m_with.replaceRoute) {
        m_with.replaceRoute
            = [](const QString &route) { QIV_WARN("MainShell") << "No navigator to hand over to" << route; };
    }
    // With no navigator to ask, the shell counts as the page shown, so a scheduled hand-over
    // always goes ahead.
    if (!m_with.isCurrentPage)
        m_with.isCurrentPage = [](const QWidget *) { return true; };
    if (!m_with.quitApplication)
        m_with.quitApplication = [] { QCoreApplication::quit(); };
    if (!m_with.requestImmersive)
        m_with.requestImmersive = [] {};
    if (!m_with.startBillingServer)
        m_with.startBillingServer = []() -> QCoro::Task<bool> { co_return false; };
    // The built-in lock screen needs both page functions, one to show it and one to take it away.
    // Without them openLockScreen stays empty. The lambda reads m_with only when it is called,
    // after the check for required services below has passed.
    if (!m_with.openLockScreen && m_with.pushPage && m_with.popPage) {
        m_with.openLockScreen = [this] {
            auto *lock = new LockScreenDialog(*m_with.auth, m_with.popPage, m_with.requestImmersive);
            m_with.pushPage(lock);
            fadeIn(lock);
        };
    }
    // Without the app's state holders (a test that forgot them) the shell cannot decide anything.
    if (!m_with.auth || !m_with.appState || !m_with.attendance.rowsOfDay || !m_with.attendance.insert
        || !m_with.preferences || !m_with.sync || !m_with.printers || !m_with.connectivity || !m_with.outlet) {
        // Nothing is built or started past this point, which is why selectedIndex(), page(),
        // currentPage() and resizeEvent() check their widgets for null.
        QIV_CRITICAL("MainShell") << "Started without its services";
        return;
    }

    // Owned by the shell rather than by the settings page, so it survives when syncPages() deletes
    // that page and is handed to the next one.
    m_settingsState = new SettingsScreenState(this);
    // The widgets come first because the signals connected in startLifecycle() lead to rebuild(),
    // which uses them. The closing rebuild() picks the first view.
    build();
    startLifecycle();
    rebuild();
}

MainShell::~MainShell()
{
    m_closingTimer.stop();
    if (m_with.sync && m_with.auth)
        m_with.sync->stop();
}

void MainShell::build()
{
    setObjectName(QStringLiteral("MainShell"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Holds the full views. Pages, stale-shift reminder and spinner are added here; the full-page
    // closing form and the attendance-only screen are added by rebuild() when first needed.
    m_views = new QStackedWidget(this);
    outer->addWidget(m_views);

    m_pagesView = new QWidget(m_views);
    m_pagesView->setObjectName(QStringLiteral("shellPages"));
    auto *column = new QVBoxLayout(m_pagesView);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_banner = new SessionExpiredBanner(m_pagesView);
    connect(m_banner, &SessionExpiredBanner::logoutRequested, this, [this] { logoutFromBanner(); });

    auto *menu = new QToolButton;
    menu->setObjectName(QStringLiteral("headerMenu"));
    menu->setIcon(QivIcons::icon(QivIcons::Shape::Menu, QivTheme::textOnSurface(), 22));
    menu->setIconSize(QSize(22, 22));
    menu->setToolTip(QStringLiteral("Menu"));
    menu->setAutoRaise(true);
    menu->setFixedSize(36, 36);
    connect(menu, &QToolButton::clicked, this, &MainShell::openDrawer);
    // A 6 pixel spacer in front of the user menu button, shown by applyLayout() only when the
    // shell is wide.
    m_menuGap = new QWidget;
    m_menuGap->setFixedWidth(6);
    auto *userMenu = new QToolButton;
    userMenu->setObjectName(QStringLiteral("headerUserMenu"));
    userMenu->setIcon(QivIcons::icon(QivIcons::Shape::ChevronDown, QivTheme::textOnSurface(), 20));
    userMenu->setIconSize(QSize(20, 20));
    userMenu->setAutoRaise(true);
    userMenu->setFixedSize(28, 28);
    const QString flat = QStringLiteral("QToolButton { border: none; border-radius: 8px; background: transparent; }"
                                        "QToolButton:hover, QToolButton:pressed { background: %1; }")
                             .arg(QivTheme::inputFill().name());
    menu->setStyleSheet(flat);
    userMenu->setStyleSheet(flat);
    connect(userMenu, &QToolButton::clicked, this, &MainShell::openUserMenu);
    QivHeader::Collaborators headerWith;
    headerWith.auth = m_with.auth;
    headerWith.sync = m_with.sync;
    headerWith.printers = m_with.printers;
    headerWith.connectivity = m_with.connectivity;
    headerWith.outlet = m_with.outlet;
    m_header = new QivHeader(headerWith, menu, { m_menuGap, userMenu }, m_pagesView);

    m_pageStack = new QStackedWidget(m_pagesView);
    m_pageStack->setObjectName(QStringLiteral("shellPageStack"));
    m_bottomBar = new ShellBottomBar(m_pagesView);
    connect(m_bottomBar, &ShellBottomBar::itemChosen, this, &MainShell::selectIndex);
    column->addWidget(m_banner);
    column->addWidget(m_header);
    // The stretch of 1 gives the page stack all the height that banner, header and bottom bar
    // leave over.
    column->addWidget(m_pageStack, 1);
    column->addWidget(m_bottomBar);
    m_views->addWidget(m_pagesView);

    m_staleReminder = new StaleShiftReminderPage(m_views);
    connect(m_staleReminder, &StaleShiftReminderPage::closeShiftRequested, this, &MainShell::requestCloseShift);
    connect(m_staleReminder, &StaleShiftReminderPage::continueRequested, this, [this] {
        // Set before rebuild(), because the choice of view reads it.
        m_postponed = true;
        rebuild();
    });
    m_views->addWidget(m_staleReminder);

    m_spinner = new QWidget(m_views);
    m_spinner->setObjectName(QStringLiteral("shellSpinner"));
    auto *spinnerColumn = new QVBoxLayout(m_spinner);
    auto *busy = new QProgressBar(m_spinner);
    // An empty range makes QProgressBar show a running busy indicator instead of a percentage.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedWidth(120);
    spinnerColumn->addWidget(busy, 0, Qt::AlignCenter);
    m_views->addWidget(m_spinner);

    // Children of the shell and not of m_views, so drawer and user menu are not among the views
    // that rebuild() switches between.
    m_drawer = new NavigationDrawer(*m_with.auth, this);
    connect(m_drawer, &NavigationDrawer::itemChosen, this, &MainShell::selectIndex);
    connect(m_drawer, &NavigationDrawer::accountRequested, this, &MainShell::openUserMenu);
    connect(m_drawer, &NavigationDrawer::closeShiftRequested, this, &MainShell::requestCloseShift);
    m_userMenu = new UserMenuSheet(*m_with.auth, this);
    connect(m_userMenu, &UserMenuSheet::lockRequested, this, &MainShell::lockScreen);
    connect(m_userMenu, &UserMenuSheet::closeShiftRequested, this, &MainShell::requestCloseShift);
    connect(m_userMenu, &UserMenuSheet::signOutRequested, this, &MainShell::signOut);
    // Lets the shell take keyboard focus, which it needs for keyPressEvent() to receive the back
    // key.
    setFocusPolicy(Qt::StrongFocus);
}

void MainShell::startLifecycle()
{
    // Gives onApplicationStateChanged() a true previous state to compare with from its first call.
    m_appState = QGuiApplication::applicationState();
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &MainShell::onApplicationStateChanged);
    connect(m_with.connectivity, &ConnectivityWatcher::onlineChanged, this, &MainShell::rebuild);
    connect(m_with.printers, &MultiPrinterManager::notification, this,
        [](const QString &text) { QIV_DEBUG("Printer") << text; });

    m_closingTimer.setInterval(m_with.closingCheckInterval);
    connect(&m_closingTimer, &QTimer::timeout, this, &MainShell::checkClosingHour);
    // The first check comes one full interval after the start, not at once.
    m_closingTimer.start();

    m_with.sync->start();
    if (m_with.outlet->enableBillingModule)
        m_with.startBillingServer();

    // Connected after the sync has started. A sign-in change raised during start() is still picked
    // up by the rebuild() that ends the constructor.
    connect(m_with.auth, &AuthProvider::changed, this, &MainShell::rebuild);
    // The other views do not use the page index. A change made while one of them is shown is read
    // by showPages() when the pages return.
    connect(m_with.appState, &AppState::changed, this, [this] {
        if (m_view == ShellRules::View::Pages)
            rebuild();
    });
}

// --- choice of screen --------------------------------------------------------

void MainShell::rebuild()
{
    // Stored before the switch because applyLayout(), called from showPages(), reads m_view. This
    // method runs on many signals, so the views it creates are kept and reused, not built again.
    m_view = ShellRules::chooseView(*m_with.auth, m_postponed);
    switch (m_view) {
    case ShellRules::View::CloseShiftForm:
        if (!m_closeShiftForm) {
            // The false selects the full-page form; the same screen inside CloseShiftDialog is
            // made with true.
            m_closeShiftForm = new CloseShiftScreen(false, closeShiftCollaborators(), m_views);
            m_views->addWidget(m_closeShiftForm);
        }
        m_views->setCurrentWidget(m_closeShiftForm);
        break;
    case ShellRules::View::StaleShiftReminder:
        // Set on every pass, as the reminder page is built once and a different shift may have
        // started since.
        m_staleReminder->setShiftStart(m_with.auth->shiftStartTime());
        m_views->setCurrentWidget(m_staleReminder);
        break;
    case ShellRules::View::Pages:
        showPages();
        break;
    case ShellRules::View::AttendanceOnly:
        // A separate instance from the attendance page in the page stack, because a widget can sit
        // in only one stack at a time.
        if (!m_attendanceAlone) {
            m_attendanceAlone = new AttendanceScreen(
                *m_with.preferences, *m_with.sync, shellAttendanceWith(*m_with.auth, m_with.attendance), m_views);
            m_views->addWidget(m_attendanceAlone);
        }
        m_views->setCurrentWidget(m_attendanceAlone);
        break;
    case ShellRules::View::HandOverToLogin:
        m_views->setCurrentWidget(m_spinner);
        scheduleHandOver();
        break;
    }
}

void MainShell::scheduleHandOver()
{
    // Several rebuild() calls before the event loop runs again lead to a single hand-over.
    if (m_handOverScheduled)
        return;
    m_handOverScheduled = true;
    // After the frame, and only while this shell is still the page shown: a
    // navigation another action already started (the banner's owner sign-in) wins.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the check, so if another page is in front now, a later rebuild() can
        // schedule again. The timer is bound to this shell and does not fire once the shell is
        // deleted.
        m_handOverScheduled = false;
        if (m_with.isCurrentPage(this))
            m_with.replaceRoute(kLoginRoute);
    });
}

void MainShell::showPages()
{
    // Must come first: the clamping below counts m_items, and the page stack has to hold the new
    // pages before an index is set on it.
    syncPages(ShellRules::navItemsFor(m_with.auth->currentUser()));
    const int stored = m_with.appState->index();
    const int index = ShellRules::clampIndex(stored, int(m_items.size()));
    if (index != stored && !m_clampScheduled) {
        m_clampScheduled = true;
        // Never during the build: the index is stored once the frame is done.
        QTimer::singleShot(0, this, [this] {
            m_clampScheduled = false;
            // Worked out again, since the stored index or the list of pages may have changed
            // before the timer fired. Once the stored value equals the clamped one, the rebuild
            // that follows schedules nothing more, so this cannot go round in circles.
            const int clamped = ShellRules::clampIndex(m_with.appState->index(), int(m_items.size()));
            if (clamped != m_with.appState->index())
                m_with.appState->setIndex(clamped);
        });
    }
    m_pageStack->setCurrentIndex(index);
    m_banner->setVisible(m_with.auth->sessionExpired());
    // The selling page is shown without the shell's header. value() returns a default item instead
    // of failing when the index is outside the list.
    m_header->setVisible(m_items.value(index).page != ShellRules::Page::Pos);
    m_drawer->setItems(m_items, index);
    m_bottomBar->setItems(m_items, index);
    applyLayout();
    m_views->setCurrentWidget(m_pagesView);
}

void MainShell::syncPages(const QList<ShellRules::NavItem> &items)
{
    // rebuild() runs often and the list seldom changes, so an unchanged list leaves the stack and
    // its current page alone.
    if (items == m_items && m_pageStack->count() == items.size())
        return;
    // removeWidget() only detaches a page and does not delete it; m_pages still knows each one, so
    // they can be put back in the new order.
    while (m_pageStack->count() > 0)
        m_pageStack->removeWidget(m_pageStack->widget(0));
    QHash<int, QPointer<QWidget>> kept;
    for (const ShellRules::NavItem &item : items) {
        const int key = int(item.page);
        // take() moves the page out of m_pages, so what is left after the loop is what the new
        // list no longer has. Going from Dashboard, Pos, Settings to Pos, Settings takes out the
        // last two and leaves Dashboard to be deleted. A null here means the page is new or was
        // deleted elsewhere, and it is made afresh.
        QPointer<QWidget> page = m_pages.take(key);
        if (!page)
            page = createPage(item);
        m_pageStack->addWidget(page);
        kept.insert(key, page);
    }
    // Pages the role no longer has go; the others keep their state.
    for (const QPointer<QWidget> &gone : std::as_const(m_pages))
        delete gone.data();
    m_pages = kept;
    m_items = items;
}

QWidget *MainShell::createPage(const ShellRules::NavItem &item)
{
    // syncPages() keeps the notice page like a real one, so the services are not checked again
    // while the item stays in the list.
    if (const QStringList missing = missingServices(item.page, m_with); !missing.isEmpty()) {
        QIV_CRITICAL("MainShell") << "Page" << item.label << "built without its services:" << missing.join(", ");
        return new MissingServicesPage(item.label, missing);
    }
    switch (item.page) {
    case ShellRules::Page::Dashboard:
        return new DashboardScreen(dashboardCollaborators());
    case ShellRules::Page::Pos:
        // This page gets its own way to open the drawer, because the header with the menu button
        // is hidden while it is shown.
        return new PosScreen(
            true, [this] { openDrawer(); }, posCollaborators());
    case ShellRules::Page::ShiftHistory:
        return new ShiftHistoryScreen(m_with.shiftHistory);
    case ShellRules::Page::Transactions:
        return new TransactionScreen(transactionCollaborators());
    case ShellRules::Page::Reports:
        return new ReportsMenuScreen(reportsCollaborators());
    case ShellRules::Page::CashRegister:
        return new CashRegisterScreen(cashRegisterCollaborators());
    case ShellRules::Page::Attendance:
        return new AttendanceScreen(
            *m_with.preferences, *m_with.sync, shellAttendanceWith(*m_with.auth, m_with.attendance));
    case ShellRules::Page::Settings:
        return new SettingsScreen(*m_settingsState, settingsCollaborators());
    }
    // Each case above returns, so only a page value without a case gets here.
    QIV_CRITICAL("MainShell") << "No screen for page" << item.label;
    return new MissingServicesPage(item.label, { QStringLiteral("screen") });
}

// Names what one page lacks, as paths within the collaborators; an empty list means createPage()
// can build the real screen. With only reports.configs set, the Reports page yields five names,
// from reports.buildSummary to reports.commission.fetch.
QStringList MainShell::missingServices(ShellRules::Page page, const Collaborators &with)
{
    QStringList missing;
    // Raw pointers turn into bool by themselves, but std::function converts only explicitly, hence
    // the bool() around those arguments.
    const auto need = [&missing](bool present, const char *name) {
        if (!present)
            missing << QString::fromLatin1(name);
    };
    switch (page) {
    case ShellRules::Page::Dashboard:
        need(with.dashboard.figures, "dashboard.figures");
        need(with.dashboard.orders, "dashboard.orders");
        need(bool(with.dashboard.reprint), "dashboard.reprint");
        break;
    case ShellRules::Page::ShiftHistory:
        need(with.shiftHistory.history, "shiftHistory.history");
        break;
    case ShellRules::Page::Transactions:
        need(bool(with.transactions.customerPoints), "transactions.customerPoints");
        need(bool(with.transactions.readWindow), "transactions.readWindow");
        need(bool(with.transactions.openShift), "transactions.openShift");
        need(bool(with.transactions.downloadHistory), "transactions.downloadHistory");
        need(bool(with.transactions.openDetail), "transactions.openDetail");
        break;
    case ShellRules::Page::Reports:
        need(with.reports.configs, "reports.configs");
        need(bool(with.reports.buildSummary), "reports.buildSummary");
        need(bool(with.reports.buildList), "reports.buildList");
        need(bool(with.reports.device.loadDay), "reports.device.loadDay");
        need(bool(with.reports.device.loadMonth), "reports.device.loadMonth");
        need(bool(with.reports.commission.fetch), "reports.commission.fetch");
        break;
    case ShellRules::Page::CashRegister:
        need(with.cashRegister.orders, "cashRegister.orders");
        need(with.cashRegister.drawer, "cashRegister.drawer");
        break;
    case ShellRules::Page::Pos:
    case ShellRules::Page::Attendance:
    case ShellRules::Page::Settings:
        // The selling page reads its own; attendance needs only what the
        // shell itself requires; the settings page checks each entry.
        break;
    }
    return missing;
}

// Checks the whole set whatever the user's role, unlike createPage(), which looks at one page as
// it is made. The list of pages is written out by hand, so a new page has to be added here too.
QStringList MainShell::missingServices(const Collaborators &with)
{
    QStringList missing;
    for (const ShellRules::Page page : { ShellRules::Page::Dashboard, ShellRules::Page::Pos,
             ShellRules::Page::ShiftHistory, ShellRules::Page::Transactions, ShellRules::Page::Reports,
             ShellRules::Page::CashRegister, ShellRules::Page::Attendance, ShellRules::Page::Settings })
        missing << missingServices(page, with);
    // The per-page check reports nothing for settings, so that screen's own list is added here,
    // each name prefixed with "settings.".
    for (const QString &name : SettingsScreen::missingServices(with.settings))
        missing << QStringLiteral("settings.") + name;
    return missing;
}

PosScreen::Collaborators MainShell::posCollaborators() const
{
    // Works on a copy: m_with.pos keeps what was passed in, and the shell's own services fill only
    // the gaps.
    PosScreen::Collaborators with = m_with.pos;
    if (!with.auth)
        with.auth = m_with.auth;
    if (!with.sync)
        with.sync = m_with.sync;
    if (!with.printers)
        with.printers = m_with.printers;
    if (!with.connectivity)
        with.connectivity = m_with.connectivity;
    if (!with.pushPage)
        with.pushPage = m_with.pushPage;
    if (!with.popPage)
        with.popPage = m_with.popPage;
    return with;
}

SettingsScreen::Collaborators MainShell::settingsCollaborators()
{
    SettingsScreen::Collaborators with = m_with.settings;
    if (!with.auth)
        with.auth = m_with.auth;
    if (!with.display.preferences)
        with.display.preferences = m_with.preferences;
    // Looked up when the button is pressed, because openLockScreen is empty if neither it nor both
    // page functions were given.
    if (!with.account.openLockScreen)
        with.account.openLockScreen = [this] {
            if (m_with.openLockScreen)
                lockScreen();
        };
    if (!with.account.toOwnerLogin)
        with.account.toOwnerLogin = [this] { m_with.replaceRoute(kOwnerLoginRoute); };
    return with;
}

ReportsMenuScreen::Collaborators MainShell::reportsCollaborators() const
{
    ReportsMenuScreen::Collaborators with = m_with.reports;
    orShells(with.pushPage, m_with.pushPage);
    orShells(with.popPage, m_with.popPage);
    return with;
}

CloseShiftScreen::Collaborators MainShell::closeShiftCollaborators() const
{
    // Serves the full-page form and the dialog alike, so both close the shift with the same
    // services.
    CloseShiftScreen::Collaborators with = m_with.closeShift;
    orShells(with.auth, m_with.auth);
    orShells(with.outlet, m_with.outlet);
    return with;
}

CashRegisterScreen::Collaborators MainShell::cashRegisterCollaborators() const
{
    CashRegisterScreen::Collaborators with = m_with.cashRegister;
    orShells(with.auth, m_with.auth);
    orShells(with.outlet, m_with.outlet);
    return with;
}

TransactionScreen::Collaborators MainShell::transactionCollaborators() const
{
    TransactionScreen::Collaborators with = m_with.transactions;
    orShells(with.auth, m_with.auth);
    orShells(with.sync, m_with.sync);
    orShells(with.printers, m_with.printers);
    orShells(with.outlet, m_with.outlet);
    return with;
}

DashboardScreen::Collaborators MainShell::dashboardCollaborators() const
{
    DashboardScreen::Collaborators with = m_with.dashboard;
    orShells(with.sync, m_with.sync);
    return with;
}

void MainShell::applyLayout()
{
    const bool wide = isWide();
    // The view is checked as well as the width because resizeEvent() also calls this while another
    // view is shown.
    m_bottomBar->setVisible(!wide && m_view == ShellRules::View::Pages);
    m_menuGap->setVisible(wide);
}

int MainShell::selectedIndex() const
{
    // Gives -1 both before the stack exists and while it holds no page.
    return m_pageStack ? m_pageStack->currentIndex() : -1;
}

QWidget *MainShell::page(int index) const
{
    // An index outside the stack also gives null, so callers have to check the result.
    return m_pageStack ? m_pageStack->widget(index) : nullptr;
}

QWidget *MainShell::currentPage() const
{
    return m_pageStack ? m_pageStack->currentWidget() : nullptr;
}

void MainShell::selectIndex(int index)
{
    // Takes the index unchecked; showPages() clamps it to the pages that exist.
    m_with.appState->setIndex(index);
}

void MainShell::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A resize can arrive when build() has not run, and then there is no layout to adjust.
    if (m_pagesView)
        applyLayout();
}

// --- back key, drawer and user menu ------------------------------------------

void MainShell::keyPressEvent(QKeyEvent *event)
{
    // Returning without the base call leaves the event accepted, so the key does not travel on to
    // a parent widget.
    if (event->key() == Qt::Key_Back || event->key() == Qt::Key_Escape) {
        goBack();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MainShell::goBack()
{
    // The other views have no page to step back to, so the key does nothing there.
    if (m_view != ShellRules::View::Pages)
        return;
    const int index = selectedIndex();
    // Steps through the menu order, not through the pages visited: from index 2 the key leads to
    // 1, then 0, and only there does the next press ask about quitting.
    if (index > 0) {
        m_with.appState->setIndex(index - 1);
        return;
    }
    // The call below returns only once the dialog is answered, and the shell may be deleted in the
    // meantime.
    const QPointer<MainShell> self(this);
    const std::optional<bool> answer = QivDialog::show(this, QStringLiteral("Keluar Aplikasi?"),
        QStringLiteral("Data transaksi yang belum terkirim akan ditunda hingga aplikasi dibuka kembali.\n\n"
                       "Yakin ingin keluar?"),
        QivDialogType::warning, QStringLiteral("Keluar"), QStringLiteral("Batal"));
    // An empty answer, from a dialog closed without a choice, does not equal true and so keeps the
    // application open.
    if (self && answer == true)
        m_with.quitApplication();
}

void MainShell::openDrawer()
{
    if (m_drawer)
        m_drawer->open();
}

void MainShell::openUserMenu()
{
    if (m_userMenu)
        m_userMenu->open();
}

void MainShell::lockScreen()
{
    m_with.requestImmersive();
    m_with.openLockScreen();
}

void MainShell::signOut()
{
    // The sign-in change can make rebuild() queue a hand-over of its own; that one checks
    // isCurrentPage() first and gives way once the route below has replaced this shell.
    m_with.auth->logoutUser();
    m_with.replaceRoute(kLoginRoute);
}

QCoro::Task<> MainShell::logoutFromBanner()
{
    // The shell can be deleted while the logout is awaited, and m_with must not be touched after
    // that.
    const QPointer<MainShell> self(this);
    AuthProvider *auth = m_with.auth;
    co_await auth->logout();
    if (!self)
        co_return;
    m_with.replaceRoute(kOwnerLoginRoute);
}

// --- closing the shift -------------------------------------------------------

void MainShell::requestCloseShift()
{
    // The drawer, the user menu, the stale-shift page and the reminder popup all come through
    // here, so the permission is checked in one place. Nobody signed in counts as no permission.
    const std::optional<User> &user = m_with.auth->currentUser();
    if (!user || !user->posCanCloseShift) {
        QIV_DEBUG("MainShell") << "Close shift refused: no permission";
        QivSnackBar::show(this, ShellRules::closeShiftRefusal(), QivDialogType::warning);
        return;
    }
    openCloseShiftDialog();
}

void MainShell::openCloseShiftDialog()
{
    // One dialog at a time: a request made while it exists is dropped.
    if (m_closeShiftDialog)
        return;
    auto *dialog = new CloseShiftDialog(this, closeShiftCollaborators());
    m_closeShiftDialog = dialog;
    connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    // open() returns at once, so the dialog has to outlive this method and is deleted through its
    // finished signal.
    dialog->open();
}

void MainShell::checkClosingHour()
{
    // Gathers the current facts on every tick and leaves the decision to
    // ShellRules::reminderDue(), so a new closing hour or shift counts from the next tick.
    ShellRules::ReminderTick tick;
    // The timer belongs to this shell, so a tick always finds it alive.
    tick.shellShown = true;
    tick.shiftStarted = m_with.auth->shiftStartTime().has_value();
    tick.reminderOpen = m_reminderOpen;
    tick.closingHour = m_with.outlet->closingHour;
    tick.staleShift = m_with.auth->hasStaleShift();
    tick.postponed = m_postponed;
    if (!ShellRules::reminderDue(tick))
        return;
    // Set before the popup opens: open() does not block, the timer goes on ticking, and the next
    // tick must see that a reminder is already up.
    m_reminderOpen = true;
    showReminderPopup();
}

void MainShell::showReminderPopup()
{
    // Without a shift start the current time takes its place, so the message can still be put
    // together.
    const QString message = ShellRules::reminderMessage(
        m_with.outlet->closingHour, m_with.auth->shiftStartTime().value_or(Clock::now()), Clock::now());
    auto *popup = new ClosingReminderDialog(message, this);
    // The deletion must be deferred: the popup emits closeNowChosen after done(), when finished
    // has already been raised, and has to be alive for that.
    connect(popup, &QDialog::finished, popup, &QObject::deleteLater);
    connect(popup, &ClosingReminderDialog::postponeChosen, this, [this] {
        m_postponed = true;
        rebuild();
    });
    connect(popup, &ClosingReminderDialog::closeNowChosen, this, [this] {
        // Released before the request, so if the closing is refused or abandoned, a later tick may
        // remind again.
        m_reminderOpen = false;
        requestCloseShift();
    });
    popup->open();
}

// --- application lifecycle ----------------------------------------------------

void MainShell::onApplicationStateChanged(Qt::ApplicationState state)
{
    // The new state is stored before the early return, so leaving is remembered too. Active to
    // Inactive only records the change; the following Inactive to Active then passes the check
    // below.
    const Qt::ApplicationState previous = m_appState;
    m_appState = state;
    // Only a return to the front counts; focus moving inside the till does not.
    if (state != Qt::ApplicationActive || previous == Qt::ApplicationActive)
        return;
    QIV_DEBUG("MainShell") << "App resumed - restoring UI mode...";
    m_with.requestImmersive();
    // Time spent in the background may have cost printer links and missed server changes, so both
    // are renewed at once on return.
    m_with.printers->reconnectAll();
    m_with.sync->triggerPullNow();
}
