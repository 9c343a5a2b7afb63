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
#include <QTcpSocket>
#include <QTest>
#include <QWebSocket>

#include <algorithm>
#include <memory>

namespace {

// JSON written with single quotes, which become double quotes.
QByteArray linkJson(const char *text)
{
    return QByteArray(text).replace('\'', '"');
}

const QByteArray kLinkKey = QByteArray(32, '\x44');
const QString kMasterAddress = QStringLiteral("127.0.0.2");

// A till's upgrade request, as it sends it at once on connecting.
const QByteArray kLinkUpgrade = "GET /ws HTTP/1.1\r\nHost: 127.0.0.2\r\nUpgrade: websocket\r\n"
                                "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                "Sec-WebSocket-Version: 13\r\n\r\n";

qint64 linkNow()
{
    return QDateTime::currentMSecsSinceEpoch();
}

QByteArray linkSign(const QByteArray &message, const QByteArray &key = kLinkKey, qint64 ms = linkNow())
{
    PeerMessageAuth auth;
    return auth.sign(message, key, ms);
}

PeerMessageAuth::Verdict linkVerify(const QByteArray &text)
{
    PeerMessageAuth auth;
    return auth.verify(text, kLinkKey, linkNow());
}

P2PServerService::Options linkOptions(const QString &address, quint16 port)
{
    P2PServerService::Options options;
    options.address = QHostAddress(address);
    options.port = port;
    return options;
}

struct LinkMaster
{
    P2PServerService service;
    QStringList received;

    // Port 0: the system chooses one, and serverPort() says which.
    LinkMaster(const QString &address, quint16 port = 0, bool relay = true)
        : LinkMaster(linkOptions(address, port), relay)
    { }
    LinkMaster(P2PServerService::Options options, bool relay = true)
        : service(P2PServerService::Collaborators { [] { return kLinkKey; }, linkNow }, std::move(options))
    {
        service.setMessageHandler([this, relay](const QString &text) {
            received.append(text);
            if (relay)
                service.broadcastToClients(text);
        });
    }

    bool start(const QString &deviceId = QStringLiteral("aaa")) { return QCoro::waitFor(service.start(deviceId)); }
    quint16 port() const { return service.serverPort(); }
};

struct LinkClient
{
    P2PClientService service;
    QStringList received;

    explicit LinkClient(quint16 port, const QString &deviceId = QStringLiteral("ccc"))
        : service(
            P2PClientService::Collaborators { [] { return kLinkKey; }, linkNow }, P2PClientService::Options { port })
    {
        service.setDeviceId(deviceId);
        service.setMessageHandler([this](const QString &text) { received.append(text); });
    }

    void connectTo(const QString &address, const QString &masterId = QStringLiteral("aaa"))
    {
        QCoro::waitFor(service.connect(address, masterId));
    }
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

// A bare WebSocket to the master, whose texts are kept.
struct LinkRaw
{
    std::unique_ptr<QWebSocket> socket = std::make_unique<QWebSocket>();
    QStringList texts;

    explicit LinkRaw(quint16 port)
    {
        QObject::connect(socket.get(), &QWebSocket::textMessageReceived, socket.get(),
            [this](const QString &text) { texts.append(text); });
        socket->open(QUrl(QStringLiteral("ws://%1:%2/ws").arg(kMasterAddress).arg(port)));
    }
    // The nonce of the master's challenge, once it came.
    QByteArray nonce()
    {
        if (!QTest::qWaitFor([this] { return !texts.isEmpty(); }))
            return {};
        const OrderedJson challenge = OrderedJson::parse(texts.first().toStdString());
        return QByteArray::fromStdString(challenge.value("nonce", std::string()));
    }
    void send(const QByteArray &text) { socket->sendTextMessage(QString::fromUtf8(text)); }
    // The answer a till with that key and id gives to `nonce` when it means
    // to reach `masterId`.
    static QByteArray answer(const QByteArray &nonce, const QString &deviceId, const QByteArray &key = kLinkKey,
        const QString &masterId = QStringLiteral("aaa"))
    {
        PeerMessageAuth auth;
        OrderedJson text = OrderedJson::object();
        text["type"] = "link_auth";
        text["deviceId"] = deviceId.toStdString();
        text["masterDeviceId"] = masterId.toStdString();
        text["proof"] = auth.linkProof(key, nonce, deviceId, masterId).toStdString();
        return JsonUtil::dump(text);
    }
    // Answers the challenge as a till of the outlet would.
    void authenticate(const QString &deviceId = QStringLiteral("ccc")) { send(answer(nonce(), deviceId)); }
};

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

