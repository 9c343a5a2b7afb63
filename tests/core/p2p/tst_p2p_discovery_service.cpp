#include "p2p/p2p_discovery_service.h"
#include "p2p/peer_message_auth.h"
#include "support/log_capture.h"
#include "support/test_registry.h"

#include <QCoroTask>
#include <QDateTime>
#include <QNetworkDatagram>
#include <QTest>
#include <QUdpSocket>

#include <algorithm>
#include <memory>

using namespace std::chrono_literals;

namespace {

// JSON written with single quotes, which become double quotes.
QByteArray discoveryJson(const char *text)
{
    return QByteArray(text).replace('\'', '"');
}

const QByteArray kDiscoveryKey = QByteArray(32, '\x11');
const QHostAddress kLoopbackBroadcast(QStringLiteral("127.255.255.255"));

// On loopback, with the intervals at a tenth.
P2PDiscoveryService::Options discoveryOptions(const QString &address, quint16 port, std::chrono::milliseconds election)
{
    P2PDiscoveryService::Options options;
    options.port = port;
    options.broadcastTarget = kLoopbackBroadcast;
    options.ownAddress = address;
    options.election = election;
    options.heartbeat = 200ms;
    options.watchdog = 800ms;
    return options;
}

// One till's discovery.
struct DiscoveryTill
{
    QString id;
    QByteArray key;
    std::unique_ptr<P2PDiscoveryService> service;
    QStringList roles;
    QStringList heartbeats;
    QStringList masterChanges;
    // The till reads the key once for each datagram it checks (and each it sends).
    int keyReads = 0;

    DiscoveryTill(const QString &deviceId, const QString &address, quint16 port, QByteArray peerKey = kDiscoveryKey,
        std::chrono::milliseconds election = 400ms)
        : DiscoveryTill(deviceId, discoveryOptions(address, port, election), std::move(peerKey))
    { }
    DiscoveryTill(
        const QString &deviceId, const P2PDiscoveryService::Options &options, QByteArray peerKey = kDiscoveryKey)
        : id(deviceId), key(std::move(peerKey))
    {
        service = std::make_unique<P2PDiscoveryService>(P2PDiscoveryService::Collaborators {
                                                            [this]() -> QCoro::Task<QString> { co_return id; },
                                                            [this] {
                                                                ++keyReads;
                                                                return key;
                                                            },
                                                            [] { return QDateTime::currentMSecsSinceEpoch(); },
                                                        },
            options);
        QObject::connect(service.get(), &P2PDiscoveryService::roleChanged, service.get(),
            [this](const QString &role) { roles.append(role); });
        QObject::connect(service.get(), &P2PDiscoveryService::masterHeartbeat, service.get(),
            [this](const QString &master, const QString &address) { heartbeats.append(master + u'@' + address); });
        QObject::connect(service.get(), &P2PDiscoveryService::masterChanged, service.get(),
            [this](const QString &master, const QString &address) { masterChanges.append(master + u'@' + address); });
    }
    DiscoveryTill(const DiscoveryTill &) = delete;
    DiscoveryTill &operator=(const DiscoveryTill &) = delete;

    void start() { QCoro::waitFor(service->start()); }
    void stop() { QCoro::waitFor(service->stop()); }
    QString role() const { return service->role(); }
};

// A started till that reads `share` datagrams a turn and never elects
// within a test; its key reads count what it reads once its own hello has
// come back to it (at 2).
std::unique_ptr<DiscoveryTill> discoveryTillWithShare(const QString &address, quint16 port, int share)
{
    P2PDiscoveryService::Options options = discoveryOptions(address, port, 10s);
    options.datagramsPerTurn = share;
    auto till = std::make_unique<DiscoveryTill>(QStringLiteral("ttt"), options);
    till->start();
    return till;
}

// Listens on the discovery port as another till would.
struct DiscoveryPeer
{
    QUdpSocket socket;
    QList<QNetworkDatagram> received;
    quint16 port;

