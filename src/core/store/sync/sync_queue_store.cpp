/*
 * Finds the rows that have not reached the cloud yet and writes back how each attempt to send them
 * ended. A caller takes a batch from due(), sends it, and then reports each row: as synced, as
 * failed with the cloud's answer, or as unreached, which costs no try. The answer kept in a row
 * later decides whether it is counted as waiting or listed as refused before a wipe. Eight tables
 * share one array of ready SQL, while notes, commissions and the general queue have queries of
 * their own.
 */
#include "store/sync/sync_queue_store.h"

#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/sync/sync_retry_policy.h"
#include "utils/iso_time.h"

#include <array>

namespace {

// The statements of one table, written out in full so that no table name is put into SQL at run
// time. The placeholders must keep the order in which the methods bind them: status, count, time,
// id for `retry`; time, id for `unreached`; answer, id for `answer`; and the id alone for `row`,
// `retryCount` and `synced`.
struct TableSql
{
    const char *name;
    // At most 50 rows, oldest first. The limit is applied before due() asks the retry policy, so a
    // batch can hold fewer rows than that although more are pending.
    const char *due;
    // Null where a forced sync takes the same rows as a normal one.
    const char *dueForced;
    const char *row;
    const char *retryCount;
    const char *retry;
    // For attendance, transactions, shifts and products this sets `synced` too. The due lists of
    // attendance and shifts test that flag, and unsyncedTransactions() goes by it alone. For
    // customers it also puts the count of tries back to 0.
    const char *synced;
    // Where the table keeps an answer, this clears it, so the row counts as waiting again and no
    // longer as refused.
    const char *unreached;
    // Null where the table keeps no answer of the cloud.
    const char *answer;
};

// Indexed by SyncQueueStore::Table. Each list of due rows of a table that
// grows starts with the condition of the table's index of unsent rows, word
// for word, so that SQLite reads that index and not every row sent before.
constexpr std::array<TableSql, 8> kTables { {
    // A row goes out once, by whichever path comes first: the push cycle
    // skips rows the sign-in upload sent (synced 1) and marks its own sent.
    { "attendance",
        "SELECT * FROM attendance WHERE (sync_status IN ('pending', 'failed') OR sync_status IS NULL) AND "
        "sync_status = 'pending' AND (synced IS NULL OR synced = 0) AND (retry_count < 5 OR last_retry_at IS NULL) "
        "ORDER BY timestamp ASC LIMIT 50",
        "SELECT * FROM attendance WHERE (sync_status IN ('pending', 'failed') OR sync_status IS NULL) "
        "AND (synced IS NULL OR synced = 0) ORDER BY timestamp ASC LIMIT 50",
        "SELECT * FROM attendance WHERE id = ?", "SELECT retry_count FROM attendance WHERE id = ?",
        "UPDATE attendance SET sync_status = ?, retry_count = ?, last_retry_at = ? WHERE id = ?",
        "UPDATE attendance SET sync_status = 'synced', synced = 1 WHERE id = ?",
        "UPDATE attendance SET last_retry_at = ?, sync_answer = NULL WHERE id = ?",
        "UPDATE attendance SET sync_answer = ? WHERE id = ?" },
    { "transactions",
        "SELECT * FROM transactions WHERE (sync_status IN ('pending', 'failed') OR sync_status IS NULL) AND "
        "(sync_status = 'pending' OR sync_status IS NULL) AND (retry_count < 5 OR last_retry_at IS NULL) "
        "ORDER BY createdAt ASC LIMIT 50",
        "SELECT * FROM transactions WHERE sync_status IN ('pending', 'failed') OR sync_status IS "
        "NULL ORDER BY createdAt ASC LIMIT 50",
        "SELECT * FROM transactions WHERE id = ?", "SELECT retry_count FROM transactions WHERE id = ?",
        "UPDATE transactions SET sync_status = ?, retry_count = ?, last_retry_at = ? WHERE id = ?",
        "UPDATE transactions SET sync_status = 'synced', synced = 1 WHERE id = ?",
        "UPDATE transactions SET last_retry_at = ?, sync_answer = NULL WHERE id = ?",
        "UPDATE transactions SET sync_answer = ? WHERE id = ?" },
    { "shifts",
        "SELECT * FROM shifts WHERE sync_status IN ('pending', 'failed') AND sync_status = 'pending' AND synced = 0 "
        "AND (retry_count < 5 OR last_retry_at IS NULL) ORDER BY startTime ASC LIMIT 50",
        "SELECT * FROM shifts WHERE sync_status IN ('pending', 'failed') AND synced = 0 "
        "ORDER BY startTime ASC LIMIT 50",
        "SELECT * FROM shifts WHERE id = ?", "SELECT retry_count FROM shifts WHERE id = ?",
        "UPDATE shifts SET sync_status = ?, retry_count = ?, last_retry_at = ? WHERE id = ?",
        "UPDATE shifts SET sync_status = 'synced', synced = 1 WHERE id = ?",
        "UPDATE shifts SET last_retry_at = ?, sync_answer = NULL WHERE id = ?",
        "UPDATE shifts SET sync_answer = ? WHERE id = ?" },
    { "cash_register_entries",
        "SELECT * FROM cash_register_entries WHERE sync_status IN ('pending', 'failed') AND sync_status = 'pending' "
        "AND (retry_count < 5 OR last_retry_at IS NULL) ORDER BY createdAt ASC LIMIT 50",
        "SELECT * FROM cash_register_entries WHERE sync_status IN ('pending', 'failed') "
        "ORDER BY createdAt ASC LIMIT 50",
        "SELECT * FROM cash_register_entries WHERE id = ?",
        "SELECT retry_count FROM cash_register_entries WHERE id = ?",
        "UPDATE cash_register_entries SET sync_status = ?, retry_count = ?, last_retry_at = ? WHERE id = ?",
        "UPDATE cash_register_entries SET sync_status = 'synced' WHERE id = ?",
        "UPDATE cash_register_entries SET last_retry_at = ?, sync_answer = NULL WHERE id = ?",
        "UPDATE cash_register_entries SET sync_answer = ? WHERE id = ?" },
    { "raw_materials",
        "SELECT * FROM raw_materials WHERE sync_status = 'pending' AND "
        "(retry_count < 5 OR last_retry_at IS NULL) ORDER BY createdAt ASC LIMIT 50",
        nullptr, "SELECT * FROM raw_materials WHERE id = ?", "SELECT retry_count FROM raw_materials WHERE id = ?",
        "UPDATE raw_materials SET sync_status = ?, retry_count = ?, last_retry_at = ? WHERE id = ?",
        "UPDATE raw_materials SET sync_status = 'synced' WHERE id = ?",
        "UPDATE raw_materials SET last_retry_at = ?, sync_answer = NULL WHERE id = ?",
        "UPDATE raw_materials SET sync_answer = ? WHERE id = ?" },
    { "products",
        "SELECT * FROM products WHERE sync_status = 'pending' AND "
        "(retry_count < 5 OR retry_count IS NULL OR last_retry_at IS NULL) AND "
        "(isRawMaterial IS NULL OR isRawMaterial = 0) ORDER BY createdAt ASC LIMIT 50",
        nullptr, "SELECT * FROM products WHERE id = ?", "SELECT retry_count FROM products WHERE id = ?",
        "UPDATE products SET sync_status = ?, retry_count = ?, last_retry_at = ? WHERE id = ?",
        "UPDATE products SET sync_status = 'synced', synced = 1 WHERE id = ?",
        "UPDATE products SET last_retry_at = ?, sync_answer = NULL WHERE id = ?",
        "UPDATE products SET sync_answer = ? WHERE id = ?" },
    { "customers",
        "SELECT * FROM customers WHERE sync_status IN ('pending', 'failed') AND sync_status = 'pending' AND "
        "(retry_count < 5 OR retry_count IS NULL OR last_retry_at IS NULL) "
        "ORDER BY created_at ASC LIMIT 50",
        nullptr, "SELECT * FROM customers WHERE id = ?", "SELECT retry_count FROM customers WHERE id = ?",
        "UPDATE customers SET sync_status = ?, retry_count = ?, last_retry_at = ? WHERE id = ?",
        "UPDATE customers SET sync_status = 'synced', retry_count = 0 WHERE id = ?",
        "UPDATE customers SET last_retry_at = ?, sync_answer = NULL WHERE id = ?",
        "UPDATE customers SET sync_answer = ? WHERE id = ?" },
    { "sync_queue_files",
        "SELECT * FROM sync_queue_files WHERE sync_status = 'pending' AND retry_count < 5 "
        "ORDER BY created_at ASC LIMIT 50",
        nullptr, "SELECT * FROM sync_queue_files WHERE id = ?", "SELECT retry_count FROM sync_queue_files WHERE id = ?",
        "UPDATE sync_queue_files SET sync_status = ?, retry_count = ?, last_retry_at = ? WHERE id = ?",
        "UPDATE sync_queue_files SET sync_status = 'synced' WHERE id = ?",
        "UPDATE sync_queue_files SET last_retry_at = ? WHERE id = ?", nullptr },
} };

const TableSql &sqlOf(SyncQueueStore::Table table)
{
    // The array is indexed without a check, so the values of Table must run from 0 in the order of
    // kTables. A new table needs its entry at the matching place.
    return kTables[size_t(table)];
}

} // namespace

