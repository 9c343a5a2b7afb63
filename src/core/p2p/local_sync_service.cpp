/*
 * Keeps the tills of one outlet in step over the local network when the sync mode and the
 * connection call for it. evaluateAndApply compares what the mode wants with what is running and
 * starts or stops the peer link; while it runs, role signals from discovery pass through a queue
 * that makes this till either serve clients or link to a master. Local events are stored first and
 * then sent according to the stored role, and events that arrive are checked, stored, applied and,
 * on a master, passed on. Overlapping coroutines are held apart by boolean flags, each paired with
 * a signal that wakes whoever waits for the work to end.
 */
#include "p2p/local_sync_service.h"

#include "p2p/p2p_client_service.h"
#include "p2p/p2p_discovery_service.h"
#include "p2p/p2p_event_processor.h"
#include "p2p/p2p_server_service.h"
#include "p2p/p2p_wire_event.h"
#include "p2p/peer_outlet_key.h"
#include "store/sync/peer_sync_store.h"
#include "utils/clock.h"
#include "utils/iso_time.h"
#include "utils/log.h"
#include "utils/new_id.h"
#include "utils/next_emission.h"

#include <QHostAddress>

namespace {

// These words are both written to the store and compared with what is read back. "unknown" is also
// the answer when the role cannot be read, and under it an event goes neither to the server nor to
// the client.
const QString kRoleMaster = QStringLiteral("master");
const QString kRoleClient = QStringLiteral("client");
const QString kRoleUnknown = QStringLiteral("unknown");

// A member that may be absent or null: nullptr then.
const OrderedJson *wireMember(const OrderedJson &object, const char *key)
{
    // The pointer refers into the object passed in, so it is valid only while that object lives
    // unchanged.
    const auto found = object.find(key);
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

} // namespace

LocalSyncService::LocalSyncService(QObject *parent) : QObject(parent)
{ }

LocalSyncService::LocalSyncService(Collaborators collaborators, QObject *parent)
    : QObject(parent), m_with(std::move(collaborators))
{
    // This forwarding lasts as long as the object. The role connections made by subscribeRoles are
    // separate and end with each stop.
    if (m_with.discovery)
        connect(m_with.discovery, &P2PDiscoveryService::roleChanged, this, &LocalSyncService::roleChanged);
}

LocalSyncService::~LocalSyncService()
{
    if (!hasCollaborators())
        return;
    // The handlers set by runStart capture this object, so they must be gone before it is. The
    // server and client must therefore still exist here.
    m_with.server->setMessageHandler({});
    m_with.client->setMessageHandler({});
}

// isOnline, watchConnectivity and nowMs are not counted here: they may be left out, and each is
// tested where it is used.
bool LocalSyncService::hasCollaborators() const
{
    return m_with.store && m_with.processor && m_with.discovery && m_with.server && m_with.client && m_with.key
        && m_with.deviceId;
}

QCoro::Task<QString> LocalSyncService::ownDeviceId()
{
    // Asked for once and then kept. An empty answer is not kept as final, so the next call asks
    // again.
    if (m_deviceId.isEmpty())
        m_deviceId = co_await m_with.deviceId();
    // A copy: QCoro moves what co_return hands it, member or not.
    const QString deviceId = m_deviceId;
    co_return deviceId;
}

QCoro::Task<void> LocalSyncService::init()
{
    if (!hasCollaborators())
        co_return;
    // Tested before m_initialised because runInit sets that flag halfway through. A caller that
    // arrives during the first evaluation thus waits until that evaluation is over too.
    if (m_initRunning) {
        co_await nextEmission(this, &LocalSyncService::initFinished);
        co_return;
    }
    if (m_initialised)
        co_return;
    m_initRunning = true;
    co_await runInit();
    m_initRunning = false;
    Q_EMIT initFinished();
}

QCoro::Task<void> LocalSyncService::runInit()
{
    const QString deviceId = co_await ownDeviceId();
    // A failure here is only logged; the initialisation goes on and still counts as done.
    if (const Result<void> ensured = m_with.store->ensureLocalState(deviceId); !ensured)
        QIV_WARN("LocalSyncService") << "Gagal menyiapkan p2p_local_state: " + ensured.errorMessage();
    // Must be set before the evaluation below. Otherwise evaluateAndApply would call init, which
    // would wait for initFinished, which is emitted only after this very coroutine returns.
    m_initialised = true;
    if (!m_watchingConnectivity && m_with.watchConnectivity) {
        m_watchingConnectivity = true;
        // The task returned in the callback is dropped on purpose: a QCoro task starts at once and
        // runs on without an owner. Changes in quick succession are gathered by evaluateAndApply.
        m_with.watchConnectivity(this, [this] { evaluateAndApply(); });
    }
    co_await evaluateAndApply();
}

QCoro::Task<void> LocalSyncService::evaluateAndApply()
{
    if (!hasCollaborators())
        co_return;
    // Before init nothing follows the connectivity; running it here lets
    // "auto" react to a later loss of connection whatever came first.
    if (!m_initialised) {
        co_await init();
        co_return;
    }
    // One evaluation at a time, so a start and a stop never overlap; a call
    // during one asks for another round and waits for it.
    if (m_evaluating) {
        // However many calls arrive during a round, they set the same flag: three calls during
        // round one lead to a single round two, and all three resume after it. The flag is cleared
        // before each round, so a change that comes in while a round is suspended is not lost.
        m_evaluateAgain = true;
        co_await nextEmission(this, &LocalSyncService::evaluationFinished);
        co_return;
    }
    m_evaluating = true;
    do {
        m_evaluateAgain = false;
        co_await evaluateOnce();
    } while (m_evaluateAgain);
    m_evaluating = false;
    Q_EMIT evaluationFinished();
}

QCoro::Task<void> LocalSyncService::evaluateOnce()
{
    // Called for its side effect: runStart and recordLocalEventNow read m_deviceId directly and
    // need it filled.
    co_await ownDeviceId();
    const QString mode = outletSyncMode();
    const bool offline = m_with.isOnline && !m_with.isOnline();
    // "manual" is on whatever the connection, "auto" is on only while offline, and any other mode
    // is off. Without an isOnline function the till counts as online, so "auto" stays off.
    m_enabled = mode == QLatin1String("manual") || (mode == QLatin1String("auto") && offline);
    if (m_enabled && !m_running)
        co_await startP2P();
    else if (!m_enabled && m_running)
        co_await stopP2P();
}

QCoro::Task<void> LocalSyncService::startP2P()
{
    // A call during a running start returns at once and does not wait for it. startFinished is
    // emitted even when runStart gives up, so a stop that waits for it still wakes.
    if (!hasCollaborators() || m_running || m_starting)
        co_return;
    m_starting = true;
    co_await runStart();
    m_starting = false;
    Q_EMIT startFinished();
}

QCoro::Task<void> LocalSyncService::runStart()
{
    if (!m_initialised)
        co_await init();
    // Read after the wait for init, since init evaluates the mode and may have changed the answer.
    if (!m_enabled) {
        QIV_INFO("LocalSyncService") << "startP2P dilewati — p2pEnabled masih OFF.";
        co_return;
    }
    // A till without a key makes one and is a group of its own until paired.
    co_await m_with.key->ensure();
    // Handlers, device id and role subscriptions are all in place before discovery starts, so the
    // first role it reports already finds them. That role may be worked on before m_running turns
    // true.
    const auto onMessage = [this](const QString &text) { handleWireMessage(text); };
    m_with.server->setMessageHandler(onMessage);
    m_with.client->setMessageHandler(onMessage);
    m_with.client->setDeviceId(m_deviceId);
    subscribeRoles();
    co_await m_with.discovery->start();
    m_running = true;
    QIV_INFO("LocalSyncService") << "P2P dimulai.";
}

QCoro::Task<void> LocalSyncService::stopP2P()
{
    if (!hasCollaborators())
        co_return;
    // A start in progress has not set m_running yet. Without this wait the stop would see nothing
    // to do, and the link would come up right after it.
    if (m_starting)
        co_await nextEmission(this, &LocalSyncService::startFinished);
    if (!m_running)
        co_return;
    // No new work can enter once the signals are cut, and waiting work is dropped. The item
    // already in progress is waited for, because a connect or server start that finished after the
    // calls below would leave a link open.
    unsubscribeRoles();
    m_roleQueue.clear();
    if (m_roleBusy)
        co_await nextEmission(this, &LocalSyncService::roleWorkIdle);
    co_await m_with.discovery->stop();
    co_await m_with.server->stop();
    co_await m_with.client->disconnect();
    // emitEvent routes by the stored role, so a stop that leaves m_enabled on, as from
    // forgetOutletKey, still ends the sending while events go on being recorded.
    storeRole(kRoleUnknown);
    m_running = false;
    QIV_INFO("LocalSyncService") << "P2P dihentikan.";
}

void LocalSyncService::subscribeRoles()
{
    P2PDiscoveryService *discovery = m_with.discovery;
    // The connections are collected so that a stop can cut exactly these and leave the
    // constructor's forwarding alone.
    m_roleSubscription << connect(discovery, &P2PDiscoveryService::roleChanged, this, [this](const QString &role) {
        queueRoleWork({ RoleWork::Kind::Role, role, {}, {} });
    });
    // A client's link that dropped comes back at the next heartbeat of its
    // master, and follows a master that changed without a change of role.
    m_roleSubscription << connect(discovery, &P2PDiscoveryService::masterHeartbeat, this,
        [this](const QString &masterId, const QString &address) {
            queueRoleWork({ RoleWork::Kind::Heartbeat, {}, masterId, address });
        });
    m_roleSubscription << connect(
        discovery, &P2PDiscoveryService::masterChanged, this, [this](const QString &masterId, const QString &address) {
            queueRoleWork({ RoleWork::Kind::MasterChanged, {}, masterId, address });
        });
}

void LocalSyncService::unsubscribeRoles()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_roleSubscription))
        disconnect(connection);
    m_roleSubscription.clear();
}