    // Port 0: the system chooses one, kept bound for the tills to share.
    explicit DiscoveryPeer(quint16 discoveryPort = 0)
    {
        // Any address on the shared port, so broadcasts reach it as they
        // reach the tills.
        socket.bind(QHostAddress(QHostAddress::AnyIPv4), discoveryPort,
            QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint);
        port = socket.localPort();
        QObject::connect(&socket, &QUdpSocket::readyRead, &socket, [this] {
            while (socket.hasPendingDatagrams())
                received.append(socket.receiveDatagram());
        });
    }

    QList<QByteArray> heartbeatsFrom(const QString &deviceId) const
    {
        QList<QByteArray> found;
        const QByteArray head = discoveryJson("{'type':'master_heartbeat','deviceId':'") + deviceId.toUtf8() + '"';
        for (const QNetworkDatagram &datagram : received) {
            if (datagram.data().startsWith(head))
                found.append(datagram.data());
        }
        return found;
    }
};

// Sends one datagram from `from` to the loopback broadcast address.
void discoverySendFrom(const QString &from, quint16 port, const QByteArray &datagram)
{
    QUdpSocket sender;
    QVERIFY(sender.bind(QHostAddress(from), 0));
    QVERIFY(sender.writeDatagram(datagram, kLoopbackBroadcast, port) == datagram.size());
}

// Sends `count` unsigned heartbeats from `from`, junk a till reads and
// refuses, reading the key once for each.
void discoverySendJunk(const QString &from, quint16 port, int count)
{
    QUdpSocket sender;
    QVERIFY(sender.bind(QHostAddress(from), 0));
    const QByteArray junk = discoveryJson("{'type':'master_heartbeat','deviceId':'000','ip':'") + from.toUtf8() + "\"}";
    for (int i = 0; i < count; ++i)
        QCOMPARE(sender.writeDatagram(junk, kLoopbackBroadcast, port), junk.size());
}

// Signed as a till signs: a fresh nonce last, under the signature.
QByteArray discoverySigned(const QByteArray &message, const QByteArray &key = kDiscoveryKey, qint64 offsetMs = 0)
{
    PeerMessageAuth auth;
    const QByteArray withNonce = message.chopped(1) + R"(,"nonce":")" + PeerMessageAuth::newNonce() + "\"}";
    return auth.sign(withNonce, key, QDateTime::currentMSecsSinceEpoch() + offsetMs);
}

} // namespace

Q_DECLARE_METATYPE(P2PDiscoveryService::InterfaceInfo)

class TestP2PDiscoveryService : public QObject
{
    Q_OBJECT

    // Holds the shared port for the whole test and hears what the tills send.
    std::unique_ptr<DiscoveryPeer> m_listener;
    quint16 m_port = 0;

private Q_SLOTS:
    void init()
    {
        m_listener = std::make_unique<DiscoveryPeer>();
        m_port = m_listener->port;
        QVERIFY(m_port != 0);
    }
    void cleanup() { m_listener.reset(); }

    void loneTillBecomesMasterAndBeats()
    {
        DiscoveryPeer &listener = *m_listener;
        DiscoveryTill till(QStringLiteral("aaa"), QStringLiteral("127.0.0.2"), m_port);
        till.start();
        QVERIFY(till.service->isRunning());
        QCOMPARE(till.role(), QStringLiteral("electing"));
        QTRY_COMPARE(till.roles, QStringList({ QStringLiteral("electing"), QStringLiteral("master") }));
        QCOMPARE(till.service->masterDeviceId(), QStringLiteral("aaa"));
        QCOMPARE(till.service->masterAddress(), QStringLiteral("127.0.0.2"));
        // One at once, then one per period.
        QTRY_VERIFY(listener.heartbeatsFrom(QStringLiteral("aaa")).size() >= 3);
        const QByteArray beat = listener.heartbeatsFrom(QStringLiteral("aaa")).first();
        const QByteArray expectedBeat
            = discoveryJson("{'type':'master_heartbeat','deviceId':'aaa','ip':'127.0.0.2','nonce':'");
        QVERIFY2(PeerMessageAuth::withoutSignature(beat).startsWith(expectedBeat), beat.constData());
        QCOMPARE(till.service->boundPort(), m_port);
        PeerMessageAuth auth;
        QCOMPARE(
            auth.verify(beat, kDiscoveryKey, QDateTime::currentMSecsSinceEpoch()), PeerMessageAuth::Verdict::Valid);
        bool sawHello = false;
        for (const QNetworkDatagram &datagram : listener.received)
            sawHello
                = sawHello || datagram.data().startsWith(discoveryJson("{'type':'hello','deviceId':'aaa','nonce':'"));
        QVERIFY(sawHello);
    }

