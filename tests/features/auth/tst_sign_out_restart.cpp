/*
 * Simulates a restart of the till by running two AuthProviders one after the other on the same
 * database, preferences and secrets. The first signs a cashier in, opens a shift and, depending on
 * the row, signs out; the second is handed to a SplashScreen whose requested route is compared. In
 * both rows the shift has to survive, while the current user may be restored only if nobody signed
 * out.
 */
#include "cloud/api_sync_service.h"
#include "cloud/cloud_client.h"
#include "features/auth/splash_screen.h"
#include "providers/auth_provider.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "support/cloud_fixture.h"
#include "support/test_registry.h"
#include "utils/clock.h"

#include <QTest>

using namespace std::chrono_literals;
using Answer = StandInCloud::Answer;

// A restart after "Keluar" must not hand the till back to the employee who
// left it; a restart after a crash or a plain close restores them as before.
class TestSignOutRestart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The fixed clock is shared state, so it is reset here, where it also happens after a failed
    // check has left the test early.
    void cleanup() { Clock::reset(); }

    void restartShowsThePinSignInAfterASignOut_data()
    {
        QTest::addColumn<bool>("signedOut");
        QTest::addColumn<QString>("route");
        QTest::newRow("after Keluar") << true << "/login";
        QTest::newRow("after a crash") << false << "/main";
    }
    void restartShowsThePinSignInAfterASignOut()
    {
        QFETCH(bool, signedOut);
        QFETCH(QString, route);
        Clock::setFixed(QDateTime(QDate(2025, 1, 7), QTime(9, 0)));
        CloudFixture fixture;
        QVERIFY(fixture.isReady());
        fixture.signIn(QStringLiteral("tok"));
        fixture.preferences().setString(QStringLiteral("selectedOutletId"), QStringLiteral("7"));
        QVERIFY(fixture.database().database()->execScript(
            "INSERT INTO users (id, name, role, pin) VALUES ('u1', 'Sari', 'cashier', '1234')"));
        fixture.cloud().setAnswer("GET", "/auth/me", Answer::json(200, "{}"));
        // The outlet settings are unavailable on purpose; the splash screen must still decide on a
        // route.
        fixture.cloud().setAnswer("GET", "/outlet/settings", Answer::json(503, "{}"));
        fixture.client().setTimeoutCap(1000ms);
        AuthProvider::Collaborators collaborators;
        collaborators.secrets = &fixture.secrets();
        collaborators.signInDelay = 0ms;
        collaborators.pinCheckDelay = 0ms;
        {
            // Ends with its block, before the second provider is made, so only what was written to
            // the stores carries over.
            AuthProvider before(fixture.database(), fixture.preferences(), collaborators);
            // Only one user was inserted, so the loop picks "u1". With an empty list the default
            // user would remain and the sign-in check below would fail.
            User sari;
            for (const User &user : before.users())
                sari = user;
            QVERIFY(QCoro::waitFor(before.loginSelectedUser(sari, QStringLiteral("1234"))));
            before.openShift(100000);
            if (signedOut)
                before.logoutUser();
        }

        AuthProvider after(fixture.database(), fixture.preferences(), collaborators);
        QStringList decided;
        // The screen gets the provider through a callback that returns a reference, so after and
        // decided are declared before it and outlive it.
        SplashScreen screen([&after]() -> AuthProvider & { return after; }, fixture.preferences(), fixture.api(),
            SplashScreen::Options { 0ms });
        connect(&screen, &SplashScreen::routeRequested, [&decided](const QString &to) { decided << to; });
        QTRY_VERIFY_WITH_TIMEOUT(!decided.isEmpty(), 5000);
        // Compares the whole list, so a second route request by this point would fail too.
        QCOMPARE(decided, QStringList { route });
        // The shift stays open either way; only who may act on it differs.
        QVERIFY(after.shiftStartTime().has_value());
        QCOMPARE(after.shiftUserId(), std::optional<QString>(QStringLiteral("u1")));
        QCOMPARE(after.currentUser().has_value(), !signedOut);
    }
};

QIV_TEST_CLASS(TestSignOutRestart)
#include "tst_sign_out_restart.moc"
