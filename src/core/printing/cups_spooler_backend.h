#pragma once

#include "printing/spooler_backend.h"

// The spooler on Linux: CUPS through libcups, on the default server.
class CupsSpoolerBackend : public SpoolerBackend
{
public:
    bool openAndClose(const QString &printerName) override;
    Result<void> writeRaw(const QString &printerName, const QByteArray &bytes) override;
    QStringList listPrinterNames() override;
};
