#include "p2p/p2p_tcp_server.h"

#include "p2p/peer_upgrade_request.h"
#include "utils/log.h"

#include <QTimer>

#include <algorithm>
#include <optional>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>
#endif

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

// Whether a new connection has sent a complete upgrade request so far (read
// into `buffer` and left in the socket). nullopt when the peer closed its
// side before it sent a byte: nothing will ever come on it, so the
// descriptor is closed here rather than given a socket object. A peer that
// sent its request and then closed its side still has that request to
// read, and is kept.
std::optional<bool> requestedSoFar(qintptr handle, QByteArray &buffer)
{
#if defined(Q_OS_UNIX)
    for (;;) {
        const ssize_t got = ::recv(int(handle), buffer.data(), size_t(buffer.size()), MSG_PEEK | MSG_DONTWAIT);
        if (got > 0)
            return PeerUpgradeRequest::isComplete(QByteArray::fromRawData(buffer.constData(), qsizetype(got)));
        if (got == 0)
            return std::nullopt;
        if (errno == EINTR)
            continue;
        // Nothing yet: the peer is still there. Any other error (a reset)
        // leaves a connection no socket object could use either.
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return false;
        return std::nullopt;
    }
#else
    Q_UNUSED(handle);
    Q_UNUSED(buffer);
    return false;
#endif
}

void closeDescriptor(qintptr handle)
{
#if defined(Q_OS_UNIX)
    ::close(int(handle));
#else
    Q_UNUSED(handle);
#endif
}

} // namespace

P2PTcpServer::P2PTcpServer(Limits limits, QObject *parent)
    : QTcpServer(parent), m_limits(limits), m_peekBuffer(kPeekBytes, Qt::Uninitialized)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 3, 0)
    setListenBacklogSize(std::max(1, m_limits.listenBacklog));
#endif
}

void P2PTcpServer::handshakeDone(const QHostAddress &peer, quint16 peerPort)
{
    const QString key = connectionKey(peer, peerPort);
    for (auto it = m_open.begin(); it != m_open.end(); ++it) {
        if (it->key != key || it->linked)
            continue;
        it->linked = true;
        // The timer stays, stopped: it still marks the socket's end.
        if (it->deadline)
            it->deadline->stop();
        return;
    }
}

void P2PTcpServer::incomingConnection(qintptr handle)
{
    countAccept();
    const std::optional<bool> requested = requestedSoFar(handle, m_peekBuffer);
    if (!requested) {
        closeDescriptor(handle);
        return;
    }
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(handle)) {
        socket->deleteLater();
        return;
    }
    const QString peer = peerPortKey(socket->peerAddress());
    const bool roomForPeer = m_openByPeer.value(peer) < m_limits.maxConnectionsPerPeer || makeRoom(peer, *requested);
    const bool room = roomForPeer && (m_open.size() < m_limits.maxConnections || makeRoom({}, *requested));
    if (!room) {
        // Accepted only to be closed: left in the backlog it would be offered again at once.
        QIV_DEBUG("P2PServer") << "Koneksi ditolak, terlalu banyak terbuka:" << peer;
        socket->abort();
        socket->deleteLater();
        return;
    }

    auto *deadline = new QTimer(socket);
    deadline->setSingleShot(true);
    deadline->setTimerType(Qt::PreciseTimer);
    Connection connection;
    connection.socket = socket;
    connection.deadline = deadline;
    connection.peer = peer;
    connection.key = connectionKey(socket->peerAddress(), socket->peerPort());
    connection.order = ++m_accepted;
    connection.requested = *requested;
    m_open.insert(deadline, connection);
    ++m_openByPeer[peer];
    connect(deadline, &QObject::destroyed, this, [this](QObject *gone) { release(gone); });
    connect(deadline, &QTimer::timeout, this, [this, socket, deadline] {
        QIV_DEBUG("P2PServer") << "Koneksi diputus, handshake tidak selesai pada waktunya.";
        socket->abort();
        release(deadline);
    });
    // Until the upgrade; the HTTP layer cuts these when it hands the socket
    // over, and the WebSocket's own frame limits apply from then on.
    connect(socket, &QTcpSocket::disconnected, this, [this, deadline] { release(deadline); });
    // Connected before the HTTP layer connects its reader, so this sees each
    // chunk before the reader takes it out of the socket.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, deadline] { noteRequestBytes(deadline, socket); });
    deadline->start(m_limits.handshakeTimeout);
    addPendingConnection(socket);
}

