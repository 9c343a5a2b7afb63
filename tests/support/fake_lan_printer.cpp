/*
 * The listener gathers bytes per open socket in m_open and moves them to m_jobs as one job when
 * the connection closes. The port from the first successful start is remembered, so
 * refuseConnections and acceptConnections can switch the printer off and on at the same address.
 */
#include "support/fake_lan_printer.h"

#include <QTcpSocket>

FakeLanPrinter::FakeLanPrinter(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &FakeLanPrinter::onNewConnection);
}

FakeLanPrinter::~FakeLanPrinter()
{
    // The server deletes its open sockets after our members are gone; their
    // last signals must not reach this object any more.
    const QList<QTcpSocket *> sockets = m_server.findChildren<QTcpSocket *>();
    for (QTcpSocket *socket : sockets)
        socket->disconnect(this);
}

bool FakeLanPrinter::start()
{
    return start(QHostAddress(QHostAddress::LocalHost));
}

bool FakeLanPrinter::start(const QHostAddress &address, quint16 port)
{
    m_address = address;
    if (!m_server.listen(m_address, port))
        return false;
    // With port 0 the system picks a free one, so the real number is read back for later use.
    m_port = m_server.serverPort();
    return true;
}

QByteArray FakeLanPrinter::pendingBytes() const
{
    QByteArray all;
    for (const QByteArray &bytes : m_open)
        all += bytes;
    return all;
}

void FakeLanPrinter::refuseConnections()
{
    // Closing stops new connections only; accepted sockets stay open and can still finish their
    // job. The hold comes after the close, and acceptConnections releases it before listening
    // again.
    m_server.close();
    m_hold.hold(m_port);
}

bool FakeLanPrinter::acceptConnections()
{
    if (m_server.isListening())
        return true;
    m_hold.release();
    return m_server.listen(m_address, m_port);
}

void FakeLanPrinter::onNewConnection()
{
    // One signal may stand for several waiting connections, so the queue is drained.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        m_open.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { m_open[socket] += socket->readAll(); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // Bytes not yet announced by readyRead are added here, or the end of a job could be
            // lost. The job is stored before connectionClosed goes out, so a slot already finds it
            // in jobs().
            QByteArray bytes = m_open.take(socket) + socket->readAll();
            m_jobs.append(bytes);
            socket->deleteLater();
            Q_EMIT connectionClosed(bytes);
        });
    }
}
