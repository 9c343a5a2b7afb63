#pragma once

#include "printing/printer_connection.h"

#include <QString>

#include <chrono>

// Raw TCP (the printer's port 9100 by default). Nothing stays open between
// calls: every job and every probe opens its own socket.
class LanPrinterConnection : public PrinterConnection
{
public:
    LanPrinterConnection(QString ipAddress, int port, QString printerName);

    QCoro::Task<bool> connect() override;
    QCoro::Task<bool> isConnected() override;
    QCoro::Task<bool> printBytes(QByteArray bytes) override;
    QCoro::Task<> disconnect() override;

    // Test seam: a printer that accepts and then stops reading must fail
    // within this bound instead of holding the job forever.
    void setWriteTimeout(std::chrono::milliseconds timeout) { m_writeTimeout = timeout; }
    // How long a job waits, once every byte is out, for the printer to close
    // the connection or reset it. Silence until then counts as printed.
    void setCloseWait(std::chrono::milliseconds wait) { m_closeWait = wait; }

private:
    QString tag() const;

    QString m_ipAddress;
    int m_port;
    QString m_name;
    std::chrono::milliseconds m_writeTimeout { 3000 };
    std::chrono::milliseconds m_closeWait { 1000 };
};
