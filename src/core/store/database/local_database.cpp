#include "store/database/local_database.h"

#include "store/database/database_migrations.h"
#include "store/database/schema_ensure_step.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/sql/transaction.h"
#include "utils/clock.h"
#include "utils/iso_time.h"
#include "utils/json_util.h"
#include "utils/log.h"
#include "utils/owner_only_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Emptied in this order when the device switches outlet. Deleting products,
// raw materials, extras and orders also takes the rows that reference them.
constexpr const char *kOutletTables[] = {
    "categories",
    "products",
    "raw_materials",
    "product_raw_materials",
    "promos",
    "users",
    "restaurant_tables",
    "payment_methods",
    "extras",
    "extra_groups",
    "product_extras",
    "product_extra_groups",
    "customers",
    "customer_groups",
    "customer_notes",
    "point_earn_rules",
    "point_redeem_rules",
    "transactions",
    "orders",
    "order_items",
    "order_revision_logs",
    "shifts",
    "cash_register_entries",
    "attendance",
    "stock_history",
    "print_queue",
    "commission_records",
    "table_states",
    "active_orders",
    "sync_meta",
    "sync_queue",
    "sync_queue_files",
    "sync_event_log",
    "error_logs",
    "outlet_settings",
};

int64_t countPendingSales(sql::Database &db)
{
    sql::Statement count = db.prepare("SELECT count(*) FROM transactions WHERE sync_status = 'pending'");
    return count.step() == sql::Step::Row ? count.int64(0) : 0;
}

// A step that failed because of the file itself (read-only, locked, disk)
// says so in the operator's words; other failures keep their own text.
Result<void> withFileText(const Result<void> &failed)
{
    if (failed.error().code == 0)
        return failed;
    return Result<void>::failure(
        sql::Database::failureText(failed.error().code, failed.errorMessage()), failed.error().code);
}

// The file holds staff PINs, customers and sales: only the till's user may
// read it. SQLite gives the -wal and -shm files the mode of the database
// file, so a new file is made 0600 before SQLite first opens it; files an
// older release left readable by others are closed up on the next open.
void keepFilesPrivate(const QString &path)
{
    if (!QFile::exists(path)) {
        if (!OwnerOnlyFile::restrict(path))
            QIV_WARN("DB") << "Cannot create the database file owner-only:" << path;
        return;
    }
    for (const QString &suffix : { QString(), QStringLiteral("-wal"), QStringLiteral("-shm") }) {
        const QString file = path + suffix;
        if (QFileInfo(file).isFile() && !QFile::setPermissions(file, OwnerOnlyFile::kMode))
            QIV_WARN("DB") << "Cannot make the database file owner-only:" << file;
    }
}

} // namespace

LocalDatabase::LocalDatabase(const QString &filePath) : m_filePath(filePath)
{ }

LocalDatabase::LocalDatabase(const QString &filePath, std::function<QString()> thisDevice)
    : m_filePath(filePath), m_thisDevice(std::move(thisDevice))
{ }

LocalDatabase::~LocalDatabase()
{
    waitForMaintenance();
}

void LocalDatabase::waitForMaintenance()
{
    if (m_maintenance.isValid())
        m_maintenance.waitForFinished();
    if (m_checkpoint.isValid())
        m_checkpoint.waitForFinished();
}

// SQLite copies the write-ahead log into the file inside the commit that
// takes the log past 1000 frames, waiting for the disk twice: tens of
// milliseconds in one turn of the screen, whichever write it lands on. A
// connection of its own on a worker does it instead, without holding up
// readers or writers; until then the log is the durable copy.
void LocalDatabase::checkpointElsewhere(int frames)
{
    if (frames < sql::Database::kCheckpointFrames || (m_checkpoint.isValid() && !m_checkpoint.isFinished()))
        return;
    m_checkpoint = QtConcurrent::run([path = m_filePath] {
        sql::Database worker;
        Result<void> done = worker.open(path);
        if (done)
            done = worker.execScript("PRAGMA wal_checkpoint(PASSIVE);");
        if (!done)
            QIV_WARN("DB") << "Checkpoint failed, the log keeps growing until the next one:" << done.errorMessage();
    });
}

Result<sql::Database *> LocalDatabase::connection()
{
    if (sql::Database *db = database())
        return db;
    return Error { m_lastError };
}

sql::Database *LocalDatabase::database()
{
    if (m_db)
        return m_db.get();
    if (auto opened = open(); !opened) {
        m_lastError = opened.errorMessage();
        return nullptr;
    }
    m_lastError.clear();
    return m_db.get();
}