// Role work is queued because handling it suspends, and two items running at once could mix a
// connect with a disconnect. Only the last entry is compared: with a heartbeat last in the queue a
// new one is dropped, but after heartbeat, role a further heartbeat is added, since the role
// change may have made it matter.
void LocalSyncService::queueRoleWork(RoleWork work)
{
    // Heartbeats come every few seconds; one waiting is enough.
    if (work.kind == RoleWork::Kind::Heartbeat && !m_roleQueue.isEmpty()
        && m_roleQueue.last().kind == RoleWork::Kind::Heartbeat)
        return;
    m_roleQueue.append(std::move(work));
    // When a drain is already running, its loop picks up the item just added.
    if (!m_roleBusy)
        drainRoleWork();
}

QCoro::Task<void> LocalSyncService::drainRoleWork()
{
    m_roleBusy = true;
    // The item is taken off before it is awaited, so the queue may grow, or be cleared by stopP2P,
    // in the meantime. The loop tests it afresh each time.
    while (!m_roleQueue.isEmpty())
        co_await handleRoleWork(m_roleQueue.takeFirst());
    m_roleBusy = false;
    Q_EMIT roleWorkIdle();
}

QCoro::Task<void> LocalSyncService::handleRoleWork(RoleWork work)
{
    P2PClientService *client = m_with.client;
    // A master whose heartbeats name no address has none to link to: its
    // datagrams' source address is not taken in its place (discovery).
    switch (work.kind) {
    case RoleWork::Kind::Heartbeat:
        // A heartbeat only repairs a missing link; an existing one is left as it is, and a change
        // of master comes through MasterChanged. role() is the stored role, which reflects the
        // role work already handled before this item.
        if (!client->isLinked() && role() == kRoleClient && !work.address.isEmpty())
            co_await client->connect(work.address, work.masterId);
        co_return;
    case RoleWork::Kind::MasterChanged:
        if (role() != kRoleClient)
            co_return;
        // No address means the new master cannot be reached yet, so the link to the former one is
        // dropped. A later heartbeat that names an address links again.
        if (work.address.isEmpty())
            co_await client->disconnect();
        else
            co_await client->connect(work.address, work.masterId);
        co_return;
    case RoleWork::Kind::Role:
        break;
    }
    // Stored before the links are changed, so events emitted during the waits below already go by
    // the new role.
    storeRole(work.role);
    if (work.role == kRoleMaster) {
        // A till does not serve and follow at the same time: a new master drops its own link
        // before it starts serving, and the code below stops the server before it links as a
        // client.
        co_await client->disconnect();
        co_await m_with.server->start(m_deviceId.isEmpty() ? kRoleUnknown : m_deviceId);
        co_return;
    }
    if (m_with.server->isRunning())
        co_await m_with.server->stop();
    if (work.role == kRoleClient) {
        // Asked from discovery now, not when the role was queued, so a master that changed while
        // this item waited is already taken into account. With no address yet, a later heartbeat
        // or MasterChanged makes the link.
        const QString address = m_with.discovery->masterAddress();
        const QString masterId = m_with.discovery->masterDeviceId();
        if (!address.isEmpty())
            co_await client->connect(address, masterId);
    } else {
        co_await client->disconnect();
    }
}

