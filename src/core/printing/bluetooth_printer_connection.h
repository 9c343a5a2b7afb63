#pragma once

#include "printing/printer_connection.h"

#include <QString>

class BluetoothLinkShare;

// A Bluetooth printer. The till has one serial link for all of them (the
// share): a printer that needs it takes it from whichever printer holds it,
// and the share's lock lets only one Bluetooth operation run at a time.
class BluetoothPrinterConnection : public PrinterConnection
{
public:
    BluetoothPrinterConnection(BluetoothLinkShare &share, QString address, QString printerName);

    QCoro::Task<bool> connect() override;
    QCoro::Task<bool> isConnected() override;
    QCoro::Task<bool> printBytes(QByteArray bytes) override;
    QCoro::Task<> disconnect() override;

private:
    QCoro::Task<bool> ensureConnected();
    QString tag() const;

    BluetoothLinkShare &m_share;
    QString m_address;
    QString m_name;
};
