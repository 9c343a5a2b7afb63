/*
 * Answers each request in a fixed order: source address, body size, then the handler given to the
 * constructor, whose reply is written to the socket. The refusals are replies like any other, so
 * they take the same way out. Every reply announces that the connection closes, and
 * handleRequest() then closes it.
 */
#include "billing/billing_http_server.h"

#include "billing/billing_tcp_server.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpSocket>
#include <QUrl>

#include <utility>

namespace {

struct BillingSubnet
{
    const char *network;
    int prefix;
};

constexpr BillingSubnet kAllowedIpv4[] = {
    { "127.0.0.0", 8 },
    { "10.0.0.0", 8 },
    { "172.16.0.0", 12 },
    { "192.168.0.0", 16 },
    { "100.64.0.0", 10 },
    { "169.254.0.0", 16 },
};

// PUT, HEAD and the rest all become OTHER, so a handler that compares with GET or POST matches
// none of them.
QString billingMethodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return QStringLiteral("GET");
    case QHttpServerRequest::Method::Post:
        return QStringLiteral("POST");
    default:
        return QStringLiteral("OTHER");
    }
}

} // namespace

BillingHttpServer::BillingHttpServer(Handler handler, QObject *parent)
    : QAbstractHttpServer(parent), m_handler(std::move(handler))
{ }

bool BillingHttpServer::isAllowedSource(const QHostAddress &address)
{
    bool isIpv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIpv4);
    if (isIpv4) {
        const QHostAddress plain(ipv4);
        for (const BillingSubnet &subnet : kAllowedIpv4) {
            if (plain.isInSubnet(QHostAddress(QString::fromLatin1(subnet.network)), subnet.prefix))
                return true;
        }
        // An IPv4 source outside the table ends here and does not reach the IPv6 checks.
        return false;
    }
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return false;
    return address.isLoopback() || address.isLinkLocal();
}

bool BillingHttpServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    BillingTcpServer::requestAnswered(socket);
    // The reply is queued before the disconnect; disconnectFromHost() waits for pending bytes, so
    // the answer is not cut short.
    writeReply(request, socket, answer(request));
    // One request per connection: a display polls every few seconds, and a
    // connection kept open between its polls is a descriptor the till lacks.
    if (socket)
        socket->disconnectFromHost();
    // True marks the request as handled, refusals included; false would make Qt call
    // missingHandler() and write a second reply.
    return true;
}

BillingHttpServer::Reply BillingHttpServer::answer(const QHttpServerRequest &request)
{
    if (!isAllowedSource(request.remoteAddress()))
        return { 403, "application/json", R"({"message":"Akses ditolak."})" };
    // A body of exactly 8192 bytes still passes; 8193 gets the 413.
    if (request.body().size() > kMaxBodyBytes)
        return { 413, "application/json", R"({"message":"Permintaan terlalu besar."})" };
    // The path is taken without the query string, so parameters after a question mark do not
    // affect the handler's route matching.
    const Request forHandler { billingMethodName(request.method()), request.url().path(QUrl::FullyEncoded),
        request.body(), request.remoteAddress() };
    return m_handler(forHandler);
}

void BillingHttpServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    writeReply(request, socket, { 404, "text/plain", "Route not found" });
}

void BillingHttpServer::writeReply(const QHttpServerRequest &request, QTcpSocket *socket, const Reply &reply)
{
    QHttpServerResponder responder = makeResponder(request, socket);
    responder.write(reply.body, { { "Content-Type", reply.contentType }, { "Connection", "close" } },
        QHttpServerResponder::StatusCode(reply.status));
}
