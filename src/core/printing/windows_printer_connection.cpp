/*
 * Prints through the system spooler by printer name. One process-wide backend, created on first
 * use and guarded by a mutex, serves all connections, and its blocking calls for opening and
 * writing run on worker threads while the coroutine waits. No link is held between jobs, so
 * connect() is only a probe and disconnect() has nothing to release.
 */
#include "printing/windows_printer_connection.h"

#include "printing/cups_spooler_backend.h"
#include "utils/log.h"

#include <QMutex>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

namespace {

// Guards the pointer below, not the calls made through it; those run after the lock is released
// and may overlap.
QMutex s_backendMutex;
std::shared_ptr<SpoolerBackend> s_backend;

// Hands out a shared copy, so a job already running keeps its backend alive even if
// setBackendForTesting swaps it meanwhile.
std::shared_ptr<SpoolerBackend> backend()
{
    QMutexLocker lock(&s_backendMutex);
    if (!s_backend)
        s_backend = std::make_shared<CupsSpoolerBackend>();
    return s_backend;
}

// Lambdas are built outside the coroutines: GCC 12 miscompiles captures
// made inside a coroutine body.
QFuture<bool> runOpen(std::shared_ptr<SpoolerBackend> spooler, QString name)
{
    return QtConcurrent::run(
        [spooler = std::move(spooler), name = std::move(name)] { return spooler->openAndClose(name); });
}

QFuture<Result<void>> runWrite(std::shared_ptr<SpoolerBackend> spooler, QString name, QByteArray bytes)
{
    return QtConcurrent::run([spooler = std::move(spooler), name = std::move(name), bytes = std::move(bytes)] {
        return spooler->writeRaw(name, bytes);
    });
}

} // namespace

WindowsPrinterConnection::WindowsPrinterConnection(QString printerName) : m_name(std::move(printerName))
{ }

void WindowsPrinterConnection::setBackendForTesting(std::shared_ptr<SpoolerBackend> replacement)
{
    QMutexLocker lock(&s_backendMutex);
    // After a nullptr the next backend() call builds a new system spooler backend.
    s_backend = std::move(replacement);
}

QCoro::Task<bool> WindowsPrinterConnection::connect()
{
    // The worker gets its own copies; the connection may be gone when it ends.
    co_return co_await runOpen(backend(), m_name);
}

QCoro::Task<bool> WindowsPrinterConnection::isConnected()
{
    // There is no open link to test; a printer that is gone shows up as a failed printBytes().
    co_return true;
}

QCoro::Task<bool> WindowsPrinterConnection::printBytes(QByteArray bytes)
{
    const Result<void> result = co_await runWrite(backend(), m_name, bytes);
    // The error text ends in the log, since the interface reports only true or false.
    if (!result) {
        qCDebug(lcQiv).noquote() << QStringLiteral("[MPM:%1] Spooler error: %2").arg(m_name, result.errorMessage());
        co_return false;
    }
    co_return true;
}

QCoro::Task<> WindowsPrinterConnection::disconnect()
{
    co_return;
}

QStringList WindowsPrinterConnection::listPrinterNames()
{
    // Unlike the jobs above, this runs on the calling thread and blocks it until the spooler
    // answers.
    return backend()->listPrinterNames();
}