Result<void> LocalDatabase::open()
{
    const QString folder = QFileInfo(m_filePath).absolutePath();
    if (!QDir().mkpath(folder)) {
        QIV_WARN("DB") << "Cannot create the database folder" << folder;
        return Result<void>::failure(QStringLiteral("Gagal membuat folder database: %1").arg(folder));
    }

    keepFilesPrivate(m_filePath);

    auto db = std::make_unique<sql::Database>();
    // A file that is not a readable database fails here and stays where it
    // is: it may hold the day's takings, so it is never replaced.
    if (auto opened = db->open(m_filePath); !opened) {
        QIV_CRITICAL("DB") << "Database file cannot be opened, left untouched:" << m_filePath << "-"
                           << opened.errorMessage();
        return opened;
    }

    runQuickCheck(*db);

    // Tables are created and reshaped before references are enforced, so a
    // step that rebuilds a parent table does not cascade into its children.
    if (auto off = db->setForeignKeysEnabled(false); !off)
        return off;
    if (auto versioned = runVersionStep(*db); !versioned) {
        QIV_CRITICAL("DB") << "Schema version step failed, file kept at its old version:" << m_filePath << "-"
                           << versioned.errorMessage();
        return withFileText(versioned);
    }
    if (auto ensured = runEnsureStep(*db); !ensured) {
        QIV_CRITICAL("DB") << "Schema ensure step failed, its changes rolled back:" << m_filePath << "-"
                           << ensured.errorMessage();
        return withFileText(ensured);
    }
    if (auto on = db->setForeignKeysEnabled(true); !on) {
        QIV_CRITICAL("DB") << "Cannot enforce references:" << on.errorMessage();
        return on;
    }
    m_db = std::move(db);
    m_db->onWalCommit([this](int frames) { checkpointElsewhere(frames); });
    return {};
}

// Pages overwritten on disk pass the header check of open() and only fail
// once a sale touches them; checking every page now lets the operator know
// before the first sale instead of in the middle of one.
void LocalDatabase::runQuickCheck(sql::Database &db)
{
    m_integrityProblem.reset();
    sql::Statement check = db.prepare("PRAGMA quick_check(10)");
    QStringList findings;
    sql::Step step = check.step();
    for (; step == sql::Step::Row; step = check.step())
        findings.append(check.text(0));
    if (step == sql::Step::Error)
        findings.append(check.errorText().isEmpty() ? db.lastErrorText() : check.errorText());
    if (findings == QStringList { QStringLiteral("ok") })
        return;
    m_integrityProblem = JsonUtil::textForLog(findings.join(QStringLiteral("; ")));
    QIV_WARN("DB") << "Integrity check failed, the file opens as it is:" << m_filePath << "-" << *m_integrityProblem;
}

Result<void> LocalDatabase::runVersionStep(sql::Database &db)
{
    int stored = 0;
    {
        sql::Statement version = db.prepare("PRAGMA user_version");
        if (version.step() != sql::Step::Row)
            return Result<void>::failure(
                QStringLiteral("Gagal membaca versi database: %1")
                    .arg(version.errorText().isEmpty() ? db.lastErrorText() : version.errorText()));
        stored = version.integer(0);
    }
    if (stored == kSchemaVersion)
        return {};
    if (stored > kSchemaVersion) {
        // There is no way down: stamping the file with this release's number
        // would make the newer release run its upgrade steps again over data
        // they already changed. The file stays exactly as it is.
        return Result<void>::failure(newerFileText(stored));
    }

    sql::Transaction transaction(db, sql::Transaction::Mode::Exclusive);
    if (!transaction.isActive())
        return Result<void>::failure(transaction.errorText(), transaction.errorCode());

    if (stored == 0) {
        QIV_INFO("DB") << "Creating database at version" << kSchemaVersion << ":" << m_filePath;
        if (auto created = DatabaseMigrations::createFresh(db); !created)
            return created;
    } else {
        QIV_INFO("DB") << "Upgrading database from version" << stored << "to" << kSchemaVersion;
        if (auto upgraded = DatabaseMigrations::upgrade(db, stored, m_thisDevice); !upgraded)
            return upgraded;
    }

    static_assert(kSchemaVersion == DatabaseMigrations::kCurrentVersion);
    if (auto stamped = db.execScript("PRAGMA user_version = 89"); !stamped)
        return stamped;
    return transaction.commit();
}

