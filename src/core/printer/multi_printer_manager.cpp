/*
 * Manages the configured printers: their rows in the local database, one cached connection for
 * each, and a status table sent out by signal. initialize() prepares the table, loads the rows,
 * connects the printers marked for it one after another, and only then starts the timer that keeps
 * checking them. Manual connects, print jobs and timer checks share the same cached connections
 * and status table. The slow steps are coroutines, so other calls can change the maps or destroy
 * the manager while one waits; this is why copies of configs and guarded pointers recur below.
 */
#include "printer/multi_printer_manager.h"

#include "database/local_database.h"
#include "database/sql/database.h"
#include "database/sql/statement.h"
#include "printer/bluetooth_printer_connection.h"
#include "printer/lan_printer_connection.h"
#include "printer/windows_printer_connection.h"
#include "utils/log.h"

#include <QPointer>

namespace {

QString mpmTag(const QString &name)
{
    return QStringLiteral("[MPM:%1]").arg(name);
}

} // namespace

MultiPrinterManager::MultiPrinterManager(QObject *parent) : QObject(parent)
{
    // Only wires the timer up; nothing ticks until startReconnectLoop() runs.
    QObject::connect(&m_reconnectTimer, &QTimer::timeout, this, &MultiPrinterManager::onReconnectTick);
}

MultiPrinterManager::~MultiPrinterManager() = default;

MultiPrinterManager &MultiPrinterManager::instance()
{
    static MultiPrinterManager manager;
    return manager;
}

void MultiPrinterManager::setReconnectInterval(std::chrono::milliseconds interval)
{
    m_reconnectInterval = interval;
    // A running timer is restarted with the new interval, counted from now. Otherwise the value is
    // just kept for startReconnectLoop().
    if (m_reconnectTimer.isActive())
        m_reconnectTimer.start(int(interval.count()));
}

void MultiPrinterManager::setConnectionFactory(ConnectionFactory factory)
{
    // Once set, the factory replaces the whole choice by type in buildConnection(). Connections
    // already cached are not rebuilt.
    m_factory = std::move(factory);
}

Result<void> MultiPrinterManager::ensurePrintersTable()
{
    sql::Database *db = LocalDatabase::instance().database();
    if (!db)
        return Result<void>::failure(LocalDatabase::instance().lastError());
    // customHeader and fontSize are not in this statement, so even a newly created table gets them
    // from the ALTER statements below. Their results are ignored because a column that already
    // exists makes them fail.
    Result<void> created = db->execScript("CREATE TABLE IF NOT EXISTS printers ("
                                          "id TEXT PRIMARY KEY, "
                                          "name TEXT NOT NULL, "
                                          "type TEXT NOT NULL, "
                                          "macAddress TEXT, "
                                          "ipAddress TEXT, "
                                          "port INTEGER DEFAULT 9100, "
                                          "role TEXT NOT NULL, "
                                          "kategoriProduk TEXT DEFAULT '[\"Semua\"]', "
                                          "autoReconnect INTEGER DEFAULT 1, "
                                          "autoPrintOrder INTEGER DEFAULT 0, "
                                          "autoPrintPayment INTEGER DEFAULT 0, "
                                          "paperSize TEXT DEFAULT '58mm', "
                                          "jumlahCetak INTEGER DEFAULT 1, "
                                          "hasCutter INTEGER DEFAULT 0)");
    if (!created)
        return created;
    // Files from earlier versions lack these columns; on a current file
    // the first statement fails harmlessly.
    (void)db->execScript("ALTER TABLE printers ADD COLUMN hasCutter INTEGER DEFAULT 0");
    (void)db->execScript("ALTER TABLE printers ADD COLUMN customHeader TEXT");
    (void)db->execScript("ALTER TABLE printers ADD COLUMN fontSize TEXT DEFAULT 'normal'");
    return Result<void>::success();
}

