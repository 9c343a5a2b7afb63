/*
 * Keeps one WebSocket open to the outlet's channel and turns its frames into change notices.
 * connect() opens the socket through doConnect(); when the server's greeting arrives, onMessage()
 * subscribes, starts the ping timer and asks for a pull. An error or a close runs cleanup() and
 * then scheduleReconnect(), whose timer calls doConnect() again. m_wanted holds the wish to be
 * connected, apart from the actual state: disconnect() clears it, and doConnect() and
 * scheduleReconnect() do nothing without it.
 */
#include "realtime/reverb_service.h"

#include "cloud/api_sync_service.h"
#include "cloud/cloud_client.h"
#include "config/app_environment.h"
#include "utils/log.h"

#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>

namespace {

// The protocol's own messages; an application event never starts with this.
const QString kPusherPrefix = QStringLiteral("pusher:");

OrderedJson realtimeMessage(const char *event, OrderedJson data)
{
    OrderedJson message = OrderedJson::object();
    message["event"] = event;
    message["data"] = std::move(data);
    return message;
}

// The text under `key`, "" when absent or null; nullopt when it is there but
// not text, which makes the whole event unreadable.
std::optional<QString> realtimeText(const OrderedJson &object, const char *key, const QString &absent)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return absent;
    if (!found->is_string())
        return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

} // namespace

ReverbService::ReverbService(CloudClient &client, QString appKey, QObject *parent)
    : QObject(parent), m_client(client), m_appKey(std::move(appKey))
{ }

ReverbService::~ReverbService()
{
    if (m_socket) {
        // Signals are cut before abort(), which could otherwise run onDone() on an object that is
        // being destroyed.
        QObject::disconnect(m_socket.get(), nullptr, this, nullptr);
        m_socket->abort();
    }
}

int ReverbService::nextDelay(int current)
{
    // Starting at 2 the waits are 4, 8, 16, 32 and then 60, because 64 is capped.
    return std::min(current * 2, kMaxDelay);
}

ReverbService::Endpoint ReverbService::endpoint() const
{
    auto parse = [](const QString &address) -> std::optional<Endpoint> {
        const QUrl url(address, QUrl::StrictMode);
        const QString scheme = url.scheme().toLower();
        // An address typed without a scheme, such as "example.com", parses as a bare path with no
        // host and is refused here.
        if (!url.isValid() || url.host().isEmpty()
            || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
            return std::nullopt;
        QString host = url.host(QUrl::FullyEncoded);
        if (url.port() != -1)
            host += u':' + QString::number(url.port());
        return Endpoint { scheme == QLatin1String("https"), host };
    };
    if (const std::optional<Endpoint> own = parse(m_client.baseUrl()))
        return *own;
    // An address the operator mistyped still leaves the built-in cloud.
    return parse(AppEnvironment::defaultApiUrl()).value_or(Endpoint { true, QStringLiteral("localhost") });
}

QUrl ReverbService::connectionUrl() const
{
    const Endpoint target = endpoint();
    QUrl url;
    url.setScheme(target.secure ? QStringLiteral("wss") : QStringLiteral("ws"));
    // The host text may carry a port, which setAuthority() splits off; setHost() would not take
    // it.
    url.setAuthority(target.host);
    url.setPath(QStringLiteral("/app/") + m_appKey);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("protocol"), QStringLiteral("7"));
    query.addQueryItem(QStringLiteral("client"), QString::fromLatin1(ApiSyncService::kClientName));
    query.addQueryItem(QStringLiteral("version"), QStringLiteral("1.0"));
    query.addQueryItem(QStringLiteral("flash"), QStringLiteral("false"));
    url.setQuery(query);
    return url;
}

QString ReverbService::origin() const
{
    const Endpoint target = endpoint();
    return (target.secure ? QStringLiteral("https://") : QStringLiteral("http://")) + target.host;
}

void ReverbService::connect(const QString &outletId)
{
    // Between two attempts there is no socket, so a repeated call for the same outlet passes this
    // check and tries at once instead of waiting for the timer.
    if (m_socket && m_outletId == outletId)
        return;
    // The old channel is done with: it is neither connected nor pinged any more.
    cleanup();
    if (m_reconnectTimer)
        m_reconnectTimer->stop();
    m_wanted = true;
    m_outletId = outletId;
    doConnect();
}

