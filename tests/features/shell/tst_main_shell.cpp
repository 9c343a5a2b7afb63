/*
 * Drives the main shell over a real scratch database and preferences, with navigation, locking,
 * quitting and the billing start replaced by recorders. A test stores a shift or user in the
 * preferences, sets outlet values and the fixed clock, then calls shell(), which builds the
 * sign-in provider, the shift closing and the shell from that state. It then acts through buttons
 * found by object name and checks the view, the recorded routes and the counters. Because the
 * provider is built once and kept, changes to the stored session need restart() before the next
 * shell(). Work the shell defers is awaited with QTRY macros, or with a short wait where nothing
 * should happen.
 */
#include "cloud/api_sync_events.h"
#include "cloud/api_sync_service.h"
#include "config/preferences.h"
#include "features/attendance/attendance_screen.h"
#include "features/cash_register/close_shift_screen.h"
#include "features/pos/pos_screen.h"
#include "features/shell/close_shift_dialog.h"
#include "features/shell/closing_reminder_dialog.h"
#include "features/shell/main_shell.h"
#include "features/shell/navigation_drawer.h"
#include "features/shell/shell_bottom_bar.h"
#include "features/shell/user_menu_sheet.h"
#include "p2p/local_sync_service.h"
#include "printing/multi_printer_manager.h"
#include "printing/outlet_info.h"
#include "providers/app_state.h"
#include "providers/auth_provider.h"
#include "providers/role_permissions.h"
#include "services/connectivity_watcher.h"
#include "services/pos/pos_lookups.h"
#include "services/shifts/shift_closing.h"
#include "store/database/local_database.h"
#include "store/sales/cash_entry_store.h"
#include "store/sales/sales_figures_store.h"
#include "store/sales/shift_store.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/staff/attendance_store.h"
#include "support/cloud_fixture.h"
#include "support/log_capture.h"
#include "support/memory_secret_store.h"
#include "support/order_provider_collaborators.h"
#include "support/query_rows.h"
#include "support/scratch_store.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"
#include "sync/sync_manager_service.h"
#include "ui/widgets/missing_services_page.h"
#include "ui/widgets/modal_driver.h"
#include "ui/widgets/numeric_keypad_dialog.h"
#include "ui/widgets/pin_numpad_input.h"
#include "ui/widgets/qiv_dialog.h"
#include "ui/widgets/qiv_header.h"
#include "ui/widgets/qiv_modal_barrier.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/screenshot_scope.h"
#include "utils/clock.h"
#include "utils/iso_time.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// A local time on 5 January 2025, the day init() fixes the clock to. Test times are all built from
// it, so addDays(-1) means the day before the shell's "now".
QDateTime today(int hour, int minute, int second = 0)
{
    return QDateTime(QDate(2025, 1, 5), QTime(hour, minute, second), Qt::LocalTime);
}

// Reduces navigation items to their labels, so that a page list can be compared in one step, order
// included.
QStringList labels(const QList<ShellRules::NavItem> &items)
{
    QStringList out;
    for (const ShellRules::NavItem &item : items)
        out << item.label;
    return out;
}

} // namespace

class TestMainShell : public QObject
{
    Q_OBJECT

    ScratchStore m_store;
    MemorySecretStore m_secrets;
    std::unique_ptr<AppState> m_appState;
    std::unique_ptr<CloudFixture> m_cloud;
    std::unique_ptr<SyncManagerService> m_sync;
    std::unique_ptr<OutletInfo> m_outlet;
    std::unique_ptr<RolePermissions> m_permissions;
    std::unique_ptr<MultiPrinterManager> m_printers;
    std::unique_ptr<ConnectivityWatcher> m_online;
    std::unique_ptr<AuthProvider> m_auth;
    LocalSyncService m_peers;
    std::unique_ptr<OrderEngineParts> m_engine;
    std::unique_ptr<OrderProvider> m_orders;
    std::unique_ptr<AttendanceStore> m_attendance;
    std::unique_ptr<SalesFiguresStore> m_salesFigures;
    std::unique_ptr<CashEntryStore> m_cashEntries;
    std::unique_ptr<ShiftStore> m_shifts;
    std::unique_ptr<ShiftClosing> m_closing;
    std::unique_ptr<MainShell> m_shell;
    // Routes in the order the shell asked for them. Its size shows whether a hand-over happened
    // twice.
    QStringList m_routes;
    // Stands for the shell being the page on top. The recorded navigation clears it and shell()
    // does not set it again, so a test that builds another shell after a hand-over must set it to
    // true itself.
    bool m_shellIsCurrent = true;
    int m_locks = 0;
    int m_quits = 0;
    int m_billingStarts = 0;
    int m_cloudLogouts = 0;

    // Every user gets the PIN 1234, which the closing tests type as key_1 to key_4. A failed
    // insert ends only this helper, not the calling test, though the test is still marked as
    // failed.
    void addUser(const QString &id, const QString &name, const QString &role)
    {
        QVERIFY(m_store.db()
                    ->database()
                    ->prepare("INSERT INTO users (id, name, email, role, pin) VALUES (?, ?, NULL, ?, '1234')")
                    .bindAll(id, name, role)
                    .exec()
                    .isOk());
    }

    // The shift of `userId`, stored as the till keeps it; the provider signs that user in again.
    void storeShift(const QString &userId, const QDateTime &start, double initialCash = 0)
    {
        // Only writes preferences. It has to run before auth() first builds the provider, or after
        // restart(), because an existing provider is not rebuilt here.
        Preferences &prefs = *m_store.prefs();
        prefs.setString(QStringLiteral("shiftStartTime"), IsoTime::toLocalIso(start));
        prefs.setString(QStringLiteral("shiftUserId"), userId);
        prefs.setDouble(QStringLiteral("initialCash"), initialCash);
    }