Result<void> MultiPrinterManager::loadConfigs()
{
    sql::Database *db = LocalDatabase::instance().database();
    if (!db)
        return Result<void>::failure(LocalDatabase::instance().lastError());
    // The rows are read before anything is cleared, so a failed query leaves the loaded printers
    // as they were.
    Result<QList<QVariantMap>> rows = db->prepare("SELECT * FROM printers").fetchAllMaps();
    if (!rows)
        return Result<void>::failure(rows.errorMessage());
    m_order.clear();
    m_configs.clear();
    for (const QVariantMap &row : rows.value()) {
        const PrinterConfig config = PrinterConfig::fromMap(row);
        // Keeps an id from entering m_order twice, which would list and check that printer twice;
        // a later row with the same id only replaces the config.
        if (!m_configs.contains(config.id))
            m_order.append(config.id);
        m_configs.insert(config.id, config);
        m_statuses.insert(config.id, PrinterStatusInfo(config.id, PrinterStatus::disconnected));
    }
    // One signal after the loop reports the whole load, instead of one for each row.
    emitStatus();
    return Result<void>::success();
}

QCoro::Task<Result<void>> MultiPrinterManager::initialize()
{
    if (Result<void> table = ensurePrintersTable(); !table)
        co_return table;
    if (Result<void> loaded = loadConfigs(); !loaded)
        co_return loaded;
    // Awaited before the timer starts, so the periodic checks do not compete with these first
    // connection attempts. A printer that fails to connect does not fail initialize().
    co_await autoConnectAll();
    startReconnectLoop();
    startQueueWorker();
    QIV_DEBUG("MPM") << QStringLiteral("Initialized with %1 printers").arg(m_configs.size());
    co_return Result<void>::success();
}

QCoro::Task<> MultiPrinterManager::autoConnectAll()
{
    // The ids are copied because m_order can change while a connection attempt is suspended. Each
    // config is looked up again by id, so a printer deleted in the meantime is skipped.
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
    // The persistent print queue attaches its 3-second worker here.
}

void MultiPrinterManager::runQueueOnce()
{
    // One immediate queue run after a printer comes back; see startQueueWorker.
}

void MultiPrinterManager::onReconnectTick()
{
    const QList<QString> ids = m_order;
    for (const QString &id : ids) {
        const PrinterConfig *c = config(id);
        // An id without a checking mark reads as false, so a printer's first check needs no
        // preparation. A check slower than the interval keeps its mark, and later ticks pass that
        // printer over until it ends.
        if (c && c->autoReconnect && !m_checking.value(id))
            checkSinglePrinterConnection(*c); // runs on its own; the checking mark stops overlaps
    }
}

// Takes the config by value because nobody awaits this coroutine: it outlives the tick that
// started it, and the map entry may be gone by the time it resumes.
QCoro::Task<> MultiPrinterManager::checkSinglePrinterConnection(PrinterConfig cfg)
{
    // Turns null if the manager is destroyed while this coroutine is suspended, so it is tested
    // after each co_await before any member is touched.
    QPointer<MultiPrinterManager> self(this);
    const QString id = cfg.id;
    // Set before the first co_await, so the next tick already sees it. The paths that end with the
    // manager alive clear it again; one left set would shut this printer out of all later ticks.
    m_checking.insert(id, true);
    const bool wasConnected = m_lastKnownConnected.value(id, false);

    // False also when no connection has been built yet, so such a printer goes straight on to the
    // connection attempt below.
    if (co_await isPrinterConnected(id)) {
        if (!self)
            co_return;
        m_lastKnownConnected.insert(id, true);
        updateStatus(id, PrinterStatus::connected);
        m_checking.insert(id, false);
        co_return;
    }
    if (!self)
        co_return;
    updateStatus(id, PrinterStatus::disconnected);
    // Only the change from connected to lost is announced; a printer that stays off does not
    // notify at every tick.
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
        if (!m_queueRunning)
            runQueueOnce();
    } else if (m_configs.contains(id)) {
        // Replaces the error status that connectPrinter() has just set, so a printer the timer
        // will try again shows as disconnected. The test around it keeps a printer deleted during
        // the attempt from getting a status entry again.
        updateStatus(id, PrinterStatus::disconnected);
    }
    m_checking.insert(id, false);
}

// Gives null when the address the type needs is missing. "bluetooth" needs macAddress; "usb" takes
// macAddress when set and the name otherwise; every other type is treated as a network printer and
// needs ipAddress.
std::shared_ptr<PrinterConnection> MultiPrinterManager::buildConnection(const PrinterConfig &c) const
{
    if (m_factory)
        return m_factory(c);
    if (c.type == QLatin1String("bluetooth")) {
        if (!c.macAddress || c.macAddress->isEmpty())
            return nullptr;
        return std::make_shared<BluetoothPrinterConnection>(*c.macAddress, c.name);
    }
    if (c.type == QLatin1String("usb"))
        return std::make_shared<WindowsPrinterConnection>(c.macAddress ? *c.macAddress : c.name);
    if (!c.ipAddress || c.ipAddress->isEmpty())
        return nullptr;
    return std::make_shared<LanPrinterConnection>(*c.ipAddress, c.port, c.name);
}