QString SyncQueueStore::nameOf(Table table)
{
    return QString::fromLatin1(sqlOf(table).name);
}

// The reverse of nameOf(), by exact match. Tables that are handled outside kTables, such as
// "sync_queue" and "customer_notes", give nullopt.
std::optional<SyncQueueStore::Table> SyncQueueStore::tableNamed(const QString &name)
{
    for (size_t i = 0; i < kTables.size(); ++i) {
        if (name == QLatin1String(kTables[i].name))
            return Table(i);
    }
    return std::nullopt;
}

SyncQueueStore::SyncQueueStore(LocalDatabase &database) : m_connection(database)
{ }

// Runs on the given connection, so what is written here belongs to a transaction open on it.
SyncQueueStore::SyncQueueStore(sql::Database &connection) : m_connection(connection)
{ }

// Binds nothing, so the query must not hold a placeholder: SQLite would read an unbound one as
// NULL and match no row by it.
Result<QList<QVariantMap>> SyncQueueStore::rows(const char *query)
{
    auto db = m_connection.open();
    if (!db)
        return db.error();
    return (*db)->prepare(query).fetchAllMaps();
}

// The update must have the id as its one placeholder. An id that no row has is still a success,
// because an UPDATE or DELETE that matches nothing is no error in SQLite. The QVariant lets text
// ids and the integer ids of commission records share this method.
Result<void> SyncQueueStore::writeById(const char *update, const QVariant &id)
{
    auto db = m_connection.open();
    if (!db)
        return db.error();
    sql::Statement write = (*db)->prepare(update);
    write.bindAll(id);
    return write.exec();
}

