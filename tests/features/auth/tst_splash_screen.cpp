#include "cloud/api_sync_service.h"
#include "cloud/cloud_client.h"
#include "features/auth/splash_screen.h"
#include "features/auth/thin_progress_bar.h"
#include "providers/auth_provider.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "support/cloud_fixture.h"
#include "support/reply_watch.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;
using Answer = StandInCloud::Answer;

class TestSplashScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The start decision against the stand-in cloud. `verify` is the status
    // of the token check (0: no answer), `outlets` the body of the outlet
    // list, empty for an error answer.
    void decidesWhereTheTillStarts_data()
    {
        QTest::addColumn<bool>("token");
        QTest::addColumn<int>("verify");
        QTest::addColumn<QString>("storedOutlet");
        QTest::addColumn<bool>("employeeRestored");
        QTest::addColumn<QByteArray>("outlets");
        QTest::addColumn<QString>("route");
        QTest::addColumn<bool>("tokenKept");

        // The 200 in this row is not served: without a token the test body expects no request at
        // all, so the route comes from local state alone.
        QTest::newRow("no token") << false << 200 << "7" << false << QByteArray() << "/owner_login" << false;
        // A refusal outranks the stored outlet and employee and drops the token. The 500 and
        // no-answer rows below keep the token and go on with what the till has stored.
        QTest::newRow("401 with outlet") << true << 401 << "7" << true << QByteArray() << "/owner_login" << false;
        QTest::newRow("500, outlet, nobody") << true << 500 << "7" << false << QByteArray() << "/login" << true;
        QTest::newRow("500, outlet, employee") << true << 500 << "7" << true << QByteArray() << "/main" << true;
        QTest::newRow("no answer, outlet") << true << 0 << "7" << false << QByteArray() << "/login" << true;
        QTest::newRow("one outlet offered")
            << true << 200 << "" << false << QByteArray(R"({"outlets":[{"id":7,"name":"Pusat"}]})") << "outlets:1"
            << true;
        // An empty list and a failed one lead to the same route as a missing token, yet the token
        // stays.
        QTest::newRow("none offered") << true << 200 << "" << false << QByteArray(R"({"outlets":[]})") << "/owner_login"
                                      << true;
        QTest::newRow("outlet list fails") << true << 200 << "" << false << QByteArray() << "/owner_login" << true;
    }
    void decidesWhereTheTillStarts()
    {
        QFETCH(bool, token);
        QFETCH(int, verify);
        QFETCH(QString, storedOutlet);
        QFETCH(bool, employeeRestored);
        QFETCH(QByteArray, outlets);
        QFETCH(QString, route);
        QFETCH(bool, tokenKept);

        CloudFixture fixture;
        QVERIFY(fixture.isReady());
        LocalDatabase &local = fixture.database();
        if (token)
            fixture.signIn(QStringLiteral("tok"));
        if (!storedOutlet.isEmpty())
            fixture.preferences().setString(QStringLiteral("selectedOutletId"), storedOutlet);
        // The two halves of a stored employee belong together: the row in users and the preference
        // that names it by the same id, u1.
        if (employeeRestored) {
            QVERIFY(
                local.database()->execScript("INSERT INTO users (id, name, role) VALUES ('u1', 'Sari', 'cashier')"));
            fixture.preferences().setString(QStringLiteral("lastActiveUserId"), QStringLiteral("u1"));
        }
        StandInCloud &cloud = fixture.cloud();
        // Short only where the silence is the case; a real answer gets ample
        // time on a loaded (sanitized, parallel) run.
        fixture.client().setTimeoutCap(verify == 0 ? 1000ms : 20000ms);
        cloud.setAnswer("GET", "/auth/me", verify ? Answer::json(verify, "{}") : Answer::never());
        // An empty body turns into a 500, so the row with no outlets has to pass real JSON with an
        // empty array to get its 200.
        cloud.setAnswer(
            "GET", "/auth/my-outlets", outlets.isEmpty() ? Answer::json(500, "{}") : Answer::json(200, outlets));
        // The error is enough here, since only the number of these requests is checked, and it
        // must not change the decision.
        cloud.setAnswer("GET", "/outlet/settings", Answer::json(503, "{}"));

        AuthProvider::Collaborators collaborators;
        collaborators.secrets = &fixture.secrets();
        AuthProvider auth(local, fixture.preferences(), collaborators);
        QStringList decided;
        SplashScreen screen([&auth]() -> AuthProvider & { return auth; }, fixture.preferences(), fixture.api(),
            SplashScreen::Options { 0ms });
        connect(&screen, &SplashScreen::routeRequested, [&decided](const QString &to) { decided << to; });
        connect(&screen, &SplashScreen::outletSelectionRequested, [&decided](const QList<OrderedJson> &offered) {
            decided << QStringLiteral("outlets:%1").arg(offered.size());
        });
        QTRY_VERIFY_WITH_TIMEOUT(!decided.isEmpty(), 30000);
        // Comparing the whole list also catches a second signal that came before this point.
        QCOMPARE(decided, QStringList { route });

        if (!token)
            QCOMPARE(cloud.requests().size(), 0);
        QCOMPARE(QCoro::waitFor(fixture.api().isLoggedIn()), tokenKept);
        // The secret store has to agree with the API's own view: a dropped token leaves it empty.
        QCOMPARE(fixture.secrets().m_values.isEmpty(), !tokenKept);
        // The stored outlet's settings are refreshed, but never on a refused token.
        const bool refreshes = token && verify != 401 && !storedOutlet.isEmpty();
        // The refresh may go out after the decision, so its arrival is polled for. Its absence can
        // only be checked at this moment.
        if (refreshes)
            QTRY_COMPARE(cloud.requestCount("GET", "/outlet/settings"), 1);
        else
            QCOMPARE(cloud.requestCount("GET", "/outlet/settings"), 0);
    }

    void screenGoneMeansNoDecision()
    {
        CloudFixture fixture;
        QVERIFY(fixture.isReady());
        fixture.signIn(QStringLiteral("tok"));
        fixture.cloud().setAnswer("GET", "/auth/me", Answer::heldBack(200, "{}"));
        ReplyWatch replies(fixture.client().networkAccessManager());
        AuthProvider::Collaborators collaborators;
        collaborators.secrets = &fixture.secrets();
        AuthProvider auth(fixture.database(), fixture.preferences(), collaborators);
        QStringList decided;
        auto *screen = new SplashScreen([&auth]() -> AuthProvider & { return auth; }, fixture.preferences(),
            fixture.api(), SplashScreen::Options { 0ms });
        connect(screen, &SplashScreen::routeRequested, [&decided](const QString &to) { decided << to; });
        // The request must be waiting at the cloud before the screen goes; otherwise the answer
        // would not arrive after the deletion, which is the case under test.
        QTRY_COMPARE(fixture.cloud().heldAnswerCount(), 1);
        delete screen;
        fixture.cloud().releaseHeldAnswers();
        // Without this wait the checks below could pass merely because the late answer had not
        // come in yet.
        QTRY_VERIFY(replies.released() >= 1);
        QVERIFY(decided.isEmpty());
        QCOMPARE(fixture.cloud().requestCount("GET", "/auth/my-outlets"), 0);
    }

    void showsTheBrandAndFillsTheBar()
    {
        CloudFixture fixture;
        AuthProvider::Collaborators collaborators;
        collaborators.secrets = &fixture.secrets();
        AuthProvider auth(fixture.database(), fixture.preferences(), collaborators);
        SplashScreen screen([&auth]() -> AuthProvider & { return auth; }, fixture.preferences(), fixture.api(),
            SplashScreen::Options { 60000ms });
        screen.resize(1024, 700);
        screen.show();
        // The bar must be half full within 3 seconds although the screen was given 60 seconds, so
        // its progress does not simply follow that time in proportion.
        QTRY_VERIFY_WITH_TIMEOUT(screen.loadingBar()->fraction() >= 0.5, 3000);
        const ScreenshotFolder shots(*this);
        if (shots.isWanted()) {
            QTest::qWait(300); // let the bar's animation settle for the picture
            shots.save(screen, QStringLiteral("splash.png"));
        }
    }
};

QIV_TEST_CLASS(TestSplashScreen)
#include "tst_splash_screen.moc"