std::shared_ptr<PrinterConnection> MultiPrinterManager::connectionFor(const PrinterConfig &c)
{
    auto it = m_connections.find(c.id);
    if (it != m_connections.end())
        return *it;
    std::shared_ptr<PrinterConnection> built = buildConnection(c);
    // A null result is not cached, so the next call tries again with whatever config it is given.
    // A built connection is cached before it is opened and stays cached when connecting fails.
    if (built)
        m_connections.insert(c.id, built);
    return built;
}

// The id is taken by value because a reference could dangle once the coroutine suspends.
QCoro::Task<bool> MultiPrinterManager::connectPrinter(QString printerId)
{
    const PrinterConfig *found = config(printerId);
    if (!found)
        co_return false;
    // `found` points into m_configs, which may change during the co_await below, so the config is
    // copied first.
    const PrinterConfig cfg = *found;
    QPointer<MultiPrinterManager> self(this);
    updateStatus(printerId, PrinterStatus::connecting);
    // This shared pointer keeps the connection alive through the attempt even if
    // disconnectPrinter() takes it out of the map meanwhile.
    std::shared_ptr<PrinterConnection> connection = connectionFor(cfg);
    if (!connection) {
        const QString error = QStringLiteral("Printer address missing for type %1").arg(cfg.type);
        qCDebug(lcQiv).noquote() << mpmTag(cfg.name) << QStringLiteral("Connect exception: %1").arg(error);
        updateStatus(printerId, PrinterStatus::error, error);
        co_return false;
    }
    const bool ok = co_await connection->connect();
    if (!self)
        co_return ok;
    // The printer may have been deleted during the attempt; updateStatus() would then insert a
    // status for an id that no longer has a config.
    if (m_configs.contains(printerId)) {
        if (ok)
            updateStatus(printerId, PrinterStatus::connected);
        else
            updateStatus(printerId, PrinterStatus::error, QStringLiteral("Gagal terhubung"));
    }
    co_return ok;
}

QCoro::Task<> MultiPrinterManager::disconnectPrinter(QString printerId)
{
    QPointer<MultiPrinterManager> self(this);
    // Taken out of the map before the wait, so a call arriving during the disconnect builds a new
    // connection instead of picking up the one being closed.
    if (std::shared_ptr<PrinterConnection> connection = m_connections.take(printerId))
        co_await connection->disconnect();
    if (self)
        updateStatus(printerId, PrinterStatus::disconnected);
}

