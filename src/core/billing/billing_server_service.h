#pragma once

#include "billing/billing_http_server.h"
#include "billing/billing_tcp_server.h"
#include "store/outlet/billing_store.h"

#include <QCoroTask>
#include <QHostAddress>
#include <QPointer>

class BillingSessionService;
class LocalDatabase;

// The local HTTP server of the time-billing displays: display devices by the
// units poll the units' states from here and announce themselves. It reads
// the billing tables afresh on every request and keeps nothing between them.
// Once started it runs until the application ends; there is no stop.
class BillingServerService
{
public:
    static constexpr quint16 kDefaultPort = 45823;

    struct Options
    {
        // Every IPv4 address of the till; tests listen on loopback.
        QHostAddress address = QHostAddress(QHostAddress::AnyIPv4);
        // 0 picks a free port (tests).
        quint16 port = kDefaultPort;
        // Time-out and caps on connections; tests shorten them.
        BillingTcpServer::Limits limits;
    };

    BillingServerService(BillingSessionService &sessions, LocalDatabase &database);
    BillingServerService(BillingSessionService &sessions, LocalDatabase &database, Options options);
    ~BillingServerService();
    BillingServerService(const BillingServerService &) = delete;
    BillingServerService &operator=(const BillingServerService &) = delete;

    // True when the server runs (at once when it already does). A failed
    // bind is logged and forgotten, so a later call tries again.
    QCoro::Task<bool> start();
    bool isRunning() const;
    // The port listened on; 0 while not running.
    quint16 serverPort() const;
    // Connections open now; 0 while not running.
    int openConnections() const;
    // How often start() was called; for tests of the callers.
    int startRequests() const;
    void resetForTesting();

private:
    BillingHttpServer::Reply answer(const BillingHttpServer::Request &request);
    BillingHttpServer::Reply allUnits();
    BillingHttpServer::Reply oneUnit(const QString &unitId);
    BillingHttpServer::Reply pair(const BillingHttpServer::Request &request);

    BillingSessionService &m_sessions;
    BillingStore m_pairings;
    Options m_options;
    QPointer<BillingHttpServer> m_server;
    QPointer<BillingTcpServer> m_listener;
    int m_startRequests = 0;
};
