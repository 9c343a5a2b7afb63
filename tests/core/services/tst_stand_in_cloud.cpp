/*
 * Exercises the test doubles themselves over real local sockets, so that a failure in a test built
 * on them can be told from a failure in the double. The cloud double is driven as a realtime
 * server and as an HTTP server with standing, queued and held answers; the printer double is sent
 * raw bytes. The last test covers the secret store's file fallback. Network steps wait on a
 * condition through the QTRY macros or a bounded wait, because replies arrive only while the event
 * loop runs.
 */
#include "config/app_paths.h"
#include "config/system_secret_store.h"
#include "support/fake_lan_printer.h"
#include "support/log_capture.h"
#include "support/stand_in_cloud.h"
#include "support/test_registry.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QWebSocket>

// The stand-ins that later cloud, realtime and printer tests build on, and
// the secret store's fallback for machines without a keychain.
class TestStandInCloud : public QObject
{
    Q_OBJECT

    static QJsonObject parse(const QString &text) { return QJsonDocument::fromJson(text.toUtf8()).object(); }

private Q_SLOTS:
    // Messages are read by position: each step waits for `received` to grow by one and then looks
    // at the newest entry, so an extra message at any step shifts the rest and shows up.
    void realtimeChannelProtocol()
    {
        StandInCloud cloud;
        QVERIFY(cloud.start());
        QWebSocket client;
        QStringList received;
        connect(&client, &QWebSocket::textMessageReceived, this, [&](const QString &m) { received << m; });
        QNetworkRequest request(
            QUrl(QStringLiteral("ws://127.0.0.1:%1/app/abcdefghij0123456789?protocol=7&client=qiv").arg(cloud.port())));
        client.open(request);
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(parse(received[0])["event"].toString(), QStringLiteral("pusher:connection_established"));
        QCOMPARE(cloud.realtimePaths().value(0), QStringLiteral("/app/abcdefghij0123456789?protocol=7&client=qiv"));

        client.sendTextMessage(R"({"event":"pusher:subscribe","data":{"channel":"outlet.o-1"}})");
        QTRY_COMPARE(received.size(), 2);
        QCOMPARE(parse(received[1])["event"].toString(), QStringLiteral("pusher_internal:subscription_succeeded"));
        QCOMPARE(parse(received[1])["channel"].toString(), QStringLiteral("outlet.o-1"));
        QCOMPARE(cloud.subscribedChannels(), QStringList { "outlet.o-1" });

        client.sendTextMessage(R"({"event":"pusher:ping","data":{}})");
        QTRY_COMPARE(received.size(), 3);
        QCOMPARE(parse(received[2])["event"].toString(), QStringLiteral("pusher:pong"));

        // Sent first on purpose. If the cloud passed on events for channels the client has not
        // joined, this one would land at index 3 and the channel check below would fail.
        cloud.pushEvent("outlet.other", "DataChanged", R"({"type":"order"})");
        cloud.pushEvent("outlet.o-1", "DataChanged", R"({"type":"order","outlet_id":"o-1"})");
        QTRY_COMPARE(received.size(), 4);
        const QJsonObject event = parse(received[3]);
        QCOMPARE(event["channel"].toString(), QStringLiteral("outlet.o-1"));
        // `data` is a string that itself holds JSON, so it has to be parsed a second time.
        QCOMPARE(parse(event["data"].toString())["type"].toString(), QStringLiteral("order"));

        // The spy must exist before the drop, or the signal could be missed.
        QSignalSpy closed(&client, &QWebSocket::disconnected);
        cloud.dropRealtimeConnections();
        QTRY_COMPARE(closed.count(), 1);
        QCOMPARE(cloud.realtimeConnectionCount(), 0);
    }

    void answersQueueAndRefusal()
    {
        StandInCloud cloud;
        QVERIFY(cloud.start());
        cloud.setAnswer("GET", "/items/*", StandInCloud::Answer::json(200, "standing"));
        // A queued answer wins over the standing one for the same pattern and is used up once: the
        // first fetch gets 503, the second falls back to 200.
        cloud.enqueueAnswer("GET", "/items/*", StandInCloud::Answer::json(503, "first"));
        QNetworkAccessManager nam;
        auto fetch = [&](const QString &path) {
            QNetworkReply *reply = nam.get(QNetworkRequest(QUrl(cloud.url(path))));
            (void)QTest::qWaitFor([reply] { return reply->isFinished(); }, 5000);
            // Without an HTTP response the status attribute is unset and converts to 0, which is
            // how a refused connection shows below. The body is read before the reply is handed to
            // deleteLater.
            const auto result
                = std::pair { reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll() };
            reply->deleteLater();
            return result;
        };
        QCOMPARE(fetch("/items/1?x=1"), (std::pair { 503, QByteArray("first") }));
        QCOMPARE(fetch("/items/2"), (std::pair { 200, QByteArray("standing") }));
        QCOMPARE(fetch("/other").first, 404);
        // Three requests were made so far; `/other` does not match the pattern, which leaves two.
        QCOMPARE(cloud.requests("GET", "/items/*").size(), 2);
        QCOMPARE(cloud.requests().first().query, QStringLiteral("x=1"));

        cloud.refuseConnections();
        QCOMPARE(fetch("/items/3").first, 0);
        QVERIFY(cloud.resumeConnections());
        // The standing answer set at the start is still in force after the pause.
        QCOMPARE(fetch("/items/4").first, 200);
    }

