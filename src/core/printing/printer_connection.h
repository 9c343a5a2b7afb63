#pragma once

#include <QByteArray>

#include <QCoroTask>

// Carries finished ESC/POS bytes to one printer. What "connected" means is up
// to each kind; every failure comes back as false plus a log line, never as
// an exception, so a dead printer cannot stop a sale.
class PrinterConnection
{
public:
    virtual ~PrinterConnection() = default;

    virtual QCoro::Task<bool> connect() = 0;
    virtual QCoro::Task<bool> isConnected() = 0;
    // True only when every byte reached the printer's transport.
    virtual QCoro::Task<bool> printBytes(QByteArray bytes) = 0;
    virtual QCoro::Task<> disconnect() = 0;
};
