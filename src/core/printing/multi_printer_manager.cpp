/*
 * Connects the configured printers and feeds them tickets. Two timers drive it: one checks and
 * reconnects printers, the other works through a stored print queue, while direct orders,
 * receipts, reports and test pages skip that queue. These paths meet in printTo, which sends bytes
 * over one cached connection per printer id. initialize loads the configs and starts both timers,
 * so it comes first. Much of the work is coroutines on one object, where configs can change or the
 * manager can go away during a wait: state is copied beforehand and a QPointer is tested
 * afterwards.
 */
#include "printing/multi_printer_manager.h"

#include "config/preferences.h"
#include "models/order.h"
#include "models/transaction.h"
#include "printing/bluetooth_link_share.h"
#include "printing/bluetooth_printer_connection.h"
#include "printing/lan_printer_connection.h"
#include "printing/print_queue.h"
#include "printing/station_router.h"
#include "printing/windows_printer_connection.h"
#include "store/database/local_database.h"
#include "utils/clock.h"
#include "utils/log.h"

#include <QPointer>

namespace {

QString mpmTag(const QString &name)
{
    return QStringLiteral("[MPM:%1]").arg(name);
}

} // namespace

// The timers are only wired up here and stay stopped until initialize starts them, so a new
// manager neither polls nor prints. The printer store and the queue work on the same database.
MultiPrinterManager::MultiPrinterManager(
    LocalDatabase &db, Preferences &prefs, const OutletInfo &outlet, QObject *parent)
    : QObject(parent),
      m_bluetooth(std::make_unique<BluetoothLinkShare>()),
      m_prefs(prefs),
      m_formatter(outlet),
      m_printerStore(db),
      m_queue(db)
{
    QObject::connect(&m_reconnectTimer, &QTimer::timeout, this, &MultiPrinterManager::onReconnectTick);
    QObject::connect(&m_queueTimer, &QTimer::timeout, this, &MultiPrinterManager::runQueueOnce);
}

// Defined where bluetooth_link_share.h is included, because destroying the unique_ptr m_bluetooth
// needs the complete type.
MultiPrinterManager::~MultiPrinterManager() = default;

// Keeps the interval for the next start. A running timer is restarted with it, so the wait under
// way begins again from zero; a stopped one stays stopped.
void MultiPrinterManager::setReconnectInterval(std::chrono::milliseconds interval)
{
    m_reconnectInterval = interval;
    if (m_reconnectTimer.isActive())
        m_reconnectTimer.start(int(interval.count()));
}

void MultiPrinterManager::setQueueInterval(std::chrono::milliseconds interval)
{
    m_queueInterval = interval;
    if (m_queueTimer.isActive())
        m_queueTimer.start(int(interval.count()));
}

// The factory is asked only when connectionFor finds nothing cached for a printer, so it has to be
// set before the first connect. Connections already in m_connections stay as they are.
void MultiPrinterManager::setConnectionFactory(ConnectionFactory factory)
{
    m_factory = std::move(factory);
}

// m_order keeps the ids in row order, m_configs finds a config by id. A failed read returns before
// anything is cleared, so the configs loaded earlier stay in use.
Result<void> MultiPrinterManager::loadConfigs()
{
    Result<QList<QVariantMap>> rows = m_printerStore.all();
    if (!rows)
        return Result<void>::failure(rows.errorMessage());
    m_order.clear();
    m_configs.clear();
    for (const QVariantMap &row : rows.value()) {
        const PrinterConfig config = PrinterConfig::fromMap(row);
        // Rows for the ids A, B, A give the order A, B, with the config of A taken from its last
        // row. An id listed twice in m_order would be handled twice by the loops over it.
        if (!m_configs.contains(config.id))
            m_order.append(config.id);
        m_configs.insert(config.id, config);
        m_statuses.insert(config.id, PrinterStatusInfo(config.id, PrinterStatus::disconnected));
    }
    emitStatus();
    return Result<void>::success();
}

// Interrupted jobs are requeued before the queue worker starts, so recovery cannot touch a job
// that this run is printing. Only a failed load ends the start; a printer that does not connect or
// a failed recovery leaves the rest running.
QCoro::Task<Result<void>> MultiPrinterManager::initialize()
{
    if (Result<void> loaded = loadConfigs(); !loaded)
        co_return loaded;
    co_await autoConnectAll();
    startReconnectLoop();
    // A ticket that was being printed when the till stopped is not lost.
    if (Result<int> recovered = m_queue.recoverInterrupted(); !recovered)
        QIV_WARN("MPM") << "Interrupted queue jobs not recovered:" << recovered.errorMessage();
    else if (recovered.value() > 0)
        QIV_DEBUG("MPM") << QStringLiteral("Requeued %1 interrupted queue jobs").arg(recovered.value());
    startQueueWorker();
    QIV_DEBUG("MPM") << QStringLiteral("Initialized with %1 printers").arg(m_configs.size());
    co_return Result<void>::success();
}

