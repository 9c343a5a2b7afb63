/*
 * Opens the till's SQLite file on first use and keeps that one connection until a wipe. database()
 * drives it: open() creates the folder, opens the file, runs the version step and then the ensure
 * step with reference checks off, and stores the connection only once all of that has succeeded. A
 * failure leaves no connection, just m_lastError, and the next call starts over. The background
 * VACUUM uses a second connection to the same file, so it must be over before the file is deleted
 * or another VACUUM starts.
 */
#include "store/local_database.h"

#include "store/database_migrations.h"
#include "store/schema_ensure_step.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/sql/transaction.h"
#include "utils/clock.h"
#include "utils/iso_time.h"
#include "utils/log.h"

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

// A count that fails reads as 0, which is tolerable because the number only feeds a warning in the
// log.
int64_t countPendingSales(sql::Database &db)
{
    sql::Statement count = db.prepare("SELECT count(*) FROM transactions WHERE sync_status = 'pending'");
    return count.step() == sql::Step::Row ? count.int64(0) : 0;
}

} // namespace

LocalDatabase::LocalDatabase(const QString &filePath) : m_filePath(filePath)
{ }

LocalDatabase::~LocalDatabase()
{
    // The VACUUM worker may still have the file open, so destruction can block for as long as it
    // runs.
    waitForMaintenance();
}

void LocalDatabase::waitForMaintenance()
{
    // A future that was never assigned is not valid, meaning no cleanup has started; waiting on a
    // finished one returns at once.
    if (m_maintenance.isValid())
        m_maintenance.waitForFinished();
}

Result<sql::Database *> LocalDatabase::connection()
{
    if (sql::Database *db = database())
        return db;
    return Error { m_lastError };
}

sql::Database *LocalDatabase::database()
{
    // m_db keeps ownership. The pointer dies with wipeAllData, so callers fetch it again for each
    // piece of work.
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
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        QIV_WARN("DB") << "Cannot create the database folder" << folder;
        return Result<void>::failure(QStringLiteral("Gagal membuat folder database: %1").arg(folder));
    }

    // Owned locally until the last step, so an early return below destroys it and m_db stays null.
    auto db = std::make_unique<sql::Database>();
    // A file that is not a readable database fails here and stays where it
    // is: it may hold the day's takings, so it is never replaced.
    if (auto opened = db->open(m_filePath); !opened) {
        QIV_CRITICAL("DB") << "Database file cannot be opened, left untouched:" << m_filePath << "-"
                           << opened.errorMessage();
        return opened;
    }

    // Tables are created and reshaped before references are enforced, so a
    // step that rebuilds a parent table does not cascade into its children.
    if (auto off = db->setForeignKeysEnabled(false); !off)
        return off;
    if (auto versioned = runVersionStep(*db); !versioned) {
        QIV_CRITICAL("DB") << "Schema version step failed, file kept at its old version:" << m_filePath << "-"
                           << versioned.errorMessage();
        return versioned;
    }
    if (auto ensured = runEnsureStep(*db); !ensured) {
        QIV_CRITICAL("DB") << "Schema ensure step failed, its changes rolled back:" << m_filePath << "-"
                           << ensured.errorMessage();
        return ensured;
    }
    // SQLite ignores this switch inside a transaction, so it has to wait until both steps have
    // committed.
    if (auto on = db->setForeignKeysEnabled(true); !on) {
        QIV_CRITICAL("DB") << "Cannot enforce references:" << on.errorMessage();
        return on;
    }
    m_db = std::move(db);
    return {};
}

// Changes the tables and stamps the version in one transaction, so a file never carries a version
// whose tables were not finished. An early return leaves the transaction uncommitted.
Result<void> LocalDatabase::runVersionStep(sql::Database &db)
{
    int stored = 0;
    {
        // The inner block ends the statement's life before the exclusive transaction begins.
        sql::Statement version = db.prepare("PRAGMA user_version");
        if (version.step() != sql::Step::Row)
            return Result<void>::failure(
                QStringLiteral("Gagal membaca versi database: %1")
                    .arg(version.errorText().isEmpty() ? db.lastErrorText() : version.errorText()));
        stored = version.integer(0);
    }
    // The usual open stops here without a write transaction; the ensure step still runs
    // afterwards.
    if (stored == kSchemaVersion)
        return {};

    sql::Transaction transaction(db, sql::Transaction::Mode::Exclusive);
    if (!transaction.isActive())
        return Result<void>::failure(transaction.errorText());

    // SQLite reports 0 for a file that was never stamped, which includes one just created. A
    // stored 80 would go to upgrade() with 80 as its starting point.
    if (stored == 0) {
        QIV_INFO("DB") << "Creating database at version" << kSchemaVersion << ":" << m_filePath;
        if (auto created = DatabaseMigrations::createFresh(db); !created)
            return created;
    } else if (stored < kSchemaVersion) {
        QIV_INFO("DB") << "Upgrading database from version" << stored << "to" << kSchemaVersion;
        if (auto upgraded = DatabaseMigrations::upgrade(db, stored); !upgraded)
            return upgraded;
    } else {
        // No downgrade exists: the tables stay as a newer version left them.
        QIV_WARN("DB") << "Database version" << stored << "is newer than" << kSchemaVersion
                       << "- tables left unchanged";
    }

    static_assert(kSchemaVersion == DatabaseMigrations::kCurrentVersion);
    if (auto stamped = db.execScript("PRAGMA user_version = 81"); !stamped)
        return stamped;
    return transaction.commit();
}