// A forced sync returns the rows of `dueForced` unfiltered: failed ones are included, and neither
// the limit of tries nor the policy applies. raw_materials, products, customers and
// sync_queue_files have no such list, so there `forced` changes nothing. In a normal sync a row
// must pass both the SQL condition and the policy at `now`.
Result<QList<QVariantMap>> SyncQueueStore::due(Table table, bool forced, const QDateTime &now)
{
    const TableSql &sql = sqlOf(table);
    const bool takeFailed = forced && sql.dueForced;
    auto listed = rows(takeFailed ? sql.dueForced : sql.due);
    // A forced list has to leave here, before the policy below could hold back rows the operator
    // asked for, and an error is passed on unchanged.
    if (!listed.isOk() || takeFailed)
        return listed;
    QList<QVariantMap> due;
    for (const QVariantMap &row : listed.value()) {
        // A NULL count reaches the policy as 0 and a NULL time as an empty string, which is how a
        // row that was not tried yet looks to it.
        if (SyncRetryPolicy::isDue(row.value(QStringLiteral("retry_count")).toInt(),
                row.value(QStringLiteral("last_retry_at")).toString(), now))
            due.append(row);
    }
    return due;
}

// nullopt stands for a missing row and also for a database that did not open or a read that
// failed, so it does not prove that the row is gone.
std::optional<QVariantMap> SyncQueueStore::row(Table table, const QString &id)
{
    auto db = m_connection.open();
    if (!db)
        return std::nullopt;
    sql::Statement read = (*db)->prepare(sqlOf(table).row);
    read.bindAll(id);
    if (read.step() != sql::Step::Row)
        return std::nullopt;
    // The values are copied into the map first, as they can be read only while the statement
    // stands on its row. The reset then ends the SELECT, which would otherwise keep its read
    // transaction open.
    QVariantMap row = read.rowMap();
    read.reset();
    return row;
}