QCoro::Task<> MultiPrinterManager::autoConnectAll()
{
    // A copy of the ids, since printers may be saved or deleted while a connect is awaited. Each
    // config is looked up again in its turn and is null for a deleted printer.
    const QList<QString> ids = m_order;
    for (const QString &id : ids) {
        const PrinterConfig *c = config(id);
        if (c && c->autoReconnect)
            co_await connectPrinter(id);
    }
}

void MultiPrinterManager::startReconnectLoop()
{
    m_reconnectTimer.stop();
    m_reconnectTimer.start(int(m_reconnectInterval.count()));
}

void MultiPrinterManager::startQueueWorker()
{
    m_queueTimer.stop();
    m_queueTimer.start(int(m_queueInterval.count()));
}

void MultiPrinterManager::runQueueOnce()
{
    if (!m_queueRunning)
        processQueue(); // runs on its own; the running mark stops overlaps
}

// Starts the checks without awaiting them, so a printer slow to answer does not hold up the
// others. A QCoro task begins to run when it is called, which is why its result can be dropped
// here.
void MultiPrinterManager::onReconnectTick()
{
    const QList<QString> ids = m_order;
    for (const QString &id : ids) {
        const PrinterConfig *c = config(id);
        if (c && c->autoReconnect && !m_checking.value(id))
            checkSinglePrinterConnection(*c); // runs on its own; the checking mark stops overlaps
    }
}

// Takes the config by value because the caller's pointer leads into m_configs, which may change
// during the waits.
QCoro::Task<> MultiPrinterManager::checkSinglePrinterConnection(PrinterConfig cfg)
{
    QPointer<MultiPrinterManager> self(this);
    const QString id = cfg.id;
    // Set before the first wait so that the next tick sees it. Each way out that still has a
    // manager clears it again; a return that left it set would end the checks for this printer.
    m_checking.insert(id, true);
    const bool wasConnected = m_lastKnownConnected.value(id, false);

    const bool stillConnected = co_await isPrinterConnected(id);
    if (stillConnected) {
        if (!self)
            co_return;
        // connectPrinter does not write m_lastKnownConnected, so a link made outside this check,
        // at the start or by a print, shows up here as new and makes the printer's waiting jobs
        // due.
        if (!wasConnected)
            printerCameBack(id);
        m_lastKnownConnected.insert(id, true);
        updateStatus(id, PrinterStatus::connected);
        m_checking.insert(id, false);
        co_return;
    }
    if (!self)
        co_return;
    updateStatus(id, PrinterStatus::disconnected);
    // Only the step from connected to lost is announced. A printer that stays off is tried again
    // on later ticks without another message.
    if (wasConnected) {
        QIV_DEBUG("MPM") << QStringLiteral("%1 disconnected, attempting reconnect...").arg(cfg.name);
        emitNotification(cfg.name + QStringLiteral(" terputus"));
    }
    m_lastKnownConnected.insert(id, false);
    updateStatus(id, PrinterStatus::connecting);

    const bool ok = co_await connectPrinter(id);
    if (!self)
        co_return;
    m_lastKnownConnected.insert(id, ok);
    if (ok) {
        QIV_DEBUG("MPM") << QStringLiteral("%1 reconnected!").arg(cfg.name);
        emitNotification(cfg.name + QStringLiteral(" terhubung kembali"));
        // Tickets waiting for this printer go out now instead of at the next queue tick.
        if (!m_queueRunning)
            runQueueOnce();
    } else if (m_configs.contains(id)) {
        // connectPrinter has left an error status, which becomes plain disconnected here. The test
        // of m_configs keeps updateStatus from creating an entry for a printer deleted during the
        // wait.
        updateStatus(id, PrinterStatus::disconnected);
    }
    m_checking.insert(id, false);
}

