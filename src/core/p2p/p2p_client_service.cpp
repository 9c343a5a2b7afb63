#include "p2p/p2p_client_service.h"

#include "p2p/p2p_wire_event.h"
#include "p2p/peer_message_auth.h"
#include "p2p/peer_upgrade_request.h"
#include "utils/json_util.h"
#include "utils/log.h"

#include <QHostAddress>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include <utility>

namespace {

// How long a link closed on purpose may take to finish its close handshake.
constexpr std::chrono::milliseconds kClientCloseGrace { 2000 };

} // namespace

P2PClientService::P2PClientService(Collaborators collaborators, Options options, QObject *parent)
    : QObject(parent),
      m_collaborators(std::move(collaborators)),
      m_options(std::move(options)),
      m_rejectLog(QStringLiteral("P2PClient"), m_options.rejectLogInterval)
{ }

P2PClientService::~P2PClientService()
{
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

QCoro::Task<void> P2PClientService::connect(QString masterAddress, QString masterDeviceId)
{
    if (m_socket && m_address == masterAddress && m_masterDeviceId == masterDeviceId)
        co_return;
    co_await disconnect();

    QUrl url;
    url.setScheme(QStringLiteral("ws"));
    url.setHost(masterAddress, QUrl::StrictMode);
    url.setPort(m_options.port);
    url.setPath(QString::fromLatin1(PeerUpgradeRequest::kLinkPath));
    // Masters are named by address (a heartbeat's or a pairing code's),
    // never by a host name to look up.
    if (QHostAddress(masterAddress).isNull() || !url.isValid()) {
        QIV_WARN("P2PClient") << QStringLiteral("Gagal connect ke Master %1: alamat tidak valid").arg(masterAddress);
        co_return;
    }

    auto socket = std::make_unique<QWebSocket>();
    QWebSocket *raw = socket.get();
    raw->setMaxAllowedIncomingMessageSize(kMaxMessageBytes);
    raw->setMaxAllowedIncomingFrameSize(kMaxMessageBytes);
    QObject::connect(raw, &QWebSocket::textMessageReceived, this, &P2PClientService::onText);
    QObject::connect(raw, &QWebSocket::connected, this, [this] { m_connected = true; });
    QObject::connect(raw, &QWebSocket::disconnected, this, [this, raw, masterAddress] {
        // A link that never opened failed; only an open one can end.
        if (m_connected) {
            QIV_INFO("P2PClient") << QStringLiteral("Koneksi ke Master %1 terputus.").arg(masterAddress);
        } else {
            QIV_WARN("P2PClient")
                << QStringLiteral("Error koneksi ke Master %1: %2").arg(masterAddress, raw->errorString());
        }
        forget();
    });
    QObject::connect(raw, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
        [this, raw, masterAddress](QAbstractSocket::SocketError error) {
            // The master closing its end is an ended link; disconnected says so.
            if (error == QAbstractSocket::RemoteHostClosedError)
                return;
            QIV_WARN("P2PClient")
                << QStringLiteral("Error koneksi ke Master %1: %2").arg(masterAddress, raw->errorString());
            forget();
        });
    m_socket = std::move(socket);
    m_address = masterAddress;
    m_masterDeviceId = masterDeviceId;
    m_connected = false;
    m_opened = false;

    raw->open(QNetworkRequest(url));
    // Written as the link opens, before the handshake: the master's answer
    // (or its absence) shows up in the lines that follow.
    QIV_INFO("P2PClient") << QStringLiteral("Tersambung ke Master %1.").arg(masterAddress);
}

QCoro::Task<void> P2PClientService::disconnect()
{
    if (m_socket) {
        QWebSocket *closing = m_socket.release();
        closing->disconnect(this);
        // Kept until the master has answered the close: deleting it at once
        // resets the connection, and the master would count an error rather
        // than a client that left.
        closing->setParent(this);
        QObject::connect(closing, &QWebSocket::disconnected, closing, &QObject::deleteLater);
        QTimer::singleShot(kClientCloseGrace, closing, &QObject::deleteLater);
        closing->close();
    }
    m_address.clear();
    m_masterDeviceId.clear();
    co_return;
}

void P2PClientService::sendEvent(const P2PEvent &event)
{
    if (!m_socket)
        return;
    if (!m_opened || m_socket->state() != QAbstractSocket::ConnectedState) {
        QIV_WARN("P2PClient") << QStringLiteral("Gagal kirim event ke Master: koneksi belum siap");
        return;
    }
    const QByteArray text = m_auth.sign(P2PWireEvent::text(event), m_collaborators.peerKey(), m_collaborators.nowMs());
    if (m_socket->sendTextMessage(QString::fromUtf8(text)) <= 0)
        QIV_WARN("P2PClient") << QStringLiteral("Gagal kirim event ke Master: %1").arg(m_socket->errorString());
}

void P2PClientService::forget()
{
    if (!m_socket)
        return;
    m_socket->disconnect(this);
    // Not deleted at once: this runs inside the socket's own signal.
    m_socket.release()->deleteLater();
    m_address.clear();
    m_masterDeviceId.clear();
}

void P2PClientService::onText(const QString &text)
{
    if (!m_opened) {
        answerChallenge(text);
        return;
    }
    const PeerMessageAuth::Verdict verdict
        = m_auth.verify(text.toUtf8(), m_collaborators.peerKey(), m_collaborators.nowMs(), m_options.maxClockSkew);
    if (verdict != PeerMessageAuth::Verdict::Valid) {
        m_rejectLog.note(m_address, PeerMessageAuth::describe(verdict));
        return;
    }
    if (m_handler)
        m_handler(text);
}

void P2PClientService::answerChallenge(const QString &text)
{
    const Result<OrderedJson> parsed = JsonUtil::parse(text.toUtf8());
    const bool isChallenge
        = parsed && parsed->is_object() && JsonUtil::string(*parsed, "type").value_or(QString()) == u"link_challenge";
    const QByteArray nonce
        = isChallenge ? JsonUtil::string(*parsed, "nonce").value_or(QString()).toLatin1() : QByteArray();
    if (nonce.isEmpty()) {
        m_rejectLog.note(m_address, QStringLiteral("Master tidak mengirim tantangan"));
        return;
    }
    OrderedJson answer = OrderedJson::object();
    answer["type"] = "link_auth";
    answer["deviceId"] = JsonUtil::toStd(m_deviceId);
    answer["masterDeviceId"] = JsonUtil::toStd(m_masterDeviceId);
    answer["proof"] = m_auth.linkProof(m_collaborators.peerKey(), nonce, m_deviceId, m_masterDeviceId).toStdString();
    // Frames of a link arrive in order: every event sent from now on comes
    // after the answer.
    m_socket->sendTextMessage(QString::fromUtf8(JsonUtil::dump(answer)));
    m_opened = true;
}