// The answer of an earlier refusal stays in the row. It has no effect there, since the lists made
// before a wipe select by the unsent statuses first.
Result<void> SyncQueueStore::markSynced(Table table, const QString &id)
{
    return writeById(sqlOf(table).synced, id);
}

// Counts one failed attempt and answers with the new count and status. The count and the answer
// are written by two statements, so nullopt does not mean that nothing changed: the try may be
// stored although keeping the answer failed. A caller that needs both or neither must hold a
// transaction.
std::optional<SyncQueueStore::Retry> SyncQueueStore::markRetry(
    Table table, const QString &id, const QDateTime &now, const QString &answer)
{
    auto db = m_connection.open();
    if (!db)
        return std::nullopt;
    const TableSql &sql = sqlOf(table);
    sql::Statement read = (*db)->prepare(sql.retryCount);
    read.bindAll(id);
    if (read.step() != sql::Step::Row)
        return std::nullopt;
    const int tries = read.isNull(0) ? 0 : read.integer(0);
    // Ends the SELECT before the writes below, so that it does not hold a read transaction open
    // across them.
    read.reset();
    // The policy gets the count from before this failure. With 4 stored, statusAfterFailure(4)
    // chooses the status and 5 is written, the count at which the normal due lists stop taking a
    // row that has a retry time. A NULL count is taken as 0, so the first failure writes 1.
    Retry retry { tries + 1, SyncRetryPolicy::statusAfterFailure(tries) };
    sql::Statement write = (*db)->prepare(sql.retry);
    // This text is what due() later passes to the policy as the last retry time, so its format
    // must stay one that SyncRetryPolicy::isDue() reads.
    write.bindAll(retry.status, retry.tries, IsoTime::toLocalIso(now), id);
    if (!write.exec().isOk())
        return std::nullopt;
    // Null for sync_queue_files, where the count and the status are all that is kept.
    if (sql.answer) {
        sql::Statement keep = (*db)->prepare(sql.answer);
        // An empty answer is stored as NULL and not as an empty string. The queries before a wipe
        // test for NULL, so a failure without an answer leaves the row among the waiting ones,
        // while one with an answer moves it to the refused ones.
        keep.bindAll(answer.isEmpty() ? QVariant() : QVariant(answer), id);
        if (!keep.exec().isOk())
            return std::nullopt;
    }
    return retry;
}

// Leaves the count and the status as they are, so a time without connection does not use up the
// tries of a row. The new time still reaches the policy at the next due().
Result<void> SyncQueueStore::markUnreached(Table table, const QString &id, const QDateTime &now)
{
    auto db = m_connection.open();
    if (!db)
        return db.error();
    sql::Statement write = (*db)->prepare(sqlOf(table).unreached);
    write.bindAll(IsoTime::toLocalIso(now), id);
    return write.exec();
}