// A set factory decides alone. Otherwise bluetooth needs a MAC address, usb takes macAddress as
// its target if there is one and else the name, and any other type counts as a network printer
// that needs an IP address. Null stands for a missing address, which connectPrinter turns into an
// error status and printTo into a refusal.
std::shared_ptr<PrinterConnection> MultiPrinterManager::buildConnection(const PrinterConfig &c) const
{
    if (m_factory)
        return m_factory(c);
    if (c.type == QLatin1String("bluetooth")) {
        if (!c.macAddress || c.macAddress->isEmpty())
            return nullptr;
        return std::make_shared<BluetoothPrinterConnection>(*m_bluetooth, *c.macAddress, c.name);
    }
    if (c.type == QLatin1String("usb"))
        return std::make_shared<WindowsPrinterConnection>(c.macAddress ? *c.macAddress : c.name);
    if (!c.ipAddress || c.ipAddress->isEmpty())
        return nullptr;
    return std::make_shared<LanPrinterConnection>(*c.ipAddress, c.port, c.name);
}

// Connecting, checking and printing share one connection object per printer id. A null result is
// not stored, so the next call tries to build it again.
std::shared_ptr<PrinterConnection> MultiPrinterManager::connectionFor(const PrinterConfig &c)
{
    auto it = m_connections.find(c.id);
    if (it != m_connections.end())
        return *it;
    std::shared_ptr<PrinterConnection> built = buildConnection(c);
    if (built)
        m_connections.insert(c.id, built);
    return built;
}

QCoro::Task<bool> MultiPrinterManager::connectPrinter(QString printerId)
{
    const PrinterConfig *found = config(printerId);
    if (!found)
        co_return false;
    // A copy, because the pointer from config() may dangle once the wait below lets other code
    // change m_configs.
    const PrinterConfig cfg = *found;
    QPointer<MultiPrinterManager> self(this);
    updateStatus(printerId, PrinterStatus::connecting);
    std::shared_ptr<PrinterConnection> connection = connectionFor(cfg);
    if (!connection) {
        const QString error = QStringLiteral("Printer address missing for type %1").arg(cfg.type);
        qCDebug(lcQiv).noquote() << mpmTag(cfg.name) << QStringLiteral("Connect exception: %1").arg(error);
        updateStatus(printerId, PrinterStatus::error, error);
        co_return false;
    }
    // The local shared_ptr keeps the connection alive during the wait, even if disconnectPrinter
    // or deletePrinter takes it out of m_connections meanwhile.
    const bool ok = co_await connection->connect();
    if (!self)
        co_return ok;
    // updateStatus would insert a fresh entry for a printer deleted during the wait. The caller
    // gets the result either way.
    if (m_configs.contains(printerId)) {
        if (ok)
            updateStatus(printerId, PrinterStatus::connected);
        else
            updateStatus(printerId, PrinterStatus::error, QStringLiteral("Gagal terhubung"));
    }
    if (ok)
        printerCameBack(printerId);
    co_return ok;
}

// A job that used up its attempts while its printer was off was never sent;
// the ticket is still owed once the printer is back, also after a restart
// of the till. Until then the queue page shows it as failed.
void MultiPrinterManager::printerCameBack(const QString &printerId)
{
    const Result<QStringList> revived = m_queue.retryWaitingFor(printerId);
    if (!revived) {
        QIV_DEBUG("MPM") << QStringLiteral("Queue worker error: %1").arg(revived.errorMessage());
        return;
    }
    for (const QString &jobId : revived.value())
        QIV_DEBUG("MPM") << QStringLiteral("Printer %1 connected again, queue job %2 due again").arg(printerId, jobId);
}

// The connection leaves the map before the wait, so a connect that starts meanwhile builds a new
// object instead of reusing the one being closed. Without a connection only the status changes.
QCoro::Task<> MultiPrinterManager::disconnectPrinter(QString printerId)
{
    QPointer<MultiPrinterManager> self(this);
    if (std::shared_ptr<PrinterConnection> connection = m_connections.take(printerId))
        co_await connection->disconnect();
    if (self)
        updateStatus(printerId, PrinterStatus::disconnected);
}

// Leaves the connections in the map, so connectPrinter opens the same objects again. Printers
// without autoReconnect are included.
QCoro::Task<> MultiPrinterManager::reconnectAll()
{
    QIV_DEBUG("MPM") << QStringLiteral("reconnectAll() called manually");
    QPointer<MultiPrinterManager> self(this);
    const QList<QString> ids = m_order;
    for (const QString &id : ids) {
        // Printers deleted while an earlier one was reconnecting are passed over. self is tested
        // first because m_configs goes away with the manager.
        if (!self || !m_configs.contains(id))
            continue;
        if (std::shared_ptr<PrinterConnection> connection = m_connections.value(id)) {
            co_await connection->disconnect();
            if (!self)
                co_return;
        }
        updateStatus(id, PrinterStatus::connecting);
        co_await connectPrinter(id);
    }
}

