#include "p2p/p2p_discovery_service.h"

#include "p2p/peer_message_auth.h"
#include "utils/json_util.h"
#include "utils/log.h"

#include <QUdpSocket>
#include <QVariant>

#include <algorithm>
#include <utility>

namespace {

const QString kUnknown = QStringLiteral("unknown");
const QString kElecting = QStringLiteral("electing");
const QString kMaster = QStringLiteral("master");
const QString kClient = QStringLiteral("client");

bool isPrivateIpv4(const QHostAddress &address)
{
    return address.isInSubnet(QHostAddress(QStringLiteral("10.0.0.0")), 8)
        || address.isInSubnet(QHostAddress(QStringLiteral("172.16.0.0")), 12)
        || address.isInSubnet(QHostAddress(QStringLiteral("192.168.0.0")), 16);
}

QString plainAddressText(const QHostAddress &address)
{
    bool isIpv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIpv4);
    return isIpv4 ? QHostAddress(ipv4).toString() : address.toString();
}

} // namespace

P2PDiscoveryService::P2PDiscoveryService(Collaborators collaborators, Options options, QObject *parent)
    : QObject(parent),
      m_collaborators(std::move(collaborators)),
      m_options(std::move(options)),
      m_rejectLog(QStringLiteral("P2PDiscovery"), m_options.rejectLogInterval),
      // A signature is good for maxClockSkew either side of the receiver's
      // clock: a datagram cannot come back as fresh after twice that.
      m_seen(
          PeerReplayGuard::Limits { m_options.seenNonces, m_options.seenNoncesPerSender, 2 * m_options.maxClockSkew })
{
    m_heartbeatTimer.setTimerType(Qt::PreciseTimer);
    m_electionTimer.setSingleShot(true);
    m_electionTimer.setTimerType(Qt::PreciseTimer);
    // A coarse timer may fire a little early; the check that follows would
    // then see less than the full wait and must not give up on the master.
    m_watchdogTimer.setSingleShot(true);
    m_watchdogTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_heartbeatTimer, &QTimer::timeout, this, &P2PDiscoveryService::broadcastHeartbeat);
    connect(&m_electionTimer, &QTimer::timeout, this, &P2PDiscoveryService::onElectionTimer);
    connect(&m_watchdogTimer, &QTimer::timeout, this, &P2PDiscoveryService::onWatchdog);
    m_clock.start();
}

quint16 P2PDiscoveryService::boundPort() const
{
    return m_socket ? m_socket->localPort() : 0;
}

P2PDiscoveryService::~P2PDiscoveryService() = default;

QCoro::Task<void> P2PDiscoveryService::start()
{
    if (m_running || m_starting)
        co_return;
    m_starting = true;
    const quint64 generation = m_generation;
    const QString deviceId = co_await m_collaborators.deviceId();
    if (generation != m_generation)
        co_return;
    m_ownDeviceId = deviceId;
    m_ownAddress = m_options.ownAddress ? *m_options.ownAddress : chooseOwnAddress(systemInterfaces());

    auto socket = std::make_unique<QUdpSocket>();
    if (!socket->bind(QHostAddress(QHostAddress::AnyIPv4), m_options.port,
            QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        QIV_WARN("P2PDiscovery")
            << QStringLiteral("Gagal bind UDP socket, discovery nonaktif: %1").arg(socket->errorString());
        m_starting = false;
        co_return;
    }
    // Room for a flood's datagrams while the loop is busy elsewhere, so that
    // the system does not drop a master's heartbeat before it is read.
    socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, QVariant(kReceiveBufferBytes));
    connect(socket.get(), &QUdpSocket::readyRead, this, &P2PDiscoveryService::onReadyRead);
    QUdpSocket *raw = socket.get();
    connect(raw, &QUdpSocket::errorOccurred, this, [raw](QAbstractSocket::SocketError) {
        QIV_WARN("P2PDiscovery") << QStringLiteral("Socket error: %1").arg(raw->errorString());
    });
    m_socket = std::move(socket);
    m_running = true;
    m_starting = false;
    enterElecting();
    QIV_INFO("P2PDiscovery") << QStringLiteral("Started. deviceId=%1 ip=%2")
                                    .arg(m_ownDeviceId, m_ownAddress.isEmpty() ? QStringLiteral("null") : m_ownAddress);
}

