/*
 * Routes each parsed HTTP request by its headers, method and path. handleRequest either answers
 * it, passes an upgrade on, or returns false so that missingHandler writes the 404.
 */
#include "p2p/p2p_http_server.h"

#include "p2p/peer_upgrade_request.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpSocket>
#include <QUrl>

#include <utility>

namespace {

bool isWebSocketUpgrade(const QHttpServerRequest &request)
{
    // A request without the header yields an empty value, which doesn't match.
    return request.value("Upgrade").compare("websocket", Qt::CaseInsensitive) == 0;
}

bool isLinkPath(const QHttpServerRequest &request)
{
    return request.url().path() == QLatin1String(PeerUpgradeRequest::kLinkPath);
}

} // namespace

P2PHttpServer::P2PHttpServer(Handlers handlers, QObject *parent)
    : QAbstractHttpServer(parent), m_handlers(std::move(handlers))
{ }

bool P2PHttpServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // Tested before any route, so an upgrade on "/ping" gets the 404, not the ping body.
    if (isWebSocketUpgrade(request)) {
        // True hands the socket to the WebSocket side without an answer;
        // false sends it to missingHandler.
        return isLinkPath(request);
    }
    QHttpServerResponder responder = makeResponder(request, socket);
    // The path leaves out the query: "/ping?x=1" matches, "/ping/" does not.
    if (request.method() == QHttpServerRequest::Method::Get && request.url().path() == QLatin1String("/ping")) {
        // Called for each request, so `ping` must be set; an empty std::function throws here.
        responder.write(
            m_handlers.ping(), { { "content-type", "application/json" } }, QHttpServerResponder::StatusCode::Ok);
        return true;
    }
    responder.write(
        "Route not found", { { "content-type", "text/plain" } }, QHttpServerResponder::StatusCode::NotFound);
    // Already answered: false would make missingHandler write a second response.
    return true;
}

void P2PHttpServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    QHttpServerResponder responder = makeResponder(request, socket);
    responder.write(
        "Route not found", { { "content-type", "text/plain" } }, QHttpServerResponder::StatusCode::NotFound);
}