// connectionFor builds a connection on demand, so a printer that was never connected can be
// printed to. A missing link gets one connect attempt before the print is given up, and true means
// that each copy was sent.
QCoro::Task<bool> MultiPrinterManager::printTo(QString printerId, QByteArray bytes)
{
    const PrinterConfig *found = config(printerId);
    if (!found) {
        QIV_DEBUG("MPM") << QStringLiteral("printTo: printer %1 not found").arg(printerId);
        co_return false;
    }
    const PrinterConfig cfg = *found;
    QPointer<MultiPrinterManager> self(this);
    std::shared_ptr<PrinterConnection> connection = connectionFor(cfg);
    if (!connection) {
        qCDebug(lcQiv).noquote() << mpmTag(cfg.name)
                                 << QStringLiteral("Cannot print: printer address missing for type %1").arg(cfg.type);
        co_return false;
    }

    const bool linked = co_await connection->isConnected();
    if (!linked) {
        qCDebug(lcQiv).noquote() << mpmTag(cfg.name) << QStringLiteral("Not connected, attempting reconnect...");
        const bool reconnected = co_await connection->connect();
        if (!self)
            co_return false;
        if (!reconnected) {
            updateStatus(printerId, PrinterStatus::error, QStringLiteral("Tidak dapat terhubung"));
            co_return false;
        }
    }

    // A count of 0 or less still prints one copy, a count of 3 sends the bytes three times. The
    // first copy that fails ends the loop and makes the whole call a failure.
    const int copies = std::max(1, cfg.jumlahCetak);
    for (int copy = 0; copy < copies; ++copy) {
        const bool sent = co_await connection->printBytes(bytes);
        if (!self)
            co_return sent;
        if (!sent) {
            // The loss is announced just below, so the periodic check must see the printer as
            // already off or it would announce it again. The next successful check then treats the
            // printer as back.
            m_lastKnownConnected.insert(printerId, false);
            if (m_configs.contains(printerId))
                updateStatus(printerId, PrinterStatus::disconnected, QStringLiteral("Koneksi terputus saat mencetak"));
            emitNotification(cfg.name + QStringLiteral(" gagal mencetak (Koneksi terputus)"));
            co_return false;
        }
    }
    if (m_configs.contains(printerId))
        updateStatus(printerId, PrinterStatus::connected);
    co_return true;
}

// Looks only at an existing connection and builds none, so a printer not connected so far counts
// as off. No member is used after the wait, hence no QPointer here.
QCoro::Task<bool> MultiPrinterManager::isPrinterConnected(QString printerId)
{
    std::shared_ptr<PrinterConnection> connection = m_connections.value(printerId);
    if (!connection)
        co_return false;
    const bool connected = co_await connection->isConnected();
    co_return connected;
}

// The row is written first and memory follows only on success, so a failed save leaves the configs
// in use unchanged.
QCoro::Task<Result<void>> MultiPrinterManager::savePrinter(PrinterConfig cfg)
{
    if (Result<void> done = m_printerStore.save(cfg.toMap()); !done)
        co_return done;

    // An edited printer keeps its place in m_order and its current status; a new one goes last and
    // starts as disconnected.
    const bool isNew = !m_configs.contains(cfg.id);
    if (isNew) {
        m_order.append(cfg.id);
        m_statuses.insert(cfg.id, PrinterStatusInfo(cfg.id, PrinterStatus::disconnected));
    }
    m_configs.insert(cfg.id, cfg);
    emitStatus();
    QIV_DEBUG("MPM") << QStringLiteral("Saved printer: %1 (%2)").arg(cfg.name, cfg.role);
    co_return Result<void>::success();
}

// The row goes first: if that fails, the printer stays in use with its connection. When the
// manager is destroyed during the disconnect the answer is still success, since the row is gone by
// then.
QCoro::Task<Result<void>> MultiPrinterManager::deletePrinter(QString printerId)
{
    QPointer<MultiPrinterManager> self(this);
    if (Result<void> done = m_printerStore.remove(printerId); !done)
        co_return done;
    if (std::shared_ptr<PrinterConnection> connection = m_connections.take(printerId))
        co_await connection->disconnect();
    if (!self)
        co_return Result<void>::success();
    m_order.removeAll(printerId);
    m_configs.remove(printerId);
    m_statuses.remove(printerId);
    emitStatus();
    QIV_DEBUG("MPM") << QStringLiteral("Deleted printer: %1").arg(printerId);
    co_return Result<void>::success();
}