// Gives failed rows a fresh start, with count 0 and no retry time, so that a normal sync can take
// them again. It does what it can: a table whose update fails is missing from the answer, and a
// table that had no failed row is listed with 0. An empty list means that the database did not
// open or that no update succeeded.
QList<QPair<QString, int>> SyncQueueStore::resetFailed()
{
    auto db = m_connection.open();
    if (!db)
        return {};
    // Each starts with the condition of the table's index of unsent rows,
    // as the lists of due rows do.
    static const std::pair<const char *, const char *> kResets[] = {
        { "transactions",
            "UPDATE transactions SET sync_status = 'pending', retry_count = 0, last_retry_at = NULL "
            "WHERE (sync_status IN ('pending', 'failed') OR sync_status IS NULL) AND sync_status = 'failed'" },
        { "attendance",
            "UPDATE attendance SET sync_status = 'pending', retry_count = 0, last_retry_at = NULL "
            "WHERE (sync_status IN ('pending', 'failed') OR sync_status IS NULL) AND sync_status = 'failed'" },
        { "shifts",
            "UPDATE shifts SET sync_status = 'pending', retry_count = 0, last_retry_at = NULL "
            "WHERE sync_status IN ('pending', 'failed') AND sync_status = 'failed'" },
        { "cash_register_entries",
            "UPDATE cash_register_entries SET sync_status = 'pending', retry_count = 0, "
            "last_retry_at = NULL WHERE sync_status IN ('pending', 'failed') AND sync_status = 'failed'" },
        { "customers",
            "UPDATE customers SET sync_status = 'pending', retry_count = 0, last_retry_at = NULL "
            "WHERE sync_status IN ('pending', 'failed') AND sync_status = 'failed'" },
    };
    QList<QPair<QString, int>> changed;
    for (const auto &[table, update] : kResets) {
        if (!(*db)->prepare(update).exec().isOk())
            continue;
        // The number belongs to the latest write on the connection, so it is read before the next
        // update runs.
        changed.append({ QString::fromLatin1(table), (*db)->changes() });
    }
    return changed;
}

// Adds up five kinds of records; products, raw materials, notes and files are not part of the sum.
// Three pending sales and two failed shifts give 5.
Result<int> SyncQueueStore::pendingCount()
{
    auto db = m_connection.open();
    if (!db)
        return db.error();
    // The records the operator waits to see uploaded. A failed row is not in
    // the cloud either (it waits for a forced sync), so it counts too.
    static const char *const kQueries[] = {
        "SELECT count(*) FROM transactions WHERE sync_status IN ('pending', 'failed') OR sync_status IS NULL",
        "SELECT count(*) FROM attendance WHERE sync_status IN ('pending', 'failed')",
        "SELECT count(*) FROM shifts WHERE sync_status IN ('pending', 'failed')",
        "SELECT count(*) FROM cash_register_entries WHERE sync_status IN ('pending', 'failed')",
        "SELECT count(*) FROM customers WHERE sync_status IN ('pending', 'failed')",
    };
    int total = 0;
    for (const char *query : kQueries) {
        sql::Statement count = (*db)->prepare(query);
        // A count(*) gives a row even for an empty table, so anything else is an error. It fails
        // the whole call, because a sum without one table would look too low. When the statement
        // has no text of its own, the connection's last error is reported.
        if (count.step() != sql::Step::Row)
            return Result<int>::failure(count.errorText().isEmpty() ? (*db)->lastErrorText() : count.errorText());
        total += count.integer(0);
    }
    return total;
}

