#pragma once

#include <QHash>
#include <QHostAddress>
#include <QPointer>
#include <QString>
#include <QTcpServer>

#include <chrono>

class QTimer;

// Listening socket of the master's peer port. The tills of an outlet share
// their network with guests' phones, and every open connection holds a file
// descriptor the till needs for its database and its printers. So a
// connection gets a deadline from accept to the end of its link handshake
// (the HTTP upgrade and the answer to the master's challenge), a new one is
// closed at once while too many are open, overall or from its address, and
// one that sends more than kMaxHeaderBytes before its upgrade is cut: the
// HTTP layer buffers a whole request before anyone can look at it.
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
    };

    explicit P2PTcpServer(Limits limits, QObject *parent = nullptr);

    // The link from that peer address and port finished its handshake: its
    // deadline no longer applies.
    void handshakeDone(const QHostAddress &peer, quint16 peerPort);
    int openConnections() const { return int(m_peers.size()); }

protected:
    void incomingConnection(qintptr handle) override;

private:
    // Called with the connection's deadline timer, which lives as long as
    // its socket (the upgrade drops every connection to the socket's own
    // signals, so the socket's end is seen through its child).
    void release(const QObject *deadline);

    Limits m_limits;
    // Open connections by their deadline timer, with the address each came from.
    QHash<const QObject *, QString> m_peers;
    QHash<QString, int> m_openByPeer;
    // Deadlines still running, by "address:port" of the peer.
    QHash<QString, QPointer<QTimer>> m_deadlines;
};
