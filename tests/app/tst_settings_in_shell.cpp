#include "app/app_context.h"
#include "app/app_navigator.h"
#include "app/app_startup.h"
#include "app/error_hooks.h"
#include "app/main_window.h"
#include "app/qiv_app.h"
#include "cloud/cloud_client.h"
#include "config/app_build.h"
#include "config/device_id_service.h"
#include "config/preferences.h"
#include "features/employee/employee_screen.h"
#include "features/products/extra_screen.h"
#include "features/products/inventory_screen.h"
#include "features/promos/promo_screen.h"
#include "features/settings/account_page.h"
#include "features/settings/connection_type_dialog.h"
#include "features/settings/lan_pairing_dialog.h"
#include "features/settings/printer_role_dialog.h"
#include "features/settings/qr_pairing_generate_screen.h"
#include "features/settings/settings_screen.h"
#include "features/settings/settings_screen_state.h"
#include "features/settings/sync_data_page.h"
#include "features/settings/sync_data_state.h"
#include "features/shell/main_shell.h"
#include "printing/multi_printer_manager.h"
#include "printing/printer_config.h"
#include "providers/auth_provider.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/memory_secret_store.h"
#include "support/screen_probe.h"
#include "support/screenshot_folder.h"
#include "support/stand_in_cloud.h"
#include "support/test_registry.h"
#include "ui/system_ui_mode.h"
#include "ui/widgets/qiv_snack_bar.h"

