#pragma once

#include "p2p/peer_message_auth.h"
#include "p2p/peer_reject_log.h"
#include "p2p/peer_replay_guard.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QNetworkInterface>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QUdpSocket;

// Finds the outlet's other tills by UDP broadcast and elects one master: the
// till with the smallest device id among those that hear each other. The
// master announces itself by heartbeats; every other till becomes its
// client; a client that stops hearing its master starts a new election.
// Every datagram is signed with the outlet's peer key, and one that is not
// signed by that key is dropped before it is read, so a host without the
// key can neither become master nor take tills away from theirs. The
// signature is checked before anything else: an HMAC costs less than the
// bookkeeping a flood could otherwise make the till keep, and so nothing a
// host without the key sends, from whatever source address, is counted
// against a till that has it. Each datagram carries a random "nonce" under
// the signature, and one whose sender and nonce were seen within the
// signatures' time window is a replay and is dropped too. A verified sender
// that sends faster than any till does is cut off after that. The address a
// client links to is the one a signed heartbeat names, never the source
// address of a datagram, which any host on the network can forge. Datagrams
// are read a share per turn of the event loop: a flood, however fast, waits
// in the system's buffer while the screen and the timers run.
class P2PDiscoveryService : public QObject
{
    Q_OBJECT

public:
    struct Collaborators
    {
        // This till's device id (asked once per start).
        std::function<QCoro::Task<QString>()> deviceId;
        // The outlet's peer key, read at every datagram: pairing may replace it.
        std::function<QByteArray()> peerKey;
        // Milliseconds since the epoch, for the signatures' time stamps.
        std::function<qint64()> nowMs;
    };

    struct Options
    {
        quint16 port = 45821;
        QHostAddress broadcastTarget = QHostAddress(QHostAddress::Broadcast);
        // nullopt: read from the network interfaces at each start; an empty
        // text: this till has none (heartbeats carry "ip": null).
        std::optional<QString> ownAddress;
        std::chrono::milliseconds election { 4000 };
        std::chrono::milliseconds heartbeat { 2000 };
        std::chrono::milliseconds watchdog { 8000 };
        std::chrono::milliseconds maxClockSkew { 300000 };
        std::chrono::milliseconds rejectLogInterval { 60000 };
        // Datagrams one verified sender (by device id) may send in a burst,
        // and per second after it. A till sends a heartbeat every 2 s and a
        // few more around an election.
        int burstPerSender = 20;
        int ratePerSender = 10;
        // Verified senders whose budget is kept; one heard within the
        // watchdog, and the master this till follows or followed last, keep
        // their places when the table is full.
        qsizetype maxSenders = 1024;
        // Signed datagrams remembered against replays, in all and per sender
        // (a master sends about 300 in the ten minutes a nonce is kept).
        qsizetype seenNonces = 8192;
        qsizetype seenNoncesPerSender = 1024;
        // Datagrams read in one turn of the event loop (at least one); the
        // rest wait in the system's buffer for the next turns. Under a flood
        // of forged datagrams a till reads one in about 15 us, so 64 hold
        // the loop for about a millisecond, a sixteenth of a frame, and the
        // turn's own cost stays small beside them: the till reads as many a
        // second as it would in one go. An outlet's heartbeats and hellos
        // all at once fit in one turn many times over.
        int datagramsPerTurn = 64;
    };

    // One interface as the address choice sees it.
    struct InterfaceInfo
    {
        QNetworkInterface::InterfaceType type = QNetworkInterface::Unknown;
        QNetworkInterface::InterfaceFlags flags;
        QList<QHostAddress> addresses;
    };

    static constexpr qsizetype kMaxDatagramBytes = 4096;
    // Kernel memory for datagrams not yet read: a few thousand small ones,
    // a fraction of a second of a heavy flood (the system may grant less).
    static constexpr int kReceiveBufferBytes = 4 * 1024 * 1024;

    P2PDiscoveryService(Collaborators collaborators, Options options, QObject *parent = nullptr);
    ~P2PDiscoveryService() override;

    QCoro::Task<void> start();
    QCoro::Task<void> stop();
    // Manual pairing with a master named by a scanned code: only while
    // running and for another till's id.
    QCoro::Task<void> connectToKnownMaster(QString masterDeviceId, QString masterAddress);

    bool isRunning() const { return m_running; }
    // "unknown", "electing", "master" or "client".
    QString role() const { return m_role; }
    QString masterDeviceId() const { return m_masterDeviceId; }
    QString masterAddress() const { return m_masterAddress; }
    // Empty when this till has none.
    QString ownAddress() const { return m_ownAddress; }
    // The port the socket is bound to; 0 while stopped. A till started with
    // port 0 gets one from the system and sends to that same port.
    quint16 boundPort() const;

    // The Wi-Fi IPv4 address when there is one, else the first private IPv4
    // address of an interface that is up and not loopback; empty when none.
    // Wired tills would otherwise always announce no address.
    static QString chooseOwnAddress(const QList<InterfaceInfo> &interfaces);
    static QList<InterfaceInfo> systemInterfaces();

Q_SIGNALS:
    // Each change of role, after the step that made it, in order.
    void roleChanged(const QString &role);
    // While a client: each heartbeat of its master, so a link that dropped
    // can be opened again.
    void masterHeartbeat(const QString &masterDeviceId, const QString &masterAddress);
    // A client that follows another master without a change of role.
    void masterChanged(const QString &masterDeviceId, const QString &masterAddress);

private:
    void setRole(const QString &role);
    void enterElecting();
    void becomeMaster();
    void becomeClient(const QString &masterDeviceId, const QString &masterAddress);
    void armMasterWatchdog(std::chrono::milliseconds after);
    void onWatchdog();
    void onElectionTimer();
    void broadcastHello();
    void broadcastHeartbeat();
    void send(const QByteArray &message);
    void onReadyRead();
    void onDatagram(const QByteArray &data, const QHostAddress &source);
    // Whether the verified sender still has room in its rate.
    bool admitSender(const QString &senderId);
    void onMasterHeartbeat(const QString &senderId, const QString &address);
    // Queued, so listeners see each change after the step that made it.
    void announceLater(std::function<void()> announce);

    Collaborators m_collaborators;
    Options m_options;
    PeerRejectLog m_rejectLog;
    PeerMessageAuth m_auth;

    std::unique_ptr<QUdpSocket> m_socket;
    QTimer m_heartbeatTimer;
    QTimer m_electionTimer;
    QTimer m_watchdogTimer;

    QString m_role = QStringLiteral("unknown");
    QString m_ownDeviceId;
    QString m_ownAddress;
    QString m_masterDeviceId;
    QString m_masterAddress;
    // The other till this till followed last: kept over an election and a
    // stop, which clear or replace the master record, so a master that
    // missed a few heartbeats is still heard when it comes back.
    QString m_lastMasterId;
    // Monotonic, so a clock set back or forward neither keeps a dead master
    // nor drops a live one.
    QElapsedTimer m_lastHeartbeat;
    // Token buckets by verified device id: tokens left, when last filled
    // and when last heard (ms of m_clock).
    struct Bucket
    {
        double tokens = 0;
        qint64 filledAt = 0;
        qint64 heardAt = 0;
    };
    QHash<QString, Bucket> m_buckets;
    PeerReplayGuard m_seen;
    QElapsedTimer m_clock;
    bool m_running = false;
    bool m_starting = false;
    // Raised by every stop, so a start that was waiting for the device id
    // when the stop came does not bind afterwards.
    quint64 m_generation = 0;
};