// Returns copies in the sequence of m_order, so a coroutine can keep the list across waits while
// configs change. Ids in m_order need an entry in m_configs; loading, saving and deleting update
// the two together.
QList<PrinterConfig> MultiPrinterManager::getPrintersByRole(const QString &role) const
{
    QList<PrinterConfig> out;
    for (const QString &id : m_order) {
        const PrinterConfig &c = m_configs[id];
        if (c.role == role)
            out.append(c);
    }
    return out;
}

QList<PrinterConfig> MultiPrinterManager::allPrinters() const
{
    QList<PrinterConfig> out;
    for (const QString &id : m_order)
        out.append(m_configs[id]);
    return out;
}

// The pointer leads into m_configs and holds only until that map changes. Use it up before the
// next co_await or copy the config first, as printTo does. Null means an unknown id.
const PrinterConfig *MultiPrinterManager::config(const QString &printerId) const
{
    auto it = m_configs.constFind(printerId);
    return it == m_configs.constEnd() ? nullptr : &*it;
}

// Replaces the whole entry, so an earlier error text is gone unless a new one is passed. An
// unknown id gets an entry too.
void MultiPrinterManager::updateStatus(const QString &printerId, PrinterStatus status, std::optional<QString> error)
{
    m_statuses.insert(printerId, PrinterStatusInfo(printerId, status, std::move(error)));
    emitStatus();
}

// Listeners receive the full status map, not just the entry that changed.
void MultiPrinterManager::emitStatus()
{
    Q_EMIT statusesChanged(m_statuses);
}

void MultiPrinterManager::emitNotification(const QString &text)
{
    Q_EMIT notification(text);
}

Result<QString> MultiPrinterManager::enqueueJob(
    const OrderedJson &payload, const QString &printerId, const QString &jobType)
{
    return m_queue.enqueue(payload, printerId, jobType);
}

OrderedJson MultiPrinterManager::orderToPayload(const Order &order)
{
    return PrintQueue::orderToPayload(order);
}

Result<QList<PrintJobRecord>> MultiPrinterManager::getQueueJobs()
{
    return m_queue.recentJobs();
}

// Only an error from the queue is a failure. A job that the queue reports as not cancelled still
// gives success, without the log line.
Result<void> MultiPrinterManager::cancelQueueJob(const QString &jobId)
{
    const Result<bool> done = m_queue.cancel(jobId);
    if (!done)
        return Error { done.errorMessage() };
    if (done.value())
        QIV_DEBUG("MPM") << QStringLiteral("Cancelled queue job: %1").arg(jobId);
    return {};
}

Result<void> MultiPrinterManager::clearCompletedJobs()
{
    return m_queue.clearFinished();
}

// The mark is set before the first wait, so a timer tick or a reconnect during a run finds it and
// starts nothing. processQueueRun has many exits; clearing the mark here covers them all.
QCoro::Task<> MultiPrinterManager::processQueue()
{
    if (m_queueRunning)
        co_return;
    m_queueRunning = true;
    QPointer<MultiPrinterManager> self(this);
    co_await processQueueRun();
    if (self)
        m_queueRunning = false;
}

// Milliseconds still to wait before a job for this printer may start, or nothing when it may start
// now. With a delay of 3 seconds and the last job done 1200 ms ago, 3000 - 1200 leaves 1800; after
// 3500 ms the result is -500 and there is no wait. The time of the last job is shared by all
// printers, only the delay can differ.
std::optional<qint64> MultiPrinterManager::pacingWaitLeft(const QString &printerId) const
{
    if (!m_lastQueueJobDoneMs)
        return std::nullopt;
    const Preferences &prefs = m_prefs;
    // A delay stored for the printer itself wins even when it is 0, which switches the pause off
    // for this printer. The general value is read only when the printer has none.
    std::optional<qint64> seconds = prefs.getInt(QStringLiteral("print_delay_") + printerId);
    if (!seconds)
        seconds = prefs.getInt(QStringLiteral("print_delay_seconds"));
    if (!seconds || *seconds <= 0)
        return std::nullopt;
    const qint64 left = *seconds * 1000 - (Clock::currentMSecsSinceEpoch() - *m_lastQueueJobDoneMs);
    return left > 0 ? std::optional<qint64>(left) : std::nullopt;
}

