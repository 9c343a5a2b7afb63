/*
 * Takes error entries through their life in error_logs. insert stores one, pending hands out those
 * still worth an upload, and the caller reports each outcome with markUploaded or countTry. Those
 * two only set a flag or raise a counter; rows leave the table through deleteUploadedBefore.
 */
#include "store/sync/error_log_store.h"

#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"

namespace {

// Keeps NULL apart from an empty text, so an entry stored without a stack trace or context comes
// back as nullopt.
std::optional<QString> optionalText(const sql::Statement &row, int column)
{
    return row.isNull(column) ? std::nullopt : std::optional<QString>(row.text(column));
}

} // namespace

ErrorLogStore::ErrorLogStore(LocalDatabase &database) : m_database(database)
{ }

Result<void> ErrorLogStore::insert(const Entry &entry)
{
    auto db = m_database.connection();
    if (!db)
        return db.error();
    sql::Statement insert = (*db)->prepare("INSERT INTO error_logs (id, error_type, message, stack_trace, context, "
                                           "uploaded, retry_count, created_at) VALUES (?, ?, ?, ?, ?, 0, 0, ?)");
    insert.bindAll(entry.id, entry.errorType, entry.message, entry.stackTrace, entry.context, entry.createdAt);
    return insert.exec();
}

Result<QList<ErrorLogStore::Entry>> ErrorLogStore::pending(int maxTries, int limit)
{
    auto db = m_database.connection();
    if (!db)
        return db.error();
    // Read completely before the first upload: no statement stays open
    // across a wait.
    sql::Statement select
        = (*db)->prepare("SELECT id, error_type, message, stack_trace, context, created_at FROM error_logs "
                         "WHERE uploaded = 0 AND retry_count < ? ORDER BY created_at ASC LIMIT ?");
    // With maxTries 3, an entry with retry_count 2 is still picked; one with 3 is passed over but
    // stays in the table.
    select.bindAll(maxTries, limit);
    QList<Entry> entries;
    sql::Step step;
    while ((step = select.step()) == sql::Step::Row) {
        entries.append(Entry { select.text(0), select.text(1), select.text(2), optionalText(select, 3),
            optionalText(select, 4), select.text(5) });
    }
    // The loop ends on Done and on Error alike, so the last step decides. An error after some rows
    // drops the rows already read.
    if (step == sql::Step::Error)
        return Result<QList<Entry>>::failure(select.errorText());
    return entries;
}

Result<void> ErrorLogStore::markUploaded(const QString &id)
{
    auto db = m_database.connection();
    if (!db)
        return db.error();
    sql::Statement update = (*db)->prepare("UPDATE error_logs SET uploaded = 1 WHERE id = ?");
    update.bindAll(id);
    return update.exec();
}

Result<void> ErrorLogStore::countTry(const QString &id)
{
    auto db = m_database.connection();
    if (!db)
        return db.error();
    sql::Statement update = (*db)->prepare("UPDATE error_logs SET retry_count = retry_count + 1 WHERE id = ?");
    update.bindAll(id);
    return update.exec();
}

Result<int> ErrorLogStore::deleteUploadedBefore(const QString &cutoff)
{
    auto db = m_database.connection();
    if (!db)
        return db.error();
    // Both times are bound as text, so `cutoff` must have the format of the stored created_at, one
    // whose text order is time order. Entries not yet uploaded stay, however old.
    sql::Statement remove = (*db)->prepare("DELETE FROM error_logs WHERE created_at < ? AND uploaded = 1");
    remove.bindAll(cutoff);
    if (Result<void> done = remove.exec(); !done)
        return Result<int>::failure(done.errorMessage());
    // Has to be read right after the delete, before another write on this connection changes the
    // count.
    return (*db)->changes();
}
