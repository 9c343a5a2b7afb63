#include "p2p/p2p_client_service.h"
#include "p2p/p2p_server_service.h"
#include "p2p/p2p_wire_event.h"
#include "p2p/peer_message_auth.h"
#include "support/log_capture.h"
#include "support/test_registry.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QWebSocket>

#include <memory>

namespace {

// JSON written with single quotes, which become double quotes.
QByteArray linkJson(const char *text)
{
    return QByteArray(text).replace('\'', '"');
}

const QByteArray kLinkKey = QByteArray(32, '\x44');
const QString kMasterAddress = QStringLiteral("127.0.0.2");

qint64 linkNow()
{
    return QDateTime::currentMSecsSinceEpoch();
}

QByteArray linkSign(const QByteArray &message, const QByteArray &key = kLinkKey, qint64 ms = linkNow())
{
    PeerMessageAuth auth;
    return auth.sign(message, key, ms);
}

QByteArray linkHeader(const QByteArray &key = kLinkKey, qint64 ms = linkNow())
{
    PeerMessageAuth auth;
    return auth.linkHeaderValue(key, ms);
}

PeerMessageAuth::Verdict linkVerify(const QByteArray &text)
{
    PeerMessageAuth auth;
    return auth.verify(text, kLinkKey, linkNow());
}

quint16 linkFreePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress(kMasterAddress), 0);
    return probe.serverPort();
}

struct LinkMaster
{
    P2PServerService service;
    QStringList received;

    LinkMaster(const QString &address, quint16 port, bool relay = true)
        : service(P2PServerService::Collaborators { [] { return kLinkKey; }, linkNow },
            P2PServerService::Options { QHostAddress(address), port })
    {
        service.setMessageHandler([this, relay](const QString &text) {
            received.append(text);
            if (relay)
                service.broadcastToClients(text);
        });
    }

    bool start(const QString &deviceId = QStringLiteral("aaa")) { return QCoro::waitFor(service.start(deviceId)); }
};

struct LinkClient
{
    P2PClientService service;
    QStringList received;

    explicit LinkClient(quint16 port)
        : service(
            P2PClientService::Collaborators { [] { return kLinkKey; }, linkNow }, P2PClientService::Options { port })
    {
        service.setMessageHandler([this](const QString &text) { received.append(text); });
    }

    void connectTo(const QString &address) { QCoro::waitFor(service.connect(address)); }
};

P2PEvent linkEvent(qint64 seq)
{
    P2PEvent event;
    event.id = QStringLiteral("e%1").arg(seq);
    event.deviceId = QStringLiteral("ccc");
    event.localSeq = seq;
    event.eventType = QStringLiteral("item_voided");
    event.payload = OrderedJson::object();
    event.payload["orderId"] = "O1";
    event.payload["cancelledQty"] = 2.0;
    event.payload["extraIds"] = OrderedJson::array({ "x1" });
    event.createdAt = QDateTime(QDate(2024, 8, 5), QTime(9, 0));
    return event;
}

// A WebSocket to the master with the header a till would send, or another.
std::unique_ptr<QWebSocket> linkRawSocket(quint16 port, const std::optional<QByteArray> &header)
{
    auto socket = std::make_unique<QWebSocket>();
    QNetworkRequest request(QUrl(QStringLiteral("ws://%1:%2/ws").arg(kMasterAddress).arg(port)));
    if (header)
        request.setRawHeader(PeerMessageAuth::kLinkHeader, *header);
    socket->open(request);
    return socket;
}

struct LinkHttpAnswer
{
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

LinkHttpAnswer linkGet(
    QNetworkAccessManager &network, quint16 port, const QString &path, const QByteArray &verb = "GET")
{
    std::unique_ptr<QNetworkReply> reply(network.sendCustomRequest(
        QNetworkRequest(QUrl(QStringLiteral("http://%1:%2%3").arg(kMasterAddress).arg(port).arg(path))), verb));
    if (!QTest::qWaitFor([&] { return reply->isFinished(); }))
        return {};
    return { reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
        reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), reply->readAll() };
}

} // namespace

class TestP2PLink : public QObject
{
    Q_OBJECT

    quint16 m_port = 0;
    QNetworkAccessManager m_network;

private Q_SLOTS:
    void init() { m_port = linkFreePort(); }

    void pingAndOtherRoutes()
    {
        LogCapture log;
        LinkMaster master(kMasterAddress, m_port);
        QVERIFY(master.start());
        QVERIFY(log.contains(QStringLiteral("[P2PServer] Master server jalan di port %1.").arg(m_port)));
        QVERIFY(master.start()); // already running

        const LinkHttpAnswer ping = linkGet(m_network, m_port, QStringLiteral("/ping"));
        QCOMPARE(ping.status, 200);
        QCOMPARE(ping.contentType, QByteArray("application/json"));
        const QByteArray pingHead = linkJson("{'ok':true,'masterDeviceId':'aaa','ts':'");
        QVERIFY2(ping.body.startsWith(pingHead), ping.body.constData());

        const LinkHttpAnswer other = linkGet(m_network, m_port, QStringLiteral("/foo"));
        QCOMPARE(other.status, 404);
        QCOMPARE(other.body, QByteArray("Route not found"));
        QCOMPARE(linkGet(m_network, m_port, QStringLiteral("/ping"), "POST").status, 404);
        QCOMPARE(linkGet(m_network, m_port, QStringLiteral("/ws")).status, 404);

        LinkMaster second(kMasterAddress, m_port);
        QVERIFY(!second.start());
        QVERIFY(!second.service.isRunning());
        QVERIFY(log.contains(QStringLiteral("[P2PServer] Gagal start server: ")));
    }

