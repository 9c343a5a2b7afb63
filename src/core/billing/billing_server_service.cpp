/*
 * Serves the billing displays over HTTP: the units with their status, one unit with its open
 * session, and a call by which a device registers itself. start() opens the listener and binds it
 * to a BillingHttpServer whose handler is answer(), which picks allUnits(), oneUnit() or pair() by
 * method and path. Units and sessions are read through the BillingSessionService; pairings are
 * saved through m_pairings. When a read or save fails, its error text is logged and the client
 * gets a fixed message.
 */
#include "billing/billing_server_service.h"

#include "billing/billing_session_service.h"
#include "billing/billing_tcp_server.h"
#include "utils/clock.h"
#include "utils/iso_time.h"
#include "utils/json_util.h"
#include "utils/log.h"

#include <QUrl>

#include <algorithm>
#include <chrono>

namespace {

// Errors stay in the log: the routes answer anyone on the outlet's network.
constexpr char kGenericFailure[] = R"({"message":"Internal Server Error"})";

BillingHttpServer::Reply billingJsonReply(int status, const OrderedJson &body)
{
    return { status, "application/json", JsonUtil::dump(body) };
}

BillingHttpServer::Reply billingFailure(const QString &route, const QString &error)
{
    QIV_WARN("BillingServer") << route << "gagal:" << error;
    return { 500, "application/json", kGenericFailure };
}

BillingHttpServer::Reply billingNotFound()
{
    return { 404, "text/plain", "Route not found" };
}

// A missing duration or a countdown that does not apply is sent as null rather than left out, so a
// display finds the same keys in every session.
OrderedJson billingSessionJson(const BillingSession &session)
{
    using std::chrono::duration_cast;
    using std::chrono::seconds;
    OrderedJson json = OrderedJson::object();
    json["id"] = JsonUtil::toStd(session.id);
    json["product_name"] = JsonUtil::toStd(session.productName);
    json["mode"] = JsonUtil::toStd(session.mode);
    json["status"] = JsonUtil::toStd(session.status);
    json["started_at"] = JsonUtil::toStd(IsoTime::toLocalIso(session.startedAt));
    json["hourly_rate"] = double(session.hourlyRate);
    json["duration_seconds"]
        = session.durationSeconds ? OrderedJson(qint64(*session.durationSeconds)) : OrderedJson(nullptr);
    // The cast drops fractions of a second: an elapsed 90.9 s goes out as 90.
    json["elapsed_seconds"] = qint64(duration_cast<seconds>(session.elapsedDuration()).count());
    // Null here means the session is no paket, which keeps it apart from a paket with 0 seconds
    // left.
    json["remaining_seconds"]
        = session.isPaket() ? OrderedJson(qint64(session.remainingDuration().count())) : OrderedJson(nullptr);
    // Taken from amountDue() instead of being worked out here, so displays follow the same price
    // rule as other callers of the service.
    json["estimated_amount"] = double(BillingSessionService::amountDue(session));
    json["customer_name"] = JsonUtil::textOrNull(session.customerName);
    return json;
}

// A pairing field: absent, null or text; anything else is refused.
Result<std::optional<QString>> billingPairText(const OrderedJson &body, const char *key)
{
    const auto found = body.find(key);
    if (found == body.end() || found->is_null())
        return std::optional<QString>();
    if (!found->is_string())
        return Result<std::optional<QString>>::failure(QStringLiteral("%1 bukan teks").arg(QLatin1String(key)));
    // Text of nothing but spaces becomes an empty string, which pair() treats like an absent
    // field.
    return std::optional<QString>(JsonUtil::fromStd(found->get<std::string>()).trimmed());
}

// An IPv4 caller seen in IPv6-mapped form, with ::ffff: in front, is written as plain dotted IPv4,
// so one device does not appear in two spellings.
QString billingPeerText(const QHostAddress &peer)
{
    bool isIpv4 = false;
    const quint32 ipv4 = peer.toIPv4Address(&isIpv4);
    return isIpv4 ? QHostAddress(ipv4).toString() : peer.toString();
}

} // namespace

