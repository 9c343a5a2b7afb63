#pragma once

#include "features/cash_register/cash_register_screen.h"
#include "features/cash_register/close_shift_screen.h"
#include "features/cash_register/shift_history_screen.h"
#include "features/dashboard/dashboard_screen.h"
#include "features/pos/pos_screen.h"
#include "features/reports/reports_menu_screen.h"
#include "features/settings/settings_screen.h"
#include "features/shell/shell_rules.h"
#include "features/transactions/transaction_screen.h"
#include "services/staff/attendance_records.h"

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>

class AppState;
class AuthProvider;
class CloseShiftDialog;
class CloseShiftScreen;
class ConnectivityWatcher;
class MultiPrinterManager;
class OutletInfo;
class Preferences;
class NavigationDrawer;
class QStackedWidget;
class QivHeader;
class SessionExpiredBanner;
class SettingsScreenState;
class ShellBottomBar;
class StaleShiftReminderPage;
class SyncManagerService;
class UserMenuSheet;

// The screen behind "/main". On every change of the signed-in state it
// decides what the till shows (a pending shift close, the closing reminder,
// the role's pages, attendance alone, or a hand-over to "/login"), and it
// owns the work tied to a signed-in till: the sync engine, the billing
// display server and the closing-hour check.
class MainShell : public QWidget
{
    Q_OBJECT

public:
    // Wider than this is the wide layout; exactly this is narrow.
    static constexpr int kWideAbove = 700;

    // The services are required; an empty quit falls back to the platform's
    // own, an empty full-screen request or billing server start does nothing.
    struct Collaborators
    {
        AuthProvider *auth = nullptr;
        AppState *appState = nullptr;
        // The attendance page's stored clock-ins and clock-outs.
        AttendanceRecords attendance;
        Preferences *preferences = nullptr;
        SyncManagerService *sync = nullptr;
        MultiPrinterManager *printers = nullptr;
        ConnectivityWatcher *connectivity = nullptr;
        const OutletInfo *outlet = nullptr;
        std::function<void(const QString &route)> replaceRoute;
        std::function<bool(const QWidget *page)> isCurrentPage;
        // Show and remove a page above the shell (the lock screen).
        std::function<void(QWidget *page)> pushPage;
        std::function<void()> popPage;
        std::function<void()> openLockScreen;
        std::function<void()> quitApplication;
        std::function<void()> requestImmersive;
        std::function<QCoro::Task<bool>()> startBillingServer;
        std::chrono::milliseconds closingCheckInterval { 60000 };
        // The selling page's collaborators: the order engine, the outlet
        // settings and the optional ones are set by the caller; what the
        // shell itself holds (auth, sync, printers, connectivity,
        // page pushing) is filled in where left empty.
        PosScreen::Collaborators pos;
        // The settings page's; the signed-in user and the lock screen are
        // the shell's where left empty.
        SettingsScreen::Collaborators settings;
        // The shift closing's (dialog and full page); the signed-in state and
        // the outlet settings are the shell's where left empty.
        CloseShiftScreen::Collaborators closeShift;
        // The reports page's; page pushing is the shell's where left empty.
        ReportsMenuScreen::Collaborators reports;
        // The drawer page's; the signed-in state and the outlet settings are
        // the shell's where left empty.
        CashRegisterScreen::Collaborators cashRegister;
        ShiftHistoryScreen::Collaborators shiftHistory;
        // The dashboard's; the sync engine is the shell's where left empty.
        DashboardScreen::Collaborators dashboard;
        // The transaction history's; the signed-in state, the sync engine,
        // the printers and the outlet settings are the shell's where left empty.
        TransactionScreen::Collaborators transactions;
    };

    explicit MainShell(Collaborators collaborators, QWidget *parent = nullptr);

    // The services a page needs from the application beyond what the shell
    // holds itself, by name; empty when it has them all. A page without them
    // shows MissingServicesPage, never an empty page.
    static QStringList missingServices(ShellRules::Page page, const Collaborators &with);
    // Those of every page and of every settings entry: the composition root
    // checks this is empty.
    static QStringList missingServices(const Collaborators &with);
    ~MainShell() override;

    ShellRules::View view() const { return m_view; }
    bool isWide() const { return width() > kWideAbove; }
    const QList<ShellRules::NavItem> &navItems() const { return m_items; }
    int selectedIndex() const;
    QWidget *page(int index) const;
    QWidget *currentPage() const;
    QivHeader *header() const { return m_header; }
    NavigationDrawer *drawer() const { return m_drawer; }
    UserMenuSheet *userMenu() const { return m_userMenu; }
    bool isPostponed() const { return m_postponed; }
    bool isReminderOpen() const { return m_reminderOpen; }

public Q_SLOTS:
    void openDrawer();
    void openUserMenu();
    // Every way of closing the shift comes here: only users allowed to close it get the dialog.
    void requestCloseShift();
    // The back key: the previous page, or the question whether to leave on the first.
    void goBack();
    void onApplicationStateChanged(Qt::ApplicationState state);
    void checkClosingHour();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void build();
    void startLifecycle();
    void rebuild();
    void showPages();
    void syncPages(const QList<ShellRules::NavItem> &items);
    QWidget *createPage(const ShellRules::NavItem &item);
    PosScreen::Collaborators posCollaborators() const;
    SettingsScreen::Collaborators settingsCollaborators();
    CloseShiftScreen::Collaborators closeShiftCollaborators() const;
    CashRegisterScreen::Collaborators cashRegisterCollaborators() const;
    DashboardScreen::Collaborators dashboardCollaborators() const;
    TransactionScreen::Collaborators transactionCollaborators() const;
    ReportsMenuScreen::Collaborators reportsCollaborators() const;
    void applyLayout();
    void scheduleHandOver();
    void showReminderPopup();
    void openCloseShiftDialog();
    void selectIndex(int index);
    void signOut();
    void lockScreen();
    QCoro::Task<> logoutFromBanner();

    Collaborators m_with;
    ShellRules::View m_view = ShellRules::View::HandOverToLogin;
    QList<ShellRules::NavItem> m_items;
    QHash<int, QPointer<QWidget>> m_pages; // by ShellRules::Page
    bool m_reminderOpen = false;
    bool m_postponed = false;
    bool m_handOverScheduled = false;
    bool m_clampScheduled = false;
    Qt::ApplicationState m_appState = Qt::ApplicationActive;
    QTimer m_closingTimer;
    // Lives with the shell, so the settings page comes back as it was left.
    SettingsScreenState *m_settingsState = nullptr;

    QStackedWidget *m_views = nullptr;
    QWidget *m_pagesView = nullptr;
    SessionExpiredBanner *m_banner = nullptr;
    QivHeader *m_header = nullptr;
    QWidget *m_menuGap = nullptr;
    QStackedWidget *m_pageStack = nullptr;
    ShellBottomBar *m_bottomBar = nullptr;
    StaleShiftReminderPage *m_staleReminder = nullptr;
    CloseShiftScreen *m_closeShiftForm = nullptr;
    QWidget *m_attendanceAlone = nullptr;
    QWidget *m_spinner = nullptr;
    NavigationDrawer *m_drawer = nullptr;
    UserMenuSheet *m_userMenu = nullptr;
    QPointer<CloseShiftDialog> m_closeShiftDialog;
};
