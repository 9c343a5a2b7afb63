#pragma once

#include "p2p/p2p_tcp_server.h"
#include "p2p/peer_message_auth.h"
#include "p2p/peer_reject_log.h"

#include <QCoroTask>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class P2PHttpServer;
class QWebSocket;

// The master till's server: "/ping" for anyone, "/ws" for the tills of the
// outlet. A new link is sent a challenge and counts as a till's only once it
// has answered with the outlet key's proof for its device id (see
// PeerMessageAuth); until then it gets no broadcast and nothing it sends is
// passed on. From then on the link speaks for that device id alone: each
// text message is passed on only when it carries a valid signature of the
// outlet's key and names that device as its origin. The text passed on is
// the one received, so a relay keeps the origin's signature for every till
// to check. The listening socket bounds connections, time and header size
// (P2PTcpServer).
class P2PServerService : public QObject
{
    Q_OBJECT

public:
    using MessageHandler = std::function<void(const QString &text)>;

    struct Collaborators
    {
        std::function<QByteArray()> peerKey;
        std::function<qint64()> nowMs;
    };

    struct Options
    {
        QHostAddress address = QHostAddress(QHostAddress::AnyIPv4);
        quint16 port = 45822;
        std::chrono::milliseconds maxClockSkew { 300000 };
        std::chrono::milliseconds rejectLogInterval { 60000 };
        P2PTcpServer::Limits limits;
    };

    static constexpr qint64 kMaxMessageBytes = 64 * 1024;

    P2PServerService(Collaborators collaborators, Options options, QObject *parent = nullptr);
    ~P2PServerService() override;

    void setMessageHandler(MessageHandler handler) { m_handler = std::move(handler); }

    // True when the server runs afterwards, also when it already ran.
    QCoro::Task<bool> start(QString masterDeviceId);
    QCoro::Task<void> stop();
    // A failing channel is skipped; the others still get the text.
    void broadcastToClients(const QString &text);

    bool isRunning() const { return m_http != nullptr; }
    quint16 serverPort() const;
    // Links past their handshake.
    qsizetype clientCount() const;
    // Every link listed, those still answering the challenge included.
    qsizetype linkCount() const { return static_cast<qsizetype>(m_clients.size()); }
    // Connections the listening socket holds open.
    int openConnections() const;

private:
    struct Link
    {
        std::unique_ptr<QWebSocket> socket;
        QByteArray nonce;
        // Set by the handshake; empty until then.
        QString deviceId;
    };

    QByteArray pingBody() const;
    void acceptLinks();
    void onText(QWebSocket *socket, const QString &text);
    void answerChallenge(Link &link, const QString &text);
    void refuse(QWebSocket *socket, const QString &reason);
    Link *linkOf(QWebSocket *socket);
    // Answers whether the channel was still listed.
    bool removeClient(QWebSocket *socket);

    Collaborators m_collaborators;
    Options m_options;
    PeerRejectLog m_rejectLog;
    PeerMessageAuth m_auth;
    MessageHandler m_handler;
    QString m_masterDeviceId;
    std::unique_ptr<P2PHttpServer> m_http;
    QPointer<P2PTcpServer> m_listener;
    std::vector<Link> m_clients;
};
