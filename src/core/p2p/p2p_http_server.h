#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>

#include <functional>

// The master's HTTP side: GET "/ping" answers from `ping`, an upgrade on
// "/ws" becomes a WebSocket (taken from newWebSocketConnection), whose
// handshake the server then runs; everything else is 404 "Route not found".
class P2PHttpServer : public QAbstractHttpServer
{
    Q_OBJECT

public:
    struct Handlers
    {
        std::function<QByteArray()> ping;
    };

    explicit P2PHttpServer(Handlers handlers, QObject *parent = nullptr);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    Handlers m_handlers;
};