void LocalSyncService::storeRole(const QString &role)
{
    if (const Result<void> stored = m_with.store->setRole(role); !stored)
        QIV_WARN("LocalSyncService") << "Gagal menyimpan role: " + stored.errorMessage();
}

// The role last stored, which decides where events go. A failed read is logged and gives
// "unknown".
QString LocalSyncService::role()
{
    if (!hasCollaborators())
        return kRoleUnknown;
    const Result<QString> stored = m_with.store->role();
    if (!stored)
        QIV_WARN("LocalSyncService") << "Gagal membaca role: " + stored.errorMessage();
    return stored.valueOr(kRoleUnknown);
}

QString LocalSyncService::currentRole() const
{
    // The live role from discovery. It can run ahead of role() while a role change still waits in
    // the queue.
    return m_running ? m_with.discovery->role() : kRoleUnknown;
}

QString LocalSyncService::outletSyncMode()
{
    if (!hasCollaborators())
        return QStringLiteral("off");
    const Result<QString> mode = m_with.store->outletSyncMode();
    if (!mode)
        QIV_WARN("LocalSyncService") << "Gagal membaca p2pSyncMode: " + mode.errorMessage();
    // A failed read counts as "off", so an evaluation that meets one stops a running link.
    return mode.valueOr(QStringLiteral("off"));
}

