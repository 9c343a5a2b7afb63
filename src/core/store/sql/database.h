#pragma once

#include "utils/result.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

struct sqlite3;
struct sqlite3_stmt;

namespace sql {

class Statement;

// One SQLite connection, used on the thread that opened it. Statements are
// prepared once and kept in a cache keyed by their text; every value reaches
// SQLite through a bound parameter, never through the SQL text.
class Database
{
public:
    Database();
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Opens (creating when missing) and applies the connection settings.
    // A file that is not a readable SQLite database is reported, not replaced.
    Result<void> open(const QString &path);
    // For long reads off the UI thread (reports): a connection of its own
    // that cannot write, so a fault in a reader can never touch the day's
    // sales. The file must exist; nothing about it is changed.
    Result<void> openReadOnly(const QString &path);
    Result<void> openInMemory();
    void close();
    bool isOpen() const { return m_db != nullptr; }
    QString path() const { return m_path; }

    // Schema creation and upgrades must run before references are enforced,
    // so the enforcement can be switched off and on again around them.
    Result<void> setForeignKeysEnabled(bool enabled);

    // Whether a commit waits until the disk holds it. Every connection starts
    // with Full: a sale must survive a power cut right after its commit.
    // Refetchable is for rows the cloud can send again (pulled history, with
    // the stock change of each sale in the same transaction): the commit
    // returns without waiting, the log keeps the file consistent whatever a
    // power cut loses, and what it loses is pulled again. Changed only
    // outside a transaction; the next durable commit makes every earlier one
    // durable too, since the log is written in order.
    enum class Durability { Full, Refetchable };
    Result<void> setDurability(Durability durability);

    // Called after each commit with the frames the write-ahead log then
    // holds. Set, it replaces SQLite's own checkpoint, which the committing
    // connection runs inside its commit once the log passes kCheckpointFrames: the
    // owner checkpoints where it chooses. Unset, SQLite's own is back.
    static constexpr int kCheckpointFrames = 1000;
    using WalCommitted = std::function<void(int frames)>;
    void onWalCommit(WalCommitted committed);

    // A statement from the cache. A statement whose text is already in use
    // further up the stack is prepared afresh, so nesting is safe.
    Statement prepare(const QByteArray &sqlText);

    // Runs constant SQL text with no parameters (schema scripts, PRAGMAs).
    Result<void> execScript(const QByteArray &sqlText);

    // The operator's text for a failure to open or use the file, by the
    // SQLite result code: only a damaged file or one that is not a database
    // is called "rusak", so nobody deletes a good file that was merely
    // locked, read-only or on a failing disk.
    static QString failureText(int code, const QString &detail);

    // A mark of the file's content as this connection sees it: two equal
    // marks mean no row changed in between, through this connection or any
    // other. None inside an open transaction, whose writes may still be
    // rolled back, or when SQLite cannot tell.
    struct ChangeMark
    {
        int64_t connection = 0;
        int64_t fileVersion = 0;
        int64_t ownChanges = 0;
        bool operator==(const ChangeMark &) const = default;
    };
    std::optional<ChangeMark> changeMark();

    int64_t lastInsertRowId() const;
    int changes() const;
    bool inTransaction() const;
    QString lastErrorText() const;

    // Test seam: the statement with this zero-based number (counted from the
    // call) fails as a disk error would; -1 switches the fault off.
    void failStatementAt(int index);

    // Internal: used by Statement and Transaction. Rollbacks bypass the
    // injected fault so a test sees exactly one failure per run.
    bool consumeInjectedFault();
    Result<void> execScriptBypassingFaults(const QByteArray &sqlText);
    sqlite3 *handle() const { return m_db; }
    void releaseCached(sqlite3_stmt *stmt);

private:
    Result<void> openWith(const QString &path, int flags);
    Result<void> configure();
    void finalizeCache();
    void installWalHook();

    struct CachedStatement
    {
        sqlite3_stmt *stmt = nullptr;
        bool inUse = false;
    };

    sqlite3 *m_db = nullptr;
    QString m_path;
    bool m_readOnly = false;
    QHash<QByteArray, CachedStatement> m_cache;
    int m_faultCountdown = -1;
    int64_t m_openedAt = 0;
    sqlite3_stmt *m_dataVersion = nullptr;
    WalCommitted m_walCommitted;
};

} // namespace sql
