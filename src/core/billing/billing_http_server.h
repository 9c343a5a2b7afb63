#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QHostAddress>
#include <QString>

#include <functional>

class QTcpServer;

// The transport of the billing display server: it turns each request into
// a call of the handler and writes the handler's reply. Only sources on the
// outlet's own networks are served, and a request body over kMaxBodyBytes is
// refused before the handler sees it. Each connection carries one request:
// the connection is closed once its answer is written.
class BillingHttpServer : public QAbstractHttpServer
{
    Q_OBJECT

public:
    static constexpr qsizetype kMaxBodyBytes = 8 * 1024;

    struct Request
    {
        QString method;
        // Still percent-encoded, so an encoded "/" stays inside its segment.
        QString encodedPath;
        QByteArray body;
        QHostAddress peer;
    };
    struct Reply
    {
        int status = 200;
        QByteArray contentType;
        QByteArray body;
    };
    using Handler = std::function<Reply(const Request &request)>;

    explicit BillingHttpServer(Handler handler, QObject *parent = nullptr);

    // Loopback, private (10/8, 172.16/12, 192.168/16), carrier-grade NAT
    // (100.64/10) and link-local sources; IPv4 addresses carried in IPv6
    // count as what they carry.
    static bool isAllowedSource(const QHostAddress &address);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    Reply answer(const QHttpServerRequest &request);
    static void writeReply(const QHttpServerRequest &request, QTcpSocket *socket, const Reply &reply);

    Handler m_handler;
};
