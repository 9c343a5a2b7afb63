#pragma once

#include <QTcpServer>

class QTcpSocket;

// Listening socket of the billing display server. The HTTP layer buffers a
// whole request before anyone can look at it, so this drops a connection
// that sends more than kMaxPendingBytes without a request being answered:
// an anonymous sender on the outlet's network cannot make the till hold an
// unbounded body in memory.
class BillingTcpServer : public QTcpServer
{
    Q_OBJECT

public:
    // Headers plus the largest body the routes accept, with room to spare.
    static constexpr qint64 kMaxPendingBytes = 32 * 1024;

    explicit BillingTcpServer(QObject *parent = nullptr);

    // Called once a request on the socket has been answered.
    static void requestAnswered(QTcpSocket *socket);

protected:
    void incomingConnection(qintptr handle) override;
};
