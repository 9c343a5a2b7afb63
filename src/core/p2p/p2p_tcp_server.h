#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

#include <chrono>

class QTimer;

// Listening socket of the master's peer port. The tills of an outlet share
// their network with guests' phones, and every open connection holds a file
// descriptor the till needs for its database and its printers. So a
// connection gets a deadline from accept to the end of its link handshake
// (the HTTP upgrade and the answer to the master's challenge), the open
// connections are capped overall and per address, and one that sends more
// than kMaxHeaderBytes before its upgrade is cut: the HTTP layer buffers a
// whole request before anyone can look at it. The caps must not let
// connections that never speak, or speak a byte and stall, lock a till out:
// a connection that has not yet proved the outlet key competes only with
// others like it. When a new one finds the pool full (or its address at
// its cap), a connection still in its handshake gives way: of those that
// have not sent a complete upgrade request (PeerUpgradeRequest), one of the
// address holding the most places, then the oldest; one that has sent a
// complete request gives way only to a newcomer that has sent one too,
// never to one that has sent less. A till sends its request as it connects
// and answers the challenge a round trip later, so no churn of half-open
// connections, from however many addresses, pushes it out in between, and
// in the moment before its request lands it is the youngest. Linked tills
// never give way; a newcomer that finds no place it may take is refused.
// Connections are taken a batch per turn of the event loop, so that a flood
// of connects waits in the system's backlog rather than holding the till's
// screen, its timers and the deletion of the sockets it closed.
// What such a flood leaves in the backlog is mostly connections whose peer
// has already closed without a byte: those are closed as they are taken,
// before any socket object is made for them, so the server takes them faster
// than a flood opens them.
class P2PTcpServer : public QTcpServer
{
    Q_OBJECT

public:
    // An upgrade request of a till is a few hundred bytes.
    static constexpr qint64 kMaxHeaderBytes = 16 * 1024;
    // What is read of a new connection, without taking it, to rank it from
    // the start: a till's whole request, which it sends as it connects.
    static constexpr qsizetype kPeekBytes = 2048;

    struct Limits
    {
        // A till on the LAN answers in milliseconds; only a stalled or idle
        // sender meets it.
        std::chrono::milliseconds handshakeTimeout { 5000 };
        // The tills of one outlet, with room for links that are being replaced.
        int maxConnections = 64;
        int maxConnectionsPerPeer = 8;
        // Connections accepted in one turn of the event loop (at least one);
        // the rest wait in the system's backlog for the next turns. Under a
        // flood one costs about 60 us (its socket, its deadline, the HTTP
        // layer's share and closing the one it pushes out), so 16 hold the
        // loop for about a millisecond; every till of an outlet linking again
        // at once after a change of master is taken within a turn or two.
        int acceptsPerTurn = 16;
        // Connections the system holds for the server between its turns.
        // Under a flood of connects the server takes them far more slowly
        // than the flood opens them; a till's connect that finds no room is
        // tried again only a second later, so a deep backlog lets it through
        // the flood's bursts. The system caps it (net.core.somaxconn).
        int listenBacklog = 1024;
    };

    explicit P2PTcpServer(Limits limits, QObject *parent = nullptr);

    // The link from that peer address and port finished its handshake: its
    // deadline no longer applies.
    void handshakeDone(const QHostAddress &peer, quint16 peerPort);
    int openConnections() const { return int(m_open.size()); }

protected:
    void incomingConnection(qintptr handle) override;

private:
    struct Connection
    {
        QPointer<QTcpSocket> socket;
        QPointer<QTimer> deadline;
        QString peer;
        // "address|port", as handshakeDone() names it.
        QString key;
        // Accept order: the smaller, the older.
        quint64 order = 0;
        // What it sent before its upgrade, kept until its header ends.
        QByteArray head;
        qint64 received = 0;
        bool headEnded = false;
        // It sent a complete upgrade request.
        bool requested = false;
        bool linked = false;
    };

    // Closes the connection still in its handshake that ranks lowest, of
    // `peer` when given, among those that may give way to a newcomer that
    // has (`newcomerRequested`) or has not sent a complete upgrade request
    // (see the class comment). False when there is none.
    bool makeRoom(const QString &peer, bool newcomerRequested);
    // Each chunk a connection sends before its upgrade, seen before the
    // HTTP layer reads it.
    void noteRequestBytes(const QObject *deadline, QTcpSocket *socket);
    // Called with the connection's deadline timer, which lives as long as
    // its socket (the upgrade drops every connection to the socket's own
    // signals, so the socket's end is seen through its child).
    void release(const QObject *deadline);
    // Counts one accept against this turn's batch; the batch's last one
    // stops accepting until the next turn.
    void countAccept();
    void endTurn();

    Limits m_limits;
    // Open connections by their deadline timer.
    QHash<const QObject *, Connection> m_open;
    QHash<QString, int> m_openByPeer;
    quint64 m_accepted = 0;
    int m_acceptedThisTurn = 0;
    bool m_paused = false;
    int m_heldMaxPending = 0;
    // Room for what a new connection has sent, reused for every accept.
    QByteArray m_peekBuffer;
};
