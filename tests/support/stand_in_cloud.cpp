/*
 * Runs a local HTTP and WebSocket server that tests load with canned answers and then ask what the
 * client sent. Each plain request is logged and matched to an answer, which is written at once,
 * after a delay, on release or not at all. Explicit rules go first, then the optional responder,
 * then a 404. WebSocket upgrades under "/app/" bypass that path and become realtime clients with
 * their own channel lists. Signals go out after the logs and counters are updated, so a test can
 * wait for one and then read the state.
 */
#include "support/stand_in_cloud.h"

#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>

#include <utility>

namespace {

QByteArray methodName(QHttpServerRequest::Method method)
{
    const QMetaEnum meta = QMetaEnum::fromType<QHttpServerRequest::Method>();
    // The enum key "Get" becomes "GET". Rules and log queries compare the method exactly, so tests
    // must pass it in upper case.
    return QByteArray(meta.valueToKey(int(method))).toUpper();
}

bool matches(const QString &pattern, const QString &path)
{
    if (!pattern.contains(u'*'))
        return pattern == path;
    QString expression = QRegularExpression::escape(pattern);
    expression.replace(QStringLiteral("\\*"), QStringLiteral(".*"));
    return QRegularExpression(QRegularExpression::anchoredPattern(expression)).match(path).hasMatch();
}

QByteArray dispositionValue(const QByteArray &disposition, const QByteArray &key)
{
    // The key must follow the start or a semicolon; otherwise a search for name could hit the tail
    // of filename="a.jpg". An unquoted value gives an empty result.
    const QRegularExpression re(QStringLiteral("(?:^|;)\\s*%1=\"([^\"]*)\"").arg(QString::fromLatin1(key)));
    const auto match = re.match(QString::fromUtf8(disposition));
    return match.hasMatch() ? match.captured(1).toUtf8() : QByteArray();
}

QList<StandInCloud::Part> splitMultipart(const QByteArray &contentType, const QByteArray &body)
{
    QList<StandInCloud::Part> parts;
    const int at = contentType.indexOf("boundary=");
    if (at < 0)
        return parts;
    // 9 is the length of "boundary=". Everything after it is taken as the boundary, so this has to
    // be the last parameter of the header.
    QByteArray boundary = contentType.mid(at + 9).trimmed();
    if (boundary.startsWith('"') && boundary.endsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + boundary;
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--")
            break;
        pos += 2; // CRLF after the delimiter
        // The CRLF before a delimiter belongs to the delimiter, not to the data, so it is searched
        // for too and stays out of the chunk. A part with no delimiter after it is dropped.
        const qsizetype next = body.indexOf("\r\n" + delimiter, pos);
        if (next < 0)
            break;
        const QByteArray chunk = body.mid(pos, next - pos);
        // The first blank line ends the part's headers; later ones belong to the data, which is
        // kept byte for byte. Without a blank line the whole chunk is read as headers and the data
        // stays empty.
        const qsizetype split = chunk.indexOf("\r\n\r\n");
        StandInCloud::Part part;
        const QByteArray head = split >= 0 ? chunk.left(split) : chunk;
        part.data = split >= 0 ? chunk.mid(split + 4) : QByteArray();
        for (const QByteArray &line : head.split('\n')) {
            const QByteArray trimmed = line.trimmed();
            const qsizetype colon = trimmed.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = trimmed.left(colon).trimmed().toLower();
            const QByteArray value = trimmed.mid(colon + 1).trimmed();
            if (name == "content-disposition") {
                part.name = dispositionValue(value, "name");
                part.fileName = dispositionValue(value, "filename");
            } else if (name == "content-type") {
                part.contentType = value;
            }
        }
        parts.append(part);
        // Skips only the CRLF, so pos is on the delimiter again, as the top of the loop expects.
        pos = next + 2;
    }
    return parts;
}

QByteArray reasonFor(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        // Other codes keep their number and get this filler text, as in "HTTP/1.1 422 Status".
        return "Status";
    }
}

} // namespace