// Counts, kind by kind, the data that still waits to go out. In the tables that keep an answer, a
// row the cloud has answered is left out here and is for refusedBeforeWipe() to list. Notes,
// commissions, queue items and print jobs are judged by status alone. A query that fails ends the
// call with an error, so that a table that could not be read is not taken for an empty one.
Result<QList<SyncQueueStore::Waiting>> SyncQueueStore::waitingBeforeWipe()
{
    auto db = m_connection.open();
    if (!db)
        return db.error();
    // The first text of each pair is handed to the caller as the name of the kind; the second is
    // its count.
    static const std::pair<const char *, const char *> kKinds[] = {
        { "transaksi",
            "SELECT count(*) FROM transactions WHERE (sync_status IN ('pending', 'failed') OR sync_status IS NULL) "
            "AND sync_answer IS NULL" },
        { "absensi",
            "SELECT count(*) FROM attendance WHERE (sync_status IN ('pending', 'failed') OR sync_status IS NULL) "
            "AND sync_answer IS NULL" },
        // A closing row still marked "closing" is data too; start-up resolves it.
        { "shift",
            "SELECT count(*) FROM shifts WHERE sync_status IN ('pending', 'failed', 'closing') "
            "AND sync_answer IS NULL" },
        { "catatan kas",
            "SELECT count(*) FROM cash_register_entries WHERE sync_status IN ('pending', 'failed') "
            "AND sync_answer IS NULL" },
        { "pelanggan",
            "SELECT count(*) FROM customers WHERE sync_status IN ('pending', 'failed') AND sync_answer IS NULL" },
        { "catatan pelanggan",
            "SELECT count(*) FROM customer_notes WHERE sync_status IN ('pending', 'pending_delete')" },
        { "komisi", "SELECT count(*) FROM commission_records WHERE sync_status = 'pending'" },
        { "produk",
            "SELECT count(*) FROM products WHERE sync_status IN ('pending', 'failed') AND sync_answer IS NULL" },
        { "bahan baku",
            "SELECT count(*) FROM raw_materials WHERE sync_status IN ('pending', 'failed') AND sync_answer IS NULL" },
        { "antrean sinkronisasi", "SELECT count(*) FROM sync_queue WHERE status IS NULL OR status <> 'synced'" },
        // Jobs the print worker still takes; a ticket given up on is not waited for.
        { "tiket cetak",
            "SELECT count(*) FROM print_queue WHERE status IN ('pending', 'processing') "
            "OR (status = 'failed' AND retryCount < 5)" },
    };
    QList<Waiting> waiting;
    for (const auto &[what, query] : kKinds) {
        sql::Statement count = (*db)->prepare(query);
        if (count.step() != sql::Step::Row)
            return Result<QList<Waiting>>::failure(
                count.errorText().isEmpty() ? (*db)->lastErrorText() : count.errorText());
        // Kinds without rows are dropped, so an empty list means that nothing of these kinds
        // waits. Two unsent sales and no shifts give one entry, with the number 2.
        if (const int rows = count.integer(0); rows > 0)
            waiting.append({ QString::fromUtf8(what), rows });
    }
    return waiting;
}

// Lists the unsent rows for which the cloud gave an answer, table by table and oldest first within
// a table. The rows come whole and without a batch limit, and one failed query fails the call
// instead of giving a list with a gap.
Result<QList<SyncQueueStore::Refused>> SyncQueueStore::refusedBeforeWipe()
{
    static const std::pair<const char *, const char *> kTablesRefused[] = {
        { "transactions",
            "SELECT * FROM transactions WHERE (sync_status IN ('pending', 'failed') OR sync_status IS NULL) "
            "AND sync_answer IS NOT NULL ORDER BY createdAt" },
        { "attendance",
            "SELECT * FROM attendance WHERE (sync_status IN ('pending', 'failed') OR sync_status IS NULL) "
            "AND sync_answer IS NOT NULL ORDER BY timestamp" },
        { "shifts",
            "SELECT * FROM shifts WHERE sync_status IN ('pending', 'failed') AND sync_answer IS NOT NULL "
            "ORDER BY startTime" },
        { "cash_register_entries",
            "SELECT * FROM cash_register_entries WHERE sync_status IN ('pending', 'failed') "
            "AND sync_answer IS NOT NULL ORDER BY createdAt" },
        { "customers",
            "SELECT * FROM customers WHERE sync_status IN ('pending', 'failed') AND sync_answer IS NOT NULL "
            "ORDER BY created_at" },
        { "products",
            "SELECT * FROM products WHERE sync_status IN ('pending', 'failed') AND sync_answer IS NOT NULL "
            "ORDER BY createdAt" },
        { "raw_materials",
            "SELECT * FROM raw_materials WHERE sync_status IN ('pending', 'failed') AND sync_answer IS NOT NULL "
            "ORDER BY createdAt" },
    };
    QList<Refused> refused;
    for (const auto &[table, query] : kTablesRefused) {
        Result<QList<QVariantMap>> listed = rows(query);
        if (!listed)
            return listed.error();
        // Taken by non-const reference, so that the answer can be removed from the row and the row
        // moved out of the list instead of copied.
        for (QVariantMap &row : listed.value()) {
            // Takes the answer out of the map, so that it is handed over once, as a field of its
            // own. This and the reading of the id must come before the row is moved from.
            const QString answer = row.take(QStringLiteral("sync_answer")).toString();
            const QString id = row.value(QStringLiteral("id")).toString();
            refused.append({ QString::fromLatin1(table), id, answer, std::move(row) });
        }
    }
    return refused;
}