    QNetworkAccessManager m_network;

private Q_SLOTS:
    void pingAndOtherRoutes()
    {
        LogCapture log;
        LinkMaster master(kMasterAddress);
        QVERIFY(master.start());
        const quint16 port = master.port();
        QVERIFY(log.contains(QStringLiteral("[P2PServer] Master server jalan di port %1.").arg(port)));
        QVERIFY(master.start()); // already running

        const LinkHttpAnswer ping = linkGet(m_network, port, QStringLiteral("/ping"));
        QCOMPARE(ping.status, 200);
        QCOMPARE(ping.contentType, QByteArray("application/json"));
        const QByteArray pingHead = linkJson("{'ok':true,'masterDeviceId':'aaa','ts':'");
        QVERIFY2(ping.body.startsWith(pingHead), ping.body.constData());

        const LinkHttpAnswer other = linkGet(m_network, port, QStringLiteral("/foo"));
        QCOMPARE(other.status, 404);
        QCOMPARE(other.body, QByteArray("Route not found"));
        QCOMPARE(linkGet(m_network, port, QStringLiteral("/ping"), "POST").status, 404);
        QCOMPARE(linkGet(m_network, port, QStringLiteral("/ws")).status, 404);

        LinkMaster second(kMasterAddress, port);
        QVERIFY(!second.start());
        QVERIFY(!second.service.isRunning());
        QVERIFY(log.contains(QStringLiteral("[P2PServer] Gagal start server: ")));
    }

    // A link counts as a till's only once it answered the master's
    // challenge with the outlet key's proof; an answer made for another
    // link's challenge opens nothing.
    void linkNeedsTheChallengeAnswered_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("admitted");
        QTest::newRow("answered") << "answered" << true;
        QTest::newRow("other key") << "other key" << false;
        QTest::newRow("answer of another link") << "replayed" << false;
        QTest::newRow("event instead of an answer") << "event" << false;
        QTest::newRow("the master's own id") << "master id" << false;
        QTest::newRow("answer meant for another master") << "other master" << false;
        QTest::newRow("answer for another master, renamed") << "renamed" << false;
    }
    void linkNeedsTheChallengeAnswered()
    {
        QFETCH(QString, how);
        QFETCH(bool, admitted);
        LinkMaster master(kMasterAddress, 0, false);
        QVERIFY(master.start());
        LinkRaw seen(master.port());
        const QByteArray seenAnswer = LinkRaw::answer(seen.nonce(), QStringLiteral("ccc"));
        QVERIFY(!seenAnswer.isEmpty());
        LogCapture log;
        LinkRaw link(master.port());
        QSignalSpy ended(link.socket.get(), &QWebSocket::disconnected);
        const QByteArray nonce = link.nonce();
        QVERIFY(!nonce.isEmpty());
        if (how == u"answered")
            link.send(LinkRaw::answer(nonce, QStringLiteral("ccc")));
        else if (how == u"other key")
            link.send(LinkRaw::answer(nonce, QStringLiteral("ccc"), QByteArray(32, 'k')));
        else if (how == u"replayed")
            link.send(seenAnswer);
        else if (how == u"event")
            link.send(linkSign(P2PWireEvent::text(linkEvent(1))));
        else if (how == u"other master")
            link.send(LinkRaw::answer(nonce, QStringLiteral("ccc"), kLinkKey, QStringLiteral("bbb")));
        else if (how == u"renamed")
            link.send(LinkRaw::answer(nonce, QStringLiteral("ccc"), kLinkKey, QStringLiteral("bbb"))
                          .replace(R"("masterDeviceId":"bbb")", R"("masterDeviceId":"aaa")"));
        else
            link.send(LinkRaw::answer(nonce, QStringLiteral("aaa")));
        if (admitted) {
            QTRY_COMPARE(master.service.clientCount(), 1);
            link.send(linkSign(P2PWireEvent::text(linkEvent(1))));
            QTRY_COMPARE(master.received.size(), 1);
        } else {
            QTRY_VERIFY(ended.count() > 0);
            QCOMPARE(master.service.clientCount(), 0);
            QCOMPARE(master.received.size(), 0);
            QCOMPARE(log.count(QStringLiteral("koneksi WS ditolak")), 1);
        }
        // Until answered, a link hears no broadcast.
        QCOMPARE(seen.texts.size(), 1);
        master.service.broadcastToClients(QString::fromUtf8(linkSign(P2PWireEvent::text(linkEvent(2)))));
        if (admitted)
            QTRY_COMPARE(link.texts.size(), 2);
        QCOMPARE(seen.texts.size(), 1);
    }