QByteArray StandInCloud::Request::header(const QByteArray &name) const
{
    // HTTP header names ignore case. The first match wins, and a missing header looks the same as
    // an empty one.
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QList<QByteArray> StandInCloud::Request::headerNames() const
{
    QList<QByteArray> names;
    for (const auto &entry : headers)
        names.append(entry.first);
    return names;
}

const StandInCloud::Part *StandInCloud::Request::part(const QByteArray &name) const
{
    for (const Part &p : parts) {
        // The pointer leads into this request's own list, so it must not outlive the request. With
        // repeated names the first part is returned.
        if (p.name == name)
            return &p;
    }
    return nullptr;
}

StandInCloud::StandInCloud(QObject *parent) : QAbstractHttpServer(parent)
{
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, &StandInCloud::acceptWebSockets);
}

StandInCloud::~StandInCloud()
{
    for (Realtime &client : m_realtime)
        client.socket->abort();
}

bool StandInCloud::start()
{
    return start(0);
}

bool StandInCloud::start(quint16 port)
{
    // listen() gives the port actually bound, or 0 on failure. It is kept because baseUrl() and a
    // later resumeConnections() need the same number.
    m_port = listen(QHostAddress::LocalHost, port);
    return m_port != 0;
}

QString StandInCloud::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/api").arg(m_port);
}

void StandInCloud::setAnswer(const QByteArray &method, const QString &pathPattern, const Answer &answer)
{
    m_rules.erase(
        std::remove_if(m_rules.begin(), m_rules.end(),
            [&](const Rule &rule) { return !rule.oneShot && rule.method == method && rule.pattern == pathPattern; }),
        m_rules.end());
    m_rules.append(Rule { method, pathPattern, answer, false });
}

void StandInCloud::enqueueAnswer(const QByteArray &method, const QString &pathPattern, const Answer &answer)
{
    m_rules.append(Rule { method, pathPattern, answer, true });
}

QList<StandInCloud::Request> StandInCloud::requests(const QByteArray &method, const QString &path) const
{
    QList<Request> found;
    for (const Request &request : m_requests) {
        if (request.method == method && matches(path, request.path))
            found.append(request);
    }
    return found;
}

int StandInCloud::answersSent(const QByteArray &method, const QString &path) const
{
    int count = 0;
    const QString prefix = QString::fromLatin1(method) + u' ';
    for (const QString &entry : m_answered) {
        if (entry.startsWith(prefix) && matches(path, entry.mid(prefix.size())))
            ++count;
    }
    return count;
}

void StandInCloud::releaseHeldAnswers()
{
    // Empties m_held before writing, so a slot on answerSent() can lead to new held answers
    // without changing the list being walked. An entry whose socket is gone is dropped and not
    // counted as sent.
    const QList<Held> held = std::exchange(m_held, {});
    for (const Held &entry : held) {
        if (entry.socket)
            writeAnswer(entry.socket, entry.answer, entry.method, entry.path);
    }
}

void StandInCloud::reset()
{
    // The responder, open sockets and realtime clients survive. Held answers are discarded
    // unwritten, so their clients keep waiting, while a delayed answer already on its timer still
    // goes out and is counted.
    m_rules.clear();
    m_held.clear();
    m_answered.clear();
    m_answersSent = 0;
    m_requests.clear();
    m_realtimeMessages.clear();
    m_realtimePaths.clear();
    m_realtimeHeaders.clear();
}

void StandInCloud::refuseConnections()
{
    // Listeners close first, so a client that reconnects as soon as its socket is aborted finds
    // nobody listening. m_hold gets the port last, once the listener has given it up.
    for (QTcpServer *server : servers())
        server->close();
    for (const QPointer<QTcpSocket> &socket : std::as_const(m_sockets)) {
        if (socket)
            socket->abort();
    }
    m_sockets.clear();
    dropRealtimeConnections();
    m_hold.hold(m_port);
}

bool StandInCloud::resumeConnections()
{
    const QList<QTcpServer *> list = servers();
    if (list.isEmpty())
        return false;
    if (list.first()->isListening())
        return true;
    // The port has to be let go before listening again on the same number, which clients still
    // have in their base address.
    m_hold.release();
    return list.first()->listen(QHostAddress::LocalHost, m_port);
}