QCoro::Task<void> P2PDiscoveryService::stop()
{
    ++m_generation;
    m_running = false;
    m_starting = false;
    m_heartbeatTimer.stop();
    m_electionTimer.stop();
    m_watchdogTimer.stop();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->close();
        // Deleted later: a stop may come from a handler that the socket's
        // own signal is still running.
        m_socket.release()->deleteLater();
    }
    setRole(kUnknown);
    QIV_INFO("P2PDiscovery") << QStringLiteral("Stopped.");
    co_return;
}

QCoro::Task<void> P2PDiscoveryService::connectToKnownMaster(QString masterDeviceId, QString masterAddress)
{
    if (!m_running || masterDeviceId == m_ownDeviceId)
        co_return;
    QIV_INFO("P2PDiscovery")
        << QStringLiteral("Pairing manual (QR) ke Master %1 @ %2.").arg(masterDeviceId, masterAddress);
    becomeClient(masterDeviceId, masterAddress);
}

void P2PDiscoveryService::setRole(const QString &role)
{
    if (role == m_role)
        return;
    m_role = role;
    announceLater([this, role] { Q_EMIT roleChanged(role); });
}

void P2PDiscoveryService::announceLater(std::function<void()> announce)
{
    QMetaObject::invokeMethod(this, std::move(announce), Qt::QueuedConnection);
}

void P2PDiscoveryService::enterElecting()
{
    setRole(kElecting);
    broadcastHello();
    m_electionTimer.start(m_options.election);
}

void P2PDiscoveryService::onElectionTimer()
{
    if (m_running && m_role == kElecting)
        becomeMaster();
}

void P2PDiscoveryService::becomeMaster()
{
    setRole(kMaster);
    m_masterDeviceId = m_ownDeviceId;
    m_masterAddress = m_ownAddress;
    m_heartbeatTimer.start(m_options.heartbeat);
    broadcastHeartbeat();
    m_watchdogTimer.stop();
    QIV_INFO("P2PDiscovery") << QStringLiteral("Jadi MASTER (deviceId=%1).").arg(m_ownDeviceId);
}

void P2PDiscoveryService::becomeClient(const QString &masterDeviceId, const QString &masterAddress)
{
    const bool followsAnother
        = m_role == kClient && (masterDeviceId != m_masterDeviceId || masterAddress != m_masterAddress);
    setRole(kClient);
    m_masterDeviceId = masterDeviceId;
    m_masterAddress = masterAddress;
    m_lastMasterId = masterDeviceId;
    m_heartbeatTimer.stop();
    m_lastHeartbeat.start();
    armMasterWatchdog(m_options.watchdog);
    QIV_INFO("P2PDiscovery") << QStringLiteral("Jadi CLIENT, Master=%1 @ %2.").arg(masterDeviceId, masterAddress);
    // No role change is announced here, and the link must still move.
    if (followsAnother)
        announceLater([this, masterDeviceId, masterAddress] { Q_EMIT masterChanged(masterDeviceId, masterAddress); });
}

void P2PDiscoveryService::armMasterWatchdog(std::chrono::milliseconds after)
{
    m_watchdogTimer.start(after);
}

void P2PDiscoveryService::onWatchdog()
{
    if (!m_running)
        return;
    if (m_lastHeartbeat.isValid()) {
        const qint64 elapsed = m_lastHeartbeat.elapsed();
        if (elapsed < m_options.watchdog.count()) {
            // Heard within the wait (or the timer came early): wait for the
            // rest instead of leaving the client without a watchdog.
            armMasterWatchdog(std::chrono::milliseconds(m_options.watchdog.count() - elapsed));
            return;
        }
    }
    QIV_INFO("P2PDiscovery") << QStringLiteral("Master timeout, mulai pemilihan ulang.");
    m_masterDeviceId.clear();
    m_masterAddress.clear();
    enterElecting();
}

void P2PDiscoveryService::broadcastHello()
{
    OrderedJson hello = OrderedJson::object();
    hello["type"] = "hello";
    hello["deviceId"] = JsonUtil::toStd(m_ownDeviceId);
    send(JsonUtil::dump(hello));
}