    // A link speaks for the device of its handshake: an event it sends in
    // another till's name (taking that till's next sequence numbers) is
    // refused, and the real till's events still pass.
    void linkSpeaksOnlyForItsDevice()
    {
        LinkMaster master(kMasterAddress);
        QVERIFY(master.start());
        LinkRaw intruder(master.port());
        intruder.authenticate(QStringLiteral("ddd"));
        LinkClient real(master.port(), QStringLiteral("ccc"));
        real.connectTo(kMasterAddress);
        QTRY_COMPARE(master.service.clientCount(), 2);
        QTRY_VERIFY(real.service.isOpen());
        LogCapture log;
        intruder.send(linkSign(P2PWireEvent::text(linkEvent(1))));
        real.service.sendEvent(linkEvent(1));
        QTRY_COMPARE(master.received.size(), 1);
        QVERIFY(log.contains(QStringLiteral("event atas nama device ccc dari link device ddd")));
        // The one that passed is the real till's (the relay brings it back there).
        QTRY_COMPARE(real.received.size(), 1);
        QCOMPARE(real.received.first(), master.received.first());
        QVERIFY(!intruder.texts.filter(QStringLiteral("localSeq")).isEmpty());
    }

    // The peer port is outside input: connections that never finish their
    // handshake stay within a total and a per-address cap and are cut at
    // the deadline, and a till links as before once they are gone.
    void idleConnectionsStayWithinTheCaps_data()
    {
        QTest::addColumn<int>("addresses");
        QTest::addColumn<int>("perAddress");
        QTest::addColumn<int>("mostOpen");
        QTest::newRow("20 from one address") << 1 << 20 << 8;
        QTest::newRow("300 from 30 addresses") << 30 << 10 << 64;
    }
    void idleConnectionsStayWithinTheCaps()
    {
        QFETCH(int, addresses);
        QFETCH(int, perAddress);
        QFETCH(int, mostOpen);
        P2PServerService::Options options = linkOptions(kMasterAddress, 0);
        options.limits.handshakeTimeout = std::chrono::milliseconds(2000);
        LinkMaster master(options);
        QVERIFY(master.start());
        std::vector<std::unique_ptr<QTcpSocket>> idle;
        int ended = 0;
        int opened = 0;
        int seenOpen = 0;
        const auto note = [&] { seenOpen = std::max(seenOpen, master.service.openConnections()); };
        for (int a = 0; a < addresses; ++a) {
            for (int i = 0; i < perAddress; ++i) {
                auto socket = std::make_unique<QTcpSocket>();
                QVERIFY(socket->bind(QHostAddress(QStringLiteral("127.0.1.%1").arg(a + 1)), 0));
                connect(socket.get(), &QTcpSocket::connected, this, [&] { ++opened, note(); });
                connect(socket.get(), &QTcpSocket::disconnected, this, [&] { ++ended, note(); });
                socket->connectToHost(QHostAddress(kMasterAddress), master.port());
                idle.push_back(std::move(socket));
            }
            // One address at a time, so the system's accept queue never
            // overflows into dropped connects the client retries for long.
            QTRY_COMPARE(opened, (a + 1) * perAddress);
        }
        const int total = addresses * perAddress;
        QTRY_COMPARE_WITH_TIMEOUT(ended, total, 30000);
        QCOMPARE(opened, total);
        QVERIFY2(seenOpen <= mostOpen && seenOpen > 0, qPrintable(QString::number(seenOpen)));
        QTRY_COMPARE(master.service.openConnections(), 0);

        LinkClient till(master.port());
        till.connectTo(kMasterAddress);
        QTRY_COMPARE(master.service.clientCount(), 1);
        // A linked till is past its deadline: one more idle connection ends
        // at its own, and the till's link stays.
        QTcpSocket late;
        QSignalSpy lateEnded(&late, &QTcpSocket::disconnected);
        late.connectToHost(QHostAddress(kMasterAddress), master.port());
        QTRY_VERIFY_WITH_TIMEOUT(lateEnded.count() > 0, 10000);
        QVERIFY(till.service.isOpen());
        QCOMPARE(master.service.clientCount(), 1);
    }