    // Built on first use and kept until restart(), so the test can store a session first.
    // closing() and shell() share this one provider, which lets a test sign out here and see the
    // shell react.
    AuthProvider &auth()
    {
        if (!m_auth) {
            AuthProvider::Collaborators with;
            with.secrets = &m_secrets;
            with.cloud = &m_cloud->api();
            with.permissions = m_permissions.get();
            with.outlet = m_outlet.get();
            with.cloudLogout = [this]() -> QCoro::Task<void> {
                ++m_cloudLogouts;
                co_return;
            };
            // Zero delays keep sign-in and PIN checks from adding waiting time to the tests.
            with.signInDelay = std::chrono::milliseconds(0);
            with.pinCheckDelay = std::chrono::milliseconds(0);
            m_auth = std::make_unique<AuthProvider>(*m_store.db(), *m_store.prefs(), std::move(with));
        }
        return *m_auth;
    }

    // Over the signed-in state of the session, so it is built again after a restart.
    ShiftClosing &closing()
    {
        if (!m_closing) {
            ShiftClosing::Collaborators with;
            // The session wraps the current provider, which is why restart() drops the closing
            // together with it.
            with.session = ShiftSession::over(auth());
            with.sales = m_salesFigures.get();
            with.cashEntries = m_cashEntries.get();
            with.shifts = m_shifts.get();
            with.printers = m_printers.get();
            with.outlet = m_outlet.get();
            with.database = m_store.db();
            with.deviceId = []() -> QCoro::Task<QString> { co_return QStringLiteral("DEV1"); };
            with.recountInterval = std::chrono::milliseconds(1);
            m_closing = std::make_unique<ShiftClosing>(std::move(with));
        }
        return *m_closing;
    }

