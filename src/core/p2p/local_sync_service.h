#pragma once

#include "models/p2p_event.h"
#include "models/peer_record.h"
#include "p2p/peer_message_auth.h"
#include "utils/json_util.h"
#include "utils/result.h"

#include <QCoroTask>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class P2PClientService;
class P2PDiscoveryService;
class P2PEventProcessor;
class P2PServerService;
class PeerOutletKey;
class PeerSyncStore;

// The coordinator of LAN peer sync: it follows the outlet's peer-sync mode
// (and, in "auto", the connectivity) to start and stop discovery, serves or
// links by role, numbers and logs this till's order events and sends them,
// and stores, applies and (as master) relays the events of the others.
// Nothing here ever fails to the order engine or holds up an order: every
// failure ends in a log line. Built without collaborators it stays off and
// drops every event, which is what tills without peer sync need.
class LocalSyncService : public QObject
{
    Q_OBJECT

public:
    struct Collaborators
    {
        PeerSyncStore *store = nullptr;
        P2PEventProcessor *processor = nullptr;
        P2PDiscoveryService *discovery = nullptr;
        P2PServerService *server = nullptr;
        P2PClientService *client = nullptr;
        PeerOutletKey *key = nullptr;
        std::function<QCoro::Task<QString>()> deviceId;
        // Whether the till has a network connection now.
        std::function<bool()> isOnline;
        // Calls `onChange` on each change of connectivity while `context`
        // lives; asked once, by init().
        std::function<void(QObject *context, std::function<void()> onChange)> watchConnectivity;
        // Milliseconds since the epoch, for the signatures of sent events.
        std::function<qint64()> nowMs;
    };

    explicit LocalSyncService(QObject *parent = nullptr);
    LocalSyncService(Collaborators collaborators, QObject *parent = nullptr);
    ~LocalSyncService() override;

    // Once per process; a caller that comes while it runs waits for the same run.
    QCoro::Task<void> init();
    QCoro::Task<void> evaluateAndApply();
    QCoro::Task<void> startP2P();
    QCoro::Task<void> stopP2P();

    bool isInitialised() const { return m_initialised; }
    bool isRunning() const { return m_running; }
    bool isEnabled() const { return m_enabled; }
    // The stored role; "unknown" without one.
    QString role();
    // The discovery's role while running, else "unknown": what a page shows
    // at opening, before the next change is announced.
    QString currentRole() const;
    // "off" without a settings row or value.
    QString outletSyncMode();
    QList<PeerRecord> knownPeers();

    Result<P2PEvent> recordLocalEventNow(const QString &eventType, const OrderedJson &payload);
    QCoro::Task<Result<P2PEvent>> recordLocalEvent(QString eventType, OrderedJson payload);
    // Never fails to its caller: an order goes on whatever the LAN does.
    QCoro::Task<void> emitEvent(QString eventType, OrderedJson payload);
    bool hasProcessed(const QString &deviceId, qint64 localSeq);

    // {"p2pMaster":true,"deviceId":…,"ip":…,"key":…}; the only place the
    // outlet key ever leaves the till.
    QString buildPairingQrPayload() const;
    // nullopt on success, else the operator's message.
    QCoro::Task<std::optional<QString>> pairWithScannedQr(QString text);
    // The outlet switch: the key goes with the outlet's data, and peer sync
    // stops until the next evaluation starts it with a new key.
    QCoro::Task<void> forgetOutletKey();

    // A text message from a peer, already checked against the outlet key.
    void handleWireMessage(const QString &text);

    // Whether `address` is one a master on this outlet's network may have:
    // private, link-local or loopback IPv4.
    static bool isLocalNetworkAddress(const QString &address);

Q_SIGNALS:
    // Each event the order engine hands over, before peer sync decides
    // whether to record and send it.
    void eventHanded(const QString &eventType, const OrderedJson &payload);
    // Each role the discovery announces, in order.
    void roleChanged(const QString &role);
    void initFinished();
    void startFinished();
    void evaluationFinished();
    void roleWorkIdle();

private:
    struct RoleWork
    {
        enum class Kind { Role, Heartbeat, MasterChanged } kind = Kind::Role;
        QString role;
        QString masterId;
        QString address;
    };

    bool hasCollaborators() const;
    QCoro::Task<QString> ownDeviceId();
    QCoro::Task<void> runInit();
    QCoro::Task<void> evaluateOnce();
    QCoro::Task<void> runStart();
    void subscribeRoles();
    void unsubscribeRoles();
    void queueRoleWork(RoleWork work);
    QCoro::Task<void> drainRoleWork();
    QCoro::Task<void> handleRoleWork(RoleWork work);
    Result<void> processWireMessage(const QString &text);
    void storeRole(const QString &role);

    Collaborators m_with;
    QString m_deviceId;
    bool m_initialised = false;
    bool m_initRunning = false;
    bool m_running = false;
    bool m_starting = false;
    bool m_enabled = false;
    bool m_evaluating = false;
    bool m_evaluateAgain = false;
    bool m_watchingConnectivity = false;
    bool m_roleBusy = false;
    QList<RoleWork> m_roleQueue;
    QList<QMetaObject::Connection> m_roleSubscription;
    // Signs the master's own events for its clients.
    PeerMessageAuth m_auth;
};