QCoro::Task<> MultiPrinterManager::processQueueRun()
{
    // Read in pages so a long queue behind a printer that is down is not
    // read whole on every run; jobs added during the run wait for the next.
    constexpr int kPage = 64;
    QPointer<MultiPrinterManager> self(this);
    const Result<qint64> maxRowId = m_queue.lastRowId();
    if (!maxRowId) {
        QIV_DEBUG("MPM") << QStringLiteral("Queue worker error: %1").arg(maxRowId.errorMessage());
        co_return;
    }
    // Each printer gets its oldest due job per run, so a printer that keeps
    // failing holds back only its own tickets; a printer's later jobs wait
    // behind its first, which keeps its tickets in order.
    QSet<QString> hadTurn;
    PrintQueueStore::Cursor cursor;
    for (;;) {
        const Result<QList<PrintJobRecord>> page = m_queue.dueJobs(cursor, maxRowId.value(), kPage);
        if (!page) {
            QIV_DEBUG("MPM") << QStringLiteral("Queue worker error: %1").arg(page.errorMessage());
            co_return;
        }
        const QList<PrintJobRecord> jobs = page.value();
        for (const PrintJobRecord &job : jobs) {
            // Moved on before any job is skipped, so the next page starts after the last row seen,
            // even if a whole page belonged to printers that had their turn.
            cursor = { job.createdAt, job.rowId };
            if (hadTurn.contains(job.printerId))
                continue;
            hadTurn.insert(job.printerId);
            // A pause ends the whole run, not just this printer's turn. The job has not been
            // claimed and no attempt is counted, so a later run finds it unchanged. After a ticket
            // for one printer, the next printer with a delay usually stops the run here.
            if (const std::optional<qint64> wait = pacingWaitLeft(job.printerId)) {
                QIV_DEBUG("MPM")
                    << QStringLiteral("Jeda Cetak: tunggu %1ms sebelum printer %2").arg(*wait).arg(job.printerId);
                co_return;
            }
            const bool connected = co_await isPrinterConnected(job.printerId);
            if (!self)
                co_return;
            if (!connected) {
                QIV_DEBUG("MPM") << QStringLiteral("Printer %1 not connected, skipping job %2 for this run")
                                        .arg(job.printerId, job.id);
                // The worker does not connect printers; the reconnect tick does that. The attempt
                // is counted as PrinterOff, which sets it apart from a print that failed, and the
                // run goes on to other printers.
                const Result<QString> counted
                    = m_queue.recordFailedAttempt(job, PrintQueueStore::FailReason::PrinterOff);
                if (!counted) {
                    QIV_DEBUG("MPM") << QStringLiteral("Queue worker error: %1").arg(counted.errorMessage());
                    co_return;
                }
                continue;
            }
            // Cancelled while the connection was checked: not sent.
            const Result<bool> claimed = m_queue.claim(job.id);
            if (!claimed) {
                QIV_DEBUG("MPM") << QStringLiteral("Queue worker error: %1").arg(claimed.errorMessage());
                co_return;
            }
            if (!claimed.value())
                continue;
            // The record from the page still has the status from before the claim. The copy
            // carries the new one into printing and into recordFailedAttempt.
            PrintJobRecord sent = job;
            sent.status = QStringLiteral("processing");
            const bool printed = co_await printQueueJob(sent);
            if (!self)
                co_return;
            if (printed) {
                const Result<bool> done = m_queue.complete(sent.id);
                // The pause before the next job is measured from the end of the print, not from
                // its start. A failed print does not move this time.
                m_lastQueueJobDoneMs = Clock::currentMSecsSinceEpoch();
                if (done)
                    QIV_DEBUG("MPM") << QStringLiteral("Queue job %1 completed").arg(sent.id);
                else
                    QIV_DEBUG("MPM") << QStringLiteral("Queue worker error: %1").arg(done.errorMessage());
            } else {
                // retryCount in the record dates from before this attempt, so a job read with 2 is
                // logged as retry 3. An empty status is passed over without a log line.
                const Result<QString> status
                    = m_queue.recordFailedAttempt(sent, PrintQueueStore::FailReason::PrintError);
                if (!status)
                    QIV_DEBUG("MPM") << QStringLiteral("Queue worker error: %1").arg(status.errorMessage());
                else if (!status.value().isEmpty())
                    QIV_DEBUG("MPM") << QStringLiteral("Queue job %1 %2 (retry %3)")
                                            .arg(sent.id, status.value())
                                            .arg(sent.retryCount + 1);
            }
        }
        // A page that is not full is the last one: 63 jobs end the run, 64 lead to another read,
        // which may come back empty and end it then.
        if (jobs.size() < kPage)
            co_return;
    }
}