void P2PDiscoveryService::broadcastHeartbeat()
{
    OrderedJson heartbeat = OrderedJson::object();
    heartbeat["type"] = "master_heartbeat";
    heartbeat["deviceId"] = JsonUtil::toStd(m_ownDeviceId);
    heartbeat["ip"] = m_ownAddress.isEmpty() ? OrderedJson(nullptr) : OrderedJson(JsonUtil::toStd(m_ownAddress));
    send(JsonUtil::dump(heartbeat));
}

void P2PDiscoveryService::send(const QByteArray &message)
{
    if (!m_socket)
        return;
    // The nonce goes last, under the signature: `message` ends in "}".
    const QByteArray withNonce = message.chopped(1) + R"(,"nonce":")" + PeerMessageAuth::newNonce() + "\"}";
    const QByteArray datagram = m_auth.sign(withNonce, m_collaborators.peerKey(), m_collaborators.nowMs());
    if (m_socket->writeDatagram(datagram, m_options.broadcastTarget, m_socket->localPort()) < 0)
        QIV_WARN("P2PDiscovery") << QStringLiteral("Gagal kirim broadcast: %1").arg(m_socket->errorString());
}

void P2PDiscoveryService::onReadyRead()
{
    // One byte more than any datagram of ours: one that fills it was larger,
    // and the rest of it is dropped unread. Read as they come, without asking
    // each one's size first: under a flood every call counts.
    QByteArray buffer(kMaxDatagramBytes + 1, Qt::Uninitialized);
    QHostAddress sender;
    // A share per turn of the loop, so that a flood cannot keep the screen,
    // the timers and the heartbeats waiting: what is left waits in the
    // system's buffer (which drops what it cannot hold), and the socket says
    // readyRead again at the next turn, as every read re-arms it.
    const int share = std::max(1, m_options.datagramsPerTurn);
    for (int read = 0; read < share && m_socket && m_socket->hasPendingDatagrams(); ++read) {
        const qint64 size = m_socket->readDatagram(buffer.data(), buffer.size(), &sender);
        if (size < 0 || size > kMaxDatagramBytes)
            continue;
        onDatagram(buffer.first(size), sender);
    }
}

void P2PDiscoveryService::onDatagram(const QByteArray &data, const QHostAddress &source)
{
    const QString sourceText = plainAddressText(source);
    const PeerMessageAuth::Verdict verdict
        = m_auth.verify(data, m_collaborators.peerKey(), m_collaborators.nowMs(), m_options.maxClockSkew);
    if (verdict != PeerMessageAuth::Verdict::Valid) {
        m_rejectLog.note(sourceText, PeerMessageAuth::describe(verdict));
        return;
    }
    const Result<OrderedJson> parsed = JsonUtil::parse(PeerMessageAuth::withoutSignature(data));
    if (!parsed || !parsed->is_object())
        return;
    const OrderedJson &message = *parsed;
    const auto deviceIdIt = message.find("deviceId");
    if (deviceIdIt == message.end() || !deviceIdIt->is_string())
        return;
    const QString senderId = JsonUtil::fromStd(deviceIdIt->get<std::string>());
    if (senderId == m_ownDeviceId)
        return;
    // Replays go before the rate: a copy of the master's own datagram,
    // played again and again, must not use up the master's budget.
    const QString nonce = JsonUtil::string(message, "nonce").value_or(QString());
    if (nonce.isEmpty() || !m_seen.firstSeen(senderId, nonce, m_clock.elapsed())) {
        m_rejectLog.note(sourceText, QStringLiteral("datagram diulang atau tanpa nonce"));
        return;
    }
    if (!admitSender(senderId))
        return;
    const QString type = JsonUtil::string(message, "type").value_or(QString());
    if (type == QLatin1String("master_heartbeat")) {
        // Only a signed address: the source address is the network's word,
        // and a till sent elsewhere would answer the real master's challenge
        // for whoever relays it. Without one the till follows the master but
        // has nowhere to link to.
        const auto ipIt = message.find("ip");
        const bool hasIp = ipIt != message.end() && ipIt->is_string() && !ipIt->get<std::string>().empty();
        onMasterHeartbeat(senderId, hasIp ? JsonUtil::fromStd(ipIt->get<std::string>()) : QString());
    } else if (type == QLatin1String("hello")) {
        if (m_role == kMaster)
            broadcastHeartbeat();
    }
}

