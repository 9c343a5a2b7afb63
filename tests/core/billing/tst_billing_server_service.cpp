/*
 * Starts the billing server on a loopback port and checks it from outside, by HTTP requests and
 * raw sockets, while seeding and reading its database directly. Each test gets an opened store, a
 * fixed clock, a session service and a running server, built in that order and taken down in
 * reverse. Ordinary requests go through a network access manager. Tests about connection limits
 * and time-outs use bare sockets, since they need control over the source address and over how
 * much of a request is sent; they start a second server with limits of their own.
 */
#include "billing/billing_http_server.h"
#include "billing/billing_server_service.h"
#include "billing/billing_session_service.h"
#include "store/database/local_database.h"
#include "store/outlet/billing_store.h"
#include "support/billing_seed.h"
#include "support/log_capture.h"
#include "support/scratch_store.h"
#include "support/test_registry.h"
#include "utils/clock.h"

#include <QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <memory>

namespace {

// Expected times and amounts are worked out from this moment: a session started 61 seconds earlier
// reports 08:58:59.
const QDateTime kNow(QDate(2024, 8, 5), QTime(9, 0));

// Holds copies of what a reply carried, so it outlives the reply. The status stays 0 when no HTTP
// status line was received, which the oversized upload test relies on.
struct BillingHttpAnswer
{
    int status = 0;
    QByteArray contentType;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
};

} // namespace

class TestBillingServerService : public QObject
{
    Q_OBJECT

    ScratchStore m_store;
    // Declared in order of dependence: the sessions are built from the store, and the server from
    // both, so destruction runs the other way round.
    std::unique_ptr<BillingSessionService> m_sessions;
    std::unique_ptr<BillingServerService> m_server;
    QNetworkAccessManager m_network;

    // Sends one request and waits for its end. HTTP error codes are returned like any other
    // answer, so callers can compare 404 or 413 directly.
    BillingHttpAnswer send(const QByteArray &method, const QString &path, const QByteArray &body = {})
    {
        // The port is asked for on each call because the server listens on whichever free port the
        // system gave it.
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server->serverPort()).arg(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        std::unique_ptr<QNetworkReply> reply(m_network.sendCustomRequest(request, method, body));
        BillingHttpAnswer answer;
        // On failure QTRY_VERIFY executes a bare return, which a function with a result cannot
        // contain; the lambda gives it a void function to leave. The wait also runs the event loop
        // that the request needs.
        [&] { QTRY_VERIFY(reply->isFinished()); }();
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        answer.body = reply->readAll();
        answer.error = reply->error();
        return answer;
    }

    // A failed read counts as no rows.
    QList<QVariantMap> pairings() { return BillingStore(*m_store.db()).pairings().valueOr({}); }

    // A client socket from `from` (any 127/8 address) to the server on loopback.
    static std::unique_ptr<QTcpSocket> openFrom(const QString &from, quint16 port)
    {
        // Binding before connecting fixes the address the server sees as its peer, so one machine
        // can play several peers.
        auto socket = std::make_unique<QTcpSocket>();
        if (!socket->bind(QHostAddress(from)))
            return nullptr;
        socket->connectToHost(QHostAddress(QHostAddress::LocalHost), port);
        // Success means only that the system completed the connection, not that the server has
        // taken it up. Tests that count connections therefore wait on openConnections() as well.
        if (!socket->waitForConnected(5000))
            return nullptr;
        return socket;
    }

    // Waits by running the event loop, without which the socket would not notice the close. The
    // callers never close their own end, so reaching the unconnected state is the server's doing.
    static bool closedByServer(QTcpSocket &socket)
    {
        return QTest::qWaitFor([&socket] { return socket.state() == QAbstractSocket::UnconnectedState; }, 10000);
    }

