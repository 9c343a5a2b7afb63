#pragma once

#include "printing/spooler_backend.h"

class CupsJobSteps;

// The spooler on Linux: CUPS through libcups, on the default server.
class CupsSpoolerBackend : public SpoolerBackend
{
public:
    bool openAndClose(const QString &printerName) override;
    Result<void> writeRaw(const QString &printerName, const QByteArray &bytes) override;
    QStringList listPrinterNames() override;

    // Starts, writes and finishes the document of a created job. The document
    // is finished even after a failed write, so the server keeps no half-open
    // request, and a job that did not take every byte is cancelled: a
    // ticket cut short must not print.
    static Result<void> sendDocument(CupsJobSteps &steps, const QByteArray &bytes);
};