    // Connections that never speak fill the pool, from few addresses or from
    // more addresses than it has places: a till still links at once, as the
    // oldest of them gives way, and the caps still hold.
    void tillLinksPastSilentConnections_data()
    {
        QTest::addColumn<int>("addresses");
        QTest::addColumn<int>("perAddress");
        QTest::newRow("8 addresses at their cap") << 8 << 8;
        QTest::newRow("199 addresses") << 199 << 1;
    }
    void tillLinksPastSilentConnections()
    {
        QFETCH(int, addresses);
        QFETCH(int, perAddress);
        P2PServerService::Options options = linkOptions(kMasterAddress, 0);
        // No deadline ends a silent connection while the test runs.
        options.limits.handshakeTimeout = std::chrono::milliseconds(120000);
        LinkMaster master(options);
        QVERIFY(master.start());
        std::vector<std::unique_ptr<QTcpSocket>> silent;
        int opened = 0;
        int ended = 0;
        int mostOpen = 0;
        const int total = addresses * perAddress;
        for (int n = 0; n < total; ++n) {
            const int a = n / perAddress;
            auto socket = std::make_unique<QTcpSocket>();
            QVERIFY(socket->bind(QHostAddress(QStringLiteral("127.0.%1.%2").arg(2 + a / 250).arg(a % 250 + 1)), 0));
            connect(socket.get(), &QTcpSocket::connected, this, [&opened] { ++opened; });
            connect(socket.get(), &QTcpSocket::disconnected, this, [&] {
                ++ended;
                mostOpen = std::max(mostOpen, master.service.openConnections());
            });
            socket->connectToHost(QHostAddress(kMasterAddress), master.port());
            silent.push_back(std::move(socket));
            // A few at a time, so the system's accept queue never overflows
            // into dropped connects the client retries for long.
            if (n % 16 == 15 || n == total - 1)
                QTRY_COMPARE(opened, n + 1);
        }
        // Past 64 the master closes one for each that comes.
        QTRY_COMPARE(ended, total - 64);
        QTRY_COMPARE(master.service.openConnections(), 64);

        LinkClient till(master.port());
        till.connectTo(kMasterAddress);
        QTRY_COMPARE(master.service.clientCount(), 1);
        QTRY_COMPARE(ended, total - 63);
        QCOMPARE(master.service.openConnections(), 64);
        QVERIFY2(mostOpen <= 64, qPrintable(QString::number(mostOpen)));

        // A linked till holds its place: more silent ones take each other's.
        for (int i = 0; i < 8; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            connect(socket.get(), &QTcpSocket::disconnected, this, [&ended] { ++ended; });
            socket->connectToHost(QHostAddress(kMasterAddress), master.port());
            silent.push_back(std::move(socket));
        }
        QTRY_COMPARE(ended, total - 63 + 8);
        QVERIFY(till.service.isOpen());
        QCOMPARE(master.service.clientCount(), 1);
        QCOMPARE(master.service.openConnections(), 64);
    }

    // Connections the system holds are taken a bounded batch per turn of the
    // loop, so a flood of them never holds the loop; the rest are taken in the
    // turns after, and a till links once they are.
    void aTurnAcceptsABoundedBatch()
    {
        P2PServerService::Options options = linkOptions(kMasterAddress, 0);
        options.limits.handshakeTimeout = std::chrono::milliseconds(120000);
        options.limits.acceptsPerTurn = 4;
        LinkMaster master(options);
        QVERIFY(master.start());
        // One address each, so that every one stays open and counts; fewer
        // than the system's backlog holds, all connected before the master
        // takes any.
        const int waiting = 40;
        std::vector<std::unique_ptr<QTcpSocket>> silent;
        for (int i = 0; i < waiting; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            QVERIFY(socket->bind(QHostAddress(QStringLiteral("127.0.3.%1").arg(i + 1)), 0));
            socket->connectToHost(QHostAddress(kMasterAddress), master.port());
            QVERIFY(socket->waitForConnected(5000));
            silent.push_back(std::move(socket));
        }
        int most = 0;
        int last = 0;
        for (int turn = 0; turn < 10000 && master.service.openConnections() < waiting; ++turn) {
            QCoreApplication::processEvents();
            most = std::max(most, master.service.openConnections() - last);
            last = master.service.openConnections();
        }
        QCOMPARE(master.service.openConnections(), waiting);
        QVERIFY2(most <= 4, qPrintable(QString::number(most)));

        LinkClient till(master.port());
        till.connectTo(kMasterAddress);
        QTRY_COMPARE(master.service.clientCount(), 1);
    }