    void smallerIdRemainsTheOnlyMaster()
    {
        // Started in this order, the smaller id's election ends first, or in
        // the same turn of the loop: then both are masters for a moment and
        // the later id steps down. A till still electing when it hears
        // another master follows it whatever the ids, so the reverse order
        // would elect "bbb".
        DiscoveryTill smaller(QStringLiteral("aaa"), QStringLiteral("127.0.0.2"), m_port);
        DiscoveryTill later(QStringLiteral("bbb"), QStringLiteral("127.0.0.3"), m_port);
        smaller.start();
        later.start();
        QTRY_COMPARE(smaller.role(), QStringLiteral("master"));
        QTRY_COMPARE(later.role(), QStringLiteral("client"));
        QCOMPARE(later.service->masterDeviceId(), QStringLiteral("aaa"));
        QCOMPARE(later.service->masterAddress(), QStringLiteral("127.0.0.2"));
        QTRY_VERIFY(!later.heartbeats.isEmpty());
        QCOMPARE(later.heartbeats.first(), QStringLiteral("aaa@127.0.0.2"));

        // A third till hears the master's answer to its hello long before its
        // own (here ten-second) election could end.
        DiscoveryTill third(QStringLiteral("ccc"), QStringLiteral("127.0.0.4"), m_port, kDiscoveryKey, 10s);
        third.start();
        QTRY_COMPARE(third.roles, QStringList({ QStringLiteral("electing"), QStringLiteral("client") }));
        QCOMPARE(third.service->masterAddress(), QStringLiteral("127.0.0.2"));

        // The master leaves: a client takes over within watchdog + election,
        // and of the two the smaller id stays master.
        LogCapture log;
        smaller.stop();
        QCOMPARE(smaller.role(), QStringLiteral("unknown"));
        QTRY_COMPARE_WITH_TIMEOUT(later.role(), QStringLiteral("master"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(third.role(), QStringLiteral("client"), 5000);
        QTRY_COMPARE(third.service->masterDeviceId(), QStringLiteral("bbb"));
        QVERIFY(log.contains(QStringLiteral("[P2PDiscovery] Master timeout, mulai pemilihan ulang.")));
        QCOMPARE(smaller.service->masterDeviceId(), QStringLiteral("aaa")); // kept over the stop
        QTRY_COMPARE(smaller.roles.count(QStringLiteral("unknown")), 1);
        smaller.stop();
        QCoreApplication::processEvents();
        QCOMPARE(smaller.roles.count(QStringLiteral("unknown")), 1);
    }

    // The source address of a datagram is anyone's to write: a heartbeat
    // that names no address leaves its master without one, and the till
    // links nowhere rather than to whoever sent it.
    void heartbeatWithoutIpNamesNoAddress()
    {
        DiscoveryTill till(QStringLiteral("mmm"), QStringLiteral("127.0.0.2"), m_port, kDiscoveryKey, 10s);
        till.start();
        discoverySendFrom(QStringLiteral("127.0.0.9"), m_port,
            discoverySigned(discoveryJson("{'type':'master_heartbeat','deviceId':'ggg'}")));
        QTRY_COMPARE(till.role(), QStringLiteral("client"));
        QCOMPARE(till.service->masterDeviceId(), QStringLiteral("ggg"));
        QCOMPARE(till.service->masterAddress(), QString());

        // A heartbeat of a master that sorts after this till's id takes a
        // client along as well; the move is told, as no role changes.
        discoverySendFrom(QStringLiteral("127.0.0.8"), m_port,
            discoverySigned(discoveryJson("{'type':'master_heartbeat','deviceId':'zzz','ip':'127.0.0.8'}")));
        QTRY_COMPARE(till.masterChanges, QStringList({ QStringLiteral("zzz@127.0.0.8") }));
        QCOMPARE(till.roles, QStringList({ QStringLiteral("electing"), QStringLiteral("client") }));
    }

    void masterIgnoresLaterIdAndStepsDownForSmaller()
    {
        DiscoveryTill till(QStringLiteral("mmm"), QStringLiteral("127.0.0.2"), m_port);
        till.start();
        QTRY_COMPARE(till.role(), QStringLiteral("master"));
        discoverySendFrom(QStringLiteral("127.0.0.8"), m_port,
            discoverySigned(discoveryJson("{'type':'master_heartbeat','deviceId':'zzz','ip':'127.0.0.8'}")));
        // Own-id datagrams come back from the network and must not count either.
        discoverySendFrom(QStringLiteral("127.0.0.7"), m_port,
            discoverySigned(discoveryJson("{'type':'master_heartbeat','deviceId':'mmm','ip':'127.0.0.7'}")));
        LogCapture log;
        discoverySendFrom(QStringLiteral("127.0.0.6"), m_port,
            discoverySigned(discoveryJson("{'type':'master_heartbeat','deviceId':'MMM','ip':'127.0.0.6'}")));
        // "M" sorts before "m" in UTF-16 code units.
        QTRY_COMPARE(till.role(), QStringLiteral("client"));
        QCOMPARE(till.service->masterDeviceId(), QStringLiteral("MMM"));
        QVERIFY(log.contains(
            QStringLiteral("[P2PDiscovery] Bentrok Master, deviceId MMM lebih kecil — turun jadi client.")));
    }

    void pairing()
    {
        DiscoveryTill till(QStringLiteral("aaa"), QStringLiteral("127.0.0.2"), m_port);
        // While stopped nothing happens.
        QCoro::waitFor(till.service->connectToKnownMaster(QStringLiteral("bbb"), QStringLiteral("127.0.0.3")));
        QCOMPARE(till.role(), QStringLiteral("unknown"));
        till.start();
        QTRY_COMPARE(till.role(), QStringLiteral("master"));
        QCoro::waitFor(till.service->connectToKnownMaster(QStringLiteral("aaa"), QStringLiteral("127.0.0.3")));
        QCOMPARE(till.role(), QStringLiteral("master"));

        // A master that is never heard: an election once the watchdog ends.
        LogCapture log;
        QCoro::waitFor(till.service->connectToKnownMaster(QStringLiteral("zzz"), QStringLiteral("127.0.0.3")));
        QCOMPARE(till.role(), QStringLiteral("client"));
        QVERIFY(log.contains(QStringLiteral("[P2PDiscovery] Pairing manual (QR) ke Master zzz @ 127.0.0.3.")));
        QTRY_COMPARE_WITH_TIMEOUT(till.roles,
            QStringList({ QStringLiteral("electing"), QStringLiteral("master"), QStringLiteral("client"),
                QStringLiteral("electing"), QStringLiteral("master") }),
            5000);
    }

    void refusedDatagramsChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        const QByteArray beat = discoveryJson("{'type':'master_heartbeat','deviceId':'000','ip':'127.0.0.9'}");
        QByteArray changed = discoverySigned(beat);
        changed.replace("127.0.0.9", "127.0.0.5");
        QTest::newRow("unsigned") << beat;
        QTest::newRow("other key") << discoverySigned(beat, QByteArray(32, '\x22'));
        QTest::newRow("one byte changed") << changed;
        QTest::newRow("stale") << discoverySigned(beat, kDiscoveryKey, -301000);
        PeerMessageAuth auth;
        QTest::newRow("no nonce") << auth.sign(beat, kDiscoveryKey, QDateTime::currentMSecsSinceEpoch());
        QTest::newRow("too large") << discoverySigned(
            discoveryJson("{'type':'master_heartbeat','deviceId':'000','ip':'127.0.0.9','pad':'")
            + QByteArray(4200, 'x') + "\"}");
    }

    void refusedDatagramsChangeNothing()
    {
        QFETCH(QByteArray, datagram);
        DiscoveryTill till(QStringLiteral("mmm"), QStringLiteral("127.0.0.2"), m_port, kDiscoveryKey, 10s);
        till.start();
        LogCapture log;
        discoverySendFrom(QStringLiteral("127.0.0.9"), m_port, datagram);
        // Datagrams on one socket arrive in order: once this one took the
        // till, the refused one was read before it.
        discoverySendFrom(QStringLiteral("127.0.0.8"), m_port,
            discoverySigned(discoveryJson("{'type':'master_heartbeat','deviceId':'zzz','ip':'127.0.0.8'}")));
        QTRY_COMPARE(till.role(), QStringLiteral("client"));
        QCOMPARE(till.service->masterDeviceId(), QStringLiteral("zzz"));
        QCOMPARE(log.count(QStringLiteral("Master=000")), 0);
    }

    void refusalsAreLoggedOncePerSender()
    {
        DiscoveryTill till(QStringLiteral("mmm"), QStringLiteral("127.0.0.2"), m_port, kDiscoveryKey, 10s);
        till.start();
        LogCapture log;
        for (int i = 0; i < 3; ++i)
            discoverySendFrom(QStringLiteral("127.0.0.9"), m_port,
                discoverySigned(discoveryJson("{'type':'hello','deviceId':'000'}"), kDiscoveryKey, -400000));
        discoverySendFrom(QStringLiteral("127.0.0.8"), m_port,
            discoverySigned(discoveryJson("{'type':'master_heartbeat','deviceId':'zzz','ip':'127.0.0.8'}")));
        QTRY_COMPARE(till.role(), QStringLiteral("client"));
        QCOMPARE(log.count(QStringLiteral("[P2PDiscovery] Pesan dari 127.0.0.9 ditolak: waktu pengirim selisih")), 1);
    }

    // A heartbeat heard once is not taken again: replayed after its master
    // left, it neither makes the new master step down nor names a master
    // that is gone.
    void replayedHeartbeatIsRefused()
    {
        DiscoveryPeer &listener = *m_listener;
        DiscoveryTill gone(QStringLiteral("aaa"), QStringLiteral("127.0.0.2"), m_port);
        DiscoveryTill stays(QStringLiteral("bbb"), QStringLiteral("127.0.0.3"), m_port);
        gone.start();
        QTRY_COMPARE(gone.role(), QStringLiteral("master"));
        stays.start();
        QTRY_COMPARE(stays.role(), QStringLiteral("client"));
        QTRY_VERIFY(!stays.heartbeats.isEmpty());
        const QByteArray captured = listener.heartbeatsFrom(QStringLiteral("aaa")).last();
        gone.stop();
        QTRY_COMPARE_WITH_TIMEOUT(stays.role(), QStringLiteral("master"), 5000);
        const QStringList roles = stays.roles;
        LogCapture log;
        discoverySendFrom(QStringLiteral("127.0.0.9"), m_port, captured);
        QTRY_VERIFY(log.contains(QStringLiteral("datagram diulang")) || stays.role() != QStringLiteral("master"));
        QCOMPARE(stays.role(), QStringLiteral("master"));
        QCOMPARE(stays.roles, roles);
    }

    // A sender that floods the port is cut off before its datagrams cost a
    // signature check: of 500 hellos from one address a few get an answer.
    void floodingSenderIsCutOff()
    {
        DiscoveryPeer &listener = *m_listener;
        DiscoveryTill master(QStringLiteral("aaa"), QStringLiteral("127.0.0.2"), m_port);
        master.start();
        QTRY_COMPARE(master.role(), QStringLiteral("master"));
        QUdpSocket sender;
        QVERIFY(sender.bind(QHostAddress(QStringLiteral("127.0.0.9")), 0));
        const qsizetype before = listener.heartbeatsFrom(QStringLiteral("aaa")).size();
        LogCapture log;
        for (int batch = 0; batch < 25; ++batch) {
            for (int i = 0; i < 20; ++i)
                sender.writeDatagram(
                    discoverySigned(discoveryJson("{'type':'hello','deviceId':'zzz'}")), kLoopbackBroadcast, m_port);
            // Read before the next batch, so the socket's buffer never drops any.
            QCoreApplication::processEvents();
        }
        // Another sender is still heard: its refusal is logged once the flood was read.
        discoverySendFrom(QStringLiteral("127.0.0.8"), m_port,
            discoverySigned(discoveryJson("{'type':'hello','deviceId':'yyy'}"), QByteArray(32, '\x22')));
        QTRY_VERIFY(log.contains(QStringLiteral("[P2PDiscovery] Pesan dari 127.0.0.8 ditolak")));
        const qsizetype answers = listener.heartbeatsFrom(QStringLiteral("aaa")).size() - before;
        QVERIFY2(answers < 100, qPrintable(QString::number(answers)));
    }

    // A flood from hosts without the key, or from a key holder, costs the
    // master nothing: the till followed it, missed its heartbeats long
    // enough to elect again, and takes it back at its next heartbeat.
    //   junk: unsigned datagrams from the master's own address;
    //   forged sources: one each from more addresses than the till tracks;
    //   key holder: more fresh signed datagrams than the till remembers
    //   against replays, spread over many addresses, under more made-up ids
    //   than the till keeps budgets for, each sending a few.
    void masterIsHeardThroughAFlood_data()
    {
        QTest::addColumn<QString>("flood");
        QTest::addColumn<int>("addresses");
        QTest::addColumn<int>("each");
        QTest::addColumn<int>("ids");
        QTest::newRow("junk from the master's address") << "junk" << 1 << 100 << 0;
        QTest::newRow("junk from 1,100 forged sources") << "junk" << 1100 << 1 << 0;
        QTest::newRow("a key holder past both tables") << "signed" << 420 << 20 << 1100;
    }
    void masterIsHeardThroughAFlood()
    {
        QFETCH(QString, flood);
        QFETCH(int, addresses);
        QFETCH(int, each);
        QFETCH(int, ids);
        P2PDiscoveryService::Options options = discoveryOptions(QStringLiteral("127.0.0.3"), m_port, 10s);
        // Nothing refills within the test: what the flood spends stays spent,
        // and a made-up id that sent a few keeps its place to the end. The
        // master's one heartbeat is refilled by the time the till elects.
        options.ratePerSender = 1;
        DiscoveryTill till(QStringLiteral("ttt"), options);
        till.start();
        const QString master = QStringLiteral("127.0.0.2");
        const QByteArray beat = discoveryJson("{'type':'master_heartbeat','deviceId':'aaa','ip':'127.0.0.2'}");
        discoverySendFrom(master, m_port, discoverySigned(beat));
        QTRY_COMPARE(till.role(), QStringLiteral("client"));
        QTRY_COMPARE_WITH_TIMEOUT(till.role(), QStringLiteral("electing"), 5000);
        // The refusals' lines stay out of the test's output.
        LogCapture log;
        int sent = 0;
        for (int a = 0; a < addresses; ++a) {
            QUdpSocket sender;
            QVERIFY(sender.bind(
                QHostAddress(addresses == 1 ? master : QStringLiteral("127.0.%1.%2").arg(1 + a / 250).arg(a % 250 + 1)),
                0));
            for (int i = 0; i < each; ++i) {
                const QByteArray datagram = flood == u"junk"
                    ? discoveryJson("{'type':'master_heartbeat','deviceId':'000','ip':'127.0.0.9'}")
                    : discoverySigned(
                        discoveryJson("{'type':'hello','deviceId':'k") + QByteArray::number(sent % ids) + "\"}");
                QCOMPARE(sender.writeDatagram(datagram, kLoopbackBroadcast, m_port), datagram.size());
                // Read every few, so the socket's buffer never drops any.
                if (++sent % 20 == 0)
                    QCoreApplication::processEvents();
            }
        }
        discoverySendFrom(master, m_port, discoverySigned(beat));
        QTRY_COMPARE(till.role(), QStringLiteral("client"));
        QCOMPARE(till.service->masterDeviceId(), QStringLiteral("aaa"));
        QCOMPARE(till.service->masterAddress(), master);
    }

    // A master paired by its code that the till never heard gets a place
    // when made-up ids hold every one, and takes no more than one: a new
    // sender is still refused after it.
    void pairedMasterIsHeardWhenTheSenderTableIsFull()
    {
        P2PDiscoveryService::Options options = discoveryOptions(QStringLiteral("127.0.0.3"), m_port, 10s);
        // Every made-up id stays within the watchdog to the end.
        options.watchdog = 10s;
        DiscoveryTill till(QStringLiteral("ttt"), options);
        till.start();
        LogCapture log;
        QUdpSocket sender;
        QVERIFY(sender.bind(QHostAddress(QStringLiteral("127.0.0.9")), 0));
        for (int i = 0; i < 1100; ++i) {
            const QByteArray datagram
                = discoverySigned(discoveryJson("{'type':'hello','deviceId':'p") + QByteArray::number(i) + "\"}");
            QCOMPARE(sender.writeDatagram(datagram, kLoopbackBroadcast, m_port), datagram.size());
            if (i % 20 == 19)
                QCoreApplication::processEvents();
        }
        QCoro::waitFor(till.service->connectToKnownMaster(QStringLiteral("aaa"), QStringLiteral("127.0.0.2")));
        const auto beatOf = [](const char *id, const char *ip) {
            QByteArray text = "{'type':'master_heartbeat','deviceId':'" + QByteArray(id) + "','ip':'" + ip + "'}";
            return discoverySigned(text.replace('\'', '"'));
        };
        discoverySendFrom(QStringLiteral("127.0.0.2"), m_port, beatOf("aaa", "127.0.0.2"));
        QTRY_COMPARE(till.heartbeats, QStringList({ QStringLiteral("aaa@127.0.0.2") }));
        // A client takes any master it hears: this one would move it.
        discoverySendFrom(QStringLiteral("127.0.0.8"), m_port, beatOf("zzz", "127.0.0.8"));
        discoverySendFrom(QStringLiteral("127.0.0.2"), m_port, beatOf("aaa", "127.0.0.2"));
        QTRY_COMPARE(till.heartbeats.size(), 2);
        QCOMPARE(till.service->masterDeviceId(), QStringLiteral("aaa"));
        QVERIFY(till.masterChanges.isEmpty());
    }

    // A flood waits in the socket's buffer instead of holding the loop: one
    // turn reads no more than its share, and the turns after it read the rest,
    // with no datagram arriving in between to wake the socket again.
    void aTurnReadsABoundedShareOfAFlood()
    {
        const auto shared = discoveryTillWithShare(QStringLiteral("127.0.0.3"), m_port, 8);
        DiscoveryTill &till = *shared;
        // The till's own hello comes back to it: read it before counting.
        QTRY_COMPARE(till.keyReads, 2);
        LogCapture log;
        const int flood = 100;
        discoverySendJunk(QStringLiteral("127.0.0.9"), m_port, flood);
        int most = 0;
        int last = till.keyReads;
        for (int turn = 0; turn < 10000 && till.keyReads < 2 + flood; ++turn) {
            QCoreApplication::processEvents();
            most = std::max(most, till.keyReads - last);
            last = till.keyReads;
        }
        QCOMPARE(till.keyReads, 2 + flood);
        QVERIFY2(most <= 8, qPrintable(QString::number(most)));
    }

    // A stop while a flood waits beyond a turn's share leaves nothing
    // behind: the stopped till reads none of the rest and announces nothing
    // after "unknown", and a start on the same port hears a master again.
    void stopWithAFloodLeftToRead()
    {
        const auto shared = discoveryTillWithShare(QStringLiteral("127.0.9.30"), m_port, 4);
        DiscoveryTill &till = *shared;
        QTRY_COMPARE(till.keyReads, 2);
        LogCapture log;
        discoverySendJunk(QStringLiteral("127.0.9.31"), m_port, 40);
        for (int turn = 0; turn < 10000 && till.keyReads == 2; ++turn)
            QCoreApplication::processEvents();
        QVERIFY2(till.keyReads > 2 && till.keyReads < 2 + 40, qPrintable(QString::number(till.keyReads)));
        till.stop();
        const int readBeforeStop = till.keyReads;
        QTRY_COMPARE(till.roles, QStringList({ "electing", "unknown" }));
        for (int turn = 0; turn < 100; ++turn)
            QCoreApplication::processEvents();
        QCOMPARE(till.keyReads, readBeforeStop);
        QCOMPARE(till.roles, QStringList({ "electing", "unknown" }));
        QVERIFY(till.heartbeats.isEmpty() && till.masterChanges.isEmpty());

        till.start();
        discoverySendFrom(QStringLiteral("127.0.9.32"), m_port,
            discoverySigned(discoveryJson("{'type':'master_heartbeat','deviceId':'aaa','ip':'127.0.9.32'}")));
        QTRY_COMPARE(till.role(), QStringLiteral("client"));
        QCOMPARE(till.service->masterAddress(), QStringLiteral("127.0.9.32"));
    }

    void tillWithAnotherKeyStaysApart()
    {
        DiscoveryPeer &listener = *m_listener;
        DiscoveryTill ours(QStringLiteral("bbb"), QStringLiteral("127.0.0.2"), m_port);
        DiscoveryTill stranger(QStringLiteral("aaa"), QStringLiteral("127.0.0.3"), m_port, QByteArray(32, '\x22'));
        ours.start();
        stranger.start();
        QTRY_COMPARE(ours.role(), QStringLiteral("master"));
        QTRY_COMPARE(stranger.role(), QStringLiteral("master"));
        // Several of the stranger's heartbeats later, the larger id is still master.
        const qsizetype seen = listener.heartbeatsFrom(QStringLiteral("aaa")).size();
        QTRY_VERIFY(listener.heartbeatsFrom(QStringLiteral("aaa")).size() >= seen + 3);
        QCOMPARE(ours.roles, QStringList({ QStringLiteral("electing"), QStringLiteral("master") }));
    }

    void bindFailureLeavesDiscoveryStopped()
    {
        QUdpSocket holder;
        QVERIFY(holder.bind(QHostAddress(QHostAddress::AnyIPv4), 0, QUdpSocket::DontShareAddress));
        LogCapture log;
        DiscoveryTill till(QStringLiteral("aaa"), QStringLiteral("127.0.0.2"), holder.localPort());
        till.start();
        QVERIFY(!till.service->isRunning());
        QCOMPARE(till.role(), QStringLiteral("unknown"));
        QVERIFY(log.contains(QStringLiteral("[P2PDiscovery] Gagal bind UDP socket, discovery nonaktif: ")));
    }

    void ownAddress_data()
    {
        using Info = P2PDiscoveryService::InterfaceInfo;
        QTest::addColumn<QList<Info>>("interfaces");
        QTest::addColumn<QString>("expected");
        const QNetworkInterface::InterfaceFlags up
            = QNetworkInterface::IsUp | QNetworkInterface::IsRunning | QNetworkInterface::CanBroadcast;
        const Info loopback { QNetworkInterface::Loopback, up | QNetworkInterface::IsLoopBack,
            { QHostAddress(QStringLiteral("127.0.0.1")) } };
        const Info wired { QNetworkInterface::Ethernet, up,
            { QHostAddress(QStringLiteral("fe80::1")), QHostAddress(QStringLiteral("192.168.1.20")) } };
        const Info wifi { QNetworkInterface::Wifi, up, { QHostAddress(QStringLiteral("10.0.0.7")) } };
        const Info wifiDown { QNetworkInterface::Wifi, QNetworkInterface::InterfaceFlags(),
            { QHostAddress(QStringLiteral("10.0.0.8")) } };
        const Info publicWired { QNetworkInterface::Ethernet, up, { QHostAddress(QStringLiteral("203.0.113.5")) } };

        QTest::newRow("wifi before cable") << QList<Info> { loopback, wired, wifi } << QStringLiteral("10.0.0.7");
        QTest::newRow("cable only") << QList<Info> { loopback, wired } << QStringLiteral("192.168.1.20");
        QTest::newRow("wifi down") << QList<Info> { wifiDown, wired } << QStringLiteral("192.168.1.20");
        QTest::newRow("public address only") << QList<Info> { loopback, publicWired } << QString();
        QTest::newRow("nothing") << QList<Info> {} << QString();
    }

    void ownAddress()
    {
        QFETCH(QList<P2PDiscoveryService::InterfaceInfo>, interfaces);
        QFETCH(QString, expected);
        QCOMPARE(P2PDiscoveryService::chooseOwnAddress(interfaces), expected);
    }
};

QIV_TEST_CLASS(TestP2PDiscoveryService)
#include "tst_p2p_discovery_service.moc"