// A product without linked rows gives an empty list, not an error.
Result<QList<QVariantMap>> SyncQueueStore::productRawMaterials(const QString &productId)
{
    auto db = m_connection.open();
    if (!db)
        return db.error();
    sql::Statement read = (*db)->prepare("SELECT * FROM product_raw_materials WHERE productId = ?");
    read.bindAll(productId);
    return read.fetchAllMaps();
}

Result<QString> SyncQueueStore::saleSyncId(const QString &saleId)
{
    auto db = m_connection.open();
    if (!db)
        return db.error();
    // nullif turns an empty sync id into NULL, so coalesce falls back to the row's own id for
    // both, the same rule syncIdOf() applies to a row already read.
    sql::Statement read
        = (*db)->prepare("SELECT coalesce(nullif(sync_id, ''), id) FROM transactions WHERE id = ? LIMIT 1");
    read.bindAll(saleId);
    Result<std::optional<QString>> found = read.firstText();
    if (!found)
        return found.error();
    // A sale that is not in the table is no error: the id that was asked for comes back unchanged.
    return found->value_or(saleId);
}

// A deleted note stays in the table as 'pending_delete' until its deletion has been sent, so both
// statuses are work to do. Without an ORDER BY, which 50 come first is up to SQLite.
Result<QList<QVariantMap>> SyncQueueStore::pendingCustomerNotes()
{
    return rows("SELECT * FROM customer_notes WHERE sync_status IN ('pending', 'pending_delete') LIMIT 50");
}

// row() cannot serve here, as customer_notes has no entry in kTables. As there, nullopt covers a
// failed read as well as a missing note.
std::optional<QVariantMap> SyncQueueStore::customerNote(const QString &id)
{
    auto db = m_connection.open();
    if (!db)
        return std::nullopt;
    sql::Statement read = (*db)->prepare("SELECT * FROM customer_notes WHERE id = ?");
    read.bindAll(id);
    if (read.step() != sql::Step::Row)
        return std::nullopt;
    QVariantMap row = read.rowMap();
    read.reset();
    return row;
}

// `sentAsDeleted` tells what was sent, not what the row says now. Neither statement looks at the
// current status, so the caller must find out beforehand whether the note was changed while it was
// on its way; otherwise that change would be marked as sent or deleted with the row.
Result<void> SyncQueueStore::settleCustomerNote(const QString &id, bool sentAsDeleted)
{
    return writeById(sentAsDeleted ? "DELETE FROM customer_notes WHERE id = ?"
                                   : "UPDATE customer_notes SET sync_status = 'synced' WHERE id = ?",
        id);
}

// Takes the same rows as the due list of sync_queue_files, but with the caller's limit and without
// asking the retry policy. The id settles the order of files queued at the same time. SQLite takes
// a negative limit as no limit.
Result<QList<QVariantMap>> SyncQueueStore::pendingFiles(int limit)
{
    auto db = m_connection.open();
    if (!db)
        return db.error();
    return (*db)
        ->prepare("SELECT * FROM sync_queue_files WHERE sync_status = 'pending' AND retry_count < 5 "
                  "ORDER BY created_at ASC, id ASC LIMIT ?")
        .bindAll(limit)
        .fetchAllMaps();
}

// Queuing an id that is already there changes nothing and still succeeds: the first row keeps its
// path, status and count, so a file already sent is not put back to 'pending'.
Result<void> SyncQueueStore::queueFile(const QString &id, const QString &relatedId, const QString &relatedType,
    const QString &filePath, const QString &createdAt)
{
    auto db = m_connection.open();
    if (!db)
        return db.error();
    return (*db)
        ->prepare("INSERT OR IGNORE INTO sync_queue_files "
                  "(id, related_id, related_type, file_path, sync_status, retry_count, created_at) "
                  "VALUES (?, ?, ?, ?, 'pending', 0, ?)")
        .bindAll(id, relatedId, relatedType, filePath, createdAt)
        .exec();
}

