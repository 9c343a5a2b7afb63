/*
 * Stores how far the change log has been read and which of its entries were handled, so that a
 * caller can resume from the cursor and skip an entry it meets again. Recording an entry and
 * moving the cursor are separate statements; they succeed or fail together only inside a
 * transaction the caller holds. Trimming bounds the record, after which an entry that was dropped
 * counts as not applied.
 */
#include "store/sync/sync_log_store.h"

#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/sql/transaction.h"

SyncLogStore::SyncLogStore(LocalDatabase &database) : m_connection(database)
{ }

SyncLogStore::SyncLogStore(sql::Database &connection) : m_connection(connection)
{ }

Result<SyncLogStore::Cursor> SyncLogStore::cursor()
{
    auto db = m_connection.open();
    if (!db)
        return db.error();
    sql::Statement read
        = (*db)->prepare("SELECT last_sync_log_id, last_sync_log_time FROM sync_meta WHERE table_name = 'sync_logs'");
    const sql::Step step = read.step();
    if (step == sql::Step::Error)
        return Error { read.errorText() };
    // A missing row is no error: it gives id 0 with `stored` false, while a row whose id is NULL
    // gives id 0 with `stored` true.
    Cursor cursor;
    if (step == sql::Step::Row) {
        cursor.stored = true;
        cursor.id = read.isNull(0) ? 0 : read.int64(0);
        cursor.time = read.optText(1);
    }
    return cursor;
}

Result<void> SyncLogStore::saveCursor(
    qint64 id, const std::optional<QString> &time, const std::optional<QString> &lastSyncedAt)
{
    auto db = m_connection.open();
    if (!db)
        return db.error();
    // REPLACE removes the old row before it inserts, so a value saved earlier in `last_synced_at`
    // does not survive a call without one.
    if (lastSyncedAt)
        return (*db)
            ->prepare("INSERT OR REPLACE INTO sync_meta (table_name, last_synced_at, last_sync_log_id, "
                      "last_sync_log_time) VALUES ('sync_logs', ?, ?, ?)")
            .bindAll(*lastSyncedAt, int64_t(id), time)
            .exec();
    return (*db)
        ->prepare("INSERT OR REPLACE INTO sync_meta (table_name, last_sync_log_id, last_sync_log_time) "
                  "VALUES ('sync_logs', ?, ?)")
        .bindAll(int64_t(id), time)
        .exec();
}

Result<bool> SyncLogStore::isApplied(const QString &syncId)
{
    auto db = m_connection.open();
    if (!db)
        return db.error();
    sql::Statement read = (*db)->prepare("SELECT 1 FROM sync_event_log WHERE sync_id = ? LIMIT 1");
    read.bindAll(syncId);
    const sql::Step step = read.step();
    if (step == sql::Step::Error)
        return Error { read.errorText() };
    return step == sql::Step::Row;
}

Result<void> SyncLogStore::recordApplied(const Applied &entry)
{
    auto db = m_connection.open();
    if (!db)
        return db.error();
    return (*db)
        ->prepare("INSERT OR IGNORE INTO sync_event_log (sync_id, table_name, record_id, action, source, device_id, "
                  "created_at, processed_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
        .bindAll(entry.syncId, entry.table, entry.recordId, entry.action, entry.source, entry.deviceId, entry.createdAt,
            entry.processedAt)
        .exec();
}

Result<int> SyncLogStore::trim()
{
    auto db = m_connection.open();
    if (!db)
        return db.error();
    sql::Statement count = (*db)->prepare("SELECT COUNT(*) FROM sync_event_log");
    if (count.step() != sql::Step::Row)
        return Error { count.errorText() };
    if (count.int64(0) <= kKeptEntries)
        return 0;
    // Age goes by id, not by time. With 503 rows the three smallest ids are deleted; with 500 or
    // fewer this point is not reached.
    const Result<void> deleted = (*db)
                                     ->prepare("DELETE FROM sync_event_log WHERE id NOT IN "
                                               "(SELECT id FROM sync_event_log ORDER BY id DESC LIMIT ?)")
                                     .bindAll(kKeptEntries)
                                     .exec();
    if (!deleted)
        return deleted.error();
    // Must directly follow the delete, as another write on this connection would change the
    // number.
    return (*db)->changes();
}
