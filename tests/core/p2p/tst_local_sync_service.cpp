/*
 * Runs several tills inside one process, with loopback addresses of their own, and checks how peer
 * sync elects a master, passes events on, accepts pairing codes and keeps strangers out. A test
 * makes its tills with till(), which sets mode and key, and then calls start(), which applies the
 * mode; roles and links settle later, so they are polled for. Tills of one test share their ports
 * and usually the outlet key, which is what makes them one group. Tests of single rules keep the
 * mode "off" and hand wire messages directly to the service, so no network takes part.
 */
#include "p2p/local_sync_service.h"
#include "p2p/p2p_wire_event.h"
#include "services/outlet_local_data.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/database_stores.h"
#include "support/log_capture.h"
#include "support/peer_till.h"
#include "support/seed_sql.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>
#include <QWebSocket>
#include <QWebSocketServer>

#include <memory>

namespace {

// Used as the default key by till(), so tills made without other wishes belong to the same group.
// Tests that need a stranger or a new till pass another key or an empty one.
const QByteArray kOutletKey = QByteArray(32, '\x5a');

// JSON written with single quotes, which become double quotes.
QString syncJson(const char *text)
{
    // The replacement covers the whole text, so a value cannot contain an apostrophe. A %1
    // survives it and can be filled in afterwards with arg(), as the pairing rows do.
    return QString::fromUtf8(QByteArray(text).replace('\'', '"'));
}

// Order "O1" and product "P1" are the ones the seeded tills know; the item id is the part that
// varies, so a test can tell one added line from another.
OrderedJson addedPayload(const QString &itemId)
{
    OrderedJson payload = OrderedJson::object();
    payload["orderId"] = "O1";
    payload["cashierName"] = "Rina";
    OrderedJson line = OrderedJson::object();
    line["itemId"] = itemId.toStdString();
    line["productId"] = "P1";
    line["price"] = 11000.0;
    line["quantity"] = 1.0;
    payload["items"] = OrderedJson::array({ line });
    return payload;
}

// A host without the key at 127.0.0.9, on the master's server port: each
// till that links to it is passed on to the real master, texts both ways.
struct ChallengeRelay
{
    QWebSocketServer server { QStringLiteral("relay"), QWebSocketServer::NonSecureMode };
    // Owns both ends of a relayed connection. It is declared after the server and is therefore
    // destroyed first, so the accepted sockets, which Qt makes children of the server, are gone
    // before the server would delete them itself.
    std::vector<std::unique_ptr<QWebSocket>> sockets;
    int tills = 0;
    // Counts the texts that go from a till towards the master, without looking at what they
    // contain.
    int answersPassed = 0;
    bool masterClosed = false;

    ChallengeRelay(quint16 port, const QUrl &master)
    {
        // A pairing code carries an address but no port, so the relay can be reached by a till
        // only when it listens on the port the master also uses.
        server.listen(QHostAddress(QStringLiteral("127.0.0.9")), port);
        QObject::connect(&server, &QWebSocketServer::newConnection, &server, [this, master] {
            QWebSocket *till = server.nextPendingConnection();
            sockets.emplace_back(till);
            ++tills;
            auto *upstream = new QWebSocket;
            sockets.emplace_back(upstream);
            // The receiving socket is the context of the connection, so the forwarding ends when
            // that socket is destroyed and does not call into a dead object.
            QObject::connect(upstream, &QWebSocket::textMessageReceived, till,
                [till](const QString &text) { till->sendTextMessage(text); });
            QObject::connect(till, &QWebSocket::textMessageReceived, upstream, [this, upstream](const QString &text) {
                ++answersPassed;
                upstream->sendTextMessage(text);
            });
            QObject::connect(upstream, &QWebSocket::disconnected, upstream, [this] { masterClosed = true; });
            // Opened after the handlers are connected, so a message the master sends as soon as
            // the link is up is passed on too.
            upstream->open(master);
        });
    }
};

} // namespace

