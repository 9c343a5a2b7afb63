/*
 * Sends raw bytes to a named printer through libcups and lists the printers it knows. writeRaw()
 * looks up the destination, creates a job and hands it to sendDocument(), which starts the
 * document, writes and finishes it, and cancels the job if a step fails. Libcups keeps one last
 * error text that later calls can replace, so a message is fetched before the next call.
 */
#include "printing/cups_spooler_backend.h"

#include "printing/cups_job_steps.h"

#include <cups/cups.h>

namespace {

constexpr const char *kDocumentName = "Struk POS";

// Statuses 0 to 2 are the IPP successes; 1 and 2 report ignored or conflicting attributes.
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

    // A copy would free the same pointers twice, so pass a Destination by reference. Pointers left
    // null by a failed lookup are skipped.
    ~Destination()
    {
        if (info)
            cupsFreeDestInfo(info);
        if (dest)
            cupsFreeDests(1, dest);
    }
};

// A created job on the default server.
class LibcupsJobSteps : public CupsJobSteps
{
public:
    // Keeps a reference, so the Destination must outlive the steps.
    LibcupsJobSteps(Destination &destination, int jobId) : m_d(destination), m_jobId(jobId) { }

    bool startDocument() override
    {
        // The raw format has the spooler pass the bytes on unfiltered; the final 1 marks this as
        // the job's last document.
        return cupsStartDestDocument(
                   CUPS_HTTP_DEFAULT, m_d.dest, m_d.info, m_jobId, kDocumentName, CUPS_FORMAT_RAW, 0, nullptr, 1)
            == HTTP_STATUS_CONTINUE;
    }
    bool write(const QByteArray &bytes) override
    {
        return cupsWriteRequestData(CUPS_HTTP_DEFAULT, bytes.constData(), size_t(bytes.size())) == HTTP_STATUS_CONTINUE;
    }
    Result<void> finishDocument() override
    {
        const ipp_status_t finished = cupsFinishDestDocument(CUPS_HTTP_DEFAULT, m_d.dest, m_d.info);
        if (!ippOk(finished))
            return Result<void>::failure(lastCupsError(), int(finished));
        return Result<void>::success();
    }
    void cancelJob() override { cupsCancelDestJob(CUPS_HTTP_DEFAULT, m_d.dest, m_jobId); }
    QString lastError() const override { return lastCupsError(); }

private:
    Destination &m_d;
    int m_jobId;
};

} // namespace

// Only looks the printer up; no job is created.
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
    // Until a job exists, a failure has nothing to cancel and simply returns.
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

    LibcupsJobSteps steps(d, jobId);
    return sendDocument(steps, bytes);
}

Result<void> CupsSpoolerBackend::sendDocument(CupsJobSteps &steps, const QByteArray &bytes)
{
    if (!steps.startDocument()) {
        const QString error = steps.lastError();
        steps.cancelJob();
        return Result<void>::failure(QStringLiteral("document refused: %1").arg(error));
    }
    // Empty input skips the write, but the document is still finished.
    const bool written = bytes.isEmpty() || steps.write(bytes);
    const QString writeError = written ? QString() : steps.lastError();
    // Runs even after a failed write, to end the request that startDocument() opened.
    const Result<void> finished = steps.finishDocument();
    if (!written || !finished) {
        const QString error = written ? finished.errorMessage() : writeError;
        steps.cancelJob();
        // The write's error text wins over the finishing one. If only the write failed, the code
        // is 0; if finishing failed, it is that step's status.
        return Result<void>::failure(
            QStringLiteral("job not accepted: %1").arg(error), finished ? 0 : finished.error().code);
    }
    return Result<void>::success();
}

QStringList CupsSpoolerBackend::listPrinterNames()
{
    cups_dest_t *dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    QStringList names;
    for (int i = 0; i < count; ++i) {
        // An entry with an instance is a saved option set for a printer, not a separate queue.
        if (dests[i].name && !dests[i].instance)
            names.append(QString::fromUtf8(dests[i].name));
    }
    cupsFreeDests(count, dests);
    return names;
}
