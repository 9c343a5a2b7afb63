#include "p2p/p2p_tcp_server.h"
#include "p2p/peer_upgrade_request.h"
#include "support/test_registry.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QTcpSocket>
#include <QTest>

#include <algorithm>
#include <memory>
#include <vector>

#include <sys/socket.h>

namespace {

// Counts the connections the listening socket takes from the system's
// backlog, and the objects made for them once listening (each socket is
// made a child of the server).
class DoorCountingServer : public P2PTcpServer
{
public:
    using P2PTcpServer::P2PTcpServer;
    int taken = 0;
    int objectsMade = 0;

protected:
    void incomingConnection(qintptr handle) override
    {
        ++taken;
        P2PTcpServer::incomingConnection(handle);
    }
    void childEvent(QChildEvent *event) override
    {
        if (event->added() && isListening())
            ++objectsMade;
        P2PTcpServer::childEvent(event);
    }
};

const QHostAddress kDoorAddress(QStringLiteral("127.0.0.2"));

std::unique_ptr<QTcpSocket> doorConnect(quint16 port)
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(kDoorAddress, port);
    if (!socket->waitForConnected(5000))
        return nullptr;
    return socket;
}

} // namespace

class TestP2PTcpServer : public QObject
{
    Q_OBJECT

private slots:
    // Only a complete, well-formed request to upgrade "/ws" counts as a
    // till's request.
    void completeUpgradeRequest_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<bool>("complete");
        // As a till sends it.
        const QByteArray till = "GET /ws HTTP/1.1\r\nHost: 192.168.1.20:45822\r\nUpgrade: websocket\r\n"
                                "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                                "Origin: http://192.168.1.20:45822\r\nSec-WebSocket-Version: 13\r\n\r\n";
        const auto changed = [&till](const char *from, const char *to) { return QByteArray(till).replace(from, to); };
        QTest::newRow("nothing") << QByteArray() << false;
        QTest::newRow("one byte") << QByteArray("G") << false;
        QTest::newRow("a till's request") << till << true;
        QTest::newRow("and what follows it") << till + QByteArray::fromHex("818200000000") << true;
        QTest::newRow("header not ended") << till.chopped(2) << false;
        QTest::newRow("names and tokens in any case")
            << changed("Connection: Upgrade", "connection: keep-alive, UPGRADE").replace("websocket", "WebSocket")
            << true;
        QTest::newRow("with a query") << changed("/ws ", "/ws?v=2 ") << true;
        QTest::newRow("ping") << QByteArray("GET /ping HTTP/1.1\r\nHost: 192.168.1.20\r\n\r\n") << false;
        QTest::newRow("another path") << changed("/ws ", "/wss ") << false;
        QTest::newRow("POST") << changed("GET ", "POST ") << false;
        QTest::newRow("HTTP/1.0") << changed("HTTP/1.1", "HTTP/1.0") << false;
        QTest::newRow("no host") << changed("Host: 192.168.1.20:45822", "X-Host: a") << false;
        QTest::newRow("no upgrade among the connection tokens")
            << changed("Connection: Upgrade", "Connection: keep-alive") << false;
        QTest::newRow("upgrade to something else") << changed("Upgrade: websocket", "Upgrade: h2c") << false;
        QTest::newRow("a key of 15 bytes") << changed("dGhlIHNhbXBsZSBub25jZQ==", "dGhlIHNhbXBsZSBub25j") << false;
        QTest::newRow("a key not in base64")
            << changed("dGhlIHNhbXBsZSBub25jZQ==", "dGhlIHNhbXBsZSBub25*ZQ==") << false;
        QTest::newRow("version 8") << changed("Version: 13", "Version: 8") << false;
        QTest::newRow("a header line without a colon")
            << changed("Origin: http://192.168.1.20:45822", "Origin") << false;
        QTest::newRow("bare line feeds") << changed("\r\n", "\n").append("\r\n\r\n") << false;
    }
    void completeUpgradeRequest()
    {
        QFETCH(QByteArray, head);
        QFETCH(bool, complete);
        QCOMPARE(PeerUpgradeRequest::isComplete(head), complete);
    }

    // A burst of connects all finds room in the system's backlog while the
    // loop is busy elsewhere, and is then taken a bounded batch a turn.
    void aBurstWaitsInTheBacklog()
    {
        P2PTcpServer::Limits limits;
        limits.handshakeTimeout = std::chrono::milliseconds(120000);
        limits.acceptsPerTurn = 8;
        DoorCountingServer server(limits);
        QVERIFY(server.listen(kDoorAddress, 0));
        // Taken on as the HTTP layer takes them.
        connect(&server, &QTcpServer::newConnection, this, [&server] {
            while (QTcpSocket *socket = server.nextPendingConnection())
                socket->deleteLater();
        });
        const int burst = 120;
        std::vector<std::unique_ptr<QTcpSocket>> waiting;
        for (int i = 0; i < burst; ++i) {
            auto socket = doorConnect(server.serverPort());
            QVERIFY2(socket, qPrintable(QString::number(i)));
            waiting.push_back(std::move(socket));
        }
        int most = 0;
        for (int turn = 0; turn < 10000 && server.taken < burst; ++turn) {
            const int before = server.taken;
            QCoreApplication::processEvents();
            most = std::max(most, server.taken - before);
        }
        QCOMPARE(server.taken, burst);
        QVERIFY2(most <= 8, qPrintable(QString::number(most)));
    }

    // A connect flood opens connections and closes them before a byte: those
    // are closed as they are taken, with no socket object made and nothing
    // handed to the HTTP layer, yet still count against a turn's batch. A till that
    // sent its request and then closed its side, and one that has not spoken
    // yet, are handed on as before.
    void connectionsClosedUnusedNeverReachTheHttpLayer()
    {
        P2PTcpServer::Limits limits;
        limits.handshakeTimeout = std::chrono::milliseconds(120000);
        limits.acceptsPerTurn = 4;
        DoorCountingServer server(limits);
        QVERIFY(server.listen(kDoorAddress, 0));
        std::vector<QTcpSocket *> handed;
        connect(&server, &QTcpServer::newConnection, this, [&] {
            while (QTcpSocket *socket = server.nextPendingConnection())
                handed.push_back(socket);
        });

        // All queued before the server takes any.
        const QByteArray request = "GET /ws HTTP/1.1\r\nHost: 127.0.0.2\r\n\r\n";
        std::vector<std::unique_ptr<QTcpSocket>> live;
        const int closed = 30;
        for (int i = 0; i < closed; ++i) {
            if (i == closed / 2) {
                auto till = doorConnect(server.serverPort());
                QVERIFY(till);
                till->write(request);
                QVERIFY(till->waitForBytesWritten(5000));
                QCOMPARE(::shutdown(int(till->socketDescriptor()), SHUT_WR), 0);
                live.push_back(std::move(till));
            }
            auto gone = doorConnect(server.serverPort());
            QVERIFY(gone);
            gone->disconnectFromHost();
            QCOMPARE(gone->state(), QAbstractSocket::UnconnectedState);
        }
        auto silent = doorConnect(server.serverPort());
        QVERIFY(silent);
        live.push_back(std::move(silent));

        const int all = closed + int(live.size());
        int most = 0;
        for (int turn = 0; turn < 10000 && server.taken < all; ++turn) {
            const int before = server.taken;
            QCoreApplication::processEvents();
            most = std::max(most, server.taken - before);
        }
        QCOMPARE(server.taken, all);
        QVERIFY2(most <= 4, qPrintable(QString::number(most)));
        QCOMPARE(server.objectsMade, 2);
        QCOMPARE(int(handed.size()), 2);
        // The till's request is there to read, though its side has closed.
        const auto hasRequest = [&handed, &request] {
            return std::any_of(handed.begin(), handed.end(),
                [&request](QTcpSocket *socket) { return socket->peek(request.size() + 1) == request; });
        };
        QTRY_VERIFY(hasRequest());
    }
};

QIV_TEST_CLASS(TestP2PTcpServer)
#include "tst_p2p_tcp_server.moc"