class TestLocalSyncService : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Shared by the tills of one test, because discovery and links work only between tills that
    // use the same ports.
    PeerTill::Ports m_ports;
    // Goes up with each till made, so even a second till with the same device id gets a new
    // database file. What such a till still knows must come from the secret store it was given.
    int m_files = 0;

    std::unique_ptr<PeerTill> till(const QString &id, const QString &address, const QString &mode,
        std::shared_ptr<MemorySecretStore> secrets = nullptr, const QByteArray &key = kOutletKey)
    {
        auto made = std::make_unique<PeerTill>(
            id, address, m_ports, m_dir.filePath(QStringLiteral("till%1.db").arg(++m_files)), std::move(secrets));
        made->setMode(mode);
        // An empty key leaves the till without one from the test: it then uses what its secret
        // store holds or makes its own when it starts.
        if (!key.isEmpty())
            made->setKey(key);
        return made;
    }
    // Waits until the mode has been applied, but not for the election or for a link, which is why
    // callers poll for role() and isOpen().
    static void start(PeerTill &peer) { QCoro::waitFor(peer.sync.evaluateAndApply()); }
    // Sorted by device and sequence number, so tests can rely on the row order. A failed read
    // gives an empty list, which a test that expects rows reports as a wrong count.
    static QList<QVariantMap> events(PeerTill &peer)
    {
        return peer.database.database()
            ->prepare("SELECT * FROM p2p_sync_events ORDER BY deviceId, localSeq")
            .fetchAllMaps()
            .valueOr({});
    }

