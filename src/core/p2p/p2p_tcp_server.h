#pragma once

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
// connections that never speak lock a till out: a connection that has not
// yet proved the outlet key competes only with others like it. When a new
// one finds the pool full (or its address at its cap), the oldest connection
// still in its handshake gives way, taken from the address that holds the
// most of them; only when every place is held by a linked till is the new
// one refused. Connections are taken a batch per turn of the event loop, so
// that a flood of connects waits in the system's backlog rather than holding
// the till's screen, its timers and the deletion of the sockets it closed.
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
        bool linked = false;
    };

    // Closes the oldest connection still in its handshake, of `peer` when
    // given, else of the address holding the most of them. False when there
    // is none.
    bool makeRoom(const QString &peer);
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
};