void ReverbService::doConnect()
{
    if (!m_wanted || !m_outletId)
        return;
    // A timer's attempt after connect() already opened one adds nothing.
    if (m_socket)
        return;
    const QUrl url = connectionUrl();
    // A bad address is retried like a lost connection, since the address is read afresh at each
    // attempt and may have been corrected by then.
    if (!url.isValid()) {
        QIV_WARN("WS") << "_doConnect error: " + url.errorString();
        scheduleReconnect();
        return;
    }
    m_socket = std::make_unique<QWebSocket>(origin());
    QWebSocket *socket = m_socket.get();
    // The handlers are attached before open(), so a failure during opening is not missed.
    QObject::connect(socket, &QWebSocket::textMessageReceived, this, &ReverbService::onMessage);
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    QObject::connect(socket, &QWebSocket::errorOccurred, this, &ReverbService::onError);
#else
    QObject::connect(
        socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this, &ReverbService::onError);
#endif
    QObject::connect(socket, &QWebSocket::disconnected, this, &ReverbService::onDone);
    QIV_INFO("WS") << "Connecting → " + url.authority();
    socket->open(url);
}

void ReverbService::onMessage(const QString &text)
{
    const Result<OrderedJson> parsed = JsonUtil::parse(text.toUtf8());
    // An unreadable frame is dropped on its own; the connection stays up.
    if (!parsed || !parsed->is_object()) {
        QIV_WARN("WS") << "Parse error: "
                + (parsed ? QStringLiteral("frame is not a JSON object") : parsed.errorMessage());
        return;
    }
    const OrderedJson &message = *parsed;
    // A missing or non-text event name becomes empty, and an empty name matches none of the
    // branches below.
    const QString event = realtimeText(message, "event", QString()).value_or(QString());

    if (event == QLatin1String("pusher:connection_established")) {
        // Set by the server's greeting, not by the socket opening, so isConnected() stays false
        // until the protocol is ready for a subscription.
        m_connected = true;
        // Only the greeting resets the ladder. A server that accepts the socket but drops it
        // before greeting keeps meeting longer waits.
        m_reconnectDelay = kFirstDelay;
        QIV_INFO("WS") << "Connected ✓";
        // The subscription is sent before the notice below, so the channel is already requested
        // when listeners start their pull. That notice goes out on the first connection too.
        subscribeToOutlet();
        startPing();
        // What changed while the channel was down is fetched by a pull.
        Q_EMIT onDataChanged(RealtimeEvent { QStringLiteral("reconnect"), std::nullopt });
    } else if (event == QLatin1String("pusher:ping")) {
        send(realtimeMessage("pusher:pong", OrderedJson::object()));
    } else if (event == QLatin1String("pusher_internal:subscription_succeeded")) {
        QIV_INFO("WS") << "Subscribed → " + realtimeText(message, "channel", QString()).value_or(QString());
    } else if (event == QLatin1String("pusher:error")) {
        const auto data = message.find("data");
        QString shown;
        if (data != message.end())
            shown = data->is_string() ? QString::fromStdString(data->get<std::string>()) : JsonUtil::dumpString(*data);
        QIV_WARN("WS") << "Server error: " + JsonUtil::textForLog(shown);
    } else if (!event.isEmpty() && !event.startsWith(kPusherPrefix)) {
        onApplicationEvent(event, message);
    }
}

void ReverbService::onApplicationEvent(const QString &event, const OrderedJson &message)
{
    // Everything in an event is outside data: a part that cannot be read
    // turns it into a bare notice, which makes the engine pull.
    auto read = [&]() -> std::optional<std::pair<RealtimeEvent, QString>> {
        // Absent or null data stays an empty object, which counts as readable: it yields type
        // "data", no outlet and no payload, and is announced as a plain change.
        OrderedJson data = OrderedJson::object();
        const auto found = message.find("data");
        if (found != message.end() && !found->is_null()) {
            // The protocol usually carries data as JSON text inside the JSON frame, which needs a
            // second parse; a directly nested object is taken as it is.
            if (found->is_string()) {
                Result<OrderedJson> inner = JsonUtil::parse(QByteArray::fromStdString(found->get<std::string>()));
                if (!inner || !inner->is_object())
                    return std::nullopt;
                data = std::move(inner).value();
            } else if (found->is_object()) {
                data = *found;
            } else {
                return std::nullopt;
            }
        }
        const std::optional<QString> type = realtimeText(data, "type", QStringLiteral("data"));
        const std::optional<QString> outlet = realtimeText(data, "outlet_id", QString());
        if (!type || !outlet)
            return std::nullopt;
        std::optional<OrderedJson> payload;
        const auto inner = data.find("data");
        if (inner != data.end() && !inner->is_null()) {
            if (!inner->is_object())
                return std::nullopt;
            payload = *inner;
        }
        return std::make_pair(RealtimeEvent { *type, std::move(payload) }, *outlet);
    };

    std::optional<std::pair<RealtimeEvent, QString>> parsed = read();
    // The event's own name serves as the type here. No outlet check is made, because nothing from
    // the data is kept, so the worst outcome is one needless pull.
    if (!parsed) {
        QIV_INFO("WS") << "Event: " + event + " (no parseable payload)";
        Q_EMIT onDataChanged(RealtimeEvent { event, std::nullopt });
        return;
    }
    auto &[change, outlet] = *parsed;
    const QString mine = m_outletId.value_or(QString());
    // An event that names no outlet is let through; only one naming a different outlet is ignored.
    if (!outlet.isEmpty() && outlet != mine) {
        QIV_INFO("WS") << "Ignored cross-outlet event: " + event + " outletId=" + outlet + " mine=" + mine;
        return;
    }
    QIV_INFO("WS") << "DataChanged: " + event + " (type=" + change.type + ", outlet=" + outlet
            + ", hasPayload=" + (change.payload ? QStringLiteral("true") : QStringLiteral("false")) + ")";
    Q_EMIT onDataChanged(change);
}

