#include "cloud/api_sync_service.h"
#include "features/auth/login_screen.h"
#include "features/auth/server_address.h"
#include "features/auth/server_settings_dialog.h"
#include "providers/auth_provider.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/cloud_fixture.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"
#include "ui/widgets/widget_fixture.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

class TestServerAddress : public QObject
{
    Q_OBJECT

    std::unique_ptr<CloudFixture> m_cloud;
    // The base URL before a test changes anything; a refused address must leave the api at this
    // value.
    QString m_base;

    // Blocks by turning the event loop until the task finishes. An empty optional means that no
    // token is stored.
    std::optional<QString> storedToken() { return QCoro::waitFor(m_cloud->api().getToken()); }

private Q_SLOTS:
    void init()
    {
        m_cloud = std::make_unique<CloudFixture>();
        QVERIFY(m_cloud->isReady());
        m_cloud->signIn("old-server-token");
        m_base = m_cloud->api().baseUrl();
    }
    void cleanup() { m_cloud.reset(); }

    void check_data()
    {
        // The normalized text is expected for refused addresses too, so it says nothing about
        // validity on its own.
        QTest::addColumn<QString>("entered");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("plainHttp");
        QTest::addColumn<QString>("normalized");
        QTest::newRow("https domain") << "https://pos.kafe.id" << true << false << "https://pos.kafe.id/api";
        // Outer blanks and the trailing slash go, and an "/api" that is already there is not added
        // twice.
        QTest::newRow("blanks and trailing slash")
            << "  https://pos.kafe.id/api/  " << true << false << "https://pos.kafe.id/api";
        QTest::newRow("LAN address with port")
            << "http://192.168.1.10:8000" << true << true << "http://192.168.1.10:8000/api";
        // The scheme is recognised regardless of case, but the normalized text keeps the letters
        // as typed.
        QTest::newRow("upper-case scheme") << "HTTPS://Pos.Kafe.id" << true << false << "HTTPS://Pos.Kafe.id/api";
        QTest::newRow("no scheme") << "pos.kafe.id" << false << false << "pos.kafe.id/api";
        QTest::newRow("other scheme") << "ftp://pos.kafe.id" << false << false << "ftp://pos.kafe.id/api";
        QTest::newRow("local file") << "file:///etc/passwd" << false << false << "file:///etc/passwd/api";
        QTest::newRow("script") << "javascript:alert(1)" << false << false << "javascript:alert(1)/api";
        QTest::newRow("no host") << "http://" << false << false << "http://api";
        QTest::newRow("blank host") << "http://exa mple.id" << false << false << "http://exa mple.id/api";
        QTest::newRow("empty") << "" << false << false << "/api";
    }
    void check()
    {
        QFETCH(QString, entered);
        QFETCH(bool, valid);
        QFETCH(bool, plainHttp);
        QFETCH(QString, normalized);
        const ServerAddress::Check checked = ServerAddress::check(entered);
        QCOMPARE(checked.valid, valid);
        QCOMPARE(checked.plainHttp, plainHttp);
        QCOMPARE(checked.normalized, normalized);
    }

    void tokenStaysOnlyWithTheSameServer_data()
    {
        QTest::addColumn<QString>("entered"); // "%1" = the stand-in's port
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("tokenKept");
        QTest::newRow("same address, trailing slash") << "http://127.0.0.1:%1/api/" << true << true;
        // Becomes the same base URL once "/api" is added, so the token stays.
        QTest::newRow("same server without /api") << "http://127.0.0.1:%1" << true << true;
        // The host is unchanged, but a different port already counts as another server.
        QTest::newRow("another port") << "http://127.0.0.1:1" << true << false;
        QTest::newRow("another host") << "https://pos.kafe.id" << true << false;
        // Nothing is saved, so the token for the current server must survive.
        QTest::newRow("refused address") << "ftp://127.0.0.1:%1" << false << true;
    }
    void tokenStaysOnlyWithTheSameServer()
    {
        QFETCH(QString, entered);
        QFETCH(bool, saved);
        QFETCH(bool, tokenKept);
        // QString::arg prints a warning when the text has no place marker, so it is called only
        // where one exists.
        const QString address = entered.contains("%1") ? entered.arg(m_cloud->cloud().port()) : entered;
        const ServerAddress::Outcome outcome = QCoro::waitFor(ServerAddress::apply(m_cloud->api(), address));
        QCOMPARE(outcome.saved, saved);
        // For another host, saved is true and tokenKept false, giving true. For the refused
        // address saved is false, so nothing may be reported as cleared.
        QCOMPARE(outcome.tokenCleared, saved && !tokenKept);
        QCOMPARE(outcome.error.isEmpty(), saved);
        QCOMPARE(m_cloud->api().baseUrl(), saved ? ApiSyncService::normalizeBaseUrl(address) : m_base);
        // Holds in the refused row as well, where the preference must still match the old base
        // URL.
        QCOMPARE(m_cloud->preferences().getString("api_base_url"), std::optional<QString>(m_cloud->api().baseUrl()));
        QCOMPARE(storedToken(), tokenKept ? std::optional<QString>("old-server-token") : std::nullopt);
        // Looks into the secret store itself, so a token that the api merely stopped returning
        // would be noticed.
        QCOMPARE(m_cloud->secrets().m_values.contains("api_token"), tokenKept);
    }