BillingServerService::BillingServerService(BillingSessionService &sessions, LocalDatabase &database)
    : BillingServerService(sessions, database, Options {})
{ }

BillingServerService::BillingServerService(BillingSessionService &sessions, LocalDatabase &database, Options options)
    : m_sessions(sessions), m_pairings(database), m_options(std::move(options))
{ }

// The server's handler captures this, so the server must not outlive the object. If deleting it
// takes the listener along, the QPointer reads null and the second delete does nothing.
BillingServerService::~BillingServerService()
{
    delete m_server.data();
    delete m_listener.data();
}

// Nothing is awaited in the body, so the task has finished when the call returns and two starts
// cannot interleave.
QCoro::Task<bool> BillingServerService::start()
{
    // Counted before the early return, so calls on a running server are included.
    ++m_startRequests;
    if (isRunning())
        co_return true;
    auto *listener = new BillingTcpServer(m_options.limits);
    // Listening comes before bind(), since QAbstractHttpServer expects a TCP server that already
    // listens.
    if (!listener->listen(m_options.address, m_options.port)) {
        QIV_WARN("BillingServer") << QStringLiteral("Gagal start server: %1").arg(listener->errorString());
        delete listener;
        co_return false;
    }
    auto *server = new BillingHttpServer([this](const BillingHttpServer::Request &request) { return answer(request); });
    server->bind(listener);
    // The members are set only after the port is open, so a failed attempt leaves no half-started
    // server behind.
    m_server = server;
    m_listener = listener;
    // The port is asked of the listener, because with a configured 0 only the listener knows which
    // one the system picked.
    QIV_INFO("BillingServer") << QStringLiteral("Jalan di port %1.").arg(listener->serverPort());
    co_return true;
}

bool BillingServerService::isRunning() const
{
    // Both objects must still exist, and a listener that has been closed does not count as
    // running.
    return m_server && m_listener && m_listener->isListening();
}

quint16 BillingServerService::serverPort() const
{
    return isRunning() ? m_listener->serverPort() : 0;
}

int BillingServerService::openConnections() const
{
    return isRunning() ? m_listener->openConnections() : 0;
}

int BillingServerService::startRequests() const
{
    return m_startRequests;
}

void BillingServerService::resetForTesting()
{
    m_startRequests = 0;
}

BillingHttpServer::Reply BillingServerService::answer(const BillingHttpServer::Request &request)
{
    // The trailing slash matters: without it /billing/sessions would match this prefix too.
    static constexpr QLatin1StringView kSessionPrefix { "/billing/session/" };
    const QString &path = request.encodedPath;
    if (request.method == QLatin1String("GET") && path == QLatin1String("/billing/sessions"))
        return allUnits();
    if (request.method == QLatin1String("GET") && path.startsWith(kSessionPrefix)) {
        const QString segment = path.mid(kSessionPrefix.size());
        // The slash check runs on the encoded text and decoding follows. So /billing/session/A%2F1
        // asks for unit A/1, while /billing/session/A/1 has two segments and falls through to the
        // 404.
        if (!segment.isEmpty() && !segment.contains(QLatin1Char('/')))
            return oneUnit(QUrl::fromPercentEncoding(segment.toUtf8()));
    }
    if (request.method == QLatin1String("POST") && path == QLatin1String("/billing/pair"))
        return pair(request);
    // Also reached by a known path with another method, such as GET on /billing/pair; there is no
    // separate 405.
    return billingNotFound();
}