void ReverbService::send(const OrderedJson &message)
{
    // Without a socket the message is dropped, not queued; the subscription is sent anew after
    // each greeting.
    if (!m_socket)
        return;
    const QString text = JsonUtil::dumpString(message);
    // sendTextMessage() counts bytes, so the comparison uses the UTF-8 size: "é" is one character
    // but two bytes. A mismatch is only logged and nothing is sent again.
    if (m_socket->sendTextMessage(text) != text.toUtf8().size())
        QIV_WARN("WS") << "Send error: " + m_socket->errorString();
}

void ReverbService::subscribeToOutlet()
{
    OrderedJson data = OrderedJson::object();
    data["channel"] = (QStringLiteral("outlet.") + m_outletId.value_or(QString())).toStdString();
    send(realtimeMessage("pusher:subscribe", std::move(data)));
}

void ReverbService::startPing()
{
    // Assigning a new timer destroys any earlier one, so a repeated greeting cannot leave two
    // timers pinging.
    m_pingTimer = std::make_unique<QTimer>();
    m_pingTimer->setInterval(m_timing.pingInterval);
    QObject::connect(m_pingTimer.get(), &QTimer::timeout, this, [this] {
        if (m_connected)
            send(realtimeMessage("pusher:ping", OrderedJson::object()));
    });
    m_pingTimer->start();
}

void ReverbService::scheduleReconnect()
{
    // Keeps a late loss from starting a new attempt after disconnect().
    if (!m_wanted)
        return;
    if (!m_reconnectTimer) {
        m_reconnectTimer = std::make_unique<QTimer>();
        m_reconnectTimer->setSingleShot(true);
        QObject::connect(m_reconnectTimer.get(), &QTimer::timeout, this, &ReverbService::doConnect);
    }
    m_reconnectTimer->stop();
    // This wait uses the current step and the doubled one is kept for the next loss: with the
    // till's unit of 1000 ms the first wait is 2000 ms, the second 4000 ms.
    const int delay = m_reconnectDelay;
    m_reconnectDelay = nextDelay(delay);
    QIV_INFO("WS") << QStringLiteral("Reconnecting in %1s...").arg(delay);
    m_reconnectTimer->start(m_timing.reconnectUnit * delay);
}

void ReverbService::onError(QAbstractSocket::SocketError)
{
    // The error text has to be read before cleanup(), which lets go of the socket.
    QIV_WARN("WS") << "Error: " + (m_socket ? m_socket->errorString() : QStringLiteral("unknown"));
    cleanup();
    scheduleReconnect();
}

void ReverbService::onDone()
{
    QIV_INFO("WS") << "Connection closed";
    cleanup();
    scheduleReconnect();
}

// Qt reports one loss as an error and then a close; the socket is let go at
// the first, so the second never arrives and the loss counts once.
void ReverbService::cleanup()
{
    // m_wanted and m_outletId are left alone, since the next doConnect() needs both.
    m_connected = false;
    m_pingTimer.reset();
    dropSocket();
}

void ReverbService::dropSocket()
{
    if (!m_socket)
        return;
    // Must come before abort(), whose disconnected signal would re-enter onDone() and schedule a
    // reconnect even when connect() is just switching outlets.
    QObject::disconnect(m_socket.get(), nullptr, this, nullptr);
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->abort();
    // Its own signal may be on the stack.
    m_socket.release()->deleteLater();
}

void ReverbService::disconnect()
{
    // Unlike cleanup(), this also gives up the wish and the outlet, so nothing reconnects until
    // connect() is called again.
    m_wanted = false;
    if (m_reconnectTimer)
        m_reconnectTimer->stop();
    m_pingTimer.reset();
    if (m_socket) {
        QObject::disconnect(m_socket.get(), nullptr, this, nullptr);
        // An established connection gets the WebSocket closing handshake; one still opening or
        // already closing is simply cut off.
        if (m_socket->state() == QAbstractSocket::ConnectedState)
            m_socket->close();
        else
            m_socket->abort();
        m_socket.release()->deleteLater();
    }
    m_connected = false;
    m_outletId.reset();
    QIV_INFO("WS") << "Disconnected";
}