// False makes processQueueRun count a print error. That covers a payload that cannot be read or
// parsed and a failed layout as well as a failed send.
QCoro::Task<bool> MultiPrinterManager::printQueueJob(PrintJobRecord job)
{
    const Result<QString> text = m_queue.payloadOf(job.id);
    if (!text) {
        QIV_DEBUG("MPM") << QStringLiteral("Queue job error: %1").arg(text.errorMessage());
        co_return false;
    }
    const Result<OrderedJson> payload = JsonUtil::parse(text.value());
    if (!payload) {
        QIV_DEBUG("MPM") << QStringLiteral("Queue job error: %1").arg(payload.errorMessage());
        co_return false;
    }
    const Result<QByteArray> bytes = buildBytesFromJob(job.printerId, job.type, payload.value());
    if (!bytes) {
        QIV_DEBUG("MPM") << QStringLiteral("Queue job error: %1").arg(bytes.errorMessage());
        co_return false;
    }
    // Nothing to print counts as done, so the job is completed instead of tried again.
    // buildBytesFromJob gives empty bytes when the printer's config no longer exists.
    if (bytes.value().isEmpty())
        co_return true;
    const bool printed = co_await printTo(job.printerId, bytes.value());
    if (!printed)
        QIV_DEBUG("MPM") << QStringLiteral("Queue job error: print to %1 failed").arg(job.printerId);
    co_return printed;
}

Result<QByteArray> MultiPrinterManager::buildBytesFromJob(
    const QString &printerId, const QString &jobType, const OrderedJson &payload)
{
    const PrinterConfig *printer = config(printerId);
    if (!printer)
        return QByteArray();
    return StationRouter::layoutBytes(m_formatter, *printer, PrintQueue::orderFromPayload(payload), jobType, {}, true);
}

// Only stores jobs and waits for no printer; the queue worker prints them later. The first job
// that cannot be stored ends the loop, and its error goes back to the caller.
QCoro::Task<Result<void>> MultiPrinterManager::queueOrderToStations(Order order)
{
    for (const QString &role : StationRouter::stationRoles()) {
        const QList<PrinterConfig> printers = getPrintersByRole(role);
        for (const PrinterConfig &printer : printers) {
            QList<OrderItem> lines = StationRouter::linesForPrinter(printer, order.items);
            // No job is made when none of the order's lines belong to this printer, so no empty
            // ticket is queued, or when its automatic printing is off.
            if (lines.isEmpty() || !printer.autoPrintOrder)
                continue;
            if (role == QLatin1String("label"))
                lines = StationRouter::expandForLabels(lines);
            // The job gets a copy of the order with this printer's lines only; the order itself
            // stays whole for the printers that follow.
            const Order chosen = order.copyWith({ .items = lines });
            const Result<QString> queued = enqueueJob(orderToPayload(chosen), printer.id, QStringLiteral("order_add"));
            if (!queued) {
                QIV_WARN("MPM") << "Queueing for" << printer.name << "failed:" << queued.errorMessage();
                co_return Result<void>::failure(queued.errorMessage());
            }
            QIV_DEBUG("MPM") << QStringLiteral("Queued order job for %1").arg(printer.name);
        }
    }
    co_return Result<void>::success();
}

// Prints at once, past the queue: pacing and ticket order do not apply, and a failure is returned
// rather than tried again. The config pointer is used only before the first wait.
QCoro::Task<bool> MultiPrinterManager::printOrderDirect(
    QString printerId, Order order, QString jobType, KasirPayment payment)
{
    const PrinterConfig *printer = config(printerId);
    if (!printer)
        co_return false;
    const Result<QByteArray> bytes = StationRouter::layoutBytes(m_formatter, *printer, order, jobType, payment, false);
    if (!bytes) {
        QIV_DEBUG("MPM") << QStringLiteral("printOrderDirect error: %1").arg(bytes.errorMessage());
        co_return false;
    }
    if (bytes.value().isEmpty())
        co_return true;
    const bool printed = co_await printTo(printerId, bytes.value());
    co_return printed;
}

