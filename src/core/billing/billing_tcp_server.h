#pragma once

#include <QHash>
#include <QString>
#include <QTcpServer>

#include <chrono>

class QTcpSocket;

// Listening socket of the billing display server. Anyone on the outlet's
// network (a guest Wi-Fi is a private network too) can open connections, and
// every open one holds a file descriptor the till needs for its database and
// its LAN printers. So a connection lives only as long as one request takes:
// it is cut when its request is not answered within the time-out, and a new
// one is closed at once while too many are open, overall or from its peer.
// The HTTP layer buffers a whole request before anyone can look at it, so
// this also drops a connection that sends more than kMaxPendingBytes without
// a request being answered.
class BillingTcpServer : public QTcpServer
{
    Q_OBJECT

public:
    // Headers plus the largest body the routes accept, with room to spare.
    static constexpr qint64 kMaxPendingBytes = 32 * 1024;

    struct Limits
    {
        // From accept to the answer's last byte; a display on the LAN needs
        // milliseconds, so only a stalled or idle sender meets it.
        std::chrono::milliseconds requestTimeout { 5000 };
        // A few displays poll one request at a time.
        int maxConnections = 32;
        int maxConnectionsPerPeer = 4;
    };

    explicit BillingTcpServer(Limits limits, QObject *parent = nullptr);

    // Called once a request on the socket has been answered.
    static void requestAnswered(QTcpSocket *socket);
    int openConnections() const { return int(m_peers.size()); }

protected:
    void incomingConnection(qintptr handle) override;

private:
    void release(const QObject *socket);

    Limits m_limits;
    // Open connections and the peer each came from.
    QHash<const QObject *, QString> m_peers;
    QHash<QString, int> m_openByPeer;
};