    // A held answer goes out only when released; the counts let a test wait
    // for an answer instead of sleeping past it.
    void heldAnswersAndAnswerCounts()
    {
        StandInCloud cloud;
        QVERIFY(cloud.start());
        cloud.setAnswer("GET", "/items/*", StandInCloud::Answer::heldBack(200, "held"));
        cloud.setAnswer("GET", "/now", StandInCloud::Answer::json(200, "now"));
        QNetworkAccessManager nam;
        QNetworkReply *held = nam.get(QNetworkRequest(QUrl(cloud.url("/items/1"))));
        // Waiting here makes sure the first request has arrived and is held before the second goes
        // out, so the later checks show that a held answer does not block others.
        QTRY_COMPARE(cloud.heldAnswerCount(), 1);
        QNetworkReply *now = nam.get(QNetworkRequest(QUrl(cloud.url("/now"))));
        QTRY_VERIFY(now->isFinished());
        QVERIFY(!held->isFinished());
        QCOMPARE(cloud.answersSent(), 1);
        // A held answer counts as sent only after its release: the total of 1 above is `/now`
        // alone, and it becomes 2 below.
        QCOMPARE(cloud.answersSent("GET", "/items/*"), 0);

        cloud.releaseHeldAnswers();
        QTRY_VERIFY(held->isFinished());
        QCOMPARE(held->readAll(), QByteArray("held"));
        QCOMPARE(cloud.heldAnswerCount(), 0);
        QCOMPARE(cloud.answersSent("GET", "/items/*"), 1);
        QCOMPARE(cloud.answersSent(), 2);
        held->deleteLater();
        now->deleteLater();
    }

    void fakePrinterRecordsEachConnection()
    {
        FakeLanPrinter printer;
        QVERIFY(printer.start());
        QSignalSpy closed(&printer, &FakeLanPrinter::connectionClosed);
        // The lengths are given because the second job starts with a zero byte, and a length taken
        // from the C string would be 0. One connection makes one job.
        for (const QByteArray &bytes : { QByteArray("\x1b@ticket 1", 10), QByteArray("\x00\xff", 2) }) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, printer.port());
            QVERIFY(socket.waitForConnected(2000));
            socket.write(bytes);
            QVERIFY(socket.waitForBytesWritten(2000));
            socket.disconnectFromHost();
            QTRY_COMPARE(printer.jobs().size(), closed.count());
            // Size and close count can agree before this job arrives, so this check is the one
            // that waits for its bytes.
            QTRY_VERIFY(printer.jobs().contains(bytes));
        }
        QCOMPARE(printer.jobs(), (QList<QByteArray> { QByteArray("\x1b@ticket 1", 10), QByteArray("\x00\xff", 2) }));

        printer.refuseConnections();
        QTcpSocket refused;
        refused.connectToHost(QHostAddress::LocalHost, printer.port());
        QVERIFY(!refused.waitForConnected(2000));
    }

    // Without a D-Bus session (CI, headless tills) the keychain fails fast and
    // the secret goes to a file only the user can read.
    void secretStoreFallsBackToPrivateFile()
    {
        QTemporaryDir dir;
        SystemSecretStore store(QStringLiteral("qivpos-test"), dir.path());
        // Must be in place before the first write, since the fallback notice checked below may be
        // logged by then.
        LogCapture log;
        QVERIFY(QCoro::waitFor(store.write("api_token", "s3cr3t-value")));
        const QFileInfo file(store.fallbackPath("api_token"));
        // No file means the write succeeded through a keychain, so there is no fallback to check.
        if (!file.exists())
            QSKIP("a system keychain answered on this machine");
        // The mask keeps just the group and other read and write bits; an empty result means none
        // of them is set. The owner's bits are left out of the comparison.
        QCOMPARE(file.permissions()
                & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup | QFileDevice::WriteOther),
            QFileDevice::Permissions());
        QCOMPARE(QCoro::waitFor(store.read("api_token")), std::optional<QString>("s3cr3t-value"));
        QVERIFY(QCoro::waitFor(store.write("api_token", "second")));
        QCOMPARE(QCoro::waitFor(store.read("api_token")), std::optional<QString>("second"));
        // Two writes and two reads have run by now, yet the notice may appear only once.
        QCOMPARE(log.count("[API] No system keychain answered"), 1);
        // Neither the first value nor its replacement may turn up in a log line.
        for (const QString &line : log.lines())
            QVERIFY(!line.contains("s3cr3t") && !line.contains("second"));
        QVERIFY(QCoro::waitFor(store.remove("api_token")));
        QCOMPARE(QCoro::waitFor(store.read("api_token")), std::nullopt);
    }
};

QIV_TEST_CLASS(TestStandInCloud)
#include "tst_stand_in_cloud.moc"
