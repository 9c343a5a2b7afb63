#pragma once

#include "store/database/store_connection.h"
#include "utils/result.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

class LocalDatabase;
namespace sql {
class Database;
}

// The upload bookkeeping of the records the till sends to the cloud: which
// rows are due, the row as it is now, and the settle and retry writes. Every
// table has its own constant statements; a table is named by the enum, never
// by text pasted into SQL.
class SyncQueueStore
{
public:
    // QueueFiles is the photo queue (sync_queue_files): its rows are settled
    // and retried here, but listed only by pendingFiles().
    enum class Table { Attendance, Transactions, Shifts, CashEntries, RawMaterials, Products, Customers, QueueFiles };

    // The table's name as stored and as the retry log line names it.
    static QString nameOf(Table table);
    static std::optional<Table> tableNamed(const QString &name);

    // Over the till's database, whose connection is looked up at each call
    // (a wipe or an outlet switch replaces it).
    explicit SyncQueueStore(LocalDatabase &database);
    // Over one connection: a transaction's own, so its writes go through it.
    explicit SyncQueueStore(sql::Database &connection);

    // The oldest pending rows (at most 50). Unless `forced`, only rows whose
    // back-off has passed at `now`; forced also takes failed rows where the
    // table has a forced form, and ignores the back-off there.
    Result<QList<QVariantMap>> due(Table table, bool forced, const QDateTime &now);
    // The whole row as stored now, or nullopt when it is gone or unreadable.
    std::optional<QVariantMap> row(Table table, const QString &id);
    // The table's "uploaded" write.
    Result<void> markSynced(Table table, const QString &id);

    struct Retry
    {
        int tries = 0; // counting the one just failed
        QString status;
    };
    // One more failed try: counts it, stamps it and moves the row to the
    // status the retry rules give, keeping `answer` as the cloud's last
    // answer (where the table keeps one). nullopt when the row is gone or a
    // write failed.
    std::optional<Retry> markRetry(Table table, const QString &id, const QDateTime &now, const QString &answer = {});
    // A try that never reached the cloud: only stamped, so the back-off
    // applies while the count of tries and the status stay as they were; an
    // earlier answer is forgotten, since the cloud has not judged the row as
    // it is now.
    Result<void> markUnreached(Table table, const QString &id, const QDateTime &now);

    // Failed rows of the counted tables back to pending; per table the
    // number of rows changed (tables whose write failed are left out).
    QList<QPair<QString, int>> resetFailed();
    // Pending and failed rows of the counted tables.
    Result<int> pendingCount();

    // Rows a wipe would lose that the cloud has not refused: everything not
    // yet in the cloud (records, notes, commissions, local catalogue edits,
    // queued items) and print jobs still to be printed. Only kinds with rows
    // are listed.
    struct Waiting
    {
        QString what; // as the operator reads it, e.g. "transaksi"
        int count = 0;
    };
    Result<QList<Waiting>> waitingBeforeWipe();
    // Records not in the cloud whose last try the cloud answered with a
    // refusal: a wipe keeps them in a file instead of waiting for them.
    struct Refused
    {
        QString table;
        QString id;
        QString answer;
        QVariantMap row;
    };
    Result<QList<Refused>> refusedBeforeWipe();

    // The raw materials a product uses, for its upload.
    Result<QList<QVariantMap>> productRawMaterials(const QString &productId);
    // The sync id of the sale a refund's entries give back, for their
    // upload; the id itself when no sale here has it.
    Result<QString> saleSyncId(const QString &saleId);

    // Customer notes go in one batch: new or edited ones and deleted ones.
    Result<QList<QVariantMap>> pendingCustomerNotes();
    std::optional<QVariantMap> customerNote(const QString &id);
    // A note sent as deleted is removed, any other is marked synced.
    Result<void> settleCustomerNote(const QString &id, bool sentAsDeleted);

    // The photo queue: the oldest pending files tried below five times (at
    // most `limit`); no back-off.
    Result<QList<QVariantMap>> pendingFiles(int limit);
    // Queues a file of this till for upload; a row with the same id stays.
    Result<void> queueFile(const QString &id, const QString &relatedId, const QString &relatedType,
        const QString &filePath, const QString &createdAt);

    // The generic queue: payloads ready to send, tried below five times.
    Result<QList<QVariantMap>> pendingQueueItems();
    Result<void> markQueueItemSynced(const QString &id);
    Result<void> markQueueItemTried(const QString &id, int tries, const QString &status);

    // The bulk sale upload of the download after sign-in.
    Result<QList<QVariantMap>> unsyncedTransactions();
    Result<void> markTransactionSynced(const QString &id);
    // How many sales the bulk upload still has to send, all of them.
    Result<int> unsyncedTransactionCount();
    // The attendance upload of the download after sign-in (at most 100).
    Result<QList<QVariantMap>> unsentAttendance();
    // How many attendance records that upload still has to send, all of them.
    Result<int> unsentAttendanceCount();
    Result<void> markAttendanceSent(const QVariant &id);
    Result<QList<QVariantMap>> pendingCommissionRecords();
    Result<void> markCommissionRecordSynced(qint64 id);

private:
    Result<QList<QVariantMap>> rows(const char *query);
    Result<void> writeById(const char *update, const QVariant &id);
    Result<int> count(const char *query);

    StoreConnection m_connection;
};