    // `show` false keeps the event loop out of the build, so work deferred to after the frame stays pending.
    MainShell &shell(
        int width = 1024, std::chrono::milliseconds closingCheck = std::chrono::minutes(10), bool show = true)
    {
        MainShell::Collaborators with;
        with.auth = &auth();
        with.appState = m_appState.get();
        with.attendance = AttendanceRecords::over(*m_attendance);
        with.preferences = m_store.prefs();
        with.sync = m_sync.get();
        with.printers = m_printers.get();
        with.connectivity = m_online.get();
        with.outlet = m_outlet.get();
        // Records the route and, like a real navigation, takes the shell off the top. A second
        // hand-over from the same shell then finds itself no longer current, which is what the
        // tests with a single expected route rely on.
        with.replaceRoute = [this](const QString &route) {
            m_routes << route;
            m_shellIsCurrent = false;
        };
        with.isCurrentPage = [this](const QWidget *) { return m_shellIsCurrent; };
        with.openLockScreen = [this] { ++m_locks; };
        with.quitApplication = [this] { ++m_quits; };
        with.requestImmersive = [] {};
        with.startBillingServer = [this]() -> QCoro::Task<bool> {
            ++m_billingStarts;
            co_return true;
        };
        // Ten minutes by default, far longer than a test runs, so the reminder check happens only
        // when a test calls checkClosingHour() or passes a shorter interval.
        with.closingCheckInterval = closingCheck;
        with.closeShift.closing = &closing();
        // A blind count is confirmed as typed.
        with.closeShift.ask = [](QWidget *, const QString &, const QString &, QivDialogType, const QString &,
                                  const std::optional<QString> &) { return std::optional<bool>(true); };
        with.pos.lookups = PosLookups::over(m_cloud->stores().posLookups());
        with.pos.orders = m_orders.get();
        with.pos.outlet = m_outlet.get();
        // These tests set outlet values in memory; the selling page must not read them back from the file.
        with.pos.reloadOutlet = []() -> QCoro::Task<void> { co_return; };
        // The old shell is destroyed before the new one is constructed, so two shells do not act
        // on the shared sync service and app state at once.
        m_shell.reset();
        m_shell = std::make_unique<MainShell>(std::move(with));
        m_shell->resize(width, 700);
        // Returns before any event is processed, so the caller can see the state between the build
        // and the deferred work.
        if (!show)
            return *m_shell;
        m_shell->show();
        // Waiting processes events, so deferred work may already have run when this returns. The
        // result is ignored; a shell that did not appear is caught by the visibility checks in the
        // tests.
        [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(m_shell.get());
        return *m_shell;
    }

    // Owner Ani, cashier Budi, waiter Citra, staff Dewi.
    void addStaff()
    {
        addUser("ani", "ani wijaya", "owner");
        addUser("budi", "Budi", "cashier");
        addUser("citra", "Citra", "waiter");
        addUser("dewi", "Dewi", "staff");
    }

    // A new session: the next shell() builds a new provider from what is stored.
    void restart()
    {
        // Users go before what they use: the shell points to the closing and the provider, and the
        // closing holds a session over the provider. Preferences and the database stay, so the
        // next provider starts from them.
        m_shell.reset();
        m_closing.reset();
        m_auth.reset();
    }

    template <typename T> T *child(const char *name) const
    {
        return m_shell->findChild<T *>(QString::fromLatin1(name));
    }

    // Checks presence and visibility first, naming the button on failure. A failed check returns
    // from this helper only, so the calling test continues with its next line.
    void click(const char *name)
    {
        auto *button = child<QAbstractButton>(name);
        QVERIFY2(button, name);
        QVERIFY2(button->isVisible(), name);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Gives an empty string when the window has no snack bar or it shows nothing, so callers can
    // compare without checking for null.
    QString lastNotice() const
    {
        QivSnackBar *notices = QivSnackBar::forWindow(m_shell.get());
        return notices && notices->current() ? notices->current()->message : QString();
    }

private Q_SLOTS:
    // Builds from the bottom up: the store first, then the services that take its database and
    // preferences, then the order engine and the provider made from its parts. The sign-in
    // provider, closing and shell are left to shell(), so that each test can prepare its data
    // first.
    void init()
    {
        m_store.open(QStringLiteral("shell"));
        m_permissions = std::make_unique<RolePermissions>(*m_store.db());
        m_permissions->reload(m_store.db()->database());
        // Ten in the morning: a shift stored from 08:00 today is current, and one from yesterday
        // is past its day.
        Clock::setFixed(today(10, 0));
        m_appState = std::make_unique<AppState>();
        m_cloud = std::make_unique<CloudFixture>(CloudFixture::over(m_store.prefs(), m_store.db()));
        m_sync = std::make_unique<SyncManagerService>(*m_store.db(), m_cloud->stores().sync(), m_cloud->api());
        SyncManagerService::Intervals quiet;
        // One-hour intervals keep timed pushes, pulls and polls out of a test, while the service
        // can still be started and stopped by the shell.
        quiet.push = quiet.pull = quiet.menuPoll = quiet.initialHistoryDelay = std::chrono::hours(1);
        quiet.watchConnectivity = false;
        m_sync->setIntervalsForTesting(quiet);
        m_outlet = std::make_unique<OutletInfo>(*m_store.db(), *m_store.prefs());
        m_printers = std::make_unique<MultiPrinterManager>(*m_store.db(), *m_store.prefs(), *m_outlet);
        m_online = std::make_unique<ConnectivityWatcher>(false);
        m_attendance = std::make_unique<AttendanceStore>(*m_store.db());
        m_salesFigures = std::make_unique<SalesFiguresStore>(*m_store.db());
        m_cashEntries = std::make_unique<CashEntryStore>(*m_store.db());
        m_shifts = std::make_unique<ShiftStore>(*m_store.db());
        m_engine = std::make_unique<OrderEngineParts>(*m_cloud, m_peers);
        m_orders = std::make_unique<OrderProvider>(m_engine->collaborators());
        m_routes.clear();
        m_shellIsCurrent = true;
        m_locks = m_quits = m_billingStarts = m_cloudLogouts = 0;
        addStaff();
    }
    // Takes the fixture down with users before what they use. The shell, closing and provider go
    // first, since they hold pointers to nearly everything else; the order provider goes before
    // its engine parts; the store closes last, after the objects that were given its database.
    void cleanup()
    {
        restart();
        m_orders.reset();
        m_engine.reset();
        m_online.reset();
        m_attendance.reset();
        m_shifts.reset();
        m_cashEntries.reset();
        m_salesFigures.reset();
        m_printers.reset();
        m_outlet.reset();
        m_permissions.reset();
        m_sync.reset();
        m_cloud.reset();
        m_appState.reset();
        Clock::reset();
        m_store.close();
    }

    // The rows give the expected labels in order, because the position is also the page index used
    // by the drawer and the app state. For the owner, "Dashboard" is 0 and "Pengaturan" is 7.
    void pagesOfTheSignedInRole_data()
    {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QStringList>("pages");
        QTest::newRow("owner with reports") << "ani"
                                            << QStringList { "Dashboard", "Kasir", "Riwayat Shift", "Transaksi",
                                                   "Laporan", "Kas Kasir", "Absensi", "Pengaturan" };
        QTest::newRow("waiter") << "citra" << QStringList { "Kasir", "Riwayat Shift", "Transaksi", "Absensi" };
        QTest::newRow("staff with a shift today") << "dewi" << QStringList { "Absensi" };
    }
    void pagesOfTheSignedInRole()
    {
        QFETCH(QString, userId);
        QFETCH(QStringList, pages);
        storeShift(userId, today(8, 0));
        MainShell &main = shell();
        QCOMPARE(main.view(), ShellRules::View::Pages);
        QCOMPARE(labels(main.navItems()), pages);
        // Every page is built at once, and the drawer lists them all.
        for (int i = 0; i < pages.size(); ++i)
            QVERIFY(main.page(i));
        main.openDrawer();
        QVERIFY(main.drawer()->isOpen());
        // The last entry exists and the one after it does not: with eight pages, drawerItem_7 is
        // found and drawerItem_8 is not.
        QVERIFY(child<QAbstractButton>(qPrintable(QStringLiteral("drawerItem_%1").arg(pages.size() - 1))));
        QVERIFY(!child<QAbstractButton>(qPrintable(QStringLiteral("drawerItem_%1").arg(pages.size()))));
    }

    // This shell gets no page services beyond the selling page's: each page
    // that needs them says it cannot open and the log tells what was missing.
    void pageWithoutItsServicesSaysItCannotOpen()
    {
        storeShift(QStringLiteral("ani"), today(8, 0));
        // Starts capturing before the shell is built, since the pages and their log lines are made
        // during the build.
        LogCapture log;
        MainShell &main = shell();
        QStringList refused;
        for (int i = 0; i < main.navItems().size(); ++i) {
            if (auto *page = qobject_cast<MissingServicesPage *>(main.page(i))) {
                refused << main.navItems().at(i).label;
                QCOMPARE(page->findChild<QLabel *>(QStringLiteral("missingServicesMessage"))->text(),
                    MissingServicesPage::message());
            }
        }
        // Five of the owner's eight pages are refused. "Kasir", "Absensi" and "Pengaturan" are
        // absent from this list, and the first and last of them are checked by type below.
        QCOMPARE(refused, (QStringList { "Dashboard", "Riwayat Shift", "Transaksi", "Laporan", "Kas Kasir" }));
        QVERIFY(log.contains(
            "[MainShell] Page Kas Kasir built without its services: cashRegister.orders, cashRegister.drawer"));
        QVERIFY(qobject_cast<PosScreen *>(main.page(1)));
        QVERIFY(qobject_cast<SettingsScreen *>(main.page(7)));
    }

    void whatTheShellShows()
    {
        // Nobody with a shift today: the spinner, then "/login" after the frame.
        {
            // Built without showing, so no event has run yet: the view already says hand-over
            // while the route list is still empty. Only the QTRY below lets the deferred
            // navigation happen.
            MainShell &main = shell(1024, std::chrono::minutes(10), false);
            QCOMPARE(main.view(), ShellRules::View::HandOverToLogin);
            QVERIFY(m_routes.isEmpty());
            QTRY_COMPARE(m_routes, QStringList { "/login" });
        }
        // Staff without a shift: attendance alone, no header.
        restart();
        m_routes.clear();
        // The hand-over just recorded has cleared this, and a shell that is not current would not
        // navigate.
        m_shellIsCurrent = true;
        // Signs Dewi in without any shift: the last active user is stored, but no shift start.
        m_store.prefs()->setString(QStringLiteral("lastActiveUserId"), QStringLiteral("dewi"));
        {
            MainShell &main = shell();
            QCOMPARE(main.view(), ShellRules::View::AttendanceOnly);
            QVERIFY(!main.header()->isVisible());
            QVERIFY(m_shell->findChild<AttendanceScreen *>()->isVisible());
            // A pending shift close does not apply to staff.
            auth().setPendingCloseShiftCash(50000);
            QCOMPARE(main.view(), ShellRules::View::AttendanceOnly);
        }
        // A cashier's pending close comes before everything else, even a stale shift.
        restart();
        m_store.prefs()->remove(QStringLiteral("pendingCloseShiftCash"));
        storeShift("budi", today(8, 0).addDays(-1));
        // Stored after restart() and before shell(), so the new provider picks it up. Yesterday's
        // shift alone would give the full-page reminder, so the form below shows that the pending
        // close takes precedence.
        m_store.prefs()->setDouble(QStringLiteral("pendingCloseShiftCash"), 120000);
        {
            MainShell &main = shell();
            QCOMPARE(main.view(), ShellRules::View::CloseShiftForm);
            auto *form = m_shell->findChild<CloseShiftScreen *>();
            QVERIFY(form && form->isVisible() && !form->isDialogForm());
        }
    }

    void signingOutWhileShownHandsOverOnce()
    {
        storeShift("budi", today(8, 0));
        MainShell &main = shell();
        QCOMPARE(main.view(), ShellRules::View::Pages);
        // The view changes within this call, while the route follows once events run. That is why
        // the first check below is direct and the second one waits.
        auth().logoutUser();
        QCOMPARE(main.view(), ShellRules::View::HandOverToLogin);
        QTRY_COMPARE(m_routes, QStringList { "/login" });

        // Another navigation started first (the banner's owner sign-in): the shell does not override it.
        m_routes.clear();
        // Set before the new shell is built, so that any hand-over it defers finds another page on
        // top.
        m_shellIsCurrent = false;
        restart();
        shell();
        // Nothing is expected, so there is no condition to poll for; the wait gives deferred work
        // time to run before the list is checked.
        QTest::qWait(20);
        QVERIFY(m_routes.isEmpty());
    }

    // The two rows sit on either side of the breakpoint: 700 pixels still gets the bottom bar, 701
    // does not.
    void wideAndNarrowLayouts_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("700 is narrow") << 700 << false;
        QTest::newRow("701 is wide") << 701 << true;
    }
    void wideAndNarrowLayouts()
    {
        QFETCH(int, width);
        QFETCH(bool, wide);
        storeShift("ani", today(8, 0));
        MainShell &main = shell(width);
        QCOMPARE(main.isWide(), wide);
        auto *bar = child<ShellBottomBar>("shellBottomBar");
        QCOMPARE(bar->isVisible(), !wide);
        // The bottom bar carries the first five of the owner's eight pages.
        QCOMPARE(bar->itemCount(), 5);
        if (!wide) {
            // The fifth button has index 4, which is "Laporan" in the owner's list. The tap has to
            // reach the app state, and the selected page has to follow it.
            click("bottomItem_4");
            QCOMPARE(m_appState->index(), 4);
            QCOMPARE(labels(main.navItems()).at(main.selectedIndex()), QStringLiteral("Laporan"));
            ScreenshotFolder(*this).save(main, QStringLiteral("narrow.png"));
        } else {
            m_appState->setIndex(2);
            ScreenshotFolder(*this).save(main, QStringLiteral("wide.png"));
        }
    }

    void pagesStayAliveAndHeaderLeavesTheSellingPage()
    {
        storeShift("ani", today(8, 0));
        MainShell &main = shell();
        QCOMPARE(main.selectedIndex(), 0);
        QVERIFY(main.header()->isVisible());
        // A QPointer becomes null when its widget is destroyed, so the comparison after the round
        // trip fails both for a deleted dashboard and for one that was rebuilt.
        QPointer<QWidget> dashboard = main.currentPage();
        m_appState->setIndex(1);
        QVERIFY(qobject_cast<PosScreen *>(main.currentPage()));
        QVERIFY(!main.header()->isVisible());
        // The selling page's own menu button opens the shell's drawer.
        static_cast<PosScreen *>(main.currentPage())->openDrawer();
        QVERIFY(main.drawer()->isOpen());
        click("drawerItem_0");
        QVERIFY(!main.drawer()->isOpen());
        QCOMPARE(main.currentPage(), dashboard.data());
        QVERIFY(main.header()->isVisible());
    }

    // The waiter has four pages, so a stored index of 7 is shown as 3, the last one. The app state
    // keeps 7 until events run, which is visible here only because the shell is built without
    // being shown.
    void storedIndexBeyondThePagesIsCorrectedAfterTheFrame()
    {
        storeShift("citra", today(8, 0));
        m_appState->setIndex(7);
        MainShell &main = shell(1024, std::chrono::minutes(10), false);
        QCOMPARE(main.selectedIndex(), 3);
        QCOMPARE(m_appState->index(), 7);
        QTRY_COMPARE(m_appState->index(), 3);
    }

    // Back steps to the previous page, here from index 3 to 2. On the first page there is nothing
    // to step to, so it asks whether to quit, and only the confirm button leads to
    // quitApplication.
    void backKey()
    {
        storeShift("ani", today(8, 0));
        MainShell &main = shell();
        m_appState->setIndex(3);
        QTest::keyClick(&main, Qt::Key_Escape);
        QCOMPARE(m_appState->index(), 2);

        m_appState->setIndex(0);
        // The handler is set up before goBack() because it has to answer the question while that
        // call is in progress. The flag read right after the call tells that the handler did run;
        // without it, a question that was not asked would pass unnoticed.
        auto asked = ModalDriver::onNext<QivModalBarrier>([](QivModalBarrier *layer) {
            QCOMPARE(layer->findChild<QLabel *>("titleLabel")->text(), QStringLiteral("Keluar Aplikasi?"));
            QTest::mouseClick(layer->findChild<QAbstractButton *>("cancelButton"), Qt::LeftButton);
        });
        main.goBack();
        QVERIFY(*asked);
        QCOMPARE(m_quits, 0);

        asked = ModalDriver::onNext<QivModalBarrier>([](QivModalBarrier *layer) {
            QTest::mouseClick(layer->findChild<QAbstractButton *>("confirmButton"), Qt::LeftButton);
        });
        main.goBack();
        QVERIFY(*asked);
        QCOMPARE(m_quits, 1);
    }

    // Pictograms come from the app's own painter at one size (no emoji font
    // needed); "Tutup" carries the lock that tells it from closing the drawer;
    // the exit question dims the shell from inside it.
    void iconsAndDialogBackdrop()
    {
        storeShift("ani", today(8, 0));
        MainShell &main = shell();
        for (const char *name : { "headerMenu", "headerUserMenu" }) {
            auto *button = child<QToolButton>(name);
            QVERIFY2(button && !button->icon().isNull() && button->text().isEmpty(), name);
        }
        click("headerMenu");
        QVERIFY(main.drawer()->isOpen());
        const int pages = main.navItems().size();
        // Makes sure the loop covers more entries than the five that fit in the bottom bar.
        QVERIFY(pages > 5);
        for (int i = 0; i < pages; ++i) {
            auto *entry = child<QPushButton>(qPrintable(QStringLiteral("drawerItem_%1").arg(i)));
            QVERIFY(entry && !entry->icon().isNull());
            QCOMPARE(entry->iconSize(), QSize(32, 32));
        }
        auto *closeShift = child<QPushButton>("drawerCloseShift");
        QVERIFY(!closeShift->icon().isNull());
        QCOMPARE(closeShift->text(), QStringLiteral("Tutup"));
        QCOMPARE(closeShift->toolTip(), QStringLiteral("Tutup Kasir"));
        main.drawer()->close();

        m_appState->setIndex(0);
        // The barrier must be a child widget that covers exactly the shell's area, not a window of
        // its own. Rejecting it counts as declining, so the quit counter stays at 0.
        auto asked = ModalDriver::onNext<QivModalBarrier>([this](QivModalBarrier *layer) {
            QCOMPARE(layer->parentWidget(), m_shell.get());
            QVERIFY(!layer->isWindow());
            QCOMPARE(layer->geometry(), m_shell->rect());
            layer->reject();
        });
        main.goBack();
        QVERIFY(*asked);
        QCOMPARE(m_quits, 0);
    }

    // QIV_UI_SCREENSHOTS=<folder>: the selling page, the drawer, the user menu
    // and a dialog over the shell, on a till screen.
    void screenshots()
    {
        ScreenshotScope shots;
        // Skips before anything is built, so an ordinary run spends no time on images.
        if (!shots.enabled())
            QSKIP("QIV_UI_SCREENSHOTS not set");
        m_outlet->namaOutlet = QStringLiteral("Warung Kopi Senja - Cabang Pantai Indah");
        storeShift("ani", today(8, 0), 1500000);
        MainShell &main = shell(ScreenshotScope::kWidth);
        // shell() sets the width but always a height of 700, so the full till size is applied
        // here. Sending the posted events afterwards lets the layout settle before the first
        // picture.
        m_shell->resize(ScreenshotScope::kWidth, ScreenshotScope::kHeight);
        QCoreApplication::sendPostedEvents();
        m_appState->setIndex(1);
        QVERIFY(shots.save(m_shell.get(), "selling_page"));
        m_appState->setIndex(0);
        QVERIFY(shots.save(m_shell.get(), "shell_dashboard"));
        click("headerMenu");
        QCoreApplication::sendPostedEvents();
        QVERIFY(shots.save(m_shell.get(), "shell_drawer"));
        main.drawer()->close();
        click("headerUserMenu");
        QCoreApplication::sendPostedEvents();
        QVERIFY(shots.save(m_shell.get(), "shell_user_menu"));
        main.userMenu()->close();
        auto asked = ModalDriver::onNext<QivModalBarrier>([&](QivModalBarrier *layer) {
            QTest::qWait(400); // the card's entrance
            QVERIFY(shots.save(m_shell.get(), "shell_dialog"));
            layer->reject();
        });
        main.goBack();
        QVERIFY(*asked);
    }

    void lifecycle()
    {
        LogCapture log;
        // Set before shell(), because the billing server is started during the build and the count
        // is checked straight after it.
        m_outlet->enableBillingModule = true;
        storeShift("budi", today(8, 0));
        MainShell &main = shell();
        QVERIFY(m_sync->isStarted());
        QCOMPARE(m_billingStarts, 1);

        // One reconnect and pull per return to the front, none for repeated activation.
        main.onApplicationStateChanged(Qt::ApplicationInactive);
        // Leaving and returning gives one resume. The second activation has no inactive state
        // before it, so the log count stays at 1.
        main.onApplicationStateChanged(Qt::ApplicationActive);
        main.onApplicationStateChanged(Qt::ApplicationActive);
        QCOMPARE(log.count(QStringLiteral("[MainShell] App resumed - restoring UI mode...")), 1);

        Q_EMIT m_printers->notification(QStringLiteral("Printer Dapur terputus"));
        QVERIFY(log.contains(QStringLiteral("[Printer] Printer Dapur terputus")));

        // Destroying the shell must also stop the sync service that its build started; the service
        // itself belongs to the fixture and lives on.
        m_shell.reset();
        QVERIFY(!m_sync->isStarted());

        m_outlet->enableBillingModule = false;
        restart();
        shell();
        // Still the one start from the first shell: the counter is not reset in between, so 2
        // would mean the disabled module was started anyway.
        QCOMPARE(m_billingStarts, 1);
    }

    void sessionExpiredBanner()
    {
        storeShift("budi", today(8, 0));
        shell();
        auto *banner = child<QWidget>("sessionExpiredBanner");
        QVERIFY(!banner->isVisible());
        Q_EMIT m_cloud->api().events()->sessionExpired();
        QVERIFY(banner->isVisible());
        // The cloud logout and the route to "/owner_login" come from this one click. That route
        // also marks the shell as no longer current, so the "/login" hand-over caused by the
        // missing user is dropped.
        click("sessionExpiredLogout");
        QTRY_COMPARE(m_cloudLogouts, 1);
        QCOMPARE(m_routes.value(0), QStringLiteral("/owner_login"));
        // The hand-over to "/login" that follows the sign-out does not override it.
        QTest::qWait(20);
        QCOMPARE(m_routes, QStringList { "/owner_login" });
    }

    void closingHourReminder()
    {
        // Outlet values are set before the shell is built. With a closing hour of 22 the check at
        // 21:59 shows nothing, and the one at 22:00:30 opens the popup.
        m_outlet->closingHour = 22;
        storeShift("budi", today(8, 0));
        Clock::setFixed(today(21, 59));
        MainShell &main = shell();
        main.checkClosingHour();
        QVERIFY(!m_shell->findChild<ClosingReminderDialog *>());

        Clock::setFixed(today(22, 0, 30));
        main.checkClosingHour();
        auto *popup = m_shell->findChild<ClosingReminderDialog *>();
        QVERIFY(popup && popup->isVisible());
        QVERIFY(main.isReminderOpen());
        // Times read as the outlet's clock (UTC+7), not the device's zone.
        const auto outletClock
            = [](const QDateTime &t) { return t.toOffsetFromUtc(7 * 3600).toString("yyyy-MM-dd HH:mm:ss"); };
        // Both times carry a fixed offset of 7 * 3600 = 25200 seconds. On a device set to UTC, the
        // 08:00 shift start therefore reads 2025-01-05 15:00:00.
        QCOMPARE(popup->findChild<QLabel *>("reminderMessage")->text(),
            QStringLiteral("Jam operasional telah berakhir pada pukul 22:00.\n(Shift dimulai: ")
                + outletClock(today(8, 0)) + QStringLiteral(" - Sekarang: ") + outletClock(today(22, 0, 30))
                + QStringLiteral(")"));
        // The popup stays until answered; a second tick does not stack another.
        main.checkClosingHour();
        QCOMPARE(m_shell->findChildren<ClosingReminderDialog *>().size(), 1);

        QTest::mouseClick(popup->findChild<QAbstractButton *>("reminderLater"), Qt::LeftButton);
        QVERIFY(main.isPostponed());
        QCOMPARE(main.view(), ShellRules::View::Pages);
        // The answered dialog may outlive the click, so its removal is awaited. Otherwise the
        // check for a new popup below could find the old one.
        QTRY_VERIFY(!m_shell->findChild<ClosingReminderDialog *>());
        // Postponed for the rest of this shell: no popup, and no full-page reminder on a rebuild.
        main.checkClosingHour();
        // Announces a provider change by hand so that the shell works out its view again. The
        // postponement has to survive this, although the shift is still past its closing hour.
        Q_EMIT auth().changed();
        QVERIFY(!m_shell->findChild<ClosingReminderDialog *>());
        QCOMPARE(main.view(), ShellRules::View::Pages);
    }

    void firstReminderCheckWaitsOneInterval()
    {
        m_outlet->closingHour = 22;
        storeShift("budi", today(8, 0));
        Clock::setFixed(today(22, 0, 30));
        // A short interval of 150 ms lets the shell's own timer open the popup within the test;
        // checkClosingHour() is not called here.
        MainShell &main = shell(1024, std::chrono::milliseconds(150));
        // A shift past its day shows the full-page reminder at once; the popup only after the interval.
        QCOMPARE(main.view(), ShellRules::View::StaleShiftReminder);
        QVERIFY(!m_shell->findChild<ClosingReminderDialog *>());
        QTRY_VERIFY(m_shell->findChild<ClosingReminderDialog *>());
    }

    void fullPageReminder()
    {
        // Closing hour 0: the deadline is midnight after the shift's start.
        storeShift("budi", today(8, 3).addDays(-1));
        // The shift opened yesterday at 08:03, so its deadline was midnight today, and the clock
        // stands at 10:00, ten hours past it.
        MainShell &main = shell();
        QCOMPARE(main.view(), ShellRules::View::StaleShiftReminder);
        // The outlet's clock (UTC+7), whatever the device's zone.
        QCOMPARE(child<QLabel>("staleShiftChip")->text().section(QStringLiteral("  "), 1),
            QStringLiteral("Shift dibuka: ")
                + today(8, 3).addDays(-1).toOffsetFromUtc(7 * 3600).toString(QStringLiteral("d/M/yyyy HH:mm")));
        ScreenshotFolder(*this).save(main, QStringLiteral("reminder.png"));

        // Opens the close-shift dialog over the reminder. Dismissing it leaves the shift open and
        // the reminder in place, so "staleContinue" can still be clicked afterwards.
        click("staleCloseNow");
        QTRY_VERIFY(m_shell->findChild<CloseShiftDialog *>());
        auto *dialog = m_shell->findChild<CloseShiftDialog *>();
        QVERIFY(dialog->screen()->isDialogForm());
        QTest::mouseClick(dialog->findChild<QAbstractButton *>("closeShiftDismiss"), Qt::LeftButton);
        QTRY_VERIFY(!m_shell->findChild<CloseShiftDialog *>());

        click("staleContinue");
        QVERIFY(main.isPostponed());
        QCOMPARE(main.view(), ShellRules::View::Pages);
    }

    // Every way to close the shift is refused to a user whose role may not close it.
    void closingTheShiftNeedsThePermission_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("drawer") << "drawer";
        QTest::newRow("user menu") << "menu";
        QTest::newRow("reminder popup") << "popup";
        QTest::newRow("full-page reminder") << "page";
    }
    void closingTheShiftNeedsThePermission()
    {
        QFETCH(QString, entry);
        // Each entry point is tried by both users in one row: first the waiter, who must be
        // refused, then the cashier, who must get the dialog. The second round shows that the
        // entry point works at all, so the refusal is not just a dead button.
        for (const QString &userId : { QStringLiteral("citra"), QStringLiteral("budi") }) {
            const bool allowed = userId == QLatin1String("budi");
            // Drops the previous user's provider, so that the shift stored below decides who is
            // signed in.
            restart();
            m_outlet->closingHour = 22;
            // The two reminder entries need a shift past closing time, so the clock stands at
            // 22:30 against a closing hour of 22. The drawer and the menu are tried at noon, when
            // the normal pages are shown.
            const bool stale = entry == QLatin1String("page") || entry == QLatin1String("popup");
            storeShift(userId, today(8, 0));
            Clock::setFixed(stale ? today(22, 30) : today(12, 0));
            MainShell &main = shell();
            if (entry == QLatin1String("drawer")) {
                main.openDrawer();
                click("drawerCloseShift");
            } else if (entry == QLatin1String("menu")) {
                main.openUserMenu();
                click("menuCloseShift");
            } else if (entry == QLatin1String("popup")) {
                main.checkClosingHour();
                auto *popup = m_shell->findChild<ClosingReminderDialog *>();
                QVERIFY(popup);
                QTest::mouseClick(popup->findChild<QAbstractButton *>("reminderCloseNow"), Qt::LeftButton);
                // The popup closes for both users, including the one who is then refused.
                QVERIFY(!main.isReminderOpen());
            } else {
                click("staleCloseNow");
            }
            // The dialog may open after the click has returned, and for the waiter it must not
            // open at all, so a fixed wait is used instead of polling for it.
            QTest::qWait(10);
            const bool opened = m_shell->findChild<CloseShiftDialog *>() != nullptr;
            QCOMPARE(opened, allowed);
            // Ties the two outcomes together: either the dialog opens or the refusal notice is
            // shown, not both and not neither.
            QCOMPARE(lastNotice() == ShellRules::closeShiftRefusal(), !allowed);
            if (opened) {
                auto *dialog = m_shell->findChild<CloseShiftDialog *>();
                QVERIFY(dialog->screen()->findChild<QWidget *>(QStringLiteral("closeShiftConfirm")));
                QVERIFY(dialog->screen()->findChild<QWidget *>(QStringLiteral("closeShiftFigures")));
                QTest::mouseClick(dialog->findChild<QAbstractButton *>("closeShiftDismiss"), Qt::LeftButton);
                QTRY_VERIFY(!m_shell->findChild<CloseShiftDialog *>());
            }
            // Without the close the popup comes back at a later tick.
            if (entry == QLatin1String("popup")) {
                // Waits for the answered popup to be gone, so the one found after the next check
                // is a new one. Unlike "reminderLater", choosing to close does not postpone the
                // reminder.
                QTRY_VERIFY(!m_shell->findChild<ClosingReminderDialog *>());
                main.checkClosingHour();
                QVERIFY(m_shell->findChild<ClosingReminderDialog *>());
            }
            if (QivSnackBar *notices = QivSnackBar::forWindow(m_shell.get()))
                notices->setDisplayDuration(1);
        }
    }

