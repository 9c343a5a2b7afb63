#include "store/sql/database.h"

#include "store/sql/statement.h"
#include "utils/log.h"

#include <sqlite3.h>

#include <chrono>

namespace sql {

namespace {

QString describe(sqlite3 *db, int rc)
{
    const char *message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    return QStringLiteral("%1 (kode %2)").arg(QString::fromUtf8(message)).arg(rc);
}

} // namespace

Database::Database() = default;

Database::~Database()
{
    close();
}

Result<void> Database::open(const QString &path)
{
    return openWith(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
}

Result<void> Database::openReadOnly(const QString &path)
{
    return openWith(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
}

Result<void> Database::openWith(const QString &path, int flags)
{
    close();
    sqlite3 *db = nullptr;
    const QByteArray file = path.toUtf8();
    const int rc = sqlite3_open_v2(file.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = describe(db, rc);
        sqlite3_close(db);
        QIV_WARN("DB") << "Cannot open" << path << ":" << message;
        return Result<void>::failure(failureText(rc, message), rc);
    }
    m_db = db;
    m_path = path;
    m_readOnly = (flags & SQLITE_OPEN_READONLY) != 0;
    // Tells this connection from an earlier one (whose change counts started
    // again at zero): two opens on one thread never share a nanosecond.
    m_openedAt = std::chrono::steady_clock::now().time_since_epoch().count();
    if (auto configured = configure(); !configured) {
        close();
        return configured;
    }
    installWalHook();
    return {};
}

Result<void> Database::openInMemory()
{
    return open(QStringLiteral(":memory:"));
}

Result<void> Database::configure()
{
    sqlite3_extended_result_codes(m_db, 1);
    // Another connection (a maintenance job off the UI thread) may hold the
    // write lock for a moment; wait rather than fail a sale.
    sqlite3_busy_timeout(m_db, 5000);

    // Reading the schema forces SQLite to read the file header, so a file
    // that is not a database fails here and not halfway through a sale.
    if (auto check = execScript("SELECT count(*) FROM sqlite_master;"); !check)
        return Result<void>::failure(failureText(check.error().code, check.errorMessage()), check.error().code);

    // A reader takes the file as the writing connection set it up.
    if (m_readOnly)
        return {};

    // WAL lets readers continue while a sale is being written.
    if (m_path != QLatin1String(":memory:")) {
        Statement wal = prepare("PRAGMA journal_mode=WAL");
        if (wal.step() != Step::Row || wal.text(0).compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
            QIV_WARN("DB") << "WAL journal not available, keeping the default journal";
    }
    if (auto r = setDurability(Durability::Full); !r)
        return r;
    // References declared ON DELETE CASCADE are only honoured when enforced.
    return setForeignKeysEnabled(true);
}

QString Database::failureText(int code, const QString &detail)
{
    switch (code & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("File database rusak atau bukan database: %1").arg(detail);
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("File database hanya bisa dibaca atau tidak ada izin menulis: %1").arg(detail);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("File database sedang dikunci oleh program lain: %1").arg(detail);
    case SQLITE_IOERR:
    case SQLITE_FULL:
        return QStringLiteral("Kesalahan disk saat membaca atau menulis database: %1").arg(detail);
    case SQLITE_CANTOPEN:
        return QStringLiteral("File database tidak dapat dibuka: %1").arg(detail);
    default:
        return QStringLiteral("Gagal membuka database: %1").arg(detail);
    }
}

void Database::close()
{
    if (!m_db)
        return;
    finalizeCache();
    sqlite3_finalize(m_dataVersion);
    m_dataVersion = nullptr;
    const int rc = sqlite3_close(m_db);
    if (rc != SQLITE_OK) {
        QIV_WARN("DB") << "Closing with statements still open:" << describe(m_db, rc);
        sqlite3_close_v2(m_db);
    }
    m_db = nullptr;
    m_path.clear();
    m_readOnly = false;
}

void Database::finalizeCache()
{
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it)
        sqlite3_finalize(it->stmt);
    m_cache.clear();
}

Result<void> Database::setForeignKeysEnabled(bool enabled)
{
    return execScript(enabled ? QByteArray("PRAGMA foreign_keys=ON;") : QByteArray("PRAGMA foreign_keys=OFF;"));
}

Result<void> Database::setDurability(Durability durability)
{
    // Not a statement of the fault seam: a test failing the Nth statement
    // of a pull must not leave the connection without its durable commits.
    return execScriptBypassingFaults(durability == Durability::Full ? QByteArray("PRAGMA synchronous=FULL;")
                                                                    : QByteArray("PRAGMA synchronous=NORMAL;"));
}

void Database::onWalCommit(WalCommitted committed)
{
    m_walCommitted = std::move(committed);
    installWalHook();
}

void Database::installWalHook()
{
    if (!m_db || m_readOnly)
        return;
    if (!m_walCommitted) {
        sqlite3_wal_autocheckpoint(m_db, kCheckpointFrames);
        return;
    }
    sqlite3_wal_hook(
        m_db,
        [](void *self, sqlite3 *, const char *, int frames) {
            static_cast<Database *>(self)->m_walCommitted(frames);
            return SQLITE_OK;
        },
        this);
}

Statement Database::prepare(const QByteArray &sqlText)
{
    if (!m_db)
        return Statement::invalid(QStringLiteral("Database belum dibuka"));

    auto it = m_cache.find(sqlText);
    if (it != m_cache.end() && !it->inUse) {
        it->inUse = true;
        return Statement(this, it->stmt, true);
    }

    sqlite3_stmt *stmt = nullptr;
    const int rc = sqlite3_prepare_v3(m_db, sqlText.constData(), int(sqlText.size()),
        it == m_cache.end() ? SQLITE_PREPARE_PERSISTENT : 0, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = QStringLiteral("%1 [%2]").arg(describe(m_db, rc), QString::fromUtf8(sqlText.left(200)));
        QIV_WARN("DB") << "Prepare failed:" << message;
        return Statement::invalid(message);
    }
    if (it == m_cache.end()) {
        m_cache.insert(sqlText, CachedStatement { stmt, true });
        return Statement(this, stmt, true);
    }
    return Statement(this, stmt, false);
}

void Database::releaseCached(sqlite3_stmt *stmt)
{
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
        if (it->stmt == stmt) {
            it->inUse = false;
            return;
        }
    }
    // The cache was cleared while the statement was out (close()); it is no
    // longer ours to return.
    sqlite3_finalize(stmt);
}

Result<void> Database::execScript(const QByteArray &sqlText)
{
    if (!m_db)
        return Result<void>::failure(QStringLiteral("Database belum dibuka"));
    if (consumeInjectedFault())
        return Result<void>::failure(QStringLiteral("injected fault"), SQLITE_IOERR);
    return execScriptBypassingFaults(sqlText);
}

Result<void> Database::execScriptBypassingFaults(const QByteArray &sqlText)
{
    if (!m_db)
        return Result<void>::failure(QStringLiteral("Database belum dibuka"));
    char *errorMessage = nullptr;
    const int rc = sqlite3_exec(m_db, sqlText.constData(), nullptr, nullptr, &errorMessage);
    if (rc != SQLITE_OK) {
        const QString message = QStringLiteral("%1 (kode %2) [%3]")
                                    .arg(QString::fromUtf8(errorMessage ? errorMessage : sqlite3_errstr(rc)))
                                    .arg(rc)
                                    .arg(QString::fromUtf8(sqlText.left(200)));
        sqlite3_free(errorMessage);
        return Result<void>::failure(message, rc);
    }
    return {};
}

int64_t Database::lastInsertRowId() const
{
    return m_db ? sqlite3_last_insert_rowid(m_db) : 0;
}

std::optional<Database::ChangeMark> Database::changeMark()
{
    if (!m_db || sqlite3_get_autocommit(m_db) == 0)
        return std::nullopt;
    // data_version moves with the commits of other connections (a
    // maintenance job, another process); this connection's own writes are
    // counted by SQLite per connection. Kept apart from the statement cache
    // so that asking never counts as a statement of the fault seam.
    if (!m_dataVersion && sqlite3_prepare_v2(m_db, "PRAGMA data_version", -1, &m_dataVersion, nullptr) != SQLITE_OK)
        return std::nullopt;
    const bool read = sqlite3_step(m_dataVersion) == SQLITE_ROW;
    const int64_t fileVersion = read ? sqlite3_column_int64(m_dataVersion, 0) : 0;
    sqlite3_reset(m_dataVersion);
    if (!read)
        return std::nullopt;
    return ChangeMark { m_openedAt, fileVersion, sqlite3_total_changes64(m_db) };
}

int Database::changes() const
{
    return m_db ? sqlite3_changes(m_db) : 0;
}

bool Database::inTransaction() const
{
    return m_db && sqlite3_get_autocommit(m_db) == 0;
}

QString Database::lastErrorText() const
{
    return m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString();
}

void Database::failStatementAt(int index)
{
    m_faultCountdown = index;
}

bool Database::consumeInjectedFault()
{
    if (m_faultCountdown < 0)
        return false;
    if (m_faultCountdown == 0) {
        m_faultCountdown = -1;
        return true;
    }
    --m_faultCountdown;
    return false;
}

} // namespace sql