StandInCloud::Answer StandInCloud::takeAnswer(const QByteArray &method, const QString &path)
{
    // One-shot answers get a first pass of their own, so they win over a standing answer even if
    // that was set earlier. takeAt() uses them up: with two queued, the third request gets the
    // standing answer or the 404.
    for (qsizetype i = 0; i < m_rules.size(); ++i) {
        if (m_rules[i].oneShot && m_rules[i].method == method && matches(m_rules[i].pattern, path))
            return m_rules.takeAt(i).answer;
    }
    for (const Rule &rule : std::as_const(m_rules)) {
        if (!rule.oneShot && rule.method == method && matches(rule.pattern, path))
            return rule.answer;
    }
    return Answer::json(404, R"({"message":"not found"})");
}

bool StandInCloud::hasRule(const QByteArray &method, const QString &path) const
{
    return std::any_of(m_rules.cbegin(), m_rules.cend(),
        [&](const Rule &rule) { return rule.method == method && matches(rule.pattern, path); });
}

StandInCloud::Answer StandInCloud::answerFor(const Request &request)
{
    // A matching rule, one-shot or standing, shuts out the responder. Once a one-shot answer is
    // used up the path goes back to the responder, so a test can inject a single failure.
    if (m_responder && !hasRule(request.method, request.path)) {
        if (std::optional<Answer> answer = m_responder(request))
            return *answer;
    }
    return takeAnswer(request.method, request.path);
}

bool StandInCloud::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    const QString fullPath = request.url().path();
    if (request.value("Upgrade").compare("websocket", Qt::CaseInsensitive) == 0
        && fullPath.startsWith(QLatin1String("/app/"))) {
        // Upgrades are logged here and not in m_requests, so requests() does not show them.
        m_realtimePaths.append(fullPath + u'?' + request.url().query());
        m_realtimeHeaders.append(request.headers());
        return true; // the upgrade is completed by the server, not answered here
    }

    Request entry;
    entry.method = methodName(request.method());
    entry.fullPath = fullPath;
    // 4 is the length of "/api": "/api/orders" is logged and matched as "/orders".
    entry.path = fullPath.startsWith(QLatin1String("/api")) ? fullPath.mid(4) : fullPath;
    entry.query = request.url().query();
    entry.headers = request.headers();
    entry.body = request.body();
    const QByteArray contentType = entry.header("Content-Type");
    if (contentType.startsWith("multipart/form-data"))
        entry.parts = splitMultipart(contentType, entry.body);
    m_requests.append(entry);
    m_sockets.append(QPointer<QTcpSocket>(socket));

    const Answer answer = answerFor(entry);
    // held is tested first, so it outranks delayMs and neverAnswer. For neverAnswer nothing is
    // written and the socket stays open, which leaves the client to its own timeout.
    if (answer.held) {
        m_held.append(Held { QPointer<QTcpSocket>(socket), answer, entry.method, entry.path });
    } else if (!answer.neverAnswer) {
        if (answer.delayMs > 0) {
            // The client may hang up before the timer fires; the guard is then null and nothing is
            // written. With the server as context, the call is dropped if the server is destroyed
            // first.
            QPointer<QTcpSocket> guard(socket);
            QTimer::singleShot(answer.delayMs, this, [this, guard, answer, method = entry.method, path = entry.path] {
                if (guard)
                    writeAnswer(guard, answer, method, path);
            });
        } else {
            writeAnswer(socket, answer, entry.method, entry.path);
        }
    }
    // For an immediate answer, answerSent() has already been emitted by now; for a delayed or held
    // one it follows later.
    Q_EMIT requestReceived();
    return true;
}

void StandInCloud::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    writeAnswer(
        socket, Answer::json(404, R"({"message":"not found"})"), methodName(request.method()), request.url().path());
}

void StandInCloud::writeAnswer(QTcpSocket *socket, const Answer &answer, const QByteArray &method, const QString &path)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonFor(answer.status) + "\r\n";
    bool hasType = false;
    for (const auto &[name, value] : answer.headers) {
        hasType = hasType || name.compare("Content-Type", Qt::CaseInsensitive) == 0;
        head += name + ": " + value + "\r\n";
    }
    if (!hasType)
        head += "Content-Type: application/json\r\n";
    // The length counts the body's bytes and is always added here, so an answer's own headers
    // should not carry one.
    head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n\r\n";
    socket->write(head + answer.body);
    // Counter and log change before the signal, so a slot already finds this answer in
    // answersSent(). Sent means handed to the socket, not yet received by the client.
    ++m_answersSent;
    m_answered.append(QString::fromLatin1(method) + u' ' + path);
    Q_EMIT answerSent();
}