    // What the server sent on one request until it closed the connection.
    static QByteArray exchange(const QString &from, quint16 port)
    {
        // Failures come back as plain text instead of an HTTP answer, so a check for the status
        // line fails and can print the reason.
        std::unique_ptr<QTcpSocket> socket = openFrom(from, port);
        if (!socket)
            return "no connection";
        socket->write("GET /billing/sessions HTTP/1.1\r\nHost: till\r\n\r\n");
        if (!closedByServer(*socket))
            return "still open";
        return socket->readAll();
    }

private Q_SLOTS:
    void init()
    {
        m_store.open(QStringLiteral("server"));
        Clock::setFixed(kNow);
        m_sessions = std::make_unique<BillingSessionService>(*m_store.db());
        // Port 0 lets the system choose a free port, so the tests do not collide with a running
        // till or with each other.
        m_server = std::make_unique<BillingServerService>(
            *m_sessions, *m_store.db(), BillingServerService::Options { QHostAddress(QHostAddress::LocalHost), 0 });
        QVERIFY(QCoro::waitFor(m_server->start()));
    }
    // The server goes before the sessions and the store it was built from. The fixed clock is set
    // through static calls, so it would otherwise stay in force for tests that run later in this
    // process.
    void cleanup()
    {
        m_server.reset();
        m_sessions.reset();
        Clock::reset();
        m_store.close();
    }

    void unitsWithTheirState()
    {
        BillingSeed seed(*m_store.db());
        seed.unit(QStringLiteral("u-1"), QStringLiteral("PS 1"));
        seed.unit(QStringLiteral("u-2"), QStringLiteral("PS 2"));
        seed.unit(QStringLiteral("u-3"), QStringLiteral("PS 3"));
        // No package length is given here, which makes this an open-ended session; the two below
        // are packages of 300 seconds.
        seed.session(QStringLiteral("s-1"), QStringLiteral("u-1"), kNow.addSecs(-61), 60000);
        seed.session(QStringLiteral("s-2"), QStringLiteral("u-2"), kNow.addSecs(-600), 60000, 300, "ended");
        seed.session(QStringLiteral("s-3"), QStringLiteral("u-3"), kNow.addSecs(-600), 60000, 300, "habis");

        const BillingHttpAnswer all = send("GET", QStringLiteral("/billing/sessions"));
        QCOMPARE(all.status, 200);
        QCOMPARE(all.contentType, QByteArray("application/json"));
        // Compared byte for byte, so the order of keys and units is part of the check. An ended
        // session leaves its unit "empty", while "habis" still occupies it.
        QCOMPARE(all.body,
            QByteArray(R"({"units":[{"unit_id":"u-1","unit_name":"PS 1","status":"running"},)"
                       R"({"unit_id":"u-2","unit_name":"PS 2","status":"empty"},)"
                       R"({"unit_id":"u-3","unit_name":"PS 3","status":"habis"}]})"));

        const BillingHttpAnswer open = send("GET", QStringLiteral("/billing/session/u-1"));
        QCOMPARE(open.status, 200);
        // 60000 an hour is 1000 a minute. 61 seconds are charged as two started minutes, hence
        // 2000 and not 1016.67. Without a package, duration and remaining time are null rather
        // than 0.
        QCOMPARE(open.body,
            QByteArray(R"({"unit":{"id":"u-1","name":"PS 1"},"session":{"id":"s-1","product_name":"PS5 Reguler",)"
                       R"("mode":"bebas","status":"running","started_at":"2024-08-05T08:58:59.000",)"
                       R"("hourly_rate":60000.0,"duration_seconds":null,"elapsed_seconds":61,)"
                       R"("remaining_seconds":null,"estimated_amount":2000.0,"customer_name":null}})"));

        // The paid session's unit is free; the used-up package keeps its stored status.
        QCOMPARE(send("GET", QStringLiteral("/billing/session/u-2")).body,
            QByteArray(R"({"unit":{"id":"u-2","name":"PS 2"},"session":null})"));
        const QJsonObject habis = QJsonDocument::fromJson(send("GET", QStringLiteral("/billing/session/u-3")).body)
                                      .object()["session"]
                                      .toObject();
        // The default of -1 tells a real 0 from a missing or null value.
        QCOMPARE(habis["remaining_seconds"].toInt(-1), 0);
        // Charged for the package, not the time passed: 300 seconds are five minutes at 1000,
        // though the session began ten minutes ago.
        QCOMPARE(habis["estimated_amount"].toDouble(), 5000.0);
    }

