#include "billing/billing_tcp_server.h"

#include "utils/log.h"

#include <QTcpSocket>
#include <QTimer>
#include <QVariant>

namespace {

constexpr char kPendingBytesProperty[] = "qivBillingPendingBytes";

// IPv4 peers arriving over an IPv6 socket count as the same peer.
QString billingPeerKey(const QHostAddress &peer)
{
    bool isIpv4 = false;
    const quint32 ipv4 = peer.toIPv4Address(&isIpv4);
    return isIpv4 ? QHostAddress(ipv4).toString() : peer.toString();
}

} // namespace

BillingTcpServer::BillingTcpServer(Limits limits, QObject *parent) : QTcpServer(parent), m_limits(limits)
{ }

void BillingTcpServer::requestAnswered(QTcpSocket *socket)
{
    if (socket)
        socket->setProperty(kPendingBytesProperty, qint64(0));
}

void BillingTcpServer::incomingConnection(qintptr handle)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(handle)) {
        socket->deleteLater();
        return;
    }
    const QString peer = billingPeerKey(socket->peerAddress());
    if (m_peers.size() >= m_limits.maxConnections || m_openByPeer.value(peer) >= m_limits.maxConnectionsPerPeer) {
        // Accepted only to be closed: left in the backlog it would be offered again at once.
        QIV_DEBUG("BillingServer") << "Koneksi ditolak, terlalu banyak terbuka:" << peer;
        socket->abort();
        socket->deleteLater();
        return;
    }
    m_peers.insert(socket, peer);
    ++m_openByPeer[peer];
    // Counted free as soon as the descriptor is closed, not when the object goes.
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { release(socket); });
    connect(socket, &QObject::destroyed, this, [this](QObject *gone) { release(gone); });

    auto *deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    deadline->setTimerType(Qt::PreciseTimer);
    connect(deadline, &QTimer::timeout, socket, [socket] { socket->abort(); });
    deadline->start(m_limits.requestTimeout);

    // Connected before the HTTP layer connects its reader, so this sees each
    // chunk before the reader takes it out of the socket.
    connect(socket, &QTcpSocket::readyRead, socket, [socket] {
        const qint64 pending = socket->property(kPendingBytesProperty).toLongLong() + socket->bytesAvailable();
        socket->setProperty(kPendingBytesProperty, pending);
        if (pending > kMaxPendingBytes)
            socket->abort();
    });
    addPendingConnection(socket);
}

void BillingTcpServer::release(const QObject *socket)
{
    // Both signals may come; the first one frees the place.
    const auto found = m_peers.constFind(socket);
    if (found == m_peers.cend())
        return;
    const QString peer = found.value();
    m_peers.erase(found);
    if (--m_openByPeer[peer] <= 0)
        m_openByPeer.remove(peer);
}