    // A header line of 16 MiB is cut off long before its end, well ahead of
    // any deadline.
    void oversizedHeaderIsCut()
    {
        P2PServerService::Options options = linkOptions(kMasterAddress, 0);
        options.limits.handshakeTimeout = std::chrono::milliseconds(120000);
        LinkMaster master(options);
        QVERIFY(master.start());
        QTcpSocket socket;
        QSignalSpy ended(&socket, &QTcpSocket::disconnected);
        socket.connectToHost(QHostAddress(kMasterAddress), master.port());
        QTRY_COMPARE(socket.state(), QAbstractSocket::ConnectedState);
        const qint64 size = 16 * 1024 * 1024;
        qint64 written = 0;
        connect(&socket, &QTcpSocket::bytesWritten, this, [&written](qint64 bytes) { written += bytes; });
        socket.write("GET /ws HTTP/1.1\r\nHost: 127.0.0.2\r\nUpgrade: websocket\r\nX-Pad: " + QByteArray(size, 'a'));
        QTRY_VERIFY_WITH_TIMEOUT(ended.count() > 0, 30000);
        // What the system's buffers took at most; the master read far less.
        QVERIFY2(written < size / 2, qPrintable(QString::number(written)));
        QTRY_COMPARE(master.service.openConnections(), 0);
    }

    // Links that leave right after their first frame leave the list too.
    void linksThatLeaveAreDropped()
    {
        LinkMaster master(kMasterAddress);
        QVERIFY(master.start());
        const QByteArray upgrade = kLinkUpgrade;
        // A masked text frame "hi" (mask 0).
        const QByteArray frame = QByteArray::fromHex("818200000000") + "hi";
        std::vector<std::unique_ptr<QTcpSocket>> gone;
        int ended = 0;
        for (int i = 0; i < 6; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            connect(socket.get(), &QTcpSocket::disconnected, this, [&ended] { ++ended; });
            QTcpSocket *raw = socket.get();
            connect(raw, &QTcpSocket::connected, raw, [raw, upgrade, frame] {
                raw->write(upgrade + frame);
                raw->disconnectFromHost();
            });
            socket->connectToHost(QHostAddress(kMasterAddress), master.port());
            gone.push_back(std::move(socket));
        }
        QTRY_COMPARE(ended, 6);
        LinkClient till(master.port());
        till.connectTo(kMasterAddress);
        QTRY_COMPARE(master.service.clientCount(), 1);
        QTRY_COMPARE(master.service.linkCount(), 1);
        QTRY_COMPARE(master.service.openConnections(), 1);
    }

