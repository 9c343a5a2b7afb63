/*
 * Stores customer notes and tracks their upload through sync_status: insert starts a note as
 * 'pending', and markDeleted turns it to 'pending_delete', which notesOf filters out.
 */
#include "store/customers/customer_note_store.h"

#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/row_list.h"
#include "store/sql/statement.h"

CustomerNoteStore::CustomerNoteStore(LocalDatabase &database) : m_database(database)
{ }

Result<QList<CustomerNoteRecord>> CustomerNoteStore::notesOf(const QString &serverForm, const QString &bareForm)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Result<QList<CustomerNoteRecord>>::failure(m_database.lastError());
    // Both id forms go into one IN list, so notes stored under either come back in one sorted
    // list, and passing the same form twice duplicates nothing. The != test would also drop a row
    // with a NULL status, so inserts must set one, as the method below does.
    sql::Statement select = db->prepare("SELECT id, customerId, content, createdAt, updatedAt FROM customer_notes "
                                        "WHERE customerId IN (?, ?) AND sync_status != 'pending_delete' "
                                        "ORDER BY updatedAt DESC");
    select.bindAll(serverForm, bareForm);
    // The record is filled by position, so its fields and the SELECT list have to keep the same
    // order.
    return sql::rowList<CustomerNoteRecord>(select, [](const sql::Statement &row) {
        return CustomerNoteRecord { row.text(0), row.text(1), row.text(2), row.text(3), row.text(4) };
    });
}

Result<void> CustomerNoteStore::insert(
    const QString &id, const QString &customerId, const QString &content, const QString &now)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Result<void>::failure(m_database.lastError());
    return db
        ->prepare("INSERT INTO customer_notes (id, customerId, content, createdAt, updatedAt, sync_status, "
                  "retry_count) VALUES (?, ?, ?, ?, ?, 'pending', 0)")
        .bindAll(id, customerId, content, now, now)
        .exec();
}

Result<void> CustomerNoteStore::markDeleted(const QString &id)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Result<void>::failure(m_database.lastError());
    // The earlier status is overwritten whatever it was, so a note still waiting for its first
    // upload becomes a pending deletion too. updatedAt stays as it was.
    return db->prepare("UPDATE customer_notes SET sync_status = 'pending_delete' WHERE id = ?").bindAll(id).exec();
}