BillingHttpServer::Reply BillingServerService::allUnits()
{
    Result<QList<BillingUnit>> units = m_sessions.getUnits();
    if (!units)
        return billingFailure(QStringLiteral("/billing/sessions"), units.errorMessage());
    // One read fetches the open sessions of all units, and the loop below only looks them up by
    // unit id. If it fails, the whole request fails, since an incomplete list would show occupied
    // units as empty.
    Result<QHash<QString, BillingSession>> running = m_sessions.getRunningSessionsByUnit();
    if (!running)
        return billingFailure(QStringLiteral("/billing/sessions"), running.errorMessage());
    OrderedJson list = OrderedJson::array();
    for (const BillingUnit &unit : *units) {
        OrderedJson entry = OrderedJson::object();
        entry["unit_id"] = JsonUtil::toStd(unit.id);
        entry["unit_name"] = JsonUtil::toStd(unit.name);
        const auto session = running->constFind(unit.id);
        // A unit without an open session is reported as empty; otherwise the session's own status
        // is passed on unchanged.
        entry["status"] = session == running->cend() ? std::string("empty") : JsonUtil::toStd(session->status);
        list.push_back(std::move(entry));
    }
    OrderedJson body = OrderedJson::object();
    body["units"] = std::move(list);
    return billingJsonReply(200, body);
}

BillingHttpServer::Reply BillingServerService::oneUnit(const QString &unitId)
{
    // This route reports failures as plain text, unlike the JSON failure body of the other two.
    const auto serverError = [](const QString &error) {
        QIV_WARN("BillingServer") << "/billing/session gagal:" << error;
        return BillingHttpServer::Reply { 500, "text/plain", "Internal Server Error" };
    };
    Result<QList<BillingUnit>> units = m_sessions.getUnits();
    if (!units)
        return serverError(units.errorMessage());
    const auto unit = std::find_if(
        units->cbegin(), units->cend(), [&unitId](const BillingUnit &candidate) { return candidate.id == unitId; });
    if (unit == units->cend()) {
        OrderedJson body = OrderedJson::object();
        body["message"] = "Unit tidak ditemukan.";
        return billingJsonReply(404, body);
    }
    Result<QHash<QString, BillingSession>> running = m_sessions.getRunningSessionsByUnit();
    if (!running)
        return serverError(running.errorMessage());
    OrderedJson body = OrderedJson::object();
    body["unit"] = OrderedJson::object();
    body["unit"]["id"] = JsonUtil::toStd(unit->id);
    body["unit"]["name"] = JsonUtil::toStd(unit->name);
    const auto session = running->constFind(unit->id);
    // A known unit with no open session is a normal answer, 200 with a null session; the 404 above
    // is for unknown ids.
    body["session"] = session == running->cend() ? OrderedJson(nullptr) : billingSessionJson(*session);
    return billingJsonReply(200, body);
}

// Checks the body step by step and saves nothing until both values are settled. A device_name of "
// TV 1 " with a blank ip is stored as TV 1 under the address the request came from.
BillingHttpServer::Reply BillingServerService::pair(const BillingHttpServer::Request &request)
{
    const QString route = QStringLiteral("/billing/pair");
    Result<OrderedJson> body = JsonUtil::parse(request.body);
    // Unreadable JSON, a body that is no object and a field of the wrong type all end in the
    // generic 500; the 400 is for values that are missing or blank.
    if (!body)
        return billingFailure(route, body.errorMessage());
    if (!body->is_object())
        return billingFailure(route, QStringLiteral("isi permintaan bukan objek JSON"));
    Result<std::optional<QString>> name = billingPairText(*body, "device_name");
    if (!name)
        return billingFailure(route, name.errorMessage());
    Result<std::optional<QString>> ip = billingPairText(*body, "ip");
    if (!ip)
        return billingFailure(route, ip.errorMessage());
    // A blank address is no address: the device is reachable where it called from.
    QString address = ip->value_or(QString());
    if (address.isEmpty())
        address = billingPeerText(request.peer);
    const QString deviceName = name->value_or(QString());
    // In practice the name decides: an empty address was already replaced by the caller's, which
    // is blank only for a null QHostAddress.
    if (deviceName.isEmpty() || address.isEmpty()) {
        OrderedJson refused = OrderedJson::object();
        refused["message"] = "device_name dan ip wajib diisi.";
        return billingJsonReply(400, refused);
    }
    // The success reply below is reached only when the save reported no error.
    if (Result<void> saved = m_pairings.savePairing(deviceName, address, Clock::now()); !saved)
        return billingFailure(route, saved.errorMessage());
    OrderedJson accepted = OrderedJson::object();
    accepted["success"] = true;
    return billingJsonReply(200, accepted);
}