    void userMenu()
    {
        storeShift("ani", today(8, 5), 1500000);
        MainShell &main = shell();
        click("headerUserMenu");
        QVERIFY(main.userMenu()->isOpen());
        // The avatar is the upper-case first letter of "ani wijaya", while the name itself is
        // shown as stored, in lower case.
        QCOMPARE(child<QLabel>("menuAvatar")->text(), QStringLiteral("A"));
        QCOMPARE(child<QLabel>("menuUserName")->text(), QStringLiteral("ani wijaya"));
        // The outlet's clock (UTC+7), the same as the header's.
        const QString opened = today(8, 5).toOffsetFromUtc(7 * 3600).toString("HH:mm");
        QVERIFY(child<QLabel>("menuShiftOpened")->text().endsWith(QStringLiteral("Buka: ") + opened));
        // The starting cash is shortened to millions ("jt"): 1500000 becomes 1.5jt.
        QCOMPARE(child<QLabel>("menuShiftCash")->text(), QStringLiteral("Modal: Rp 1.5jt"));
        ScreenshotFolder(*this).save(*main.userMenu(), QStringLiteral("user-menu.png"));

        click("menuLock");
        QVERIFY(!main.userMenu()->isOpen());
        QCOMPARE(m_locks, 1);

        // The drawer's "Akun" opens the same menu; "Keluar" signs the employee out, the shift stays.
        main.openDrawer();
        click("drawerAccount");
        QVERIFY(main.userMenu()->isOpen());
        click("menuSignOut");
        QVERIFY(!auth().currentUser());
        // Only the employee is signed out. The shift start stays with the provider, so the shift
        // is still open after the hand-over.
        QVERIFY(auth().shiftStartTime());
        QCOMPARE(m_routes.value(0), QStringLiteral("/login"));
        QTest::qWait(20);
        // The menu has already navigated to "/login", and the shell reacts to the missing user as
        // well. The count of 1 shows that its own hand-over did not add a second route.
        QCOMPARE(m_routes.size(), 1);
    }

