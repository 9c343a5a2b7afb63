#include "p2p/p2p_server_service.h"

#include "p2p/p2p_http_server.h"
#include "p2p/peer_message_auth.h"
#include "utils/iso_time.h"
#include "utils/json_util.h"
#include "utils/log.h"

#include <QHttpServerRequest>
#include <QTcpServer>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <utility>

namespace {

// How long a link closed by a stop may take to finish its close handshake.
constexpr std::chrono::milliseconds kCloseGrace { 2000 };

QString serverPeerText(const QHostAddress &address)
{
    bool isIpv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIpv4);
    return isIpv4 ? QHostAddress(ipv4).toString() : address.toString();
}

} // namespace

P2PServerService::P2PServerService(Collaborators collaborators, Options options, QObject *parent)
    : QObject(parent),
      m_collaborators(std::move(collaborators)),
      m_options(std::move(options)),
      m_rejectLog(QStringLiteral("P2PServer"), m_options.rejectLogInterval)
{ }

P2PServerService::~P2PServerService()
{
    for (const std::unique_ptr<QWebSocket> &socket : m_clients) {
        socket->disconnect(this);
        socket->abort();
    }
}

quint16 P2PServerService::serverPort() const
{
    return m_listener ? m_listener->serverPort() : 0;
}

QCoro::Task<bool> P2PServerService::start(QString masterDeviceId)
{
    if (m_http)
        co_return true;
    m_masterDeviceId = masterDeviceId;
    auto http = std::make_unique<P2PHttpServer>(P2PHttpServer::Handlers {
        [this] { return pingBody(); },
        [this](const QHttpServerRequest &request) { return admitLink(request); },
    });
    connect(http.get(), &QAbstractHttpServer::newWebSocketConnection, this, &P2PServerService::acceptLinks);
    auto *listener = new QTcpServer(http.get());
    if (!listener->listen(m_options.address, m_options.port)) {
        QIV_WARN("P2PServer") << QStringLiteral("Gagal start server: %1").arg(listener->errorString());
        co_return false;
    }
    http->bind(listener);
    m_listener = listener;
    m_http = std::move(http);
    QIV_INFO("P2PServer") << QStringLiteral("Master server jalan di port %1.").arg(listener->serverPort());
    co_return true;
}

QCoro::Task<void> P2PServerService::stop()
{
    // Closing a channel can end it while this runs; work on the ones present
    // now and empty the list in one go.
    std::vector<std::unique_ptr<QWebSocket>> closing = std::exchange(m_clients, {});
    for (std::unique_ptr<QWebSocket> &socket : closing) {
        QWebSocket *raw = socket.release();
        raw->disconnect(this);
        // Kept until the client has answered the close, so it sees the link
        // end rather than a reset.
        raw->setParent(this);
        connect(raw, &QWebSocket::disconnected, raw, &QObject::deleteLater);
        QTimer::singleShot(kCloseGrace, raw, &QObject::deleteLater);
        raw->close(QWebSocketProtocol::CloseCodeGoingAway);
    }
    if (m_listener)
        m_listener->close();
    if (m_http) {
        // Its handlers point at this service: it must not outlive it.
        m_http->setParent(this);
        m_http.release()->deleteLater();
    }
    m_listener.clear();
    QIV_INFO("P2PServer") << QStringLiteral("Master server dihentikan.");
    co_return;
}

void P2PServerService::broadcastToClients(const QString &text)
{
    std::vector<QPointer<QWebSocket>> targets;
    targets.reserve(m_clients.size());
    for (const std::unique_ptr<QWebSocket> &socket : m_clients)
        targets.emplace_back(socket.get());
    for (const QPointer<QWebSocket> &socket : targets) {
        if (socket && socket->state() == QAbstractSocket::ConnectedState)
            socket->sendTextMessage(text);
    }
}

QByteArray P2PServerService::pingBody() const
{
    OrderedJson body = OrderedJson::object();
    body["ok"] = true;
    body["masterDeviceId"] = JsonUtil::toStd(m_masterDeviceId);
    body["ts"] = JsonUtil::toStd(IsoTime::nowLocalIso());
    return JsonUtil::dump(body);
}

bool P2PServerService::admitLink(const QHttpServerRequest &request)
{
    const PeerMessageAuth::Verdict verdict = m_auth.verifyLinkHeader(request.value(PeerMessageAuth::kLinkHeader),
        m_collaborators.peerKey(), m_collaborators.nowMs(), m_options.maxClockSkew);
    if (verdict == PeerMessageAuth::Verdict::Valid)
        return true;
    m_rejectLog.note(serverPeerText(request.remoteAddress()),
        QStringLiteral("koneksi WS ditolak, %1").arg(PeerMessageAuth::describe(verdict)));
    return false;
}

void P2PServerService::acceptLinks()
{
    while (m_http && m_http->hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> socket = m_http->nextPendingWebSocketConnection();
        if (!socket)
            continue;
        QWebSocket *raw = socket.get();
        raw->setMaxAllowedIncomingMessageSize(kMaxMessageBytes);
        raw->setMaxAllowedIncomingFrameSize(kMaxMessageBytes);
        connect(raw, &QWebSocket::textMessageReceived, this, [this, raw](const QString &text) { onText(raw, text); });
        connect(raw, &QWebSocket::disconnected, this, [this, raw] {
            if (removeClient(raw))
                QIV_INFO("P2PServer") << QStringLiteral("Client WS disconnect. Total: %1").arg(m_clients.size());
        });
        connect(raw, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
            [this, raw](QAbstractSocket::SocketError error) {
                // The peer closing its end is how a link ends, not a failure;
                // disconnected follows and says so.
                if (error != QAbstractSocket::RemoteHostClosedError)
                    removeClient(raw);
            });
        m_clients.push_back(std::move(socket));
        QIV_INFO("P2PServer") << QStringLiteral("Client WS connect. Total: %1").arg(m_clients.size());
    }
}

void P2PServerService::onText(QWebSocket *socket, const QString &text)
{
    const PeerMessageAuth::Verdict verdict
        = m_auth.verify(text.toUtf8(), m_collaborators.peerKey(), m_collaborators.nowMs(), m_options.maxClockSkew);
    if (verdict != PeerMessageAuth::Verdict::Valid) {
        m_rejectLog.note(serverPeerText(socket->peerAddress()), PeerMessageAuth::describe(verdict));
        return;
    }
    if (m_handler)
        m_handler(text);
}

bool P2PServerService::removeClient(QWebSocket *socket)
{
    const auto found = std::find_if(m_clients.begin(), m_clients.end(),
        [socket](const std::unique_ptr<QWebSocket> &entry) { return entry.get() == socket; });
    if (found == m_clients.end())
        return false;
    found->release()->deleteLater();
    m_clients.erase(found);
    return true;
}
