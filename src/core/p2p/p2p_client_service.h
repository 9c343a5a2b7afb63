#pragma once

#include "models/p2p_event.h"
#include "p2p/peer_message_auth.h"
#include "p2p/peer_reject_log.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class QWebSocket;

// A client till's one link to its master. The link opens by answering the
// master's challenge with the outlet key's proof for this till's device id
// and the master it means to reach (see PeerMessageAuth): a host at that
// address that passes another master's challenge on gets nothing that
// master takes. Every event sent is signed, and a text from the
// master is passed on only when it carries a valid signature of the
// outlet's key (the origin's, as the master relays texts unchanged). A
// link that ends stays down until connect() is called again.
class P2PClientService : public QObject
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
        quint16 port = 45822;
        std::chrono::milliseconds maxClockSkew { 300000 };
        std::chrono::milliseconds rejectLogInterval { 60000 };
    };

    static constexpr qint64 kMaxMessageBytes = 64 * 1024;

    P2PClientService(Collaborators collaborators, Options options, QObject *parent = nullptr);
    ~P2PClientService() override;

    void setMessageHandler(MessageHandler handler) { m_handler = std::move(handler); }
    // The device id this till answers the master's challenge with.
    void setDeviceId(const QString &deviceId) { m_deviceId = deviceId; }

    // Links to the master of that device id at that address (one a signed
    // heartbeat or the master's pairing code named).
    QCoro::Task<void> connect(QString masterAddress, QString masterDeviceId);
    QCoro::Task<void> disconnect();
    // Nothing happens while unlinked: the event is not kept for later.
    void sendEvent(const P2PEvent &event);

    // Linked from connect() until the link ends, fails or is dropped, the
    // handshake still under way included.
    bool isLinked() const { return m_socket != nullptr; }
    QString linkedAddress() const { return m_address; }
    QString linkedMasterId() const { return m_masterDeviceId; }
    // Linked and past the handshake, the challenge answered: only now do
    // events go out.
    bool isOpen() const { return m_socket != nullptr && m_opened; }

private:
    void forget();
    void onText(const QString &text);
    void answerChallenge(const QString &text);

    Collaborators m_collaborators;
    Options m_options;
    PeerRejectLog m_rejectLog;
    PeerMessageAuth m_auth;
    MessageHandler m_handler;
    std::unique_ptr<QWebSocket> m_socket;
    QString m_address;
    QString m_masterDeviceId;
    QString m_deviceId;
    bool m_connected = false;
    bool m_opened = false;
};
