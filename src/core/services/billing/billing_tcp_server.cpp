#include "services/billing/billing_tcp_server.h"

#include <QTcpSocket>
#include <QVariant>

namespace {
constexpr char kPendingBytesProperty[] = "qivBillingPendingBytes";
} // namespace

BillingTcpServer::BillingTcpServer(QObject *parent) : QTcpServer(parent)
{ }

void BillingTcpServer::requestAnswered(QTcpSocket *socket)
{
    if (socket)
        socket->setProperty(kPendingBytesProperty, qint64(0));
}

void BillingTcpServer::incomingConnection(qintptr handle)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(handle)) {
        socket->deleteLater();
        return;
    }
    // Connected before the HTTP layer connects its reader, so this sees each
    // chunk before the reader takes it out of the socket.
    connect(socket, &QTcpSocket::readyRead, socket, [socket] {
        const qint64 pending = socket->property(kPendingBytesProperty).toLongLong() + socket->bytesAvailable();
        socket->setProperty(kPendingBytesProperty, pending);
        if (pending > kMaxPendingBytes)
            socket->abort();
    });
    addPendingConnection(socket);
}