    // A full pool gives way by how far each connection has come in asking
    // for a link: one that sent a complete upgrade request (a till waiting
    // for its challenge) outlives the others, of any age and address, and
    // gives way only to a newcomer that sent one too; among the others, the
    // address holding the most goes first, then the oldest. Each connection
    // is "last byte of its address:what it sent", oldest first: "request"
    // before the master took it, "late request" after, "split request"
    // after and cut inside its closing empty line, "G", or "-" nothing.
    void fullPoolGivesWayByProgress_data()
    {
        QTest::addColumn<QStringList>("held");
        QTest::addColumn<QString>("newcomer");
        QTest::addColumn<int>("perAddress");
        // The index in `held` of the one closed; -1: the newcomer.
        QTest::addColumn<int>("closed");
        QTest::newRow("a request outlives older half-open ones")
            << QStringList { "11:request", "12:G", "13:G" } << "14:-" << 8 << 1;
        QTest::newRow("a request sent after the accept, too")
            << QStringList { "11:late request", "12:G", "13:-" } << "14:G" << 8 << 1;
        QTest::newRow("a request that came in two chunks")
            << QStringList { "11:split request", "12:G", "13:-" } << "14:G" << 8 << 1;
        QTest::newRow("a request outlives the address holding the most")
            << QStringList { "11:G", "12:request", "12:request" } << "14:-" << 8 << 0;
        QTest::newRow("among the others, the address holding the most")
            << QStringList { "11:G", "12:-", "12:G" } << "14:-" << 8 << 1;
        QTest::newRow("requests give way to no less: the newcomer is refused")
            << QStringList { "11:request", "12:request", "13:request" } << "14:G" << 8 << -1;
        QTest::newRow("a request takes the place of the oldest request")
            << QStringList { "11:request", "12:request", "13:request" } << "14:request" << 8 << 0;
        QTest::newRow("at its address's cap, by progress too")
            << QStringList { "11:request", "11:G" } << "11:-" << 2 << 1;
    }
    void fullPoolGivesWayByProgress()
    {
        QFETCH(QStringList, held);
        QFETCH(QString, newcomer);
        QFETCH(int, perAddress);
        QFETCH(int, closed);
        const QString masterAddress = QStringLiteral("127.0.9.1");
        P2PServerService::Options options = linkOptions(masterAddress, 0);
        options.limits.handshakeTimeout = std::chrono::milliseconds(120000);
        options.limits.maxConnections = 3;
        options.limits.maxConnectionsPerPeer = perAddress;
        LinkMaster master(options);
        QVERIFY(master.start());
        std::vector<std::unique_ptr<QTcpSocket>> sockets;
        // Opens the connection `named` describes; one to be held is waited for
        // until the master holds it (and has challenged a request).
        const auto open = [&](const QString &named, bool toBeHeld) {
            const QString from = QStringLiteral("127.0.9.") + named.section(u':', 0, 0);
            const QString what = named.section(u':', 1);
            auto socket = std::make_unique<QTcpSocket>();
            QTcpSocket *raw = socket.get();
            sockets.push_back(std::move(socket));
            const int before = master.service.openConnections();
            if (!raw->bind(QHostAddress(from), 0))
                return false;
            raw->connectToHost(QHostAddress(masterAddress), master.port());
            // Written before the master's loop runs again: there when it takes the connection.
            if (!raw->waitForConnected(5000))
                return false;
            if (what == u"request")
                raw->write(kLinkUpgrade);
            else if (what == u"G")
                raw->write("G");
            if (raw->bytesToWrite() > 0 && !raw->waitForBytesWritten(5000))
                return false;
            if (!toBeHeld)
                return true;
            if (!QTest::qWaitFor([&] { return master.service.openConnections() != before; }))
                return false;
            if (what == u"late request")
                raw->write(kLinkUpgrade);
            if (what == u"split request") {
                raw->write(kLinkUpgrade.chopped(1));
                if (!raw->waitForBytesWritten(5000))
                    return false;
                // A few passes for the master to read the first chunk alone.
                for (int pass = 0; pass < 50; ++pass)
                    QCoreApplication::processEvents();
                raw->write(kLinkUpgrade.right(1));
            }
            // A request is upgraded and challenged, and so counted as one.
            if (what.endsWith(u"request")) {
                QByteArray got;
                return QTest::qWaitFor([&] { return (got += raw->readAll()).contains("link_challenge"); });
            }
            return true;
        };
        for (const QString &named : held)
            QVERIFY2(open(named, true), qPrintable(named));
        QCOMPARE(master.service.openConnections(), int(held.size()));
        const auto closedOnes = [&sockets] {
            QList<int> ended;
            for (size_t i = 0; i < sockets.size(); ++i) {
                if (sockets[i]->state() == QAbstractSocket::UnconnectedState)
                    ended.append(int(i));
            }
            return ended;
        };
        QVERIFY(open(newcomer, false));
        QTRY_VERIFY(!closedOnes().isEmpty());
        QCOMPARE(closedOnes(), QList<int>({ closed < 0 ? int(held.size()) : closed }));
        QCOMPARE(master.service.openConnections(), int(held.size()));
    }

    // The master steps down while a batch of accepts has paused its port
    // until the end of the turn: the closed port is left alone, and the
    // master serves again on its next start.
    void stopWithAPausePending()
    {
        const QString masterAddress = QStringLiteral("127.0.10.1");
        P2PServerService::Options options = linkOptions(masterAddress, 0);
        options.limits.handshakeTimeout = std::chrono::milliseconds(120000);
        // Each accept fills its turn's batch: every one leaves a pause pending.
        options.limits.acceptsPerTurn = 1;
        LinkMaster master(options);
        QVERIFY(master.start());
        QTcpSocket silent;
        QSignalSpy ended(&silent, &QTcpSocket::disconnected);
        silent.connectToHost(QHostAddress(masterAddress), master.port());
        QVERIFY(silent.waitForConnected(5000));
        // One pass of the loop at a time: the turn that took the connection
        // ends only in the pass after.
        for (int pass = 0; pass < 10000 && master.service.openConnections() == 0; ++pass)
            QCoreApplication::processEvents();
        QCOMPARE(master.service.openConnections(), 1);
        QCoro::waitFor(master.service.stop());
        QTRY_VERIFY(ended.count() > 0);

        QVERIFY(master.start());
        LinkClient till(master.port());
        till.connectTo(masterAddress);
        QTRY_COMPARE(master.service.clientCount(), 1);
    }