QCoro::Task<> MultiPrinterManager::reconnectAll()
{
    QIV_DEBUG("MPM") << QStringLiteral("reconnectAll() called manually");
    QPointer<MultiPrinterManager> self(this);
    const QList<QString> ids = m_order;
    for (const QString &id : ids) {
        // `self` must be tested first, since m_configs is a member. Once the manager is gone, the
        // remaining rounds only step through the local list.
        if (!self || !m_configs.contains(id))
            continue;
        // The connection is closed but stays in the map, so connectPrinter() opens the same object
        // again.
        if (std::shared_ptr<PrinterConnection> connection = m_connections.value(id)) {
            co_await connection->disconnect();
            if (!self)
                co_return;
        }
        updateStatus(id, PrinterStatus::connecting);
        co_await connectPrinter(id);
    }
}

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

    // Asks the connection itself instead of trusting m_statuses, which may be as old as the last
    // check. One reconnect is tried before the job is given up.
    if (!co_await connection->isConnected()) {
        qCDebug(lcQiv).noquote() << mpmTag(cfg.name) << QStringLiteral("Not connected, attempting reconnect...");
        const bool reconnected = co_await connection->connect();
        if (!self)
            co_return false;
        if (!reconnected) {
            updateStatus(printerId, PrinterStatus::error, QStringLiteral("Tidak dapat terhubung"));
            co_return false;
        }
    }

    // A count of 0 or below still prints once; 3 sends the same bytes three times, each copy
    // waiting for the one before.
    const int copies = std::max(1, cfg.jumlahCetak);
    for (int copy = 0; copy < copies; ++copy) {
        const bool sent = co_await connection->printBytes(bytes);
        if (!self)
            co_return sent;
        // Copies already sent stay printed: if the second of three fails, one is on paper and the
        // result is false, so a caller that repeats the job sends all three again.
        if (!sent) {
            // The failure is announced just below; clearing this mark keeps the next timer check
            // from reporting the same loss a second time.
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

QCoro::Task<bool> MultiPrinterManager::isPrinterConnected(QString printerId)
{
    // Only looks the connection up and does not build one, so asking has no side effect on the
    // cache.
    std::shared_ptr<PrinterConnection> connection = m_connections.value(printerId);
    if (!connection)
        co_return false;
    co_return co_await connection->isConnected();
}

QCoro::Task<Result<void>> MultiPrinterManager::savePrinter(PrinterConfig cfg)
{
    sql::Database *db = LocalDatabase::instance().database();
    if (!db)
        co_return Result<void>::failure(LocalDatabase::instance().lastError());
    const QVariantMap m = cfg.toMap();
    // REPLACE writes a whole new row for an existing id, so a column left out of this list would
    // fall back to its default on each save.
    sql::Statement insert = db->prepare(
        "INSERT OR REPLACE INTO printers (id, name, type, macAddress, ipAddress, port, role, kategoriProduk, "
        "autoReconnect, autoPrintOrder, autoPrintPayment, paperSize, jumlahCetak, hasCutter, customHeader, fontSize) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Placeholders count from 1. The keys below must stay in the same order as the columns above,
    // since values are matched by position alone.
    int index = 1;
    for (const char *key :
        { "id", "name", "type", "macAddress", "ipAddress", "port", "role", "kategoriProduk", "autoReconnect",
            "autoPrintOrder", "autoPrintPayment", "paperSize", "jumlahCetak", "hasCutter", "customHeader", "fontSize" })
        insert.bind(index++, m.value(QLatin1String(key)));
    if (Result<void> done = insert.exec(); !done)
        co_return done;

    // Memory is touched only after the row is written. A known printer keeps its place in m_order
    // and its current status; only a new one is appended and starts as disconnected.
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

QCoro::Task<Result<void>> MultiPrinterManager::deletePrinter(QString printerId)
{
    QPointer<MultiPrinterManager> self(this);
    sql::Database *db = LocalDatabase::instance().database();
    if (!db)
        co_return Result<void>::failure(LocalDatabase::instance().lastError());
    // The row goes first: if the statement fails, the connection and the maps are left untouched
    // and the printer stays usable.
    if (Result<void> done = db->prepare("DELETE FROM printers WHERE id = ?").bindAll(printerId).exec(); !done)
        co_return done;
    if (std::shared_ptr<PrinterConnection> connection = m_connections.take(printerId))
        co_await connection->disconnect();
    if (!self)
        co_return Result<void>::success();
    // The order list and the config map have to lose the id together, because allPrinters() and
    // getPrintersByRole() look up a config for each id in m_order.
    m_order.removeAll(printerId);
    m_configs.remove(printerId);
    m_statuses.remove(printerId);
    emitStatus();
    QIV_DEBUG("MPM") << QStringLiteral("Deleted printer: %1").arg(printerId);
    co_return Result<void>::success();
}

QList<PrinterConfig> MultiPrinterManager::getPrintersByRole(const QString &role) const
{
    QList<PrinterConfig> out;
    // Walking m_order gives the printers in the order they were loaded or added, and callers
    // receive copies that later changes do not affect.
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

// The pointer leads into m_configs and holds only until that map changes, so callers copy the
// config before they suspend. Null means the id is unknown.
const PrinterConfig *MultiPrinterManager::config(const QString &printerId) const
{
    auto it = m_configs.constFind(printerId);
    return it == m_configs.constEnd() ? nullptr : &*it;
}

void MultiPrinterManager::updateStatus(const QString &printerId, PrinterStatus status, std::optional<QString> error)
{
    // The entry is replaced as a whole, so an earlier error text does not linger beside a new
    // status.
    m_statuses.insert(printerId, PrinterStatusInfo(printerId, status, std::move(error)));
    emitStatus();
}

void MultiPrinterManager::emitStatus()
{
    // Listeners get the complete table each time, not just the printer that changed.
    Q_EMIT statusesChanged(m_statuses);
}

void MultiPrinterManager::emitNotification(const QString &text)
{
    Q_EMIT notification(text);
}
