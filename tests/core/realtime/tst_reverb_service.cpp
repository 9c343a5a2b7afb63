#include "cloud/cloud_client.h"
#include "config/app_environment.h"
#include "realtime/reverb_service.h"
#include "support/cloud_fixture.h"
#include "support/log_capture.h"
#include "support/test_registry.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;

namespace {

const QString kKey = QStringLiteral("abcdefghij0123456789");

struct RealtimeRig
{
    // Declared before reverb, which takes its client from it; members are destroyed in reverse, so
    // the service also goes before the cloud.
    CloudFixture cloud;
    ReverbService reverb { cloud.client(), kKey };
    QList<RealtimeEvent> events;

    explicit RealtimeRig(std::chrono::milliseconds unit = 1ms)
    {
        // The first value is how long one second of reconnect delay lasts, the second the interval
        // of the client's own pings. At 30 s those pings stay out of the short tests;
        // keepAliveBothWays() lowers the interval.
        reverb.setTimingForTesting({ unit, 30000ms });
        QObject::connect(&reverb, &ReverbService::onDataChanged, &reverb,
            [this](const RealtimeEvent &event) { events.append(event); });
    }

    StandInCloud &server() { return cloud.cloud(); }

    bool connectTo(const QString &outlet)
    {
        reverb.connect(outlet);
        // Being connected is not enough: the subscription reaches the server separately, so wait
        // until both hold.
        return QTest::qWaitFor([&] { return reverb.isConnected() && server().subscribedChannels().size() == 1; });
    }

    // The server answers a ping in order, so once its pong came back every
    // frame sent before it has been handled by the client.
    bool roundTrip()
    {
        // The server's message list keeps growing, so look for one more pong than before; an
        // earlier pong must not end the wait.
        const int before = server().realtimeMessages().count(QStringLiteral(R"({"event":"pusher:pong","data":{}})"));
        server().sendToAll(QStringLiteral(R"({"event":"pusher:ping","data":{}})"));
        return QTest::qWaitFor([&] {
            return server().realtimeMessages().count(QStringLiteral(R"({"event":"pusher:pong","data":{}})")) > before;
        });
    }
};

// The log lines that tell attempts and waits apart, in order.
QStringList ladder(const LogCapture &log)
{
    // An attempt becomes C and a wait its seconds as logged, whatever the time unit: one refused
    // attempt followed by its wait gives C, 2.
    QStringList steps;
    static const QRegularExpression wait(QStringLiteral(R"(\[WS\] Reconnecting in (\d+)s\.\.\.)"));
    for (const QString &line : log.lines()) {
        if (line.contains(QStringLiteral("[WS] Connecting → ")))
            steps.append(QStringLiteral("C"));
        else if (const QRegularExpressionMatch match = wait.match(line); match.hasMatch())
            steps.append(match.captured(1));
    }
    return steps;
}

} // namespace