    void linkNeedsSignedHeader_data()
    {
        QTest::addColumn<std::optional<QByteArray>>("header");
        QTest::addColumn<bool>("admitted");
        QTest::newRow("signed") << std::optional(linkHeader()) << true;
        QTest::newRow("no header") << std::optional<QByteArray>() << false;
        QTest::newRow("other key") << std::optional(linkHeader(QByteArray(32, 'k'))) << false;
        QTest::newRow("stale") << std::optional(linkHeader(kLinkKey, linkNow() - 301000)) << false;
    }

    void linkNeedsSignedHeader()
    {
        QFETCH(std::optional<QByteArray>, header);
        QFETCH(bool, admitted);
        LinkMaster master(kMasterAddress, m_port);
        QVERIFY(master.start());
        LogCapture log;
        std::unique_ptr<QWebSocket> socket = linkRawSocket(m_port, header);
        QSignalSpy connected(socket.get(), &QWebSocket::connected);
        QSignalSpy ended(socket.get(), &QWebSocket::disconnected);
        if (admitted) {
            QTRY_COMPARE(master.service.clientCount(), 1);
            QTRY_COMPARE(connected.count(), 1);
        } else {
            QTRY_VERIFY(ended.count() > 0 || socket->state() == QAbstractSocket::UnconnectedState);
            QCOMPARE(connected.count(), 0);
            QCOMPARE(master.service.clientCount(), 0);
            QCOMPARE(log.count(QStringLiteral("koneksi WS ditolak")), 1);
        }
    }

    void eventsTravelThroughTheMaster()
    {
        LogCapture log;
        LinkMaster master(kMasterAddress, m_port);
        QVERIFY(master.start());
        LinkClient origin(m_port);
        LinkClient far(m_port);
        origin.connectTo(kMasterAddress);
        QVERIFY(log.contains(QStringLiteral("[P2PClient] Tersambung ke Master 127.0.0.2.")));
        QTRY_VERIFY(log.contains(QStringLiteral("[P2PServer] Client WS connect. Total: 1")));
        far.connectTo(kMasterAddress);
        QTRY_VERIFY(log.contains(QStringLiteral("[P2PServer] Client WS connect. Total: 2")));
        QVERIFY(origin.service.isLinked());
        QCOMPARE(origin.service.linkedAddress(), kMasterAddress);

        QTRY_VERIFY(origin.service.isOpen());
        origin.service.sendEvent(linkEvent(1));
        QTRY_COMPARE(master.received.size(), 1);
        QTRY_VERIFY(!far.received.isEmpty());
        const QByteArray atFarEnd = far.received.first().toUtf8();
        QCOMPARE(linkVerify(atFarEnd), PeerMessageAuth::Verdict::Valid);
        const QByteArray expectedWire
            = linkJson("{'id':'e1','deviceId':'ccc','localSeq':1,'eventType':'item_voided','payload':"
                       "{'orderId':'O1','cancelledQty':2.0,'extraIds':['x1']},'createdAt':'2024-08-05T09:00:00.000'}");
        QCOMPARE(PeerMessageAuth::withoutSignature(atFarEnd), expectedWire);
        QTRY_VERIFY(!origin.received.isEmpty()); // the sender hears its own event back

        // A master relaying something unsigned reaches no till.
        const qsizetype farBefore = far.received.size();
        master.service.broadcastToClients(QString::fromUtf8(linkJson("{'deviceId':'zzz','localSeq':1,'payload':{}}")));
        master.service.broadcastToClients(QString::fromUtf8(linkSign(P2PWireEvent::text(linkEvent(9)))));
        QTRY_COMPARE(far.received.size(), farBefore + 1);
        const QString ninth = QString::fromUtf8(linkJson("'localSeq':9"));
        QVERIFY(far.received.last().contains(ninth));

        origin.service.disconnect();
        QTRY_VERIFY(log.contains(QStringLiteral("[P2PServer] Client WS disconnect. Total: 1")));
    }