    void userMenuWithoutShiftToday()
    {
        // A shift past its business day, carried on: no shift box and no "Tutup Kasir" in the menu,
        // while the drawer's "Tutup" still reaches the close-shift dialog.
        storeShift("budi", today(8, 0).addDays(-1));
        MainShell &main = shell();
        // Yesterday's shift opens on the full-page reminder, so it must be postponed before the
        // pages and the menu can be reached.
        click("staleContinue");
        QCOMPARE(main.view(), ShellRules::View::Pages);
        main.openUserMenu();
        // Proves that the menu is really open; without it, the two absences checked below would
        // also hold for a menu that was not built.
        QVERIFY(child<QWidget>("menuSignOut")->isVisible());
        QVERIFY(!child<QWidget>("menuShiftBox"));
        QVERIFY(!child<QWidget>("menuCloseShift"));
        main.userMenu()->close();
        main.openDrawer();
        click("drawerCloseShift");
        QTRY_VERIFY(m_shell->findChild<CloseShiftDialog *>());
    }

    // The count stored from the dialog turns the shell to the full page under it; the dialog alone closes
    // the shift, once, and the shell then hands over to the sign-in.
    void closingFromTheDialogAfterACount()
    {
        m_outlet->enableClosingCashCount = true;
        storeShift("budi", today(8, 0), 500000);
        MainShell &main = shell();
        // Set up before the click that leads to the keypad. It types the count digit by digit and
        // confirms it, so the close can go on without an operator.
        ModalDriver::onNext<NumericKeypadDialog>([](NumericKeypadDialog *keypad) {
            for (const QChar digit : QStringLiteral("500000"))
                keypad->pressKey(digit);
            QTest::mouseClick(keypad->findChild<QPushButton *>(QStringLiteral("key_ok")), Qt::LeftButton);
        });
        main.openDrawer();
        click("drawerCloseShift");
        QTRY_COMPARE(main.view(), ShellRules::View::CloseShiftForm);
        // The view behind has already changed to the full-page form, yet the dialog must still be
        // there. Everything below is looked up inside the dialog's screen, because the form under
        // it is the same kind of screen and may hold widgets with the same names.
        auto *dialog = m_shell->findChild<CloseShiftDialog *>();
        QVERIFY(dialog && dialog->isVisible());
        CloseShiftScreen *screen = dialog->screen();
        QTRY_VERIFY(screen->findChild<PinNumpadInput *>(QStringLiteral("closeShiftPin")));
        for (const char *key : { "key_1", "key_2", "key_3", "key_4" })
            QTest::mouseClick(screen->findChild<PinNumpadInput *>(QStringLiteral("closeShiftPin"))
                                  ->findChild<QPushButton *>(QString::fromLatin1(key)),
                Qt::LeftButton);
        // The submit button becomes usable only after the four PIN digits have been accepted, so
        // the test waits for that before it clicks.
        QTRY_VERIFY(screen->findChild<QPushButton *>(QStringLiteral("closeShiftSubmit"))->isEnabled());
        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("closeShiftSubmit")), Qt::LeftButton);
        QTRY_COMPARE(m_routes, QStringList { "/login" });
        QTRY_VERIFY(!m_shell->findChild<CloseShiftDialog *>());
        // The shift started with 500000 and the test records no sales or cash entries, so a count
        // of 500000 leaves a difference of 0. The single row also shows that the shift was stored
        // once, although two forms were on the shell.
        QCOMPARE(queryRows(*m_store.db()->database(), "SELECT actualCash, difference FROM shifts"),
            QStringList { "500000.0|0.0" });
        QVERIFY(!auth().shiftStartTime());
        QTest::qWait(20);
        // Closing the shift ends the session as well, so this guards against a second hand-over
        // from the page under the dialog.
        QCOMPARE(m_routes.size(), 1);
    }

    // The full page ends on the sign-in through the shell once the shift is closed.
    void fullPageEndsOnLogin()
    {
        storeShift("budi", today(8, 0));
        // A count that is already stored makes the shell open directly on the full page, so no
        // keypad handler is needed here.
        m_store.prefs()->setDouble(QStringLiteral("pendingCloseShiftCash"), 120000);
        MainShell &main = shell();
        QCOMPARE(main.view(), ShellRules::View::CloseShiftForm);
        auto *form = m_shell->findChild<CloseShiftScreen *>();
        QTRY_VERIFY(form->findChild<PinNumpadInput *>(QStringLiteral("closeShiftPin")));
        for (const char *key : { "key_1", "key_2", "key_3", "key_4" })
            QTest::mouseClick(form->findChild<PinNumpadInput *>(QStringLiteral("closeShiftPin"))
                                  ->findChild<QPushButton *>(QString::fromLatin1(key)),
                Qt::LeftButton);
        QTRY_VERIFY(form->findChild<QPushButton *>(QStringLiteral("closeShiftSubmit"))->isEnabled());
        QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("closeShiftSubmit")), Qt::LeftButton);
        QTRY_COMPARE(m_routes, QStringList { "/login" });
        QCOMPARE(main.view(), ShellRules::View::HandOverToLogin);
        // One submit stores one shift row; a repeated close would make this 2.
        QCOMPARE(queryRows(*m_store.db()->database(), "SELECT COUNT(*) FROM shifts"), QStringList { "1" });
    }
};

QIV_TEST_CLASS(TestMainShell)
#include "tst_main_shell.moc"