// A transaction of its own: a failure here fails the open but keeps the version step, which has
// already committed.
Result<void> LocalDatabase::runEnsureStep(sql::Database &db)
{
    sql::Transaction transaction(db, sql::Transaction::Mode::Exclusive);
    if (!transaction.isActive())
        return Result<void>::failure(transaction.errorText());
    if (auto ensured = SchemaEnsureStep::run(db); !ensured)
        return ensured;
    return transaction.commit();
}

// Removes rows only; the connection and the tables stay. Pending sales are counted for the log and
// do not stop the clearing. The result is an error only when the database cannot be opened or the
// default settings row cannot be inserted.
Result<void> LocalDatabase::clearForNewOutlet()
{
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

    // Comes after the loop because outlet_settings is emptied there too. If that delete failed,
    // the old default row is still present and OR IGNORE leaves it as it is.
    sql::Statement insert = db->prepare("INSERT OR IGNORE INTO outlet_settings (id, namaOutlet, alamat, telepon, "
                                        "footer, outletId, updatedAt) VALUES ('default', '', '', '', '', '', ?)");
    insert.bindAll(IsoTime::nowLocalIso());
    if (auto inserted = insert.exec(); !inserted) {
        QIV_WARN("DB") << "clearForNewOutlet cannot insert the default settings row:" << inserted.errorMessage();
        return inserted;
    }
    return {};
}

// The deletes run on the calling thread and only the VACUUM is handed to a worker. A finished
// future comes back when the database cannot be opened or the sales delete fails, so callers can
// wait on the result in each case.
QFuture<void> LocalDatabase::cleanupOldData()
{
    sql::Database *db = database();
    if (!db) {
        QIV_DEBUG("DB") << "cleanupOldData error:" << m_lastError;
        return QtFuture::makeReadyFuture();
    }

    const QDateTime now = Clock::now();
    // The cutoffs are compared with stored times as text, which needs both sides in the same ISO
    // form. A synced sale paid 91 days ago goes, one paid 89 days ago stays; one without a payment
    // time is judged by its creation.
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
    // Unlike the sales delete, a failure here is only logged and the VACUUM still follows.
    if (auto removed = events.exec(); !removed)
        QIV_DEBUG("DB") << "cleanupOldData: sync_event_log not trimmed:" << removed.errorMessage();

    // VACUUM rewrites the whole file and can take seconds on a busy till, so
    // it runs on its own short-lived connection away from the UI thread.
    waitForMaintenance();
    const QString path = m_filePath;
    // Captures a copy of the path and not this object, so the worker shares no member with the UI
    // thread.
    m_maintenance = QtConcurrent::run([path] {
        sql::Database worker;
        Result<void> done = worker.open(path);
        if (done)
            done = worker.execScript("VACUUM");
        // Closed before the task ends, so once waitForMaintenance returns the worker no longer
        // holds the file.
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
    waitForMaintenance();
    // The connection must let go of the file before it is deleted. With m_db empty, the next
    // database() call builds a new file from version 0.
    if (m_db) {
        m_db->close();
        m_db.reset();
    }
    // The write-ahead log goes too: left behind, it could be replayed into
    // the new file and bring wiped rows back.
    for (const QString &suffix :
        { QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal") }) {
        const QString file = m_filePath + suffix;
        // A missing side file is normal and is passed over. The first file that cannot be deleted
        // ends the wipe with an error.
        if (QFile::exists(file) && !QFile::remove(file)) {
            QIV_WARN("DB") << "wipeAllData cannot delete" << file;
            return Result<void>::failure(QStringLiteral("Gagal menghapus file database: %1").arg(file));
        }
    }
    QIV_INFO("DB") << "Database wiped:" << m_filePath;
    return {};
}
