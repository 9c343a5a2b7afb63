#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTcpServer>

#include "support/port_hold.h"

// A receipt printer on the LAN, as far as the till can tell: a TCP listener
// on a loopback address (127.0.0.1 unless told) that keeps the bytes of each
// connection.
class FakeLanPrinter : public QObject
{
    Q_OBJECT

public:
    explicit FakeLanPrinter(QObject *parent = nullptr);
    ~FakeLanPrinter() override;

    bool start();
    // Listens on `address` (a 127.x.y.z one), on `port` or a free one when 0;
    // two printers on different loopback addresses may share a port.
    bool start(const QHostAddress &address, quint16 port = 0);
    quint16 port() const { return m_port; }

    // Bytes of every closed connection, in the order they closed.
    QList<QByteArray> jobs() const { return m_jobs; }
    // Bytes of connections still open.
    QByteArray pendingBytes() const;
    int openConnectionCount() const { return int(m_open.size()); }
    void clear() { m_jobs.clear(); }

    // Stops listening (connections are refused) or listens again on the same port.
    void refuseConnections();
    bool acceptConnections();

Q_SIGNALS:
    void connectionClosed(const QByteArray &bytes);

private:
    void onNewConnection();

    QTcpServer m_server;
    PortHold m_hold;
    QHostAddress m_address { QHostAddress::LocalHost };
    quint16 m_port = 0;
    QList<QByteArray> m_jobs;
    QHash<QTcpSocket *, QByteArray> m_open;
};