QCoro::Task<bool> MultiPrinterManager::testPrint(QString printerId)
{
    const PrinterConfig *found = config(printerId);
    if (!found)
        co_return false;
    const PrinterConfig printer = *found;
    EscPosGenerator generator = EscPosGenerator::forPaperSize(printer.paperSize);
    const PosStyle centred { PosAlign::Center, false, false };
    const QString rule(32, QLatin1Char('='));
    QByteArray bytes;
    // Checked once all lines are built, so a line the generator rejects stops the whole page
    // instead of leaving a gap in it. If several fail, the last message is the one logged.
    QString failure;
    const QList<std::pair<QString, PosStyle>> lines { { rule, centred },
        { QStringLiteral("TEST PRINT OK"), { PosAlign::Center, true, true } } };
    const QList<QString> details { QStringLiteral("Printer : ") + printer.name,
        QStringLiteral("Role    : ") + printer.role.toUpper(), QStringLiteral("Tipe    : ") + printer.type.toUpper(),
        QStringLiteral("Kertas  : ") + printer.paperSize, rule };
    for (const auto &[text, style] : lines) {
        Result<QByteArray> line = generator.text(text, style);
        if (!line)
            failure = line.errorMessage();
        else
            bytes.append(line.value());
    }
    bytes.append(EscPosGenerator::feed(1));
    for (const QString &text : details) {
        Result<QByteArray> line = generator.text(text, centred);
        if (!line)
            failure = line.errorMessage();
        else
            bytes.append(line.value());
    }
    bytes.append(EscPosGenerator::feed(1));
    bytes.append(EscPosGenerator::cut());
    if (!failure.isEmpty()) {
        QIV_DEBUG("MPM") << QStringLiteral("Test print error: %1").arg(failure);
        co_return false;
    }
    const bool printed = co_await printTo(printerId, bytes);
    co_return printed;
}

// Both hand their task straight on: the arguments travel in the layout's
// captures, copied into the printing coroutine's own frame.
QCoro::Task<bool> MultiPrinterManager::printClosingReport(ClosingReportInput input)
{
    return printReportOnCashiers(QStringLiteral("printClosingReport"),
        [this, input = std::move(input)](EscPosGenerator &generator, const PrinterConfig &printer) {
            return m_formatter.formatClosingReport(generator, input, printer.hasCutter, printer.paperSize);
        });
}

QCoro::Task<bool> MultiPrinterManager::printStockReport(
    QString cashierName, QList<QVariantMap> rawMaterials, QList<QVariantMap> products)
{
    return printReportOnCashiers(QStringLiteral("printStockReport"),
        [this, cashierName = std::move(cashierName), rawMaterials = std::move(rawMaterials),
            products = std::move(products)](EscPosGenerator &generator, const PrinterConfig &printer) {
            return m_formatter.formatStockReport(
                generator, cashierName, printer.hasCutter, rawMaterials, printer.paperSize, products);
        });
}

// Two kinds of failure come back differently: a layout error as a failed Result, a print that did
// not go through as a successful Result holding false. A caller has to look at both.
QCoro::Task<Result<bool>> MultiPrinterManager::printTransactionReceipt(
    QString printerId, Transaction sale, int pointsBefore)
{
    // The layout is built before the first suspension and nothing of it is
    // kept across the wait: only the bytes are.
    QByteArray bytes;
    if (const PrinterConfig *found = config(printerId)) {
        EscPosGenerator generator = EscPosGenerator::forPaperSize(found->paperSize);
        const Result<QByteArray> formatted
            = m_formatter.formatTransactionReceipt(generator, sale, found->hasCutter, found->paperSize, pointsBefore);
        if (!formatted)
            co_return formatted.error();
        bytes = formatted.value();
    }
    // An unknown id reaches printTo too, which logs it and refuses.
    const bool sent = co_await printTo(printerId, bytes);
    co_return sent;
}

// Goes through the printers with the role kasir one after another and returns true if at least one
// took the report. A failure on one does not stop the others, and without such a printer the
// answer is false.
QCoro::Task<bool> MultiPrinterManager::printReportOnCashiers(QString caller, ReportLayout layout)
{
    const QList<PrinterConfig> printers = getPrintersByRole(QStringLiteral("kasir"));
    QPointer<MultiPrinterManager> self(this);
    bool any = false;
    for (const PrinterConfig &printer : printers) {
        EscPosGenerator generator = EscPosGenerator::forPaperSize(printer.paperSize);
        // Laid out anew for each printer, as paper size and cutter may differ. The layout reaches
        // the manager through its captured this, so the test of self after each print has to come
        // before the next round.
        const Result<QByteArray> bytes = layout(generator, printer);
        if (!bytes) {
            QIV_DEBUG("MPM") << QStringLiteral("%1 error: %2").arg(caller, bytes.errorMessage());
            continue;
        }
        const bool printed = co_await printTo(printer.id, bytes.value());
        if (!self)
            co_return any;
        if (printed)
            any = true;
        else
            QIV_DEBUG("MPM") << QStringLiteral("%1 error: print to %2 failed").arg(caller, printer.name);
    }
    co_return any;
}