// --- realtime channel ---------------------------------------------------------

void StandInCloud::acceptWebSockets()
{
    // Takes everything pending, so connections that arrive together are not left in the queue.
    while (hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> socket = nextPendingWebSocketConnection();
        if (!socket)
            continue;
        QWebSocket *raw = socket.get();
        connect(raw, &QWebSocket::textMessageReceived, this,
            [this, raw](const QString &text) { onRealtimeText(raw, text); });
        connect(raw, &QWebSocket::disconnected, this, [this, raw] {
            for (auto it = m_realtime.begin(); it != m_realtime.end(); ++it) {
                if (it->socket.get() == raw) {
                    // This runs inside a signal of the same socket, so deleting it here would
                    // destroy the sender. Ownership is released and the event loop deletes it
                    // later. erase() invalidates the iterator, hence the break.
                    it->socket.release()->deleteLater();
                    m_realtime.erase(it);
                    break;
                }
            }
        });
        // Registered before the greeting and the signal, so realtimeConnectionCount() already
        // includes this client when a test reacts.
        m_realtime.push_back(Realtime { std::move(socket), {} });
        raw->sendTextMessage(QStringLiteral(
            R"({"event":"pusher:connection_established","data":"{\"socket_id\":\"1234.5678\",\"activity_timeout\":30}"})"));
        Q_EMIT realtimeConnected();
    }
}

void StandInCloud::onRealtimeText(QWebSocket *socket, const QString &text)
{
    m_realtimeMessages.append(text);
    // Text that is not a JSON object gives an empty event name, so it is logged and signalled but
    // gets no reply.
    const QJsonObject message = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString event = message.value(QLatin1String("event")).toString();
    if (event == QLatin1String("pusher:subscribe")) {
        const QString channel
            = message.value(QLatin1String("data")).toObject().value(QLatin1String("channel")).toString();
        // A repeated subscribe is confirmed again but listed once.
        for (Realtime &client : m_realtime) {
            if (client.socket.get() == socket && !client.channels.contains(channel))
                client.channels.append(channel);
        }
        QJsonObject reply { { QStringLiteral("event"), QStringLiteral("pusher_internal:subscription_succeeded") },
            { QStringLiteral("channel"), channel }, { QStringLiteral("data"), QStringLiteral("{}") } };
        socket->sendTextMessage(QString::fromUtf8(QJsonDocument(reply).toJson(QJsonDocument::Compact)));
    } else if (event == QLatin1String("pusher:ping")) {
        socket->sendTextMessage(QStringLiteral(R"({"event":"pusher:pong","data":"{}"})"));
    }
    Q_EMIT realtimeMessageReceived(text);
}

int StandInCloud::realtimeConnectionCount() const
{
    return int(m_realtime.size());
}

QStringList StandInCloud::subscribedChannels() const
{
    QStringList channels;
    // A channel that two clients subscribed to appears twice.
    for (const Realtime &client : m_realtime)
        channels += client.channels;
    return channels;
}

void StandInCloud::pushEvent(const QString &channel, const QString &event, const QByteArray &data)
{
    // The payload travels as a string inside the frame: {"id":7} goes out as "{\"id\":7}", and the
    // client has to parse it a second time.
    const QJsonObject frame { { QStringLiteral("event"), event }, { QStringLiteral("channel"), channel },
        { QStringLiteral("data"), QString::fromUtf8(data) } };
    const QString text = QString::fromUtf8(QJsonDocument(frame).toJson(QJsonDocument::Compact));
    for (Realtime &client : m_realtime) {
        if (client.channels.contains(channel))
            client.socket->sendTextMessage(text);
    }
}

void StandInCloud::sendToAll(const QString &frame)
{
    for (Realtime &client : m_realtime)
        client.socket->sendTextMessage(frame);
}

void StandInCloud::dropRealtimeConnections()
{
    // abort() can emit disconnected, whose slot erases from m_realtime. Swapping the list out and
    // cutting the connections first keeps this loop's list unchanged, and the connection count is
    // 0 at once.
    std::vector<Realtime> clients;
    clients.swap(m_realtime);
    for (Realtime &client : clients) {
        client.socket->disconnect(this);
        client.socket->abort();
        client.socket.release()->deleteLater();
    }
}