class TestReverbService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The stand-in cloud serves http, so the channel speaks ws to the same
    // host and port, with an Origin of the same form.
    void connectsSubscribesOnceAndAnnouncesReconnect()
    {
        RealtimeRig rig;
        QVERIFY(rig.cloud.isReady());
        QVERIFY(rig.connectTo(QStringLiteral("O1")));

        QCOMPARE(rig.server().realtimePaths(),
            QStringList { QStringLiteral("/app/") + kKey
                + QStringLiteral("?protocol=7&client=qiv-pos-desktop&version=1.0&flash=false") });
        QByteArray origin;
        const StandInCloud::HeaderList headers = rig.server().realtimeHeaders().first();
        for (const auto &[name, value] : headers) {
            if (name.compare("Origin", Qt::CaseInsensitive) == 0)
                origin = value;
        }
        QCOMPARE(origin, QByteArray("http://127.0.0.1:") + QByteArray::number(rig.server().port()));

        // After this exchange a second subscribe or a second event would already have arrived,
        // which gives the counts of one their meaning.
        QVERIFY(rig.roundTrip());
        QCOMPARE(rig.server().realtimeMessages().count(
                     QStringLiteral(R"({"event":"pusher:subscribe","data":{"channel":"outlet.O1"}})")),
            1);
        QCOMPARE(rig.events.size(), 1);
        QCOMPARE(rig.events.first().type, QStringLiteral("reconnect"));
        QVERIFY(!rig.events.first().payload);
    }

    void addressFollowsTheBaseAddress_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("origin");
        const QString query = QStringLiteral("/app/") + kKey
            + QStringLiteral("?protocol=7&client=qiv-pos-desktop&version=1.0&flash=false");
        // https turns into wss, a given port is kept and the /api path is dropped; the origin
        // keeps the scheme but loses the path too.
        QTest::newRow("https") << "https://pos.contoh.id/api"
                               << "wss://pos.contoh.id" + query << "https://pos.contoh.id";
        QTest::newRow("https with port") << "https://pos.contoh.id:8443/api"
                                         << "wss://pos.contoh.id:8443" + query << "https://pos.contoh.id:8443";
        QTest::newRow("http on the LAN") << "http://192.168.1.20:8000/api"
                                         << "ws://192.168.1.20:8000" + query << "http://192.168.1.20:8000";
        const QUrl builtIn(AppEnvironment::defaultApiUrl());
        QTest::newRow("unparsable: the built-in cloud")
            << "bukan alamat"
            << "wss://" + builtIn.authority() + query << "https://" + builtIn.authority();
    }
    void addressFollowsTheBaseAddress()
    {
        QFETCH(QString, base);
        QFETCH(QString, url);
        QFETCH(QString, origin);
        RealtimeRig rig;
        // Blocks until the new base address is saved; the test then reads the computed address
        // without connecting.
        QCoro::waitFor(rig.cloud.client().saveBaseUrl(base));
        QCOMPARE(rig.reverb.connectionUrl().toString(QUrl::FullyEncoded), url);
        QCOMPARE(rig.reverb.origin(), origin);
    }

    // The server's ping is answered; the client pings on its own too.
    void keepAliveBothWays()
    {
        RealtimeRig rig;
        rig.reverb.setTimingForTesting({ 1ms, 20ms });
        QVERIFY(rig.connectTo(QStringLiteral("O1")));
        QVERIFY(rig.roundTrip());
        QCOMPARE(rig.server().realtimeMessages().count(QStringLiteral(R"({"event":"pusher:pong","data":{}})")), 1);
        // Two pings, not one, show that the client keeps repeating them.
        QVERIFY(QTest::qWaitFor([&] {
            return rig.server().realtimeMessages().count(QStringLiteral(R"({"event":"pusher:ping","data":{}})")) >= 2;
        }));
    }

    void builtInKeyIsTwentyLowerCaseCharacters()
    {
        static const QRegularExpression form(QStringLiteral("^[a-z0-9]{20}$"));
        QVERIFY(form.match(AppEnvironment::realtimeAppKey()).hasMatch());
    }

    void applicationEventsAreRead_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<bool>("broadcast");
        QTest::addColumn<QString>("type");
        // Empty means that the event must carry no payload.
        QTest::addColumn<QString>("payloadId");
        // Wraps the data as a string holding JSON, so it is encoded twice; the row "data as an
        // object" sends it unwrapped instead.
        auto appEvent = [](const QByteArray &data) {
            QJsonObject frame { { "event", "DataChanged" }, { "channel", "outlet.O1" },
                { "data", QString::fromUtf8(data) } };
            return QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact));
        };
        QTest::newRow("order of this outlet")
            << appEvent(R"({"type":"order","outlet_id":"O1","data":{"id":"ord-9"}})") << true << "order"
            << "ord-9";
        QTest::newRow("data as an object")
            << R"({"event":"DataChanged","channel":"outlet.O1","data":{"type":"order","data":{"id":"ord-3"}}})" << true
            << "order"
            << "ord-3";
        // An event naming another outlet is dropped; a missing or empty outlet_id counts as meant
        // for this one.
        QTest::newRow("another outlet") << appEvent(R"({"type":"order","outlet_id":"O2","data":{"id":"x"}})") << false
                                        << ""
                                        << "";
        QTest::newRow("no outlet") << appEvent(R"({"type":"product"})") << true << "product"
                                   << "";
        QTest::newRow("empty outlet") << appEvent(R"({"type":"product","outlet_id":""})") << true << "product"
                                      << "";
        QTest::newRow("no type") << appEvent(R"({"outlet_id":"O1"})") << true << "data"
                                 << "";
        // If the data cannot be read as expected, the event still goes out, under the frame's
        // event name DataChanged and without a payload. The same holds for the next two rows: a
        // numeric outlet_id and an array as data both lose the type order.
        QTest::newRow("not json") << appEvent("not json") << true << "DataChanged"
                                  << "";
        QTest::newRow("outlet as a number") << appEvent(R"({"type":"order","outlet_id":2})") << true << "DataChanged"
                                            << "";
        QTest::newRow("payload not an object") << appEvent(R"({"type":"order","data":[1,2]})") << true << "DataChanged"
                                               << "";
        QTest::newRow("protocol event") << R"({"event":"pusher:member_added","data":{}})" << false << ""
                                        << "";
        QTest::newRow("frame not json") << "{" << false << ""
                                        << "";
    }
    void applicationEventsAreRead()
    {
        QFETCH(QString, frame);
        QFETCH(bool, broadcast);
        QFETCH(QString, type);
        QFETCH(QString, payloadId);
        RealtimeRig rig;
        QVERIFY(rig.connectTo(QStringLiteral("O1")));
        QVERIFY(rig.roundTrip());
        // connectTo() has already led to the reconnect event; the round trip makes sure it is in
        // before the list is emptied.
        rig.events.clear();

        rig.server().sendToAll(frame);
        // Also needed for the rows that expect nothing: once the pong is back, an event still
        // missing will not come.
        QVERIFY(rig.roundTrip());
        QCOMPARE(rig.events.size(), broadcast ? 1 : 0);
        if (!broadcast)
            return;
        QCOMPARE(rig.events.first().type, type);
        QCOMPARE(bool(rig.events.first().payload), !payloadId.isEmpty());
        if (!payloadId.isEmpty())
            QCOMPARE(QString::fromStdString((*rig.events.first().payload)["id"].get<std::string>()), payloadId);
    }

    // Qt reports one refused attempt as an error and a close; it must count
    // once, so every wait follows exactly one attempt.
    void refusedConnectionsBackOffUpToAMinute()
    {
        RealtimeRig rig;
        rig.server().refuseConnections();
        LogCapture log;
        rig.reverb.connect(QStringLiteral("O1"));
        // Eight attempts enclose seven waits: 2+4+8+16+32+60+60 = 182 units, about 182 ms at 1 ms
        // each.
        QVERIFY(QTest::qWaitFor([&] { return ladder(log).count(QStringLiteral("C")) >= 8; }));
        rig.reverb.disconnect();
        // Eight attempts and seven waits make 15 steps; whatever else was logged before
        // disconnect() took effect is cut off.
        const QStringList steps = ladder(log).mid(0, 15);
        QCOMPARE(steps, QStringList({ "C", "2", "C", "4", "C", "8", "C", "16", "C", "32", "C", "60", "C", "60", "C" }));
        QVERIFY(!rig.reverb.hasSocket());
    }

    void disconnectDuringTheWaitStopsFurtherTries()
    {
        // With 10 ms per unit the 2 s wait lasts 20 ms, which leaves time to disconnect before the
        // next attempt.
        RealtimeRig rig(10ms);
        rig.server().refuseConnections();
        LogCapture log;
        rig.reverb.connect(QStringLiteral("O1"));
        QVERIFY(QTest::qWaitFor([&] { return log.contains(QStringLiteral("[WS] Reconnecting in 2s...")); }));
        rig.reverb.disconnect();
        QVERIFY(!rig.reverb.isWanted());
        // Several times the 20 ms the pending attempt would have waited.
        QTest::qWait(200);
        QCOMPARE(ladder(log).count(QStringLiteral("C")), 1);

        QVERIFY(rig.server().resumeConnections());
        rig.reverb.connect(QStringLiteral("O1"));
        // No wait here: connect() logs its attempt before it returns, and the refused one from
        // before makes two.
        QCOMPARE(ladder(log).count(QStringLiteral("C")), 2);
        QVERIFY(QTest::qWaitFor([&] { return rig.reverb.isConnected(); }));
    }

    void connectTwiceKeepsOneSocket()
    {
        RealtimeRig rig;
        rig.reverb.connect(QStringLiteral("O1"));
        // Called while the first attempt is still under way, and again below once connected;
        // neither may open a second socket.
        rig.reverb.connect(QStringLiteral("O1"));
        QVERIFY(QTest::qWaitFor([&] { return rig.reverb.isConnected(); }));
        rig.reverb.connect(QStringLiteral("O1"));
        QVERIFY(rig.roundTrip());
        QCOMPARE(rig.server().realtimePaths().size(), 1);
        QCOMPARE(rig.server().realtimeConnectionCount(), 1);

        // Another outlet replaces the socket rather than adding one.
        rig.reverb.connect(QStringLiteral("O2"));
        // The old connection is given up inside connect(), so the state is false before the event
        // loop runs.
        QVERIFY(!rig.reverb.isConnected());
        QVERIFY(QTest::qWaitFor([&] {
            return rig.reverb.isConnected() && rig.server().realtimeConnectionCount() == 1
                && rig.server().subscribedChannels() == QStringList { QStringLiteral("outlet.O2") };
        }));
        QCOMPARE(rig.server().realtimePaths().size(), 2);
    }

    void lostConnectionComesBackAndAnnouncesIt()
    {
        RealtimeRig rig;
        QVERIFY(rig.connectTo(QStringLiteral("O1")));
        QVERIFY(rig.roundTrip());
        rig.events.clear();
        rig.server().dropRealtimeConnections();
        // The second path proves a new connection; isConnected() alone could still be true from
        // the old one, whose loss may not have been noticed yet.
        QVERIFY(QTest::qWaitFor([&] { return rig.server().realtimePaths().size() == 2 && rig.reverb.isConnected(); }));
        // A successful connection resets the wait, so a later loss starts at the first step again.
        QCOMPARE(rig.reverb.reconnectDelay(), ReverbService::kFirstDelay);
        QVERIFY(rig.roundTrip());
        QCOMPARE(rig.events.size(), 1);
        QCOMPARE(rig.events.first().type, QStringLiteral("reconnect"));
        QCOMPARE(rig.server().subscribedChannels(), QStringList { QStringLiteral("outlet.O1") });
    }

    void ladderStopsAtAMinute_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("next");
        QTest::newRow("2") << 2 << 4;
        QTest::newRow("16") << 16 << 32;
        // Doubling gives 64, which is cut to 60; from there the wait stays the same.
        QTest::newRow("32") << 32 << 60;
        QTest::newRow("60") << 60 << 60;
    }
    void ladderStopsAtAMinute()
    {
        QFETCH(int, current);
        QFETCH(int, next);
        QCOMPARE(ReverbService::nextDelay(current), next);
    }
};

QIV_TEST_CLASS(TestReverbService)
#include "tst_reverb_service.moc"
