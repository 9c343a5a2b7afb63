#include "cloud/api_sync_events.h"
#include "cloud/api_sync_service.h"
#include "providers/auth_provider.h"
#include "store/database/local_database.h"
#include "support/cloud_fixture.h"
#include "support/log_capture.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;
using Answer = StandInCloud::Answer;

namespace {

// The last argument turns parser exceptions off, so a body that is not JSON yields a discarded
// value here instead of throwing out of the test.
OrderedJson bodyOf(const StandInCloud::Request &request)
{
    return OrderedJson::parse(request.body.toStdString(), nullptr, false);
}

std::optional<QString> storedToken(CloudFixture &fixture)
{
    if (!fixture.secrets().m_values.contains("api_token"))
        return std::nullopt;
    return fixture.secrets().m_values.value("api_token");
}

} // namespace

class TestApiSyncAuth : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Login and pairing share one table because both end the same way: a text token in the answer
    // is stored, and anything else leaves the device signed out.
    void signIn_data()
    {
        QTest::addColumn<bool>("pairing");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<QString>("logLine");

        const QByteArray good = R"({"token": "tok-SECRET", "user": {"id": 7, "role": "owner"}})";
        QTest::newRow("login ok") << false << 200 << good << true << QString();
        // Status 200 alone is not a sign-in; the answer must hold a token.
        QTest::newRow("login without token")
            << false << 200 << QByteArray(R"({"user": {}})") << false << "[API] Login error: answer has no text token";
        // A numeric token is turned down, not converted to the text "5".
        QTest::newRow("login numeric token")
            << false << 200 << QByteArray(R"({"token": 5})") << false << "[API] Login error: answer has no text token";
        // Only the start of the line is compared, as the rest depends on the parser's own message.
        QTest::newRow("login body not JSON")
            << false << 200 << QByteArray("<html>portal</html>") << false << "[API] Login error: ";
        // The logged body has lost the spaces after its colons: it was parsed, had its token
        // replaced by ***, and was written out again.
        QTest::newRow("login refused") << false << 422 << QByteArray(R"({"message": "salah", "token": "tok-SECRET"})")
                                       << false << R"([API] Login failed: {"message":"salah","token":"***"})";
        // The value of the token field is also masked where the message text repeats it.
        QTest::newRow("login refused naming its token")
            << false << 409 << QByteArray(R"({"message": "Token tok-SECRET-9 sudah dipakai", "token": "tok-SECRET-9"})")
            << false << R"([API] Login failed: {"message":"Token *** sudah dipakai","token":"***"})";
        // Here no token field gives the value away, so the masking has to recognise it from the
        // word "token:" in front of it.
        QTest::newRow("login refused, token in the message only")
            << false << 403 << QByteArray(R"({"message": "Sesi lain aktif, token: srv-SECRET-4"})") << false
            << R"([API] Login failed: {"message":"Sesi lain aktif, token: ***"})";
        // Besides failing, a 401 must raise sessionExpired; the other refusals in this table must
        // not.
        QTest::newRow("login 401") << false << 401 << QByteArray(R"({"message": "no"})") << false
                                   << "[API] Login failed: ";
        QTest::newRow("redeem ok") << true << 200 << good << true << QString();
        QTest::newRow("redeem without token")
            << true << 200 << QByteArray("{}") << false << "[API] redeemPairing error: answer has no text token";
        // The line for a refused pairing uses a different word from the login line and shows the
        // body with its spaces as received.
        QTest::newRow("redeem expired") << true << 410 << QByteArray(R"({"message": "kedaluwarsa"})") << false
                                        << R"([API] redeemPairing gagal: {"message": "kedaluwarsa"})";
    }

    // Runs one row through login or redeemPairing and checks that answer, stored token and login
    // state agree, then what was logged and what was sent.
    void signIn()
    {
        QFETCH(bool, pairing);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, succeeds);
        QFETCH(QString, logLine);
        CloudFixture fixture;
        QVERIFY(fixture.isReady());
        // Capture and signal spy have to exist before the call, since the log lines and the signal
        // arise while waitFor is running.
        LogCapture log;
        QSignalSpy expired(fixture.api().events(), &ApiSyncEvents::sessionExpired);
        const QString path = pairing ? "/pairing/redeem" : "/auth/login";
        fixture.cloud().setAnswer("POST", path, Answer::json(status, body));

        const std::optional<OrderedJson> answer = pairing
            ? QCoro::waitFor(fixture.api().redeemPairing("pair-SECRET"))
            : QCoro::waitFor(fixture.api().login("owner@kopi.id", "pw-SECRET"));

        // These three must change together: a refused sign-in may not leave a token behind, and a
        // successful one must make isLoggedIn true at once.
        QCOMPARE(answer.has_value(), succeeds);
        QCOMPARE(storedToken(fixture).has_value(), succeeds);
        QCOMPARE(QCoro::waitFor(fixture.api().isLoggedIn()), succeeds);
        if (succeeds) {
            QCOMPARE(*storedToken(fixture), QStringLiteral("tok-SECRET"));
            QCOMPARE((*answer)["user"]["role"].get<std::string>(), std::string("owner"));
        }
        QCOMPARE(expired.size(), status == 401 ? 1 : 0);
        // An empty logLine means the row expects no particular line, not that the log is empty.
        if (!logLine.isEmpty())
            QVERIFY2(log.contains(logLine), qPrintable(log.lines().join('\n')));
        // Checked for all rows, so it covers the password, the pairing token and the tokens in the
        // answers alike.
        QVERIFY(!log.contains("SECRET"));

        const auto requests = fixture.cloud().requests("POST", path);
        // Exactly one request: a refused sign-in is not sent again.
        QCOMPARE(requests.size(), 1);
        const OrderedJson sent = bodyOf(requests.first());
        if (pairing) {
            // Comparing the whole object means that a further field in the pairing request would
            // fail the test. The login branch checks three fields and would let others pass.
            QVERIFY(sent == OrderedJson({ { "token", "pair-SECRET" } }));
        } else {
            QVERIFY(sent["email"] == "owner@kopi.id");
            QVERIFY(sent["password"] == "pw-SECRET");
            // The device id is what goes out under the key device_name.
            QVERIFY(sent["device_name"] == CloudFixture::kDeviceId);
        }
    }

    // The entries that waited for a session go up through the hook the
    // till wires, once the new token is in use.
    void signInHandsTheErrorLogFlushToItsHook()
    {
        // Declared ahead of the fixture so that it outlives the hook, which holds a reference to
        // it.
        int flushes = 0;
        CloudFixture::Options options;
        // The co_return is what makes the lambda a coroutine; without it there would be no Task to
        // return.
        options.hooks.flushErrorLogs = [&flushes]() -> QCoro::Task<void> {
            ++flushes;
            co_return;
        };
        // The hook must be in the options before the fixture is built, because the options are
        // moved in here.
        CloudFixture fixture(std::move(options));
        QVERIFY(fixture.isReady());
        fixture.cloud().setAnswer("POST", "/auth/login", Answer::json(200, R"({"token": "tok-1"})"));
        QVERIFY(QCoro::waitFor(fixture.api().login("owner@kopi.id", "pw")));
        // The flush need not be finished when login returns, so this keeps the event loop running
        // until the count is 1.
        QTRY_COMPARE(flushes, 1);
    }

    // With no HTTP status to report, the failure is logged as "Login error"; "Login failed" is the
    // wording for an answer that refuses.
    void signInWithoutConnection()
    {
        CloudFixture fixture;
        LogCapture log;
        fixture.cloud().refuseConnections();
        QVERIFY(!QCoro::waitFor(fixture.api().login("owner@kopi.id", "pw")));
        QVERIFY(!storedToken(fixture));
        QVERIFY(log.contains("[API] Login error: "));
    }

    // Signing out must work on the device whether or not the cloud can be told about it.
    void logoutSendsOldTokenAndClearsIt_data()
    {
        QTest::addColumn<bool>("reachable");
        QTest::newRow("cloud reachable") << true;
        QTest::newRow("no connection") << false;
    }

    void logoutSendsOldTokenAndClearsIt()
    {
        QFETCH(bool, reachable);
        CloudFixture fixture;
        fixture.signIn("tok-1");
        if (!reachable)
            fixture.cloud().refuseConnections();
        LogCapture log;
        QCoro::waitFor(fixture.api().logout());
        QVERIFY(!storedToken(fixture));
        QVERIFY(!QCoro::waitFor(fixture.api().isLoggedIn()));
        if (reachable) {
            // The request may arrive after logout has returned, when the token is already gone
            // from the store. That it still carries tok-1 shows the client kept the old token for
            // this call before clearing it.
            QTRY_COMPARE(fixture.cloud().requestCount("POST", "/auth/logout"), 1);
            QCOMPARE(fixture.cloud().requests("POST", "/auth/logout").first().header("Authorization"),
                QByteArray("Bearer tok-1"));
        }
        QVERIFY(!log.contains("tok-1"));
    }

    // Goes through a granted, a refused and an unreachable call on one fixture. The unreachable
    // case comes last because nothing here lets connections through again.
    void createPairing()
    {
        CloudFixture fixture;
        fixture.signIn("tok-1");
        LogCapture log;
        fixture.cloud().enqueueAnswer(
            "POST", "/pairing/create", Answer::json(200, R"({"token": "pair-SECRET", "expires_in": 600})"));
        const std::optional<OrderedJson> pairing = QCoro::waitFor(fixture.api().createPairing());
        QVERIFY(pairing);
        QVERIFY((*pairing)["token"] == "pair-SECRET");
        QCOMPARE(*storedToken(fixture), QStringLiteral("tok-1")); // the device keeps its own session
        QCOMPARE(fixture.cloud().requests("POST", "/pairing/create").first().header("Authorization"),
            QByteArray("Bearer tok-1"));

        fixture.cloud().enqueueAnswer("POST", "/pairing/create", Answer::json(403, R"({"message": "ditolak"})"));
        QVERIFY(!QCoro::waitFor(fixture.api().createPairing()));
        // A refusal is logged as "gagal" with the body, a missing connection as "error".
        QVERIFY(log.contains(R"([API] createPairing gagal: {"message": "ditolak"})"));
        fixture.cloud().refuseConnections();
        QVERIFY(!QCoro::waitFor(fixture.api().createPairing()));
        QVERIFY(log.contains("[API] createPairing error: "));
        // Placed at the end so that it covers all three calls, including the pairing token
        // returned by the first.
        QVERIFY(!log.contains("SECRET"));
    }

    // Status 0 is not an answer but the mark for the row without a connection.
    void registerDeviceName_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("200") << 200 << true;
        QTest::newRow("201") << 201 << true;
        // 204 is a success in HTTP terms, yet it does not count as accepted; 200 and 201 do.
        QTest::newRow("204") << 204 << false;
        QTest::newRow("500") << 500 << false;
        QTest::newRow("no connection") << 0 << false;
    }

    void registerDeviceName()
    {
        QFETCH(int, status);
        QFETCH(bool, accepted);
        CloudFixture fixture;
        LogCapture log;
        if (status == 0)
            fixture.cloud().refuseConnections();
        else
            fixture.cloud().setAnswer("POST", "/devices", Answer::json(status, "{}"));
        QCOMPARE(QCoro::waitFor(fixture.api().registerDeviceName("dev-1", "Kasir Depan")), accepted);
        // The error line belongs to the call that got no answer. For 204 and 500 the method
        // returns false without it.
        QCOMPARE(log.contains("[API] registerDeviceName error: "), status == 0);
        if (status != 0) {
            QVERIFY(bodyOf(fixture.cloud().requests("POST", "/devices").first())
                == OrderedJson({ { "device_id", "dev-1" }, { "name", "Kasir Depan" } }));
        }
    }

    void getMyOutlets_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("logLine");
        // Ids may come as number or as text within one list. The line break inside the raw string
        // is plain whitespace to the JSON parser.
        QTest::newRow("two outlets") << 200
                                     << QByteArray(R"({"outlets": [{"id": 1, "name": "A"}, {"id": "2", "name": "B",
                                                   "address": "Jl. Mawar"}]})")
                                     << 2 << QString();
        // The list is accepted only under the key "outlets"; a bare array gives no outlets even
        // though its element is well formed.
        QTest::newRow("bare list") << 200 << QByteArray(R"([{"id": 1, "name": "A"}])") << 0 << QString();
        QTest::newRow("outlets not a list") << 200 << QByteArray(R"({"outlets": {}})") << 0 << QString();
        // One bad element drops the whole list: the result is 0 outlets, not the 1 that could be
        // read.
        QTest::newRow("element not an object")
            << 200 << QByteArray(R"({"outlets": [{"id": 1}, 2]})") << 0 << "[API] getMyOutlets error: ";
        QTest::newRow("not JSON") << 200 << QByteArray("oops") << 0 << "[API] getMyOutlets error: ";
        QTest::newRow("server error") << 500 << QByteArray("{}") << 0 << "[API] getMyOutlets failed: 500";
        // As with sign-in, a 401 must also raise sessionExpired once, while the 500 above must
        // not.
        QTest::newRow("expired") << 401 << QByteArray("{}") << 0 << "[API] getMyOutlets failed: 401";
    }

    void getMyOutlets()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, count);
        QFETCH(QString, logLine);
        CloudFixture fixture;
        LogCapture log;
        QSignalSpy expired(fixture.api().events(), &ApiSyncEvents::sessionExpired);
        fixture.cloud().setAnswer("GET", "/auth/my-outlets", Answer::json(status, body));
        const QList<OrderedJson> outlets = QCoro::waitFor(fixture.api().getMyOutlets());
        QCOMPARE(outlets.size(), count);
        // Only the two-outlet row has an address, on its second element. Finding it there shows
        // that fields beyond id and name are passed on.
        if (count == 2)
            QVERIFY(outlets.at(1)["address"] == "Jl. Mawar");
        if (!logLine.isEmpty())
            QVERIFY2(log.contains(logLine), qPrintable(log.lines().join('\n')));
        QCOMPARE(expired.size(), status == 401 ? 1 : 0);
    }

    // An unreachable cloud looks the same to the caller as an account without outlets; only the
    // log line tells them apart.
    void getMyOutletsWithoutConnection()
    {
        CloudFixture fixture;
        LogCapture log;
        fixture.cloud().refuseConnections();
        QVERIFY(QCoro::waitFor(fixture.api().getMyOutlets()).isEmpty());
        QVERIFY(log.contains("[API] getMyOutlets error: "));
    }

    // The fixture is not signed in. Without a token the sync must end before its first report, so
    // a progress display gets no call at all.
    void fullSyncWithoutTokenDoesNothing()
    {
        CloudFixture fixture;
        int calls = 0;
        QCoro::waitFor(fixture.api().fullSyncWithProgress([&calls](const QString &, double) { ++calls; }));
        QCOMPARE(calls, 0);
        QVERIFY(fixture.cloud().requests().isEmpty());
    }

    // Every step reports before it runs, in the fixed order, whatever the
    // cloud answers; the failed first step is logged and the rest still runs.
    void fullSyncReportsEveryStepAndSkipsFailures()
    {
        CloudFixture fixture;
        LocalDatabase &db = fixture.database();
        QVERIFY(db.database());
        // Every step gets a real answer; the bound only keeps a broken run
        // from hanging, and must not cut a slow answer on a loaded run.
        fixture.client().setTimeoutCap(20000ms);
        fixture.signIn("tok-1");
        // Makes the first step fail, so that everything reported afterwards proves the sync went
        // on.
        fixture.cloud().setAnswer("GET", "/outlet/settings", Answer::json(500, R"({"message": "rusak"})"));
        LogCapture log;

        QList<QPair<QString, double>> reported;
        // Starts at -1 so that a callback that did not see the employees caption differs from one
        // that saw it before any request was made.
        int requestsWhenEmployeesAnnounced = -1;
        StandInCloud &cloud = fixture.cloud();
        // The callback takes the locals by reference, which holds because waitFor does not return
        // until the sync has ended.
        QCoro::waitFor(fixture.api().fullSyncWithProgress([&](const QString &caption, double fraction) {
            reported.append({ caption, fraction });
            // Counts the settings requests at the very moment the second step is announced;
            // counting after the sync would say nothing about order.
            if (caption == QLatin1String("Mengunduh data karyawan..."))
                requestsWhenEmployeesAnnounced = cloud.requestCount("GET", "/outlet/settings");
        }));

        // Twelve steps and a closing entry at 1.0, with fractions that rise throughout. They are
        // compared as exact doubles, so changing a caption, a fraction or the order in the client
        // means changing this list.
        const QList<QPair<QString, double>> expected {
            { "Mengunduh pengaturan outlet & meja...", 0.05 },
            { "Mengunduh data karyawan...", 0.12 },
            { "Mengunduh produk & kategori...", 0.25 },
            { "Mengunduh daftar promo...", 0.45 },
            { "Mengunduh data pelanggan...", 0.52 },
            { "Mengunduh aturan loyalty point...", 0.58 },
            { "Mengunduh data bahan baku...", 0.65 },
            { "Mengunduh riwayat absensi (background)...", 0.75 },
            { "Mengunggah transaksi pending...", 0.85 },
            { "Mengunggah absensi pending...", 0.88 },
            { "Mengunduh group komisi...", 0.93 },
            { "Mengunggah komisi pending...", 0.97 },
            { "Sinkronisasi selesai!", 1.0 },
        };
        QCOMPARE(reported, expected);
        // The settings step had finished before the next one was announced.
        QCOMPARE(requestsWhenEmployeesAnnounced, 1);
        QVERIFY(log.contains("[API] fullSync started..."));
        QVERIFY(log.contains("[API] syncOutletSettings error: Exception: HTTP 500"));
        QVERIFY(log.contains(R"([API] fullSync: step failed, continuing: "Mengunduh pengaturan outlet & meja...")"));
        QVERIFY(log.contains("[API] fullSync done."));
        // One step right after the failed one and one near the end both reached the cloud, once
        // each.
        QCOMPARE(cloud.requestCount("GET", "/employees"), 1);
        QCOMPARE(cloud.requestCount("GET", "/commissions/groups"), 1);
    }

    // The authentication state signs owners in and out through the client.
    void authProviderUsesTheCloudClient()
    {
        CloudFixture fixture;
        LocalDatabase &db = fixture.database();
        fixture.cloud().setAnswer("POST", "/auth/login",
            Answer::json(200, R"({"token": "tok-9", "user": {"sync_id": "u1", "name": "Rina", "role": "owner"},
                                  "outlets": [{"id": "o1", "name": "Kopi Senja"}]})"));
        {
            // The provider receives pointers to the fixture's secrets and client, so it lives in
            // an inner block and is gone before the fixture.
            AuthProvider::Collaborators with;
            with.secrets = &fixture.secrets();
            with.cloud = &fixture.api();
            AuthProvider auth(db, fixture.preferences(), std::move(with));
            QVERIFY(QCoro::waitFor(auth.login("rina@kopi.id", "pw")));
            // The name comes from the "user" object and the outlets from the list beside it, both
            // out of the one login answer.
            QCOMPARE(auth.currentUser()->name, QStringLiteral("Rina"));
            QCOMPARE(auth.outlets().size(), 1);
            // The token lands in the same secrets store that the client reads for its later
            // requests.
            QCOMPARE(storedToken(fixture), std::optional<QString>("tok-9"));

            QCoro::waitFor(auth.logout());
            QVERIFY(!storedToken(fixture));
            // The token is already removed at this point, but the request to the cloud may still
            // be under way, hence the wait.
            QTRY_COMPARE(fixture.cloud().requestCount("POST", "/auth/logout"), 1);
        }
    }
};

QIV_TEST_CLASS(TestApiSyncAuth)
#include "tst_api_sync_auth.moc"