    // Every row expects 404, but the body differs: an unknown unit on a valid route gets a JSON
    // message, while a path or method without a route gets plain text.
    void unknownPathsAndUnits_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("unknown unit") << QByteArray("GET") << "/billing/session/nope"
                                      << QByteArray(R"({"message":"Unit tidak ditemukan."})");
        QTest::newRow("unknown path") << QByteArray("GET") << "/billing" << QByteArray("Route not found");
        QTest::newRow("no unit id") << QByteArray("GET") << "/billing/session/" << QByteArray("Route not found");
        QTest::newRow("two segments") << QByteArray("GET") << "/billing/session/u-1/x" << QByteArray("Route not found");
        QTest::newRow("wrong method") << QByteArray("POST") << "/billing/sessions" << QByteArray("Route not found");
        QTest::newRow("pair by GET") << QByteArray("GET") << "/billing/pair" << QByteArray("Route not found");
    }
    void unknownPathsAndUnits()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        // The unit exists, so the row with two segments is refused for its path and not for a
        // missing unit.
        BillingSeed(*m_store.db()).unit(QStringLiteral("u-1"), QStringLiteral("PS 1"));
        const BillingHttpAnswer answer = send(method, path);
        QCOMPARE(answer.status, 404);
        QCOMPARE(answer.body, body);
    }

    // An empty storedId means that nothing may be stored. Otherwise it is the trimmed name and the
    // address joined by a dash; the peer's own address stands in when none is given, or when it is
    // blank or null.
    void pairing_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("storedId");
        const QByteArray ok = R"({"success":true})";
        const QByteArray refused = R"({"message":"device_name dan ip wajib diisi."})";
        const QByteArray failed = R"({"message":"Internal Server Error"})";
        QTest::newRow("peer address") << QByteArray(R"({"device_name":"  TV1 "})") << 200 << ok << "TV1-127.0.0.1";
        QTest::newRow("given address") << QByteArray(R"({"device_name":"TV1","ip":" 10.0.0.5 "})") << 200 << ok
                                       << "TV1-10.0.0.5";
        QTest::newRow("blank address") << QByteArray(R"({"device_name":"TV1","ip":"  "})") << 200 << ok
                                       << "TV1-127.0.0.1";
        QTest::newRow("null address") << QByteArray(R"({"device_name":"TV1","ip":null})") << 200 << ok
                                      << "TV1-127.0.0.1";
        // A missing or blank name is the sender's mistake and gets 400. Input of the wrong shape,
        // such as broken JSON, an array or a number as name, gets 500.
        QTest::newRow("blank name") << QByteArray(R"({"device_name":"   ","ip":"10.0.0.5"})") << 400 << refused
                                    << QString();
        QTest::newRow("no name") << QByteArray(R"({})") << 400 << refused << QString();
        QTest::newRow("not json") << QByteArray("TV1") << 500 << failed << QString();
        QTest::newRow("not an object") << QByteArray(R"(["TV1"])") << 500 << failed << QString();
        QTest::newRow("name not text") << QByteArray(R"({"device_name":5})") << 500 << failed << QString();
        // Valid JSON with 9216 bytes of padding, so only its size can be the reason for refusal.
        // It still gets a proper answer, unlike the far larger body in oversizedUploadIsDropped().
        QTest::newRow("9 KiB body") << (R"({"device_name":"TV1","pad":")" + QByteArray(9 * 1024, 'x') + R"("})") << 413
                                    << QByteArray(R"({"message":"Permintaan terlalu besar."})") << QString();
    }
    void pairing()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, storedId);
        const BillingHttpAnswer reply = send("POST", QStringLiteral("/billing/pair"), body);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.body, answer);
        const QList<QVariantMap> rows = pairings();
        // init() runs again for each data row, so the count reflects this request alone.
        QCOMPARE(rows.size(), storedId.isEmpty() ? 0 : 1);
        if (!storedId.isEmpty()) {
            QCOMPARE(rows.first().value("id").toString(), storedId);
            QCOMPARE(rows.first().value("deviceName").toString(), QStringLiteral("TV1"));
        }
    }

    // The same name and address give the same id, so the second pairing must update the row and
    // its time instead of adding one.
    void pairingAgainReplacesTheRow()
    {
        QCOMPARE(send("POST", QStringLiteral("/billing/pair"), R"({"device_name":"TV1"})").status, 200);
        // In milliseconds: one minute, which moves the expected time from 09:00 to 09:01.
        Clock::advance(60 * 1000);
        QCOMPARE(send("POST", QStringLiteral("/billing/pair"), R"({"device_name":"TV1"})").status, 200);
        const QList<QVariantMap> rows = pairings();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value("pairedAt").toString(), QStringLiteral("2024-08-05T09:01:00.000"));
    }

    // Anyone on the network may announce a device; the table keeps the newest.
    void pairingTableIsCapped()
    {
        BillingStore store(*m_store.db());
        for (int i = 0; i < BillingStore::kMaxPairings + 5; ++i) {
            // Each pairing gets its own second, so which ones are the newest is never a tie.
            Clock::advance(1000);
            QVERIFY(store.savePairing(QStringLiteral("TV%1").arg(i), QStringLiteral("10.0.0.1"), Clock::now()).isOk());
        }
        const QList<QVariantMap> rows = pairings();
        QCOMPARE(rows.size(), BillingStore::kMaxPairings);
        // Five more than the cap were saved, so TV0 to TV4 are dropped. The list starts with the
        // oldest one left, TV5.
        QCOMPARE(rows.first().value("deviceName").toString(), QStringLiteral("TV5"));
    }

    // A body far past the limit is cut off while it arrives, not buffered.
    void oversizedUploadIsDropped()
    {
        const BillingHttpAnswer answer = send("POST", QStringLiteral("/billing/pair"), QByteArray(256 * 1024, 'x'));
        // No status at all: the connection was cut before an answer reached the client, so the
        // error is set instead.
        QCOMPARE(answer.status, 0);
        QVERIFY(answer.error != QNetworkReply::NoError);
        QVERIFY(pairings().isEmpty());
        // The server still answers afterwards.
        QCOMPARE(send("GET", QStringLiteral("/billing/sessions")).status, 200);
    }

    void sourceFilter_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("loopback") << "127.0.0.1" << true;
        QTest::newRow("loopback other") << "127.3.2.1" << true;
        QTest::newRow("10/8") << "10.20.30.40" << true;
        QTest::newRow("172.16/12 low") << "172.16.0.1" << true;
        QTest::newRow("172.16/12 high") << "172.31.255.254" << true;
        QTest::newRow("172.32 public") << "172.32.0.1" << false;
        QTest::newRow("192.168/16") << "192.168.1.20" << true;
        QTest::newRow("192.169 public") << "192.169.0.1" << false;
        QTest::newRow("cgnat") << "100.64.0.1" << true;
        QTest::newRow("cgnat high") << "100.127.255.1" << true;
        QTest::newRow("past cgnat") << "100.128.0.1" << false;
        QTest::newRow("link-local") << "169.254.10.1" << true;
        QTest::newRow("public") << "8.8.8.8" << false;
        // A socket that serves both IP versions can report an IPv4 peer in this mapped form, so
        // the embedded IPv4 address has to decide.
        QTest::newRow("mapped private") << "::ffff:192.168.1.20" << true;
        QTest::newRow("mapped public") << "::ffff:8.8.8.8" << false;
        QTest::newRow("ipv6 loopback") << "::1" << true;
        QTest::newRow("ipv6 link-local") << "fe80::1" << true;
        QTest::newRow("ipv6 global") << "2001:db8::1" << false;
    }
    void sourceFilter()
    {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        // Asks the filter directly, without a connection, because a test on one machine cannot
        // connect from most of these addresses.
        QCOMPARE(BillingHttpServer::isAllowedSource(QHostAddress(address)), allowed);
    }

    // Idle connections from the outlet's network cannot take the till's
    // descriptors: past the caps a new connection is closed at once, every
    // answer ends its connection, and a freed place is usable again.
    void connectionsAreCapped()
    {
        BillingServerService::Options options { QHostAddress(QHostAddress::LocalHost), 0 };
        // Five connections in all and three from one peer. The five-minute time-out is far longer
        // than closedByServer() waits, so a close seen in this test cannot come from idling.
        options.limits = { std::chrono::minutes(5), 5, 3 };
        BillingServerService server(*m_sessions, *m_store.db(), options);
        QVERIFY(QCoro::waitFor(server.start()));
        const quint16 port = server.serverPort();

        std::vector<std::unique_ptr<QTcpSocket>> idle;
        for (int i = 0; i < 3; ++i)
            idle.push_back(openFrom(QStringLiteral("127.0.0.1"), port));
        // Three from the first peer and two from the second reach the total of five exactly, with
        // neither peer above its own three.
        for (int i = 0; i < 2; ++i)
            idle.push_back(openFrom(QStringLiteral("127.0.0.2"), port));
        for (const auto &socket : idle)
            QVERIFY(socket);
        // The sockets can be connected before the server has counted them, so the count must
        // settle before going past the cap.
        QTRY_COMPARE(server.openConnections(), 5);

        // A fourth from the same peer, and any from a third peer once five are open.
        for (const char *from : { "127.0.0.1", "127.0.0.3" }) {
            std::unique_ptr<QTcpSocket> over = openFrom(QString::fromLatin1(from), port);
            // Connecting itself still succeeds; the refusal shows only as a close without a single
            // byte sent.
            QVERIFY(over);
            QVERIFY2(closedByServer(*over), from);
            QVERIFY(over->readAll().isEmpty());
        }
        QCOMPARE(server.openConnections(), 5);
        // Turning newcomers away must not cost the connections already open.
        for (const auto &socket : idle)
            QCOMPARE(socket->state(), QAbstractSocket::ConnectedState);

        // Makes room for one: the count drops to four, so the third peer, refused a moment ago, is
        // now served as the fifth.
        idle.front()->disconnectFromHost();
        QTRY_COMPARE(server.openConnections(), 4);
        const QByteArray answer = exchange(QStringLiteral("127.0.0.3"), port);
        QVERIFY2(answer.startsWith("HTTP/1.1 200"), answer.constData());
        QVERIFY(answer.contains("Connection: close"));
        QVERIFY(answer.endsWith(R"({"units":[]})"));
        // The answered connection has given its place back, leaving the four idle ones.
        QTRY_COMPARE(server.openConnections(), 4);
    }

    // A connection that never completes its request is cut after the time-out.
    void stalledConnectionsAreCut()
    {
        BillingServerService::Options options { QHostAddress(QHostAddress::LocalHost), 0 };
        // Only the time-out is changed; the other limits keep their defaults.
        options.limits.requestTimeout = std::chrono::milliseconds(200);
        BillingServerService server(*m_sessions, *m_store.db(), options);
        QVERIFY(QCoro::waitFor(server.start()));
        std::unique_ptr<QTcpSocket> silent = openFrom(QStringLiteral("127.0.0.1"), server.serverPort());
        std::unique_ptr<QTcpSocket> halfSent = openFrom(QStringLiteral("127.0.0.1"), server.serverPort());
        QVERIFY(silent && halfSent);
        // Stops in the middle of a header, so the blank line that ends the request never comes.
        // Having sent something must not spare a connection from the time-out.
        halfSent->write("GET /billing/sessions HTTP/1.1\r\nHost: ti");
        QVERIFY(closedByServer(*silent));
        QVERIFY(closedByServer(*halfSent));
        QTRY_COMPARE(server.openConnections(), 0);
        // The short time-out does not hinder a client that sends its whole request at once.
        QVERIFY(exchange(QStringLiteral("127.0.0.1"), server.serverPort()).startsWith("HTTP/1.1 200"));
    }

    // A failed start must leave the same server object able to start later, once the port is free.
    void busyPortFailsThenStartsOnceFree()
    {
        auto blocker = std::make_unique<QTcpServer>();
        // Listening on a port chosen by the system gives a port number that is certain to be
        // taken.
        QVERIFY(blocker->listen(QHostAddress::LocalHost, 0));
        const quint16 port = blocker->serverPort();
        BillingServerService server(*m_sessions, *m_store.db(), { QHostAddress(QHostAddress::LocalHost), port });
        // Created before the first start, so that the failure message is captured too.
        LogCapture log;
        QVERIFY(!QCoro::waitFor(server.start()));
        QVERIFY(!server.isRunning());
        QVERIFY(log.contains(QStringLiteral("[BillingServer] Gagal start server: ")));

        blocker.reset();
        QVERIFY(QCoro::waitFor(server.start()));
        QVERIFY(log.contains(QStringLiteral("[BillingServer] Jalan di port %1.").arg(port)));
        // Starting a running server reports success without listening again. The request counter
        // still rises, to three with the failed and the successful start, while the log line about
        // the port appears once.
        QVERIFY(QCoro::waitFor(server.start()));
        QCOMPARE(server.startRequests(), 3);
        QCOMPARE(log.count(QStringLiteral("Jalan di port")), 1);
    }
};

QIV_TEST_CLASS(TestBillingServerService)
#include "tst_billing_server_service.moc"