void P2PTcpServer::noteRequestBytes(const QObject *deadline, QTcpSocket *socket)
{
    const auto found = m_open.find(deadline);
    if (found == m_open.end())
        return;
    Connection &connection = found.value();
    // The HTTP layer reads each chunk as it comes: what is there now is new.
    const qint64 available = socket->bytesAvailable();
    connection.received += available;
    if (connection.received > kMaxHeaderBytes) {
        QIV_DEBUG("P2PServer") << "Koneksi diputus, permintaan melebihi" << kMaxHeaderBytes << "byte.";
        socket->abort();
        release(deadline);
        return;
    }
    if (available <= 0 || connection.headEnded || connection.requested)
        return;
    // The empty line that ends the header may straddle two chunks.
    const qsizetype from = connection.head.size() - 3;
    connection.head += socket->peek(available);
    if (PeerUpgradeRequest::headerEnd(connection.head, from) < 0)
        return;
    connection.requested = PeerUpgradeRequest::isComplete(connection.head);
    connection.headEnded = true;
    connection.head = QByteArray();
}

bool P2PTcpServer::makeRoom(const QString &peer, bool newcomerRequested)
{
    // Places held at each address by connections still in their handshake.
    QHash<QString, int> held;
    for (const Connection &connection : std::as_const(m_open)) {
        if (!connection.linked)
            ++held[connection.peer];
    }
    const auto ranksBelow = [&held](const Connection &one, const Connection &other) {
        if (one.requested != other.requested)
            return !one.requested;
        const int oneHeld = held.value(one.peer);
        const int otherHeld = held.value(other.peer);
        return oneHeld != otherHeld ? oneHeld > otherHeld : one.order < other.order;
    };
    const QObject *deadline = nullptr;
    const Connection *lowest = nullptr;
    for (auto it = m_open.cbegin(); it != m_open.cend(); ++it) {
        if (it->linked || (!peer.isEmpty() && it->peer != peer))
            continue;
        // A till's request, sent as it connected, is never given up for a
        // connection that has sent less.
        if (it->requested && !newcomerRequested)
            continue;
        if (!lowest || ranksBelow(*it, *lowest)) {
            lowest = &it.value();
            deadline = it.key();
        }
    }
    if (!deadline)
        return false;
    const QPointer<QTcpSocket> socket = lowest->socket;
    QIV_DEBUG("P2PServer") << "Koneksi tanpa handshake diputus, tempatnya untuk koneksi baru.";
    release(deadline);
    if (socket)
        socket->abort();
    return true;
}

void P2PTcpServer::release(const QObject *deadline)
{
    // Several signals may say the same; the first one frees the place.
    const auto found = m_open.constFind(deadline);
    if (found == m_open.cend())
        return;
    const QString peer = found->peer;
    m_open.erase(found);
    if (--m_openByPeer[peer] <= 0)
        m_openByPeer.remove(peer);
}

void P2PTcpServer::countAccept()
{
    // The turn ends when the loop gets back to its queue: a flood's batch
    // then waits behind the screen, the timers and the sockets' deletion.
    if (m_acceptedThisTurn++ == 0)
        QMetaObject::invokeMethod(this, &P2PTcpServer::endTurn, Qt::QueuedConnection);
    if (m_paused || m_acceptedThisTurn < std::max(1, m_limits.acceptsPerTurn))
        return;
    // QTcpServer goes on accepting in the same call for as long as the
    // system holds connections, whether accepting is paused or not: only a
    // full list of pending connections stops it, and the HTTP layer empties
    // that list at each one. So the list counts as full until the turn ends.
    m_paused = true;
    m_heldMaxPending = maxPendingConnections();
    setMaxPendingConnections(0);
    pauseAccepting();
}

void P2PTcpServer::endTurn()
{
    m_acceptedThisTurn = 0;
    if (!m_paused)
        return;
    m_paused = false;
    setMaxPendingConnections(m_heldMaxPending);
    // The port may have closed since the batch paused it (the master stepped
    // down): there is nothing to resume then, and resuming would reach for
    // the listening socket that closing removed.
    if (isListening())
        resumeAccepting();
}