    void masterPassesOnOnlySignedText()
    {
        LinkMaster master(kMasterAddress, m_port, false);
        QVERIFY(master.start());
        std::unique_ptr<QWebSocket> socket = linkRawSocket(m_port, linkHeader());
        QTRY_COMPARE(socket->state(), QAbstractSocket::ConnectedState);
        const QByteArray wire = P2PWireEvent::text(linkEvent(3));
        QByteArray forged = linkSign(wire);
        forged.replace(linkJson("'localSeq':3"), linkJson("'localSeq':4"));
        socket->sendTextMessage(QString::fromUtf8(wire));
        socket->sendTextMessage(QString::fromUtf8(forged));
        socket->sendTextMessage(QString::fromUtf8(linkSign(wire, QByteArray(32, 'k'))));
        socket->sendBinaryMessage(linkSign(wire));
        // Frames of one link arrive in order: the last one marks the end.
        const QByteArray good = linkSign(wire);
        socket->sendTextMessage(QString::fromUtf8(good));
        QTRY_COMPARE(master.received.size(), 1);
        QCOMPARE(master.received.first().toUtf8(), good);

        // Past the cap the master drops the link rather than read on.
        QSignalSpy ended(socket.get(), &QWebSocket::disconnected);
        OrderedJson big = OrderedJson::parse(wire.toStdString());
        big["payload"]["pad"] = std::string(70 * 1024, 'x');
        socket->sendTextMessage(QString::fromUtf8(linkSign(JsonUtil::dump(big))));
        QTRY_VERIFY(ended.count() > 0);
        QCOMPARE(master.received.size(), 1);
    }

    void broadcastSkipsABrokenChannel()
    {
        LinkMaster master(kMasterAddress, m_port);
        QVERIFY(master.start());
        std::unique_ptr<QWebSocket> broken = linkRawSocket(m_port, linkHeader());
        LinkClient healthy(m_port);
        healthy.connectTo(kMasterAddress);
        QTRY_COMPARE(master.service.clientCount(), 2);
        broken->abort();
        const QString text = QString::fromUtf8(linkSign(P2PWireEvent::text(linkEvent(5))));
        master.service.broadcastToClients(text);
        QTRY_COMPARE(healthy.received, QStringList({ text }));
        QTRY_COMPARE(master.service.clientCount(), 1);
    }

    void stopClosesLinksAndStartListensAgain()
    {
        LinkMaster master(kMasterAddress, m_port);
        QVERIFY(master.start());
        LinkClient first(m_port);
        LinkClient second(m_port);
        first.connectTo(kMasterAddress);
        second.connectTo(kMasterAddress);
        QTRY_COMPARE(master.service.clientCount(), 2);
        LogCapture log;
        QCoro::waitFor(master.service.stop());
        QCOMPARE(master.service.clientCount(), 0);
        QVERIFY(!master.service.isRunning());
        QVERIFY(log.contains(QStringLiteral("[P2PServer] Master server dihentikan.")));
        QTRY_VERIFY(!first.service.isLinked() && !second.service.isLinked());
        QCOMPARE(log.count(QStringLiteral("[P2PClient] Koneksi ke Master 127.0.0.2 terputus."))
                + log.count(QStringLiteral("[P2PClient] Error koneksi ke Master 127.0.0.2: ")),
            2);

        QVERIFY(master.start());
        QCOMPARE(linkGet(m_network, m_port, QStringLiteral("/ping")).status, 200);
        first.connectTo(kMasterAddress);
        QTRY_COMPARE(master.service.clientCount(), 1);
    }

    void clientKeepsOneLink()
    {
        LinkMaster one(kMasterAddress, m_port);
        LinkMaster other(QStringLiteral("127.0.0.3"), m_port);
        QVERIFY(one.start());
        QVERIFY(other.start(QStringLiteral("bbb")));
        LogCapture log;
        LinkClient client(m_port);
        client.connectTo(kMasterAddress);
        client.connectTo(kMasterAddress);
        QTRY_COMPARE(one.service.clientCount(), 1);
        QCOMPARE(log.count(QStringLiteral("[P2PClient] Tersambung ke Master 127.0.0.2.")), 1);

        client.connectTo(QStringLiteral("127.0.0.3"));
        QCOMPARE(client.service.linkedAddress(), QStringLiteral("127.0.0.3"));
        QTRY_COMPARE(other.service.clientCount(), 1);
        QTRY_COMPARE(one.service.clientCount(), 0);
        // Dropping the old link on purpose is not a lost connection.
        QCOMPARE(log.count(QStringLiteral("terputus")), 0);
    }

    void unlinkedClientIsQuietAndFailedLinkIsForgotten()
    {
        LogCapture log;
        LinkClient client(m_port);
        client.service.sendEvent(linkEvent(1));
        QVERIFY(log.lines().isEmpty());

        // Nothing listens on this port of 127.0.0.2.
        client.connectTo(kMasterAddress);
        QVERIFY(client.service.isLinked());
        QTRY_VERIFY(!client.service.isLinked());
        QVERIFY(log.contains(QStringLiteral("[P2PClient] Error koneksi ke Master 127.0.0.2: ")));
        QCOMPARE(client.service.linkedAddress(), QString());

        client.connectTo(QStringLiteral("not an address"));
        QVERIFY(!client.service.isLinked());
        QVERIFY(log.contains(QStringLiteral("[P2PClient] Gagal connect ke Master not an address: ")));
    }
};

QIV_TEST_CLASS(TestP2PLink)
#include "tst_p2p_link.moc"