    void dialogOnTheSignInScreen_data()
    {
        QTest::addColumn<QString>("entered");
        QTest::addColumn<bool>("warns");
        QTest::addColumn<bool>("signInRequired");
        QTest::newRow("same server: employees reloaded") << "http://127.0.0.1:%1/" << true << false;
        QTest::newRow("new server: owner signs in there") << "https://pos.kafe.id" << false << true;
    }
    void dialogOnTheSignInScreen()
    {
        QFETCH(QString, entered);
        QFETCH(bool, warns);
        QFETCH(bool, signInRequired);
        QTemporaryDir dir;
        LocalDatabase db(dir.filePath("qiv_pos.db"));
        auto window = showHostWindow();
        QVERIFY(window);
        {
            // The provider lives only within this block, while the window outlives it.
            AuthProvider::Collaborators with;
            with.secrets = &m_cloud->secrets();
            with.cloud = &m_cloud->api();
            AuthProvider auth(db, m_cloud->preferences(), with);
            // The navigation callbacks do nothing, so the sign-in screen stays in place and can be
            // inspected after the save.
            LoginScreen::Collaborators nowhere;
            nowhere.toPostLogin = [](bool) {};
            nowhere.toOutletSelection = [](QList<OrderedJson>) {};
            nowhere.cloud = &m_cloud->api();
            auto *screen = new LoginScreen(auth, nowhere, window.get());
            screen->resize(window->size());
            screen->show();
            QVERIFY(screen->showsAdminForm());

            // Only a long press on the corner opens the dialog.
            QWidget *corner = screen->findChild<QWidget *>("settingsTarget");
            QTest::mouseClick(corner, Qt::LeftButton);
            QVERIFY(!screen->settingsDialog());
            // The button stays down while QTRY_VERIFY turns the event loop, which is what makes
            // this a long press; the release comes only after the dialog exists.
            QTest::mousePress(corner, Qt::LeftButton);
            QTRY_VERIFY(screen->settingsDialog());
            QTest::mouseRelease(corner, Qt::LeftButton);
            ServerSettingsDialog *dialog = screen->settingsDialog();
            QCOMPARE(dialog->addressField()->text(), m_base);
            QVERIFY(!dialog->warningText().isEmpty()); // the stand-in speaks http

            // A refused address keeps the dialog open and changes nothing.
            dialog->addressField()->setText("pos.kafe.id");
            QTest::mouseClick(dialog->findChild<QPushButton *>("saveButton"), Qt::LeftButton);
            QTRY_COMPARE(dialog->errorText(), ServerAddress::invalidMessage());
            QVERIFY(dialog->isVisible());
            QCOMPARE(m_cloud->api().baseUrl(), m_base);

            const QString address = entered.contains("%1") ? entered.arg(m_cloud->cloud().port()) : entered;
            dialog->addressField()->setText(address);
            // The warning follows the typed text before anything is saved: it shows for the http
            // address and not for the https one.
            QCOMPARE(!dialog->warningText().isEmpty(), warns);
            if (!warns)
                ScreenshotFolder(*this).save(*window, QStringLiteral("server.png"));
            // Added behind the provider's back after it was created, so the user count of 1
            // further down proves that the list was read again after the save.
            QVERIFY(db.database()
                        ->prepare("INSERT INTO users (id, name, role, pin) VALUES ('u1', 'Andi', 'cashier', '1111')")
                        .exec()
                        .isOk());
            QTest::mouseClick(dialog->findChild<QPushButton *>("saveButton"), Qt::LeftButton);
            // The dialog pointer must not be used from here on, because the screen has let go of
            // the dialog.
            QTRY_VERIFY(!screen->settingsDialog());
            QCOMPARE(auth.users().size(), 1);
            // With the same server the token remains and the admin form gives way. With a new one
            // the token is gone, and the form stays for the owner to sign in.
            QCOMPARE(screen->cloudSignInRequired(), signInRequired);
            QCOMPARE(screen->showsAdminForm(), signInRequired);
            QCOMPARE(storedToken().has_value(), !signInRequired);
            // The window is the parent and would delete the screen later, but by then auth would
            // be gone, so the screen is removed first.
            delete screen;
        }
    }
};

QIV_TEST_CLASS(TestServerAddress)
#include "tst_server_address.moc"
