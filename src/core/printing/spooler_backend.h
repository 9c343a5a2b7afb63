#pragma once

#include "utils/result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The system print spooler as the "usb" printers use it: raw documents to an
// installed printer, by name. Called from worker threads, one job per thread.
class SpoolerBackend
{
public:
    virtual ~SpoolerBackend() = default;

    // Whether the spooler knows and can open the printer.
    virtual bool openAndClose(const QString &printerName) = 0;
    // One raw document named "Struk POS"; succeeds only when the spooler
    // accepted every byte and the whole job.
    virtual Result<void> writeRaw(const QString &printerName, const QByteArray &bytes) = 0;
    // Installed printers in the spooler's order; empty on any failure.
    virtual QStringList listPrinterNames() = 0;
};
