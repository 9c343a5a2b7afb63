#include "store/sales/cash_entry_store.h"

#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"

CashEntryStore::CashEntryStore(LocalDatabase &database) : m_database(database)
{ }

Result<QList<CashEntryStore::Entry>> CashEntryStore::since(const QString &from)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    sql::Statement read = db->prepare("SELECT id, createdAt, type, amount, notes FROM cash_register_entries "
                                      "WHERE createdAt >= ? ORDER BY createdAt");
    read.bindAll(from);
    QList<Entry> entries;
    sql::Step step = read.step();
    for (; step == sql::Step::Row; step = read.step())
        entries.append({ read.text(0), read.text(1), read.optText(2), read.optReal(3), read.optText(4) });
    if (step == sql::Step::Error)
        return Error { read.errorText() };
    return entries;
}

Result<void> CashEntryStore::insert(const NewEntry &entry)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    return db
        ->prepare("INSERT INTO cash_register_entries (id, type, amount, notes, cashierName, createdAt, "
                  "sync_status, sync_id, retry_count) VALUES (?, ?, ?, ?, ?, ?, 'pending', ?, 0)")
        .bindAll(entry.id, entry.type, entry.amount, entry.notes, entry.cashierName, entry.createdAt, entry.id)
        .exec();
}