    void eventsTravelThroughTheMaster()
    {
        LogCapture log;
        LinkMaster master(kMasterAddress);
        QVERIFY(master.start());
        const quint16 port = master.port();
        LinkClient origin(port);
        LinkClient far(port, QStringLiteral("fff"));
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
        LinkMaster master(kMasterAddress, 0, false);
        QVERIFY(master.start());
        LinkRaw link(master.port());
        link.authenticate();
        QTRY_COMPARE(master.service.clientCount(), 1);
        QWebSocket *socket = link.socket.get();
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
        QSignalSpy ended(socket, &QWebSocket::disconnected);
        OrderedJson big = OrderedJson::parse(wire.toStdString());
        big["payload"]["pad"] = std::string(70 * 1024, 'x');
        socket->sendTextMessage(QString::fromUtf8(linkSign(JsonUtil::dump(big))));
        QTRY_VERIFY(ended.count() > 0);
        QCOMPARE(master.received.size(), 1);
    }

    void broadcastSkipsABrokenChannel()
    {
        LinkMaster master(kMasterAddress);
        QVERIFY(master.start());
        LinkRaw broken(master.port());
        broken.authenticate(QStringLiteral("bbb"));
        LinkClient healthy(master.port());
        healthy.connectTo(kMasterAddress);
        QTRY_COMPARE(master.service.clientCount(), 2);
        broken.socket->abort();
        const QString text = QString::fromUtf8(linkSign(P2PWireEvent::text(linkEvent(5))));
        master.service.broadcastToClients(text);
        QTRY_COMPARE(healthy.received, QStringList({ text }));
        QTRY_COMPARE(master.service.clientCount(), 1);
    }

    void stopClosesLinksAndStartListensAgain()
    {
        LinkMaster master(kMasterAddress);
        QVERIFY(master.start());
        const quint16 port = master.port();
        LinkClient first(port);
        LinkClient second(port, QStringLiteral("ddd"));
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

        // Started on port 0, it listens on the port the system gives now.
        QVERIFY(master.start());
        QCOMPARE(linkGet(m_network, master.port(), QStringLiteral("/ping")).status, 200);
        LinkClient again(master.port());
        again.connectTo(kMasterAddress);
        QTRY_COMPARE(master.service.clientCount(), 1);
    }

    void clientKeepsOneLink()
    {
        LinkMaster one(kMasterAddress);
        QVERIFY(one.start());
        const quint16 port = one.port();
        LinkMaster other(QStringLiteral("127.0.0.3"), port);
        QVERIFY(other.start(QStringLiteral("bbb")));
        LogCapture log;
        LinkClient client(port);
        client.connectTo(kMasterAddress);
        client.connectTo(kMasterAddress);
        QTRY_COMPARE(one.service.clientCount(), 1);
        QCOMPARE(log.count(QStringLiteral("[P2PClient] Tersambung ke Master 127.0.0.2.")), 1);

        client.connectTo(QStringLiteral("127.0.0.3"), QStringLiteral("bbb"));
        QCOMPARE(client.service.linkedAddress(), QStringLiteral("127.0.0.3"));
        QTRY_COMPARE(other.service.clientCount(), 1);
        QTRY_COMPARE(one.service.clientCount(), 0);
        // Dropping the old link on purpose is not a lost connection.
        QCOMPARE(log.count(QStringLiteral("terputus")), 0);
    }

    void unlinkedClientIsQuietAndFailedLinkIsForgotten()
    {
        // A port bound and never listened on: every connect is refused.
        QTcpSocket held;
        QVERIFY(held.bind(QHostAddress(kMasterAddress), 0, QAbstractSocket::DontShareAddress));
        LogCapture log;
        LinkClient client(held.localPort());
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
