#pragma once

#include "printing/printer_connection.h"

#include <QString>
#include <QStringList>

#include <memory>

class SpoolerBackend;

// A printer installed in the system print spooler (stored type "usb"). Each
// job is one raw document, submitted on a worker thread of its own; the
// printer counts as always connected.
class WindowsPrinterConnection : public PrinterConnection
{
public:
    explicit WindowsPrinterConnection(QString printerName);

    QCoro::Task<bool> connect() override;
    QCoro::Task<bool> isConnected() override;
    QCoro::Task<bool> printBytes(QByteArray bytes) override;
    QCoro::Task<> disconnect() override;

    // The spooler's installed printers (for the settings page); empty on failure.
    static QStringList listPrinterNames();

    // Test seam: nullptr goes back to the system spooler.
    static void setBackendForTesting(std::shared_ptr<SpoolerBackend> backend);

private:
    QString m_name;
};