private Q_SLOTS:
    // New ports for each test and data row keep late packets and closing sockets of one from
    // reaching the tills of the next.
    void init() { m_ports = PeerTill::freePorts(); }

    // A master and two clients: an event made on one client is stored and
    // applied on the master and relayed to the other client; the origin
    // ignores its own event coming back.
    void eventsTravelThroughTheMaster()
    {
        auto a = till(QStringLiteral("aaa"), QStringLiteral("127.0.0.2"), QStringLiteral("manual"));
        auto b = till(QStringLiteral("bbb"), QStringLiteral("127.0.0.3"), QStringLiteral("manual"));
        auto c = till(QStringLiteral("ccc"), QStringLiteral("127.0.0.4"), QStringLiteral("manual"));
        // All three start with order "O1" at revision 1, so a revision of 2 later means that
        // exactly one event was applied.
        for (PeerTill *peer : { a.get(), b.get(), c.get() })
            peer->seedHeldOrder();
        // The first till is started alone and must be master before the others begin; starting
        // them together would leave it to the election which one wins.
        start(*a);
        QTRY_COMPARE(a->sync.role(), QStringLiteral("master"));
        QVERIFY(a->server.isRunning());
        start(*b);
        start(*c);
        QTRY_VERIFY(b->client.isOpen() && c->client.isOpen());
        QCOMPARE(c->sync.role(), QStringLiteral("client"));

        QCoro::waitFor(c->sync.emitEvent(QStringLiteral("item_added"), addedPayload(QStringLiteral("n1"))));
        // The event came from client c, so a receives it directly while b can get it only by the
        // master's relay. Both go from revision 1 to 2.
        QTRY_COMPARE(a->revisionOf(QStringLiteral("O1")), 2);
        QTRY_COMPARE(b->revisionOf(QStringLiteral("O1")), 2);
        QCOMPARE(c->lastLocalSeq(), 1);
        // The log keeps one row for the event, with origin "local". A relayed copy stored again
        // would appear as a "peer" row next to it.
        QCOMPARE(c->eventCount(QStringLiteral("local")), 1);
        for (PeerTill *peer : { a.get(), b.get() }) {
            const QList<QVariantMap> logged = events(*peer);
            QCOMPARE(logged.size(), 1);
            QCOMPARE(logged.first().value("origin").toString(), QStringLiteral("peer"));
            QCOMPARE(logged.first().value("deviceId").toString(), QStringLiteral("ccc"));
            // The payload is compared as text, so the relay must keep the order of the keys and
            // the form of the numbers as well as the values.
            QCOMPARE(logged.first().value("payload").toString(), JsonUtil::dumpString(addedPayload("n1")));
        }
        // The master's own event reaches both clients.
        QCoro::waitFor(a->sync.emitEvent(QStringLiteral("item_voided"),
            P2PEventProcessor::buildItemVoidedPayload(
                {}, QStringLiteral("n1"), QStringLiteral("O1"), QStringLiteral("Dibatalkan"), 1.0)));
        // The void takes back line "n1", which b added from the first event, so its revision goes
        // from 2 to 3.
        QTRY_COMPARE(b->revisionOf(QStringLiteral("O1")), 3);
        QTRY_COMPARE(c->eventCount(QStringLiteral("peer")), 1);
        // emitEvent() records and sends an event but does not apply it to the sender's own order,
        // so c has no line "n1" to void and stays at revision 1.
        QCOMPARE(c->revisionOf(QStringLiteral("O1")), 1); // its own line n1 was never journalled here
        QCOMPARE(c->eventCount(QStringLiteral("local")), 1);

        // The same (deviceId, localSeq) again is neither stored nor applied twice.
        P2PEvent again;
        // The id is new while device and sequence number repeat, so the copy can be recognised by
        // that pair alone. It carries another line, "n2", and would raise the revision if it were
        // applied.
        again.id = QStringLiteral("dup");
        again.deviceId = QStringLiteral("ccc");
        again.localSeq = 1;
        again.eventType = QStringLiteral("item_added");
        again.payload = addedPayload(QStringLiteral("n2"));
        again.createdAt = QDateTime::currentDateTime();
        a->sync.handleWireMessage(QString::fromUtf8(P2PWireEvent::text(again)));
        // Still 2: the master's own void above was sent out and not applied here, and the repeated
        // event changed nothing.
        QCOMPARE(a->revisionOf(QStringLiteral("O1")), 2);
        QCOMPARE(a->eventCount(QStringLiteral("peer")), 1);
    }

    void offStopsAndDropsEvents()
    {
        auto a = till(QStringLiteral("aaa"), QStringLiteral("127.0.0.2"), QStringLiteral("manual"));
        start(*a);
        QVERIFY(a->sync.isRunning());
        // With no other till to hear from, the role just after starting is not yet decided.
        QCOMPARE(a->discovery.role(), QStringLiteral("electing"));
        // Events are recorded while sync is running even if nobody is linked, so the number goes
        // to 1 with no peer around.
        QCoro::waitFor(a->sync.emitEvent(QStringLiteral("item_added"), addedPayload(QStringLiteral("n1"))));
        QCOMPARE(a->lastLocalSeq(), 1);

        a->setMode(QStringLiteral("off"));
        // Capturing begins before the mode is applied again, because the message about stopping is
        // written during that call.
        LogCapture log;
        start(*a);
        QVERIFY(!a->sync.isRunning());
        QCOMPARE(a->sync.role(), QStringLiteral("unknown"));
        QVERIFY(log.contains(QStringLiteral("[LocalSyncService] P2P dihentikan.")));
        QCoro::waitFor(a->sync.emitEvent(QStringLiteral("item_added"), addedPayload(QStringLiteral("n2"))));
        // The second event was dropped and used up no number, so there is no gap in the sequence
        // when sync is switched on again.
        QCOMPARE(a->lastLocalSeq(), 1);

        // A mode text it does not know counts as "off".
        a->setMode(QStringLiteral("always"));
        // Calls startP2P() directly to show that it checks the mode itself and does not rely on
        // evaluateAndApply() having done so.
        QCoro::waitFor(a->sync.startP2P());
        QVERIFY(!a->sync.isRunning());
        QVERIFY(log.contains(QStringLiteral("[LocalSyncService] startP2P dilewati — p2pEnabled masih OFF.")));
    }

    void autoFollowsTheConnection()
    {
        auto a = till(QStringLiteral("aaa"), QStringLiteral("127.0.0.2"), QStringLiteral("auto"));
        start(*a);
        // In "auto" the service sets itself up but stays idle while the till is online. It starts
        // when the connection goes and stops when it is back, with no further call from the test.
        QVERIFY(a->sync.isInitialised());
        QVERIFY(!a->sync.isRunning());
        a->setOnline(false);
        QTRY_VERIFY(a->sync.isRunning());
        a->setOnline(true);
        QTRY_VERIFY(!a->sync.isRunning());
    }

    void localEventsAreNumberedInOrder()
    {
        auto a = till(QStringLiteral("aaa"), QStringLiteral("127.0.0.2"), QStringLiteral("off"));
        // Numbering needs init() but no running sync: the mode is "off" here and the two events
        // are still recorded as 1 and 2.
        QCoro::waitFor(a->sync.init());
        const Result<P2PEvent> first = a->sync.recordLocalEventNow(QStringLiteral("item_added"), addedPayload("n1"));
        const Result<P2PEvent> second = a->sync.recordLocalEventNow(QStringLiteral("item_added"), addedPayload("n2"));
        QVERIFY(first && second);
        QCOMPARE(first->localSeq, 1);
        QCOMPARE(second->localSeq, 2);
        QCOMPARE(first->deviceId, QStringLiteral("aaa"));
        for (const QVariantMap &row : events(*a)) {
            QCOMPARE(row.value("origin").toString(), QStringLiteral("local"));
            // An event made on this till gets the same time for both columns, because there is no
            // later moment at which it arrives and is applied.
            QCOMPARE(row.value("createdAt"), row.value("appliedAt"));
        }
    }

    // A message can end in three ways: ignored without a word, refused with a log line, or stored.
    // "logged" is a piece of the expected log line, and an empty text means that no failure may be
    // logged.
    void incomingMessages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("logged");
        // The till under test is "aaa", so this is its own event coming back, and it is dropped
        // quietly.
        QTest::newRow("own device") << syncJson("{'deviceId':'aaa','localSeq':7,'payload':{}}") << false << "";
        QTest::newRow("no sequence") << syncJson("{'deviceId':'ccc','payload':{}}") << false << "";
        // The number must be a JSON number; the text '7' is not converted but reported as an
        // error.
        QTest::newRow("sequence as text")
            << syncJson("{'deviceId':'ccc','localSeq':'7','payload':{}}") << false << "localSeq bukan bilangan bulat";
        QTest::newRow("no payload") << syncJson("{'deviceId':'ccc','localSeq':7}") << false << "payload";
        QTest::newRow("not JSON") << QStringLiteral("{deviceId") << false << "Gagal proses pesan masuk: ";
        // The event type is unknown, yet the message is stored. The missing id and time are filled
        // in on arrival.
        QTest::newRow("no id and no time")
            << syncJson("{'deviceId':'ccc','localSeq':7,'eventType':'x','payload':{}}") << true << "";
    }
    void incomingMessages()
    {
        QFETCH(QString, text);
        QFETCH(bool, stored);
        QFETCH(QString, logged);
        auto a = till(QStringLiteral("aaa"), QStringLiteral("127.0.0.2"), QStringLiteral("off"));
        QCoro::waitFor(a->sync.init());
        LogCapture log;
        // Handed straight to the handler a socket would feed, so the result does not depend on a
        // link or on timing.
        a->sync.handleWireMessage(text);
        const QList<QVariantMap> rows = events(*a);
        QCOMPARE(rows.size(), stored ? 1 : 0);
        if (stored) {
            // 36 characters is the length of a UUID written with hyphens and without braces, which
            // shows that an id was generated.
            QCOMPARE(rows.first().value("id").toString().size(), 36);
            QVERIFY(!rows.first().value("createdAt").toString().isEmpty());
        }
        if (!logged.isEmpty())
            QVERIFY(
                log.contains(QStringLiteral("[LocalSyncService] Gagal proses pesan masuk: ")) && log.contains(logged));
        else
            QVERIFY(!log.contains(QStringLiteral("Gagal proses pesan masuk")));
    }

    // An event is applied once, whichever way it comes again: the master's
    // relay of what already arrived, the same id under a new sequence
    // number, or again after its application failed (here: the order was
    // not in this till's journal yet when it first came).
    void eventIsAppliedOnce_data()
    {
        // "revision" and "stock" are the values after both deliveries. The seeded order starts at
        // revision 1 and product "P1" at a stock of 10; the void gives one unit back.
        QTest::addColumn<qint64>("secondSeq");
        QTest::addColumn<bool>("firstFails");
        QTest::addColumn<int>("revision");
        QTest::addColumn<double>("stock");
        // Applied once, the void makes revision 2 and stock 11. A second application would show up
        // as more than that.
        QTest::newRow("relayed copy") << qint64(1) << false << 2 << 11.0;
        QTest::newRow("new sequence") << qint64(2) << false << 2 << 11.0;
        // The first delivery finds no order and fails. The event is in the log by then, so the
        // second delivery is not applied either, and the values stay at 1 and 10.
        QTest::newRow("failed, then again") << qint64(1) << true << 1 << 10.0;
        QTest::newRow("failed, then new sequence") << qint64(2) << true << 1 << 10.0;
    }
    void eventIsAppliedOnce()
    {
        QFETCH(qint64, secondSeq);
        QFETCH(bool, firstFails);
        QFETCH(int, revision);
        QFETCH(double, stock);
        auto b = till(QStringLiteral("bbb"), QStringLiteral("127.0.0.3"), QStringLiteral("off"));
        QCoro::waitFor(b->sync.init());
        if (!firstFails)
            b->seedHeldOrder();
        P2PEvent voided;
        voided.id = QStringLiteral("void-1");
        voided.deviceId = QStringLiteral("ccc");
        voided.localSeq = 1;
        voided.eventType = QStringLiteral("item_voided");
        voided.payload = P2PEventProcessor::buildItemVoidedPayload(
            {}, QStringLiteral("L1"), QStringLiteral("O1"), QStringLiteral("Dibatalkan"), 1.0);
        voided.createdAt = QDateTime::currentDateTime();
        b->sync.handleWireMessage(QString::fromUtf8(P2PWireEvent::text(voided)));
        // Seeding the order now removes the cause of the first failure, so the second delivery
        // would succeed if it were tried.
        if (firstFails)
            b->seedHeldOrder();
        voided.localSeq = secondSeq;
        b->sync.handleWireMessage(QString::fromUtf8(P2PWireEvent::text(voided)));
        QCOMPARE(b->revisionOf(QStringLiteral("O1")), revision);
        QCOMPARE(b->stockOf(QStringLiteral("P1")), stock);
        // One row remains even when the sequence number differs, because the repeated id is
        // recognised too.
        QCOMPARE(b->eventCount(QStringLiteral("peer")), 1);
    }

    // Each code has one thing wrong, so the answer shows which check refused it. The rows that get
    // as far as the address carry a complete key.
    void pairingMessages_data()
    {
        const QString key = PeerOutletKey::encode(kOutletKey);
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("running");
        QTest::addColumn<QString>("message");
        QTest::newRow("not a master") << syncJson("{'p2pMaster':false}") << true << "QR ini bukan QR pairing Master.";
        QTest::newRow("ip null") << syncJson("{'p2pMaster':true,'deviceId':'bbb','ip':null,'key':'%1'}").arg(key)
                                 << true << "QR tidak lengkap/rusak.";
        QTest::newRow("no key") << syncJson("{'p2pMaster':true,'deviceId':'bbb','ip':'127.0.0.3'}") << true
                                << "QR tidak lengkap/rusak.";
        QTest::newRow("short key") << syncJson("{'p2pMaster':true,'deviceId':'bbb','ip':'127.0.0.3','key':'AAAA'}")
                                   << true << "QR tidak lengkap/rusak.";
        QTest::newRow("public address")
            << syncJson("{'p2pMaster':true,'deviceId':'bbb','ip':'8.8.8.8','key':'%1'}").arg(key) << true
            << "QR tidak valid: alamat Master bukan alamat jaringan lokal";
        // The code itself is in order here, with a local address and a full key; it is refused
        // because sync is off.
        QTest::newRow("stopped")
            << syncJson("{'p2pMaster':true,'deviceId':'bbb','ip':'192.168.1.9','key':'%1'}").arg(key) << false
            << "Aktifkan dulu toggle Sinkron Lokal sebelum pairing.";
        // Just the beginning of the answer is given, since the text after it describes the parse
        // error. The comparison below uses startsWith() for this reason.
        QTest::newRow("not JSON") << QStringLiteral("hello") << true << "QR tidak valid: ";
    }
    void pairingMessages()
    {
        QFETCH(QString, code);
        QFETCH(bool, running);
        QFETCH(QString, message);
        // The till gets a key other than the one in the codes, so a refused code that still
        // changed the key would be noticed.
        auto a = till(QStringLiteral("aaa"), QStringLiteral("127.0.0.2"),
            running ? QStringLiteral("manual") : QStringLiteral("off"), nullptr, QByteArray(32, '\x01'));
        start(*a);
        QCOMPARE(a->sync.isRunning(), running);
        const std::optional<QString> answer = QCoro::waitFor(a->sync.pairWithScannedQr(code));
        QVERIFY(answer);
        QVERIFY2(answer->startsWith(message), qPrintable(*answer));
        // A refused code leaves the running till's key as it was. With the mode "off" the key is
        // not loaded at all, and bytes() is empty.
        QCOMPARE(a->key.bytes(), running ? QByteArray(32, '\x01') : QByteArray());
    }

    void addressRule_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("local");
        for (const char *address :
            { "10.1.2.3", "172.16.0.1", "172.31.255.255", "192.168.0.10", "169.254.3.4", "127.0.0.2" })
            QTest::newRow(address) << QString::fromLatin1(address) << true;
        // The rule takes IPv4 addresses in digits: an IPv6 address, a host name and an empty text
        // are refused, even where they might lead to a machine nearby.
        for (const char *address : { "172.32.0.1", "8.8.8.8", "11.0.0.1", "fe80::1", "kasir-1", "" })
            QTest::newRow(address) << QString::fromLatin1(address) << false;
    }
    void addressRule()
    {
        QFETCH(QString, address);
        QFETCH(bool, local);
        QCOMPARE(LocalSyncService::isLocalNetworkAddress(address), local);
    }

    // A till with a key of its own stays a group of its own, until it scans
    // the master's code; then it joins, also after a restart, with no scan.
    void pairingJoinsTheMastersGroup()
    {
        auto a = till(QStringLiteral("aaa"), QStringLiteral("127.0.0.2"), QStringLiteral("manual"));
        start(*a);
        QTRY_COMPARE(a->sync.role(), QStringLiteral("master"));
        // Held by the test as well as by the till, so what the till stores here is still there
        // after the till has been destroyed.
        auto secrets = std::make_shared<MemorySecretStore>();
        auto d = till(QStringLiteral("ddd"), QStringLiteral("127.0.0.5"), QStringLiteral("manual"), secrets, {});
        QStringList rolesOfD;
        // Connected before the start, so a short spell as client during the election would be
        // recorded too and not slip between two polls.
        connect(&d->sync, &LocalSyncService::roleChanged, this, [&rolesOfD](const QString &role) { rolesOfD << role; });
        start(*d);
        QCOMPARE(d->key.bytes().size(), 32); // made its own
        // Till a is already master on the same ports, but its messages are signed with another
        // key, so d does not follow it and becomes master of its own group.
        QTRY_COMPARE(d->sync.role(), QStringLiteral("master"));
        QVERIFY(!rolesOfD.contains(QStringLiteral("client")));

        const QString code = a->sync.buildPairingQrPayload();
        QCOMPARE(code,
            QStringLiteral(R"({"p2pMaster":true,"deviceId":"aaa","ip":"127.0.0.2","key":"%1"})")
                .arg(PeerOutletKey::encode(kOutletKey)));
        // An empty optional means success; a refused code gives the text to show to the user.
        QCOMPARE(QCoro::waitFor(d->sync.pairWithScannedQr(code)), std::nullopt);
        QCOMPARE(d->key.bytes(), kOutletKey);
        QTRY_COMPARE(d->sync.role(), QStringLiteral("client"));
        QTRY_VERIFY(d->client.isOpen());

        // The old till must be gone before the new one takes the same address and ports. The new
        // one gets a new database file, so the group's key can have come only from the secret
        // store.
        d.reset();
        auto again = till(QStringLiteral("ddd"), QStringLiteral("127.0.0.5"), QStringLiteral("manual"), secrets, {});
        start(*again);
        QTRY_COMPARE(again->sync.role(), QStringLiteral("client"));
        QTRY_VERIFY(again->client.isOpen());
    }

    void clientLinkFollowsItsMaster()
    {
        auto a = till(QStringLiteral("aaa"), QStringLiteral("127.0.0.2"), QStringLiteral("manual"));
        auto b = till(QStringLiteral("bbb"), QStringLiteral("127.0.0.3"), QStringLiteral("manual"));
        start(*a);
        QTRY_COMPARE(a->sync.role(), QStringLiteral("master"));
        start(*b);
        QTRY_VERIFY(b->client.isOpen());
        // A link that dropped comes back at the next heartbeat.
        QCoro::waitFor(b->client.disconnect());
        QVERIFY(!b->client.isLinked());
        // Nothing in the test asks for the link again: b still knows its master and opens it anew
        // when the next heartbeat comes in.
        QTRY_VERIFY(b->client.isOpen());
        // Another master without a change of role moves the link.
        Q_EMIT b->discovery.masterChanged(QStringLiteral("eee"), QStringLiteral("127.0.0.6"));
        // No till lives at this address, so the test checks where the link points and does not
        // wait for it to open.
        QTRY_COMPARE(b->client.linkedAddress(), QStringLiteral("127.0.0.6"));
    }

    // A host without the key cannot get a link to the master by passing the
    // master's challenge to a till and the till's answer back: a heartbeat
    // names no address for it to take (its source address is the host's
    // word), and a till sent there by a pairing code answers for the master
    // it meant, which the real master refuses.
    void relayedChallengeOpensNoLink_data()
    {
        // Names the way in which the host without the key tries to draw the till to its own
        // address.
        QTest::addColumn<QString>("lure");
        QTest::newRow("heartbeat without an address") << "heartbeat";
        QTest::newRow("pairing code naming another master") << "pairing";
    }
    void relayedChallengeOpensNoLink()
    {
        QFETCH(QString, lure);
        // Just the server part of a master, without discovery, so it sends no heartbeats and the
        // till hears none but the one this test sends.
        P2PServerService master(P2PServerService::Collaborators {
                                    [] { return kOutletKey; }, [] { return QDateTime::currentMSecsSinceEpoch(); } },
            P2PServerService::Options { QHostAddress(QStringLiteral("127.0.0.2")), m_ports.server });
        QVERIFY(QCoro::waitFor(master.start(QStringLiteral("aaa"))));
        ChallengeRelay relay(m_ports.server, QUrl(QStringLiteral("ws://127.0.0.2:%1/ws").arg(m_ports.server)));
        QVERIFY(relay.server.isListening());
        auto t = till(QStringLiteral("ttt"), QStringLiteral("127.0.0.3"), QStringLiteral("manual"));
        start(*t);
        QVERIFY(t->discovery.isRunning());
        if (lure == u"heartbeat") {
            // The master's own heartbeat, as a host on the network may have
            // heard it first, sent on from the host's address.
            PeerMessageAuth auth;
            // Signed with the real key, because the host is passing on a message the master made.
            // The "ip" is null within the signed text, so the host cannot add an address without
            // spoiling the signature.
            const QByteArray beat
                = auth.sign(QByteArrayLiteral(R"({"type":"master_heartbeat","deviceId":"aaa","ip":null,"nonce":")")
                        + PeerMessageAuth::newNonce() + "\"}",
                    kOutletKey, QDateTime::currentMSecsSinceEpoch());
            QUdpSocket host;
            // Binding fixes the source address of the packet to the relay's address, the very one
            // the till must not take as the master's.
            QVERIFY(host.bind(QHostAddress(QStringLiteral("127.0.0.9")), 0));
            host.writeDatagram(beat, QHostAddress(QStringLiteral("127.255.255.255")), m_ports.discovery);
            // The till accepts that a master "aaa" exists and becomes client, but it has no signed
            // address and therefore opens no link.
            QTRY_COMPARE(t->sync.role(), QStringLiteral("client"));
            QCOMPARE(t->discovery.masterDeviceId(), QStringLiteral("aaa"));
            QVERIFY(!t->client.isLinked());
        } else {
            // The address is the relay's and the device is "xxx", while the master behind the
            // relay is "aaa". The till's answer is made for "xxx" and does not fit there.
            const QString code = QStringLiteral(R"({"p2pMaster":true,"deviceId":"xxx","ip":"127.0.0.9","key":"%1"})")
                                     .arg(PeerOutletKey::encode(kOutletKey));
            QCOMPARE(QCoro::waitFor(t->sync.pairWithScannedQr(code)), std::nullopt);
            // Waits for proof that the till really answered and the answer was passed on; without
            // it, the zero clients below could mean that nothing had happened yet.
            QTRY_VERIFY(relay.answersPassed > 0);
            QTRY_VERIFY(relay.masterClosed);
        }
        QCOMPARE(master.clientCount(), 0);
    }

    // The outlet switch takes the key with the outlet's data and keeps the
    // peer tables; peer sync starts again with a new key at the next evaluation.
    void outletSwitchForgetsTheKey()
    {
        auto a = till(QStringLiteral("aaa"), QStringLiteral("127.0.0.2"), QStringLiteral("manual"));
        start(*a);
        // Leaves one local event with number 1, so there is something to show that the switch
        // keeps the log and its numbering.
        QCoro::waitFor(a->sync.emitEvent(QStringLiteral("item_added"), addedPayload(QStringLiteral("n1"))));
        SeedSql::exec(a->database, "INSERT INTO p2p_peers (deviceId, role) VALUES ('zzz', 'client')");
        DatabaseStores stores(a->database);
        // The key is outside the database, so the wipe gets this callback to have it forgotten and
        // sync stopped.
        OutletLocalData outlet(a->database, stores.outletData(), [&a] { return a->sync.forgetOutletKey(); });
        QVERIFY(QCoro::waitFor(outlet.wipeForNewOutlet()).isOk());
        // Both places are checked: the stored secret and the copy in memory. A key left in either
        // could put the till back into the old outlet's group.
        QVERIFY(!a->secrets->m_values.contains(QString::fromLatin1(PeerMessageAuth::kSecretName)));
        QVERIFY(a->key.bytes().isEmpty());
        QVERIFY(!a->sync.isRunning());
        QCOMPARE(a->eventCount(QStringLiteral("local")), 1);
        QCOMPARE(a->lastLocalSeq(), 1);
        QCOMPARE(a->sync.knownPeers().size(), 1);

        // Set once more before the evaluation, so the restart below does not depend on what the
        // wipe did to the setting.
        a->setMode(QStringLiteral("manual"));
        start(*a);
        QVERIFY(a->sync.isRunning());
        QCOMPARE(a->key.bytes().size(), 32);
        // The new key has the full 32 bytes but differs from the old one, so this till and the
        // tills of the former outlet no longer accept each other.
        QVERIFY(a->key.bytes() != kOutletKey);
    }
};

// The moc output is included after the class because Q_OBJECT is used in a .cpp file and no header
// carries the declaration.
QIV_TEST_CLASS(TestLocalSyncService)
#include "tst_local_sync_service.moc"
