#pragma once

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
class QHttpServerRequest;
class QTcpServer;
class QWebSocket;

// The master till's server: "/ping" for anyone, "/ws" for the tills of the
// outlet. A link is admitted only with a valid signed "X-Peer-Auth" header,
// and each text message is passed on only when it carries a valid signature
// of the outlet's key; the text passed on is the one received, so a relay
// keeps the origin's signature for every till to check.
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
    qsizetype clientCount() const { return static_cast<qsizetype>(m_clients.size()); }

private:
    QByteArray pingBody() const;
    bool admitLink(const QHttpServerRequest &request);
    void acceptLinks();
    void onText(QWebSocket *socket, const QString &text);
    // Answers whether the channel was still listed.
    bool removeClient(QWebSocket *socket);

    Collaborators m_collaborators;
    Options m_options;
    PeerRejectLog m_rejectLog;
    PeerMessageAuth m_auth;
    MessageHandler m_handler;
    QString m_masterDeviceId;
    std::unique_ptr<P2PHttpServer> m_http;
    QPointer<QTcpServer> m_listener;
    std::vector<std::unique_ptr<QWebSocket>> m_clients;
};
