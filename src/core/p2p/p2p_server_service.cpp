#include "p2p/p2p_server_service.h"

#include "p2p/p2p_http_server.h"
#include "p2p/peer_message_auth.h"
#include "utils/iso_time.h"
#include "utils/json_util.h"
#include "utils/log.h"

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

// What a link's handshake may name as its device: ids are short texts.
constexpr qsizetype kMaxDeviceIdLength = 128;

// {"type":"link_challenge","nonce":"…"}: the first text of every link.
QString challengeText(const QByteArray &nonce)
{
    OrderedJson challenge = OrderedJson::object();
    challenge["type"] = "link_challenge";
    challenge["nonce"] = nonce.toStdString();
    return QString::fromUtf8(JsonUtil::dump(challenge));
}

// The origin a signed wire event names; empty when it names none.
QString wireOrigin(const QByteArray &signedText)
{
    const Result<OrderedJson> parsed = JsonUtil::parse(PeerMessageAuth::withoutSignature(signedText));
    if (!parsed || !parsed->is_object())
        return {};
    const auto found = parsed->find("deviceId");
    return found != parsed->end() && found->is_string() ? JsonUtil::fromStd(found->get<std::string>()) : QString();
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
    for (const Link &link : m_clients) {
        link.socket->disconnect(this);
        link.socket->abort();
    }
}

quint16 P2PServerService::serverPort() const
{
    return m_listener ? m_listener->serverPort() : 0;
}

qsizetype P2PServerService::clientCount() const
{
    return std::count_if(m_clients.begin(), m_clients.end(), [](const Link &link) { return !link.deviceId.isEmpty(); });
}

int P2PServerService::openConnections() const
{
    return m_listener ? m_listener->openConnections() : 0;
}

