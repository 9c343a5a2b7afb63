#pragma once

#include <QByteArray>
#include <QObject>
#include <QTcpServer>

// A LAN printer that fails mid-job: it reads the first `takeBytes` bytes of
// a connection and then resets it (SO_LINGER 0 on close sends RST), as a
// printer that jams or reboots does. With `takeBytes` < 0 it reads every
// byte and never closes, as a printer that keeps the link open does.
class ResettingLanPrinter : public QObject
{
    Q_OBJECT

public:
    explicit ResettingLanPrinter(int takeBytes, QObject *parent = nullptr);

    bool start();
    quint16 port() const { return m_server.serverPort(); }
    // What the printer read before it reset (or so far).
    QByteArray received() const { return m_received; }
    int resets() const { return m_resets; }

private:
    void onNewConnection();

    QTcpServer m_server;
    int m_takeBytes;
    QByteArray m_received;
    int m_resets = 0;
};