QList<PeerRecord> LocalSyncService::knownPeers()
{
    if (!hasCollaborators())
        return {};
    const Result<QList<PeerRecord>> peers = m_with.store->knownPeers();
    if (!peers)
        QIV_WARN("LocalSyncService") << "Gagal membaca p2p_peers: " + peers.errorMessage();
    // A failed read looks the same to the caller as having no peers; only the log tells them
    // apart.
    return peers.valueOr({});
}

// Runs without suspending, so it cannot load the device id itself: m_deviceId must already be
// filled, which recordLocalEvent ensures through init.
Result<P2PEvent> LocalSyncService::recordLocalEventNow(const QString &eventType, const OrderedJson &payload)
{
    if (!hasCollaborators())
        return Result<P2PEvent>::failure(QStringLiteral("sinkron lokal tidak tersedia"));
    P2PEvent event;
    event.id = newId();
    event.deviceId = m_deviceId;
    event.eventType = eventType;
    event.payload = payload;
    event.createdAt = Clock::now();
    const QString at = IsoTime::toLocalIso(event.createdAt);
    // The sequence number goes in as 0, and the event takes the one that appendLocalEvent returns.
    // For a local event both times in the row are the moment of recording.
    const PeerSyncStore::EventRow row { event.id, event.deviceId, 0, eventType, JsonUtil::dumpString(payload), at, at };
    const Result<qint64> seq = m_with.store->appendLocalEvent(row);
    if (!seq)
        return seq.error();
    event.localSeq = *seq;
    return event;
}