QCoro::Task<bool> P2PServerService::start(QString masterDeviceId)
{
    if (m_http)
        co_return true;
    m_masterDeviceId = masterDeviceId;
    auto http = std::make_unique<P2PHttpServer>(P2PHttpServer::Handlers {
        [this] { return pingBody(); },
    });
    connect(http.get(), &QAbstractHttpServer::newWebSocketConnection, this, &P2PServerService::acceptLinks);
    auto *listener = new P2PTcpServer(m_options.limits, http.get());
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
    std::vector<Link> closing = std::exchange(m_clients, {});
    for (Link &link : closing) {
        QWebSocket *raw = link.socket.release();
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
    // A link whose end went unnoticed leaves the list here at the latest.
    std::vector<QWebSocket *> gone;
    for (const Link &link : m_clients) {
        if (link.socket->state() == QAbstractSocket::UnconnectedState)
            gone.push_back(link.socket.get());
    }
    for (QWebSocket *socket : gone)
        removeClient(socket);
    for (const Link &link : m_clients) {
        // A link still answering its challenge is no till's yet.
        if (!link.deviceId.isEmpty())
            targets.emplace_back(link.socket.get());
    }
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

void P2PServerService::acceptLinks()
{
    while (m_http && m_http->hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> socket = m_http->nextPendingWebSocketConnection();
        if (!socket)
            continue;
        QWebSocket *raw = socket.get();
        // A link that left right after its handshake has sent its last
        // signal already: listed, it would stay listed for good.
        if (raw->state() != QAbstractSocket::ConnectedState) {
            socket.release()->deleteLater();
            continue;
        }
        raw->setMaxAllowedIncomingMessageSize(kMaxMessageBytes);
        raw->setMaxAllowedIncomingFrameSize(kMaxMessageBytes);
        connect(raw, &QWebSocket::textMessageReceived, this, [this, raw](const QString &text) { onText(raw, text); });
        connect(raw, &QWebSocket::disconnected, this, [this, raw] {
            const bool wasTill = linkOf(raw) && !linkOf(raw)->deviceId.isEmpty();
            if (removeClient(raw) && wasTill)
                QIV_INFO("P2PServer") << QStringLiteral("Client WS disconnect. Total: %1").arg(clientCount());
        });
        connect(raw, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
            [this, raw](QAbstractSocket::SocketError error) {
                // The peer closing its end is how a link ends, not a failure;
                // disconnected follows and says so.
                if (error != QAbstractSocket::RemoteHostClosedError)
                    removeClient(raw);
            });
        const QByteArray nonce = PeerMessageAuth::newNonce();
        m_clients.push_back(Link { std::move(socket), nonce, {} });
        raw->sendTextMessage(challengeText(nonce));
    }
}

P2PServerService::Link *P2PServerService::linkOf(QWebSocket *socket)
{
    const auto found = std::find_if(
        m_clients.begin(), m_clients.end(), [socket](const Link &link) { return link.socket.get() == socket; });
    return found == m_clients.end() ? nullptr : &*found;
}

void P2PServerService::onText(QWebSocket *socket, const QString &text)
{
    Link *link = linkOf(socket);
    if (!link)
        return;
    if (link->deviceId.isEmpty()) {
        answerChallenge(*link, text);
        return;
    }
    const QByteArray bytes = text.toUtf8();
    const PeerMessageAuth::Verdict verdict
        = m_auth.verify(bytes, m_collaborators.peerKey(), m_collaborators.nowMs(), m_options.maxClockSkew);
    if (verdict != PeerMessageAuth::Verdict::Valid) {
        m_rejectLog.note(serverPeerText(socket->peerAddress()), PeerMessageAuth::describe(verdict));
        return;
    }
    // A till speaks for itself; only the master relays the others.
    const QString origin = wireOrigin(bytes);
    if (origin != link->deviceId) {
        m_rejectLog.note(serverPeerText(socket->peerAddress()),
            QStringLiteral("event atas nama device %1 dari link device %2").arg(origin, link->deviceId));
        return;
    }
    if (m_handler)
        m_handler(text);
}

void P2PServerService::answerChallenge(Link &link, const QString &text)
{
    const Result<OrderedJson> parsed = JsonUtil::parse(text.toUtf8());
    if (!parsed || !parsed->is_object() || JsonUtil::string(*parsed, "type").value_or(QString()) != u"link_auth") {
        refuse(link.socket.get(), QStringLiteral("koneksi WS ditolak, tidak menjawab tantangan"));
        return;
    }
    const QString deviceId = JsonUtil::string(*parsed, "deviceId").value_or(QString());
    const QByteArray proof = JsonUtil::string(*parsed, "proof").value_or(QString()).toLatin1();
    if (deviceId.isEmpty() || deviceId.size() > kMaxDeviceIdLength || deviceId == m_masterDeviceId) {
        refuse(link.socket.get(), QStringLiteral("koneksi WS ditolak, deviceId tidak sah"));
        return;
    }
    // An answer meant for another master came through a host that passed
    // this master's challenge on: the proof below would fail as well, but
    // this says why.
    if (JsonUtil::string(*parsed, "masterDeviceId").value_or(QString()) != m_masterDeviceId) {
        refuse(link.socket.get(), QStringLiteral("koneksi WS ditolak, jawaban untuk Master lain"));
        return;
    }
    const PeerMessageAuth::Verdict verdict
        = m_auth.verifyLinkProof(proof, m_collaborators.peerKey(), link.nonce, deviceId, m_masterDeviceId);
    if (verdict != PeerMessageAuth::Verdict::Valid) {
        refuse(link.socket.get(), QStringLiteral("koneksi WS ditolak, %1").arg(PeerMessageAuth::describe(verdict)));
        return;
    }
    // One answer per challenge.
    link.nonce.clear();
    link.deviceId = deviceId;
    if (m_listener)
        m_listener->handshakeDone(link.socket->peerAddress(), link.socket->peerPort());
    QIV_INFO("P2PServer") << QStringLiteral("Client WS connect. Total: %1").arg(clientCount());
}

void P2PServerService::refuse(QWebSocket *socket, const QString &reason)
{
    m_rejectLog.note(serverPeerText(socket->peerAddress()), reason);
    socket->disconnect(this);
    removeClient(socket);
    socket->abort();
}

bool P2PServerService::removeClient(QWebSocket *socket)
{
    const auto found = std::find_if(
        m_clients.begin(), m_clients.end(), [socket](const Link &link) { return link.socket.get() == socket; });
    if (found == m_clients.end())
        return false;
    found->socket.release()->deleteLater();
    m_clients.erase(found);
    return true;
}
