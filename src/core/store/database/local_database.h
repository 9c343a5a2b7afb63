#pragma once

#include "store/sql/database.h"
#include "store/sql/transaction.h"
#include "utils/result.h"

#include <QFuture>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

// The one owner of a till's SQLite file. Every store and service runs its
// own parameterised SQL on the connection handed out here; nothing else
// opens the file. The file opens on first use, at schema version 81, with
// the tables and columns of SchemaEnsureStep in place. There is no
// process-wide object: AppContext owns the till's (AppPaths::dataDir() +
// "/qiv_pos.db") and hands it to whoever needs it; tests open their own.
class LocalDatabase
{
public:
    static constexpr int kSchemaVersion = 89;

    explicit LocalDatabase(const QString &filePath);
    // `thisDevice` answers this till's device id when an upgrade needs it:
    // the drawer entries an older release wrote here then count as this
    // till's. Asked at most once, while the file opens.
    LocalDatabase(const QString &filePath, std::function<QString()> thisDevice);
    ~LocalDatabase();
    LocalDatabase(const LocalDatabase &) = delete;
    LocalDatabase &operator=(const LocalDatabase &) = delete;

    // Opens on first use (creates at version 81 or upgrades); nullptr when
    // the file cannot be opened (lastError() says why); a later call retries.
    sql::Database *database();
    QString lastError() const { return m_lastError; }
    // database() as a result: the connection, or why the file is not open.
    Result<sql::Database *> connection();
    // Runs `work(sql::Database &)` inside one transaction on the connection
    // and commits only when it succeeds; a failed step rolls every write back.
    template <typename Work> auto inTransaction(Work &&work) -> std::invoke_result_t<Work, sql::Database &>;
    QString filePath() const { return m_filePath; }

    // What SQLite's quick check found wrong in the file when it was last
    // opened (its first lines); nullopt when the file checked clean. A
    // damaged file still opens so the till can read what it can.
    std::optional<QString> integrityProblem() const { return m_integrityProblem; }
    // The operator's one sentence about a damaged file.
    static constexpr const char *kDamagedFileNotice
        = "Database kasir rusak sebagian: aplikasi tetap berjalan, tetapi sebagian data mungkin tidak terbaca dan "
          "penjualan bisa gagal tersimpan, jadi segera hubungi dukungan teknis dan jangan hapus file database.";

    // Why a file stamped by a newer release is refused: this release cannot
    // read it safely and never stamps it down.
    static QString newerFileText(int storedVersion);

    // Start-up awaits this once; the file opens on the first database() call.
    void init() { }

    // Moves whenever the store's content is thrown away whole (an outlet
    // switch or a wipe). Work that fetched rows for the store as it was (a
    // history pull, between its pages and slices) checks it before each
    // write, so nothing of the old outlet lands in the new one.
    using Generation = quint64;
    Generation generation() const { return m_generation; }
    // What such work reports when it stops for that reason.
    static constexpr const char *kClearedMeanwhile
        = "the local data was cleared (outlet switch or wipe) after this work began; nothing more is written";

    // Empties the tables bound to the current outlet before another outlet
    // is loaded, then puts the default settings row back.
    Result<void> clearForNewOutlet();

    // Retention: old uploaded sales and old applied change-log entries go,
    // then the file is compacted on a worker thread. Never fails; the future
    // finishes when the compaction is done.
    QFuture<void> cleanupOldData();

    // Closes the connection and deletes the file; the next database() call
    // creates a new, empty file.
    Result<void> wipeAllData();

private:
    Result<void> open();
    Result<void> runVersionStep(sql::Database &db);
    // Runs after the version step, on every open: see SchemaEnsureStep.
    Result<void> runEnsureStep(sql::Database &db);
    void waitForMaintenance();
    void runQuickCheck(sql::Database &db);
    void checkpointElsewhere(int frames);

    QString m_filePath;
    std::function<QString()> m_thisDevice;
    std::unique_ptr<sql::Database> m_db;
    QString m_lastError;
    std::optional<QString> m_integrityProblem;
    QFuture<void> m_maintenance;
    QFuture<void> m_checkpoint;
    Generation m_generation = 0;
};

template <typename Work> auto LocalDatabase::inTransaction(Work &&work) -> std::invoke_result_t<Work, sql::Database &>
{
    using Outcome = std::invoke_result_t<Work, sql::Database &>;
    sql::Database *db = database();
    if (!db)
        return Outcome(Error { m_lastError });
    sql::Transaction transaction(*db);
    if (!transaction.isActive())
        return Outcome(Error { transaction.errorText() });
    Outcome outcome = work(*db);
    if (!outcome)
        return outcome;
    if (Result<void> committed = transaction.commit(); !committed)
        return Outcome(committed.error());
    return outcome;
}