QString LocalDatabase::newerFileText(int storedVersion)
{
    return QStringLiteral("Database kasir dibuat oleh versi aplikasi yang lebih baru (versi data %1, aplikasi ini "
                          "memakai versi %2). Database tidak diubah. Perbarui aplikasi kasir ke versi terbaru, "
                          "lalu buka kembali.")
        .arg(storedVersion)
        .arg(kSchemaVersion);
}

Result<void> LocalDatabase::runEnsureStep(sql::Database &db)
{
    sql::Transaction transaction(db, sql::Transaction::Mode::Exclusive);
    if (!transaction.isActive())
        return Result<void>::failure(transaction.errorText(), transaction.errorCode());
    if (auto ensured = SchemaEnsureStep::run(db); !ensured)
        return ensured;
    return transaction.commit();
}

Result<void> LocalDatabase::clearForNewOutlet()
{
    ++m_generation;
    sql::Database *db = database();
    if (!db)
        return Result<void>::failure(m_lastError);

    if (const int64_t pending = countPendingSales(*db); pending > 0)
        QIV_WARN("DB") << "clearForNewOutlet removes" << pending << "sales not yet uploaded";

    for (const char *table : kOutletTables) {
        // Each table stands alone: one that cannot be emptied (for instance
        // missing on an unusual file) must not keep the others full.
        if (auto deleted = db->execScript(QByteArray("DELETE FROM ") + table); !deleted)
            QIV_DEBUG("DB") << "clearForNewOutlet skipped" << table << ":" << deleted.errorMessage();
    }

    sql::Statement insert = db->prepare("INSERT OR IGNORE INTO outlet_settings (id, namaOutlet, alamat, telepon, "
                                        "footer, outletId, updatedAt) VALUES ('default', '', '', '', '', '', ?)");
    insert.bindAll(IsoTime::nowLocalIso());
    if (auto inserted = insert.exec(); !inserted) {
        QIV_WARN("DB") << "clearForNewOutlet cannot insert the default settings row:" << inserted.errorMessage();
        return inserted;
    }
    return {};
}

QFuture<void> LocalDatabase::cleanupOldData()
{
    sql::Database *db = database();
    if (!db) {
        QIV_DEBUG("DB") << "cleanupOldData error:" << m_lastError;
        return QtFuture::makeReadyFuture();
    }

    const QDateTime now = Clock::now();
    const QString salesCutoff = IsoTime::toLocalIso(now.addDays(-90));
    const QString eventCutoff = IsoTime::toLocalIso(now.addDays(-14));

    // Held orders and sales the cloud has not confirmed stay, however old.
    sql::Statement sales = db->prepare("DELETE FROM transactions WHERE sync_status = 'synced' AND status <> 'unpaid' "
                                       "AND COALESCE(paidAt, createdAt) < ?");
    sales.bindAll(salesCutoff);
    if (auto removed = sales.exec(); !removed) {
        QIV_DEBUG("DB") << "cleanupOldData error:" << removed.errorMessage();
        return QtFuture::makeReadyFuture();
    }

    sql::Statement events = db->prepare("DELETE FROM sync_event_log WHERE created_at < ?");
    events.bindAll(eventCutoff);
    if (auto removed = events.exec(); !removed)
        QIV_DEBUG("DB") << "cleanupOldData: sync_event_log not trimmed:" << removed.errorMessage();

    // VACUUM rewrites the whole file and can take seconds on a busy till, so
    // it runs on its own short-lived connection away from the UI thread.
    waitForMaintenance();
    const QString path = m_filePath;
    m_maintenance = QtConcurrent::run([path] {
        sql::Database worker;
        Result<void> done = worker.open(path);
        if (done)
            done = worker.execScript("VACUUM");
        worker.close();
        if (!done) {
            QIV_DEBUG("DB") << "cleanupOldData error:" << done.errorMessage();
            return;
        }
        QIV_DEBUG("DB") << "cleanupOldData selesai";
    });
    return m_maintenance;
}

Result<void> LocalDatabase::wipeAllData()
{
    ++m_generation;
    waitForMaintenance();
    if (m_db) {
        m_db->close();
        m_db.reset();
    }
    // The write-ahead log goes too: left behind, it could be replayed into
    // the new file and bring wiped rows back.
    for (const QString &suffix :
        { QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal") }) {
        const QString file = m_filePath + suffix;
        if (QFile::exists(file) && !QFile::remove(file)) {
            QIV_WARN("DB") << "wipeAllData cannot delete" << file;
            return Result<void>::failure(QStringLiteral("Gagal menghapus file database: %1").arg(file));
        }
    }
    QIV_INFO("DB") << "Database wiped:" << m_filePath;
    return {};
}
