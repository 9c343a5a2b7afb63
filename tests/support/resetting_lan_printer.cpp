/*
 * Listens on a free loopback port and collects what clients send until the byte quota is reached,
 * then resets the connection. The quota spans connections, since they share m_received.
 */
#include "support/resetting_lan_printer.h"

#include <QTcpSocket>

#include <sys/socket.h>

ResettingLanPrinter::ResettingLanPrinter(int takeBytes, QObject *parent) : QObject(parent), m_takeBytes(takeBytes)
{
    connect(&m_server, &QTcpServer::newConnection, this, &ResettingLanPrinter::onNewConnection);
}

bool ResettingLanPrinter::start()
{
    return m_server.listen(QHostAddress::LocalHost, 0);
}

void ResettingLanPrinter::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        // Qt reads a buffer size of 0 as unlimited, so a quota of 0 still sets 1 byte.
        if (m_takeBytes >= 0)
            socket->setReadBufferSize(m_takeBytes > 0 ? m_takeBytes : 1);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            if (m_takeBytes < 0) {
                m_received += socket->readAll();
                return;
            }
            m_received += socket->read(m_takeBytes - m_received.size());
            if (m_received.size() < m_takeBytes)
                return;
            // Must be set before abort(), which closes the descriptor the option belongs to.
            const linger hard { 1, 0 };
            ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
            ++m_resets;
            socket->abort();
            socket->deleteLater();
        });
    }
}