// This table has its own column names, `status` and `retryCount`, and is not served by due(). An
// item with 5 tries is no longer listed, yet waitingBeforeWipe() goes on counting it until its
// status is 'synced'.
Result<QList<QVariantMap>> SyncQueueStore::pendingQueueItems()
{
    return rows("SELECT * FROM sync_queue WHERE status = 'pending' AND retryCount < 5 "
                "ORDER BY createdAt ASC LIMIT 50");
}

Result<void> SyncQueueStore::markQueueItemSynced(const QString &id)
{
    return writeById("UPDATE sync_queue SET status = 'synced' WHERE id = ?", id);
}

// Unlike markRetry(), this reads nothing: the caller works out the new count and status. The item
// is listed again only if the status is 'pending' and the count is below 5.
Result<void> SyncQueueStore::markQueueItemTried(const QString &id, int tries, const QString &status)
{
    auto db = m_connection.open();
    if (!db)
        return db.error();
    sql::Statement write = (*db)->prepare("UPDATE sync_queue SET retryCount = ?, status = ? WHERE id = ?");
    write.bindAll(tries, status, id);
    return write.exec();
}

// Goes by `synced` alone and ignores the status, the count of tries and the retry time, so a sale
// that due() has given up on is still listed here.
Result<QList<QVariantMap>> SyncQueueStore::unsyncedTransactions()
{
    return rows("SELECT * FROM transactions WHERE synced IS NULL OR synced = 0 ORDER BY createdAt ASC LIMIT 50");
}

// Sets both marks, because due() selects by `sync_status` and unsyncedTransactions() by `synced`.
// With one of them missing, the other path would send the sale again.
Result<void> SyncQueueStore::markTransactionSynced(const QString &id)
{
    return writeById("UPDATE transactions SET synced = 1, sync_status = 'synced' WHERE id = ?", id);
}

Result<int> SyncQueueStore::unsyncedTransactionCount()
{
    // The same rows unsyncedTransactions() lists, without its batch limit.
    return count("SELECT count(*) FROM transactions WHERE synced IS NULL OR synced = 0");
}

// The condition must stay the same as in unsentAttendance(), whose batch limit does not apply
// here: 130 unsent rows count as 130, while the list holds 100.
Result<int> SyncQueueStore::unsentAttendanceCount()
{
    return count("SELECT count(*) FROM attendance WHERE (synced IS NULL OR synced = 0) "
                 "AND (sync_status IS NULL OR sync_status != 'synced')");
}

// Meant for a query that yields one number and has no placeholder. Since count(*) gives a row for
// an empty table too, no row means an error and not zero.
Result<int> SyncQueueStore::count(const char *query)
{
    auto db = m_connection.open();
    if (!db)
        return db.error();
    sql::Statement statement = (*db)->prepare(query);
    if (statement.step() != sql::Step::Row)
        return Result<int>::failure(statement.errorText().isEmpty() ? (*db)->lastErrorText() : statement.errorText());
    return statement.integer(0);
}

Result<QList<QVariantMap>> SyncQueueStore::unsentAttendance()
{
    // NULL needs its own test, since NULL != 'synced' is not true in SQL and such rows would be
    // left out. Failed rows are included, whatever their count of tries.
    return rows("SELECT * FROM attendance WHERE (synced IS NULL OR synced = 0) "
                "AND (sync_status IS NULL OR sync_status != 'synced') ORDER BY timestamp ASC LIMIT 100");
}

// Leaves `sync_status` alone. The `synced` flag is enough to keep the row out of the next upload
// and out of due(), as both ask for rows where it is unset.
Result<void> SyncQueueStore::markAttendanceSent(const QVariant &id)
{
    return writeById("UPDATE attendance SET synced = 1 WHERE id = ?", id);
}

// Takes all pending records at once, without a batch limit or a count of tries, so a record is
// listed until it is marked as synced.
Result<QList<QVariantMap>> SyncQueueStore::pendingCommissionRecords()
{
    return rows("SELECT * FROM commission_records WHERE sync_status = 'pending'");
}

Result<void> SyncQueueStore::markCommissionRecordSynced(qint64 id)
{
    return writeById("UPDATE commission_records SET sync_status = 'synced' WHERE id = ?", id);
}