void P2PDiscoveryService::onMasterHeartbeat(const QString &senderId, const QString &address)
{
    if (m_role == kMaster) {
        // Plain QString order compares UTF-16 code units, as every till does.
        if (senderId < m_ownDeviceId) {
            QIV_INFO("P2PDiscovery")
                << QStringLiteral("Bentrok Master, deviceId %1 lebih kecil — turun jadi client.").arg(senderId);
            becomeClient(senderId, address);
        }
        return;
    }
    m_lastHeartbeat.start();
    if (m_role == kClient && senderId == m_masterDeviceId) {
        armMasterWatchdog(m_options.watchdog);
        announceLater([this, senderId, recorded = m_masterAddress] { Q_EMIT masterHeartbeat(senderId, recorded); });
        return;
    }
    becomeClient(senderId, address);
}

bool P2PDiscoveryService::admitSender(const QString &senderId)
{
    const qint64 now = m_clock.elapsed();
    const double burst = m_options.burstPerSender;
    const auto refilled = [this, now, burst](const Bucket &bucket) {
        return std::min(burst, bucket.tokens + double(now - bucket.filledAt) * m_options.ratePerSender / 1000.0);
    };
    // The master this till follows, or followed last while it elects again,
    // is never forgotten and never refused a place. Ids cost a key holder
    // nothing, so no rule that ranks senders by what they send can tell a
    // master from made-up ids paced to look like one; the master is the one
    // sender the till has its own reason to keep, named by a signed heartbeat
    // or a scanned code. Only a key holder can send under its id (a datagram
    // without the key never gets here), and it then spends the master's own
    // budget, as it could before: the place is kept, its rate is not lifted.
    // A till that never followed another keeps no place for anyone.
    const bool kept = !m_lastMasterId.isEmpty() && senderId == m_lastMasterId;
    auto found = m_buckets.find(senderId);
    if (found == m_buckets.end()) {
        if (m_buckets.size() >= m_options.maxSenders) {
            // Forget the senders that are quiet again and were not heard
            // within the watchdog.
            for (auto it = m_buckets.begin(); it != m_buckets.end();) {
                const bool forgettable = it.key() != m_lastMasterId && refilled(*it) >= burst
                    && now - it->heardAt >= m_options.watchdog.count();
                it = forgettable ? m_buckets.erase(it) : std::next(it);
            }
            if (m_buckets.size() >= m_options.maxSenders) {
                if (!kept)
                    return false;
                // A master paired by its code was never heard before: it
                // takes the place of the sender heard longest ago, so the
                // table stays within its bound. Once in, it stays, so this
                // happens once for each master followed.
                auto oldest = m_buckets.begin();
                for (auto it = m_buckets.begin(); it != m_buckets.end(); ++it)
                    oldest = it->heardAt < oldest->heardAt ? it : oldest;
                m_buckets.erase(oldest);
            }
        }
        found = m_buckets.insert(senderId, Bucket { burst, now, now });
    }
    Bucket &bucket = found.value();
    bucket.tokens = refilled(bucket);
    bucket.filledAt = now;
    bucket.heardAt = now;
    if (bucket.tokens < 1)
        return false;
    bucket.tokens -= 1;
    return true;
}

QString P2PDiscoveryService::chooseOwnAddress(const QList<InterfaceInfo> &interfaces)
{
    const auto usable = [](const InterfaceInfo &info) {
        return info.flags.testFlag(QNetworkInterface::IsUp) && info.flags.testFlag(QNetworkInterface::IsRunning)
            && !info.flags.testFlag(QNetworkInterface::IsLoopBack);
    };
    for (const InterfaceInfo &info : interfaces) {
        if (info.type != QNetworkInterface::Wifi || !usable(info))
            continue;
        for (const QHostAddress &address : info.addresses) {
            if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
                return address.toString();
        }
    }
    for (const InterfaceInfo &info : interfaces) {
        if (!usable(info))
            continue;
        for (const QHostAddress &address : info.addresses) {
            if (address.protocol() == QAbstractSocket::IPv4Protocol && isPrivateIpv4(address))
                return address.toString();
        }
    }
    return {};
}

QList<P2PDiscoveryService::InterfaceInfo> P2PDiscoveryService::systemInterfaces()
{
    QList<InterfaceInfo> list;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        InterfaceInfo info { interface.type(), interface.flags(), {} };
        for (const QNetworkAddressEntry &entry : interface.addressEntries())
            info.addresses.append(entry.ip());
        list.append(info);
    }
    return list;
}
