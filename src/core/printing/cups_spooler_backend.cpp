#include "printing/cups_spooler_backend.h"

#include <cups/cups.h>

namespace {

constexpr const char *kDocumentName = "Struk POS";

bool ippOk(ipp_status_t status)
{
    return status <= IPP_STATUS_OK_CONFLICTING;
}

QString lastCupsError()
{
    return QString::fromUtf8(cupsLastErrorString());
}

// Owns what libcups hands out for one destination.
struct Destination
{
    cups_dest_t *dest = nullptr;
    cups_dinfo_t *info = nullptr;

    ~Destination()
    {
        if (info)
            cupsFreeDestInfo(info);
        if (dest)
            cupsFreeDests(1, dest);
    }
};

} // namespace

bool CupsSpoolerBackend::openAndClose(const QString &printerName)
{
    Destination d;
    const QByteArray name = printerName.toUtf8();
    d.dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    return d.dest != nullptr;
}

Result<void> CupsSpoolerBackend::writeRaw(const QString &printerName, const QByteArray &bytes)
{
    Destination d;
    const QByteArray name = printerName.toUtf8();
    d.dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    if (!d.dest)
        return Result<void>::failure(QStringLiteral("unknown printer: %1").arg(lastCupsError()));
    d.info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, d.dest);
    if (!d.info)
        return Result<void>::failure(QStringLiteral("printer information unavailable: %1").arg(lastCupsError()));

    int jobId = 0;
    const ipp_status_t created
        = cupsCreateDestJob(CUPS_HTTP_DEFAULT, d.dest, d.info, &jobId, kDocumentName, 0, nullptr);
    if (!ippOk(created) || jobId <= 0)
        return Result<void>::failure(QStringLiteral("job refused: %1").arg(lastCupsError()), int(created));

    if (cupsStartDestDocument(CUPS_HTTP_DEFAULT, d.dest, d.info, jobId, kDocumentName, CUPS_FORMAT_RAW, 0, nullptr, 1)
        != HTTP_STATUS_CONTINUE) {
        const QString error = lastCupsError();
        cupsCancelDestJob(CUPS_HTTP_DEFAULT, d.dest, jobId);
        return Result<void>::failure(QStringLiteral("document refused: %1").arg(error));
    }

    const bool written = bytes.isEmpty()
        || cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.constData(), size_t(bytes.size())) == HTTP_STATUS_CONTINUE;
    // The document is finished even after a failed write, so the server does
    // not keep a half-open request; the job is then cancelled.
    const ipp_status_t finished = cupsFinishDestDocument(CUPS_HTTP_DEFAULT, d.dest, d.info);
    if (!written || !ippOk(finished)) {
        const QString error = lastCupsError();
        cupsCancelDestJob(CUPS_HTTP_DEFAULT, d.dest, jobId);
        return Result<void>::failure(QStringLiteral("job not accepted: %1").arg(error), int(finished));
    }
    return Result<void>::success();
}

QStringList CupsSpoolerBackend::listPrinterNames()
{
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    QStringList names;
    for (int i = 0; i < count; ++i) {
        if (dests[i].name && !dests[i].instance)
            names.append(QString::fromUtf8(dests[i].name));
    }
    cupsFreeDests(count, dests);
    return names;
}
