#pragma once

#include "printing/printer_connection.h"

#include <QString>

#include <chrono>
#include <memory>

class BluetoothSerialLink;

// A Bluetooth printer. The till has one serial link for all of them: a
// printer that needs it takes it from whichever printer holds it, and one
// process-wide lock lets only one Bluetooth operation run at a time.
class BluetoothPrinterConnection : public PrinterConnection
{
public:
    BluetoothPrinterConnection(QString address, QString printerName);

    QCoro::Task<bool> connect() override;
    QCoro::Task<bool> isConnected() override;
    QCoro::Task<bool> printBytes(QByteArray bytes) override;
    QCoro::Task<> disconnect() override;

    // Test seams: the shared link (nullptr goes back to Qt Bluetooth), the
    // settling pauses after dropping and after connecting a device, and the
    // address holding the link.
    static void setLinkForTesting(std::unique_ptr<BluetoothSerialLink> link);
    static void setSettleDelaysForTesting(std::chrono::milliseconds afterDrop, std::chrono::milliseconds afterConnect);
    static QString linkHolder();

private:
    QCoro::Task<bool> ensureConnected();
    QString tag() const;

    QString m_address;
    QString m_name;
};