#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The settings page as the root builds it inside the running shell: the
// embedded screens reach their services, and the logout leaves the owner
// login alone, or leaves everything when a sale is still unsent.
class TestSettingsInShell : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Lives as long as the test class, unlike the other members; init() starts it and cleanup()
    // resets it.
    StandInCloud m_cloud;
    std::unique_ptr<AppContext> m_context;
    // Built on *m_context, so it has to be destroyed before the context.
    std::unique_ptr<QivApp> m_root;

    // The shell shows its settings page, chosen from the drawer.
    void showSettingsPage()
    {
        // findChild looks at descendants and not at the page itself, so a page that is the shell
        // is caught by the cast below.
        auto *shell = m_root->navigator().currentPage()->findChild<MainShell *>();
        if (!shell)
            shell = qobject_cast<MainShell *>(m_root->navigator().currentPage());
        QVERIFY(shell);
        shell->openDrawer();
        QPushButton *entry = nullptr;
        // Looks through the buttons again on each call, because the drawer's entries become
        // visible only some time after it opens. The object name prefix keeps out buttons
        // elsewhere in the shell with the same label, and the label is trimmed before it is
        // compared.
        const auto entryShown = [&] {
            for (QPushButton *button : shell->findChildren<QPushButton *>()) {
                if (button->objectName().startsWith(QLatin1String("drawerItem_")) && button->isVisible()
                    && button->text().trimmed() == QLatin1String("Pengaturan"))
                    entry = button;
            }
            return entry != nullptr;
        };
        QVERIFY(QTest::qWaitFor(entryShown, 5000));
        QTest::mouseClick(entry, Qt::LeftButton);
        QTRY_VERIFY(settings()->isVisible());
        // Waits until the drawer is gone, so that it does not cover the page in what follows.
        QTRY_VERIFY(!shell->findChild<QWidget *>(QStringLiteral("navigationDrawer"))->isVisible());
    }

    // Looks the screen up anew on each call, since navigation can replace the page. Gives null
    // without a page or without a settings screen in it; openShellAs() ends by checking that there
    // is one.
    SettingsScreen *settings()
    {
        QWidget *page = m_root->navigator().currentPage();
        return page ? page->findChild<SettingsScreen *>() : nullptr;
    }

    void openShellAs(const QString &role)
    {
        AppContext::Options options;
        options.dataFolder = m_dir->filePath(QStringLiteral("till"));
        options.preferencesFile = m_dir->filePath(QStringLiteral("till.ini"));
        options.secrets = std::make_unique<MemorySecretStore>();
        // The folder must exist before the context opens its files there, and options is moved
        // away on the next line.
        QDir().mkpath(options.dataFolder);
        m_context = std::make_unique<AppContext>(std::move(options));
        m_context->uiMode().setEnabled(false);
        QVERIFY(QCoro::waitFor(AppStartup(*m_context).run()));
        ErrorHooks::uninstallMessageHandler();
        QCoro::waitFor(m_context->cloudClient().saveBaseUrl(m_cloud.baseUrl()));
        QCoro::waitFor(m_context->cloudClient().saveToken(QStringLiteral("tok-1")));
        Preferences &prefs = m_context->preferences();
        // The two outlet values and the two device settings below serve as markers: the logout
        // must remove the former and keep the latter.
        prefs.setString(PreferenceKeys::SelectedOutletId, QStringLiteral("12"));
        prefs.setString(PreferenceKeys::SelectedOutletName, QStringLiteral("Outlet 12"));
        prefs.setBool(QStringLiteral("allow_portrait"), false);
        prefs.setDouble(QStringLiteral("app_font_scale"), 1.15);
        // Adds Bos with the role asked for, and Sari as a cashier.
        QVERIFY(m_context->database().database()->execScript(
            "INSERT INTO users (id, name, email, role, pin) VALUES ('u1', 'Bos', 'bos@toko.id', '" + role.toUtf8()
            + "', '1234'), ('u2', 'Sari', NULL, 'cashier', '5678');"));

        m_root = std::make_unique<QivApp>(*m_context);
        AuthProvider &auth = m_root->auth();
        // The users were written straight to the database, so the provider has to read them again
        // before users() can offer one for the login.
        auth.reloadUsers();
        QVERIFY(QCoro::waitFor(auth.loginSelectedUser(auth.users().first(), QStringLiteral("1234"))));
        auth.openShift(100000);
        // The root's run() is not called here, so no splash page comes first and /main is the
        // bottom page of the stack.
        QVERIFY(m_root->navigator().pushNamed(QStringLiteral("/main")));
        m_root->window().show();
        QVERIFY(settings());
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        QVERIFY(m_cloud.start());
    }

    void cleanup()
    {
        // The order follows the dependencies: the root uses the context, the context holds files
        // open in the folder and talks to the cloud, and the folder is removed last.
        m_root.reset();
        m_context.reset();
        m_cloud.reset();
        m_dir.reset();
    }

    void embeddedScreensReachTheirServices()
    {
        openShellAs(QStringLiteral("owner"));
        SettingsScreen *screen = settings();
        // The number is the index of an entry in SettingsMenu::entries(), as in the other tests
        // here; this one shows the employee screen.
        screen->state().chooseEntry(5);
        auto *employees = screen->findChild<EmployeeScreen *>();
        QVERIFY(employees);
        // The owner may manage employees, so the screen must show its list and not a refusal.
        QVERIFY(!employees->isRefused());
        QStringList names;
        for (const EmployeeRecord &row : employees->employees())
            names << row.name;
        QVERIFY2(names.contains(QStringLiteral("Sari")), qPrintable(names.join(", ")));

        screen->state().chooseEntry(10);
        // The page left behind is deleted on a later pass of the loop, so its disappearance is
        // polled.
        QTRY_VERIFY(!screen->findChild<EmployeeScreen *>());
        auto *pairing = screen->findChild<QrPairingGenerateScreen *>();
        QVERIFY(pairing);
        // Has to be set before generate(), which sends the request.
        m_cloud.setAnswer(
            "POST", "/pairing/create", StandInCloud::Answer::json(200, R"({"token":"pair-7","expires_in":120})"));
        QCoro::waitFor(pairing->generate());
        QCOMPARE(pairing->token(), std::optional<QString>(QStringLiteral("pair-7")));
        // Showing the page and generating once must add up to a single request; a page that also
        // asked on opening would make it two.
        QCOMPARE(m_cloud.requestCount("POST", "/pairing/create"), 1);
    }

    // The sync page's state lives with the shell: opened again and again,
    // with other entries between, it reads the device information once.
    void syncPageReadsTheDeviceInformationOnce()
    {
        openShellAs(QStringLiteral("manager"));
        SettingsScreen *screen = settings();
        SyncDataState *sync = screen->state().syncData();
        QVERIFY(sync);
        QVERIFY(!sync->deviceInfoLoaded());
        // Connected before the first visit, so that the count at the end covers every change over
        // all three visits.
        QSignalSpy loads(sync, &SyncDataState::changed);
        // The expected texts come from the same services the page uses, so the test holds for any
        // device and version.
        const QString deviceId = QCoro::waitFor(m_context->deviceIds().getDeviceId());
        const QString version = AppBuild::versionWithBuild(m_context->cloud().appVersion());
        for (int visit = 1; visit <= 3; ++visit) {
            screen->state().chooseEntry(7);
            QCOMPARE(screen->state().syncData(), sync);
            // The newest page: that of an earlier visit goes at the next pass of the loop.
            auto *page = ScreenProbe::find<SyncDataPage>(screen, QString());
            QVERIFY(page);
            QTRY_COMPARE(page->findChild<QLabel *>(QStringLiteral("deviceIdValue"))->text(), deviceId);
            QCOMPARE(page->findChild<QLabel *>(QStringLiteral("appVersionValue"))->text(), version);
            // Only the first visit is followed by another entry, waiting until its page is gone.
            // The second visit therefore builds the page anew, while the third chooses the entry
            // that is already shown.
            if (visit == 1) {
                screen->state().chooseEntry(8);
                QTRY_VERIFY(!screen->findChild<SyncDataPage *>());
            }
        }
        // One change signal for three visits: the information was loaded once and then reused.
        QCOMPARE(loads.count(), 1);
    }

    // Every page this screen draws itself is wired in the running shell:
    // each shows its own page under its header, none a placeholder.
    void ownPagesAreWiredInTheShell()
    {
        openShellAs(QStringLiteral("owner"));
        // Wide enough for the two-column layout, which is checked below before the pictures are
        // taken.
        m_root->window().resize(1280, 800);
        showSettingsPage();
        const ScreenshotFolder shots(*this);
        SettingsScreen *screen = settings();
        QTRY_VERIFY(screen->isWideLayout());
        shots.save(m_root->window(), QStringLiteral("welcome.png"));
        for (const int entry : { 1, 2, 3, 4, 7, 8, 11 }) {
            screen->state().chooseEntry(entry);
            // This placeholder page stands in when an entry lacks the services it needs, so
            // finding it means the wiring is incomplete.
            QTRY_VERIFY(!screen->findChild<QWidget *>(QStringLiteral("missingServicesPage")));
            const QString label = SettingsMenu::entries().at(entry).label;
            QCOMPARE(ScreenProbe::find<QLabel>(screen, QStringLiteral("settingsSubPageTitle"))->text(),
                QStringLiteral("Pengaturan > ") + label);
            // Lets pending layout and paint events run, so that the picture shows the finished
            // page.
            QCoreApplication::processEvents();
            shots.save(m_root->window(), QStringLiteral("entry_%1.png").arg(entry));
        }

        // The add flow's dialogs, opened from the devices page.
        screen->state().chooseEntry(2);
        QTRY_VERIFY(ScreenProbe::find(screen, QStringLiteral("addPrinter")));
        ScreenProbe::tap(screen, QStringLiteral("addPrinter"));
        PrinterRoleDialog *roles = nullptr;
        // The dialogs are looked for from the window and not from the screen, because they are not
        // children of the settings screen.
        QTRY_VERIFY((roles = screen->window()->findChild<PrinterRoleDialog *>()) != nullptr);
        QTRY_VERIFY(roles->isVisible());
        shots.save(*screen->window(), QStringLiteral("dialog_role.png"));
        ScreenProbe::tap(roles, QStringLiteral("role_dapur"));
        ScreenProbe::tap(roles, QStringLiteral("nextButton"));
        ConnectionTypeDialog *types = nullptr;
        QTRY_VERIFY((types = screen->window()->findChild<ConnectionTypeDialog *>()) != nullptr && types->isVisible());
        shots.save(*screen->window(), QStringLiteral("dialog_connection.png"));
        ScreenProbe::tap(types, QStringLiteral("lanOption"));
        LanPairingDialog *lan = nullptr;
        QTRY_VERIFY((lan = screen->window()->findChild<LanPairingDialog *>()) != nullptr && lan->isVisible());
        // The role chosen two dialogs earlier has been carried along: "dapur" gives the suggested
        // name "DAPUR Printer".
        QCOMPARE(
            ScreenProbe::find<QLineEdit>(lan, QStringLiteral("nameField"))->text(), QStringLiteral("DAPUR Printer"));
        shots.save(*screen->window(), QStringLiteral("dialog_lan.png"));
        // Leaves the flow without saving; the printer used below is stored directly through the
        // printer manager.
        lan->reject();

        // A station printer's card and its configuration.
        PrinterConfig dapur;
        dapur.id = QStringLiteral("dapur-1");
        dapur.name = QStringLiteral("Dapur 1");
        dapur.type = QStringLiteral("lan");
        // A loopback address, so no printer has to be present; with autoReconnect off the manager
        // is not asked to keep retrying it.
        dapur.ipAddress = QStringLiteral("127.0.0.1");
        dapur.port = 9;
        dapur.role = QStringLiteral("dapur");
        dapur.kategoriProduk = { QStringLiteral("Semua") };
        dapur.autoReconnect = false;
        QVERIFY(QCoro::waitFor(m_context->printers().savePrinter(dapur)).isOk());
        // The button's name ends in the printer's id, so finding it shows that the open page
        // picked up the new printer by itself.
        QTRY_VERIFY(ScreenProbe::find(screen, QStringLiteral("configure_dapur-1")));
        QCoreApplication::processEvents();
        shots.save(m_root->window(), QStringLiteral("entry_2_printer.png"));
        ScreenProbe::tap(screen, QStringLiteral("configure_dapur-1"));
        QWidget *config = nullptr;
        QTRY_VERIFY((config = ScreenProbe::find(screen, QStringLiteral("PrinterConfigDialog"))) && config->isVisible());
        shots.save(*config, QStringLiteral("dialog_config.png"));
        // Found by object name as a plain widget, so it is cast to a dialog to be closed.
        static_cast<QDialog *>(config)->reject();
    }

    // The extras and inventory tabs of the product entry, and the promo entry.
    void cataloguePagesOfTheOwnerAreWired()
    {
        openShellAs(QStringLiteral("owner"));
        showSettingsPage();
        SettingsScreen *screen = settings();
        screen->state().chooseEntry(0);
        // Tabs are numbered within the product entry, which must be chosen first: 3 is the extras
        // tab and 4 the inventory tab.
        screen->state().chooseProductTab(3);
        QTRY_VERIFY(screen->findChild<ExtraScreen *>());
        screen->state().chooseProductTab(4);
        QTRY_VERIFY(screen->findChild<InventoryScreen *>());
        // Checked without polling: as soon as the screen exists it must have left its loading
        // state.
        QVERIFY(!screen->findChild<InventoryScreen *>()->isLoading());
        screen->state().chooseEntry(6);
        QTRY_VERIFY(screen->findChild<PromoScreen *>());
        QVERIFY(!screen->findChild<PromoScreen *>()->isLoading());
        QVERIFY(screen->findChild<QPushButton *>(QStringLiteral("promoAdd"))->isVisible());
    }

    void ownerLogoutLeavesOnlyTheOwnerLogin()
    {
        openShellAs(QStringLiteral("owner"));
        SettingsScreen *screen = settings();
        screen->state().chooseEntry(11);
        auto *account = screen->findChild<AccountPage *>();
        QVERIFY(account);
        // Taken before the logout, so that the same path can be checked afterwards when the file
        // is gone.
        const QString file = m_context->database().filePath();
        QVERIFY(QFile::exists(file));

        QCoro::waitFor(account->runLogoutWithWipe());
        AppNavigator &nav = m_root->navigator();
        QCOMPARE(nav.currentRoute(), QStringLiteral("/owner_login"));
        // Depth 1 means that no page of the old shell is left underneath for a pop to return to.
        QCOMPARE(nav.depth(), 1);
        QVERIFY(!QFile::exists(file));
        Preferences &prefs = m_context->preferences();
        QVERIFY(!prefs.contains(QStringLiteral("api_token")));
        QVERIFY(!prefs.contains(PreferenceKeys::SelectedOutletId));
        QVERIFY(!prefs.contains(PreferenceKeys::SelectedOutletName));
        // Settings of the device and not of the account survive the wipe with the values given in
        // openShellAs().
        QCOMPARE(prefs.getBool(QStringLiteral("allow_portrait")), std::optional<bool>(false));
        QCOMPARE(prefs.getDouble(QStringLiteral("app_font_scale")), std::optional<double>(1.15));
        QVERIFY(!QCoro::waitFor(m_context->cloudClient().getToken()).has_value());
    }

    void unsentSaleKeepsEverything()
    {
        openShellAs(QStringLiteral("owner"));
        // One sale with sync_status 'pending', which is the 1 counted in the message below.
        QVERIFY(m_context->database().database()->execScript(
            "INSERT INTO transactions (id, orderId, orderNumber, cashierName, items, payments, subtotal, grandTotal, "
            "createdAt, device_id, sync_status, retry_count) VALUES ('t1', 'o1', 'A-001', 'Bos', '[]', "
            "'[{\"method\":\"cash\",\"amount\":15000.0}]', 15000.0, 15000.0, '2026-03-01T10:00:00.000', 'win_X', "
            "'pending', 0);"));
        // Cut off only now, with the shell already open, so that the logout's attempt to send the
        // sale is what fails.
        m_cloud.refuseConnections();
        SettingsScreen *screen = settings();
        screen->state().chooseEntry(11);
        auto *account = screen->findChild<AccountPage *>();
        // A guarded pointer turns null if the page is destroyed, so the check after the logout
        // shows that the very same shell survived and not a rebuilt one.
        QPointer<QWidget> shell = m_root->navigator().currentPage();

        QCoro::waitFor(account->runLogoutWithWipe());
        QCOMPARE(m_root->navigator().currentRoute(), QStringLiteral("/main"));
        QVERIFY(shell);
        QCOMPARE(QivSnackBar::forWindow(account)->current()->message,
            QStringLiteral("Logout dibatalkan: masih ada 1 data yang belum terkirim ke server. Periksa koneksi "
                           "internet lalu coba lagi."));
        // A cancelled logout must leave every part in place: the database file, the chosen outlet,
        // the token and the logged-in user.
        QVERIFY(QFile::exists(m_context->database().filePath()));
        QCOMPARE(m_context->preferences().getString(PreferenceKeys::SelectedOutletId), std::optional<QString>("12"));
        QCOMPARE(QCoro::waitFor(m_context->cloudClient().getToken()), std::optional<QString>("tok-1"));
        QVERIFY(m_root->auth().currentUser());
    }
};

QIV_TEST_CLASS(TestSettingsInShell)
#include "tst_settings_in_shell.moc"
