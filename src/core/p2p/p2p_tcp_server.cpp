#include "p2p/p2p_tcp_server.h"

#include "utils/log.h"

#include <QTcpSocket>
#include <QTimer>

namespace {

// IPv4 peers arriving over an IPv6 socket count as the same peer.
QString peerPortKey(const QHostAddress &peer)
{
    bool isIpv4 = false;
    const quint32 ipv4 = peer.toIPv4Address(&isIpv4);
    return isIpv4 ? QHostAddress(ipv4).toString() : peer.toString();
}

QString connectionKey(const QHostAddress &peer, quint16 port)
{
    return peerPortKey(peer) + u'|' + QString::number(port);
}

} // namespace

P2PTcpServer::P2PTcpServer(Limits limits, QObject *parent) : QTcpServer(parent), m_limits(limits)
{ }

void P2PTcpServer::handshakeDone(const QHostAddress &peer, quint16 peerPort)
{
    const QPointer<QTimer> deadline = m_deadlines.take(connectionKey(peer, peerPort));
    if (deadline)
        deadline->stop();
}

void P2PTcpServer::incomingConnection(qintptr handle)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(handle)) {
        socket->deleteLater();
        return;
    }
    const QString peer = peerPortKey(socket->peerAddress());
    if (m_peers.size() >= m_limits.maxConnections || m_openByPeer.value(peer) >= m_limits.maxConnectionsPerPeer) {
        // Accepted only to be closed: left in the backlog it would be offered again at once.
        QIV_DEBUG("P2PServer") << "Koneksi ditolak, terlalu banyak terbuka:" << peer;
        socket->abort();
        socket->deleteLater();
        return;
    }

    auto *deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    deadline->setTimerType(Qt::PreciseTimer);
    const QString key = connectionKey(socket->peerAddress(), socket->peerPort());
    m_peers.insert(deadline, peer);
    ++m_openByPeer[peer];
    m_deadlines.insert(key, deadline);
    connect(deadline, &QObject::destroyed, this, [this](QObject *gone) { release(gone); });
    connect(deadline, &QTimer::timeout, socket, [this, socket, deadline] {
        QIV_DEBUG("P2PServer") << "Koneksi diputus, handshake tidak selesai pada waktunya.";
        socket->abort();
        release(deadline);
    });
    // Until the upgrade; the HTTP layer cuts these when it hands the socket
    // over, and the WebSocket's own frame limits apply from then on.
    connect(socket, &QTcpSocket::disconnected, this, [this, deadline] { release(deadline); });
    // Connected before the HTTP layer connects its reader, so this sees each
    // chunk before the reader takes it out of the socket.
    qint64 pending = 0;
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, deadline, pending]() mutable {
        pending += socket->bytesAvailable();
        if (pending > kMaxHeaderBytes) {
            QIV_DEBUG("P2PServer") << "Koneksi diputus, permintaan melebihi" << kMaxHeaderBytes << "byte.";
            socket->abort();
            release(deadline);
        }
    });
    deadline->start(m_limits.handshakeTimeout);
    addPendingConnection(socket);
}

void P2PTcpServer::release(const QObject *deadline)
{
    // Several signals may say the same; the first one frees the place.
    const auto found = m_peers.constFind(deadline);
    if (found == m_peers.cend())
        return;
    const QString peer = found.value();
    m_peers.erase(found);
    if (--m_openByPeer[peer] <= 0)
        m_openByPeer.remove(peer);
    for (auto it = m_deadlines.begin(); it != m_deadlines.end(); ++it) {
        if (it.value() == deadline) {
            m_deadlines.erase(it);
            break;
        }
    }
}