QCoro::Task<Result<P2PEvent>> LocalSyncService::recordLocalEvent(QString eventType, OrderedJson payload)
{
    if (!m_initialised)
        co_await init();
    co_return recordLocalEventNow(eventType, payload);
}

QCoro::Task<void> LocalSyncService::emitEvent(QString eventType, OrderedJson payload)
{
    // Emitted before the checks, so listeners hear of the event even when local sync is off.
    Q_EMIT eventHanded(eventType, payload);
    if (!hasCollaborators() || !m_enabled)
        co_return;
    QString failure;
    // Neither an error result nor a standard exception reaches the caller; both end as one
    // warning, so an order goes on when its event cannot be recorded or sent.
    try {
        const Result<P2PEvent> recorded = co_await recordLocalEvent(eventType, std::move(payload));
        if (!recorded) {
            failure = recorded.errorMessage();
        } else {
            // Read after the event is stored. With an unknown role the event stays recorded but is
            // not sent.
            const QString stored = role();
            if (stored == kRoleMaster) {
                const QByteArray text = m_auth.sign(P2PWireEvent::text(*recorded), m_with.key->bytes(),
                    m_with.nowMs ? m_with.nowMs() : Clock::now().toMSecsSinceEpoch());
                m_with.server->broadcastToClients(QString::fromUtf8(text));
            } else if (stored == kRoleClient) {
                m_with.client->sendEvent(*recorded);
            }
        }
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (!failure.isEmpty())
        QIV_WARN("LocalSyncService") << "emitEvent gagal (diabaikan, tidak boleh ganggu alur order): " + failure;
}

bool LocalSyncService::hasProcessed(const QString &deviceId, qint64 localSeq)
{
    if (!hasCollaborators())
        return false;
    // A failed read counts as not processed here, whereas processWireMessage gives up on the
    // message in that case.
    return m_with.store->hasProcessed(deviceId, localSeq).valueOr(false);
}

void LocalSyncService::handleWireMessage(const QString &text)
{
    Result<void> done;
    try {
        done = processWireMessage(text);
    } catch (const std::exception &error) {
        done = Result<void>::failure(QString::fromUtf8(error.what()));
    }
    if (!done)
        QIV_WARN("LocalSyncService") << "Gagal proses pesan masuk: " + done.errorMessage();
}

// Success also covers messages dropped in silence: those without an origin or number, this till's
// own and those already known. A failure is for malformed messages and store errors, and
// handleWireMessage logs it.
Result<void> LocalSyncService::processWireMessage(const QString &text)
{
    if (!hasCollaborators())
        return {};
    const Result<OrderedJson> parsed = JsonUtil::parse(text.toUtf8());
    if (!parsed)
        return parsed.error();
    const OrderedJson &message = *parsed;
    if (!message.is_object())
        return Result<void>::failure(QStringLiteral("pesan bukan objek JSON"));

    const OrderedJson *deviceId = wireMember(message, "deviceId");
    const OrderedJson *localSeq = wireMember(message, "localSeq");
    if (!deviceId || !localSeq)
        return {};
    if (!deviceId->is_string())
        return Result<void>::failure(QStringLiteral("deviceId bukan teks"));
    if (!localSeq->is_number_integer())
        return Result<void>::failure(QStringLiteral("localSeq bukan bilangan bulat"));
    const QString origin = JsonUtil::fromStd(deviceId->get<std::string>());
    // An event of this till that comes back through another one was already recorded here, so it
    // must not be applied again.
    if (origin == m_deviceId)
        return {};
    const qint64 seq = localSeq->get<qint64>();
    // Sequence numbers are looked up together with their origin: number 7 from one till says
    // nothing about number 7 from another.
    const Result<bool> processed = m_with.store->hasProcessed(origin, seq);
    if (!processed)
        return processed.error();
    if (*processed)
        return {};

    P2PEvent event;
    event.deviceId = origin;
    event.localSeq = seq;
    if (const OrderedJson *id = wireMember(message, "id")) {
        if (!id->is_string())
            return Result<void>::failure(QStringLiteral("id bukan teks"));
        event.id = JsonUtil::fromStd(id->get<std::string>());
        // The same event under another sequence number (replayed, or sent
        // again after a failed application) is still the same event.
        const Result<bool> known = m_with.store->hasEvent(event.id);
        if (!known)
            return known.error();
        if (*known)
            return {};
    } else {
        // Without an id from the sender only the pair of origin and number can reveal a repeat,
        // since a fresh id matches no stored event.
        event.id = newId();
    }
    if (const OrderedJson *type = wireMember(message, "eventType")) {
        if (!type->is_string())
            return Result<void>::failure(QStringLiteral("eventType bukan teks"));
        event.eventType = JsonUtil::fromStd(type->get<std::string>());
    } else {
        event.eventType = QStringLiteral("");
    }
    const OrderedJson *payload = wireMember(message, "payload");
    if (!payload || !payload->is_object())
        return Result<void>::failure(QStringLiteral("payload tidak ada atau bukan objek"));
    event.payload = *payload;
    const OrderedJson *createdAt = wireMember(message, "createdAt");
    if (createdAt && createdAt->is_string())
        event.createdAt = IsoTime::parse(JsonUtil::fromStd(createdAt->get<std::string>()));
    // A creation time that is missing, not text or unreadable is replaced by the time of arrival
    // instead of refusing the event.
    if (!event.createdAt.isValid())
        event.createdAt = Clock::now();

    // Unlike a local event, this row keeps two different times: when the event was created and
    // when it was received.
    const PeerSyncStore::EventRow row { event.id, event.deviceId, event.localSeq, event.eventType,
        JsonUtil::dumpString(event.payload), IsoTime::toLocalIso(event.createdAt), IsoTime::nowLocalIso() };
    const Result<bool> inserted = m_with.store->insertPeerEvent(row);
    if (!inserted)
        return inserted.error();
    // No row was added, so the event is not applied or passed on.
    if (!*inserted)
        return {};
    // Stored before it is applied: an event whose application fails counts
    // as processed and is not tried again.
    m_with.processor->apply(event);
    // The text goes on as received, with the origin's deviceId and localSeq, so the next till can
    // make the same checks for repeats. A client does not pass events on.
    if (role() == kRoleMaster)
        m_with.server->broadcastToClients(text);
    return {};
}

// An unknown address or key is written as null. pairWithScannedQr treats null as absent and
// answers that the code is incomplete, so a code made too early is refused on the other till.
QString LocalSyncService::buildPairingQrPayload() const
{
    OrderedJson code = OrderedJson::object();
    code["p2pMaster"] = true;
    code["deviceId"] = JsonUtil::toStd(m_deviceId);
    const QString address = m_with.discovery ? m_with.discovery->ownAddress() : QString();
    code["ip"] = address.isEmpty() ? OrderedJson(nullptr) : OrderedJson(JsonUtil::toStd(address));
    const QByteArray key = m_with.key ? m_with.key->bytes() : QByteArray();
    code["key"] = key.isEmpty() ? OrderedJson(nullptr) : OrderedJson(JsonUtil::toStd(PeerOutletKey::encode(key)));
    return JsonUtil::dumpString(code);
}

// Returns nothing on success and otherwise a message saying why pairing was refused. Every check
// comes before the key is replaced, so a refused code leaves the present key and link untouched.
QCoro::Task<std::optional<QString>> LocalSyncService::pairWithScannedQr(QString text)
{
    const QString invalid = QStringLiteral("QR tidak valid: ");
    const Result<OrderedJson> parsed = JsonUtil::parse(text.toUtf8());
    if (!parsed)
        co_return invalid + parsed.errorMessage();
    const OrderedJson &code = *parsed;
    if (!code.is_object())
        co_return invalid + QStringLiteral("bukan objek JSON");
    const auto master = code.find("p2pMaster");
    // Only the JSON boolean true is accepted; the text "true" or the number 1 is turned down.
    if (master == code.end() || !master->is_boolean() || !master->get<bool>())
        co_return QStringLiteral("QR ini bukan QR pairing Master.");

    const QString incomplete = QStringLiteral("QR tidak lengkap/rusak.");
    const OrderedJson *deviceId = wireMember(code, "deviceId");
    const OrderedJson *ip = wireMember(code, "ip");
    if (!deviceId || !ip)
        co_return incomplete;
    if (!deviceId->is_string() || !ip->is_string())
        co_return invalid + QStringLiteral("deviceId dan ip harus teks");
    const OrderedJson *keyText = wireMember(code, "key");
    // A key that is absent, not text or not decodable ends up empty here and is reported below as
    // an incomplete code.
    const std::optional<QByteArray> key = keyText && keyText->is_string()
        ? PeerOutletKey::decode(JsonUtil::fromStd(keyText->get<std::string>()))
        : std::nullopt;
    const QString masterId = JsonUtil::fromStd(deviceId->get<std::string>());
    if (masterId.isEmpty() || !key)
        co_return incomplete;
    const QString address = JsonUtil::fromStd(ip->get<std::string>());
    if (!isLocalNetworkAddress(address))
        co_return invalid + QStringLiteral("alamat Master bukan alamat jaringan lokal");
    // Discovery must already be started for the last step. m_running also implies that the
    // collaborators are present, which this method does not test itself.
    if (!m_running)
        co_return QStringLiteral("Aktifkan dulu toggle Sinkron Lokal sebelum pairing.");

    // The new key has to be in place before the link to its master is made. When replace reports
    // false, the pairing still goes ahead.
    if (!co_await m_with.key->replace(*key))
        QIV_WARN("LocalSyncService") << "Kunci pairing tidak bisa disimpan; berlaku sampai aplikasi ditutup.";
    // Passing the address through QHostAddress gives discovery its normal written form.
    co_await m_with.discovery->connectToKnownMaster(masterId, QHostAddress(address).toString());
    co_return std::nullopt;
}

QCoro::Task<void> LocalSyncService::forgetOutletKey()
{
    if (!hasCollaborators())
        co_return;
    if (!co_await m_with.key->forget())
        QIV_WARN("LocalSyncService") << "Kunci sinkron lokal gagal dihapus dari penyimpanan rahasia.";
    // m_enabled is left as it is, so a later evaluation can start the link again; runStart then
    // calls ensure, which makes a new key.
    co_await stopP2P();
}

// Takes literal IPv4 addresses only: a host name or empty text gives a null host, and IPv6 is
// refused.
bool LocalSyncService::isLocalNetworkAddress(const QString &address)
{
    const QHostAddress host(address);
    if (host.isNull() || host.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    static constexpr std::pair<const char *, int> kLocalNets[] = {
        { "10.0.0.0", 8 },
        { "172.16.0.0", 12 },
        { "192.168.0.0", 16 },
        { "169.254.0.0", 16 },
        { "127.0.0.0", 8 },
    };
    for (const auto &[net, bits] : kLocalNets) {
        if (host.isInSubnet(QHostAddress(QString::fromLatin1(net)), bits))
            return true;
    }
    return false;
}
