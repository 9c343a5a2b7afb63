#include "app/app_context.h"
#include "app/app_navigator.h"
#include "app/app_startup.h"
#include "app/error_hooks.h"
#include "app/qiv_app.h"
#include "cloud/cloud_client.h"
#include "config/preferences.h"
#include "features/employee/employee_screen.h"
#include "features/settings/account_page.h"
#include "features/settings/qr_pairing_generate_screen.h"
#include "features/settings/settings_screen.h"
#include "features/settings/settings_screen_state.h"
#include "providers/auth_provider.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/memory_secret_store.h"
#include "support/stand_in_cloud.h"
#include "support/test_registry.h"
#include "ui/system_ui_mode.h"
#include "ui/widgets/qiv_snack_bar.h"

#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

// The settings page as the root builds it inside the running shell: the
// embedded screens reach their services, and the logout leaves the owner
// login alone, or leaves everything when a sale is still unsent.
class TestSettingsInShell : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    StandInCloud m_cloud;
    std::unique_ptr<AppContext> m_context;
    std::unique_ptr<QivApp> m_root;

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
        QDir().mkpath(options.dataFolder);
        m_context = std::make_unique<AppContext>(std::move(options));
        m_context->uiMode().setEnabled(false);
        QVERIFY(QCoro::waitFor(AppStartup(*m_context).run()));
        ErrorHooks::uninstallMessageHandler();
        QCoro::waitFor(m_context->cloudClient().saveBaseUrl(m_cloud.baseUrl()));
        QCoro::waitFor(m_context->cloudClient().saveToken(QStringLiteral("tok-1")));
        Preferences &prefs = m_context->preferences();
        prefs.setString(PreferenceKeys::SelectedOutletId, QStringLiteral("12"));
        prefs.setString(PreferenceKeys::SelectedOutletName, QStringLiteral("Outlet 12"));
        prefs.setBool(QStringLiteral("allow_portrait"), false);
        prefs.setDouble(QStringLiteral("app_font_scale"), 1.15);
        QVERIFY(m_context->database().database()->execScript(
            "INSERT INTO users (id, name, email, role, pin) VALUES ('u1', 'Bos', 'bos@toko.id', '" + role.toUtf8()
            + "', '1234'), ('u2', 'Sari', NULL, 'cashier', '5678');"));

        m_root = std::make_unique<QivApp>(*m_context);
        AuthProvider &auth = m_root->auth();
        auth.reloadUsers();
        QVERIFY(QCoro::waitFor(auth.loginSelectedUser(auth.users().first(), QStringLiteral("1234"))));
        auth.openShift(100000);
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
        m_root.reset();
        m_context.reset();
        m_cloud.reset();
        m_dir.reset();
    }

    void embeddedScreensReachTheirServices()
    {
        openShellAs(QStringLiteral("owner"));
        SettingsScreen *screen = settings();
        screen->state().chooseEntry(5);
        auto *employees = screen->findChild<EmployeeScreen *>();
        QVERIFY(employees);
        QVERIFY(!employees->isRefused());
        QStringList names;
        for (const QVariantMap &row : employees->employees())
            names << row.value(QStringLiteral("name")).toString();
        QVERIFY2(names.contains(QStringLiteral("Sari")), qPrintable(names.join(", ")));

        screen->state().chooseEntry(10);
        QTRY_VERIFY(!screen->findChild<EmployeeScreen *>());
        auto *pairing = screen->findChild<QrPairingGenerateScreen *>();
        QVERIFY(pairing);
        m_cloud.setAnswer(
            "POST", "/pairing/create", StandInCloud::Answer::json(200, R"({"token":"pair-7","expires_in":120})"));
        QCoro::waitFor(pairing->generate());
        QCOMPARE(pairing->token(), std::optional<QString>(QStringLiteral("pair-7")));
        QCOMPARE(m_cloud.requestCount("POST", "/pairing/create"), 1);
    }

    void ownerLogoutLeavesOnlyTheOwnerLogin()
    {
        openShellAs(QStringLiteral("owner"));
        SettingsScreen *screen = settings();
        screen->state().chooseEntry(11);
        auto *account = screen->findChild<AccountPage *>();
        QVERIFY(account);
        const QString file = m_context->database().filePath();
        QVERIFY(QFile::exists(file));

        QCoro::waitFor(account->runLogoutWithWipe());
        AppNavigator &nav = m_root->navigator();
        QCOMPARE(nav.currentRoute(), QStringLiteral("/owner_login"));
        QCOMPARE(nav.depth(), 1);
        QVERIFY(!QFile::exists(file));
        Preferences &prefs = m_context->preferences();
        QVERIFY(!prefs.contains(QStringLiteral("api_token")));
        QVERIFY(!prefs.contains(PreferenceKeys::SelectedOutletId));
        QVERIFY(!prefs.contains(PreferenceKeys::SelectedOutletName));
        QCOMPARE(prefs.getBool(QStringLiteral("allow_portrait")), std::optional<bool>(false));
        QCOMPARE(prefs.getDouble(QStringLiteral("app_font_scale")), std::optional<double>(1.15));
        QVERIFY(!QCoro::waitFor(m_context->cloudClient().getToken()).has_value());
    }

    void unsentSaleKeepsEverything()
    {
        openShellAs(QStringLiteral("owner"));
        QVERIFY(m_context->database().database()->execScript(
            "INSERT INTO transactions (id, orderId, orderNumber, cashierName, items, payments, subtotal, grandTotal, "
            "createdAt, device_id, sync_status, retry_count) VALUES ('t1', 'o1', 'A-001', 'Bos', '[]', "
            "'[{\"method\":\"cash\",\"amount\":15000.0}]', 15000.0, 15000.0, '2026-03-01T10:00:00.000', 'win_X', "
            "'pending', 0);"));
        m_cloud.refuseConnections();
        SettingsScreen *screen = settings();
        screen->state().chooseEntry(11);
        auto *account = screen->findChild<AccountPage *>();
        QPointer<QWidget> shell = m_root->navigator().currentPage();

        QCoro::waitFor(account->runLogoutWithWipe());
        QCOMPARE(m_root->navigator().currentRoute(), QStringLiteral("/main"));
        QVERIFY(shell);
        QCOMPARE(QivSnackBar::forWindow(account)->current()->message,
            QStringLiteral("Logout dibatalkan: masih ada 1 data yang belum terkirim ke server. Periksa koneksi "
                           "internet lalu coba lagi."));
        QVERIFY(QFile::exists(m_context->database().filePath()));
        QCOMPARE(m_context->preferences().getString(PreferenceKeys::SelectedOutletId), std::optional<QString>("12"));
        QCOMPARE(QCoro::waitFor(m_context->cloudClient().getToken()), std::optional<QString>("tok-1"));
        QVERIFY(m_root->auth().currentUser());
    }
};

QIV_TEST_CLASS(TestSettingsInShell)
#include "tst_settings_in_shell.moc"
