/*
 * Reads and writes cash_register_entries for the drawer. The three range reads differ in filter
 * and order but select the same six columns in the same order, because readCashEntries picks them
 * by position. Both inserts go through write and differ only in how a duplicate id ends; their
 * rows start as 'pending' until markSynced is called. The database is fetched again in each call,
 * and a missing one is reported with the LocalDatabase's last error.
 */
#include "store/sales/cash_entry_store.h"

#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"

CashEntryStore::CashEntryStore(LocalDatabase &database) : m_database(database)
{ }

namespace {

// Expects id, createdAt, type, amount, notes and refund_items at columns 0 to 5, so a change to
// one select list has to be made in all three. A failed step discards the entries already read,
// which keeps a partial list from passing as a full drawer.
Result<QList<CashEntryStore::Entry>> readCashEntries(sql::Statement &read)
{
    QList<CashEntryStore::Entry> entries;
    sql::Step step = read.step();
    for (; step == sql::Step::Row; step = read.step())
        entries.append(
            { read.text(0), read.text(1), read.optText(2), read.optReal(3), read.optText(4), read.optText(5) });
    if (step == sql::Step::Error)
        return Error { read.errorText() };
    return entries;
}

// Stores an absent text as NULL. In SQL a NULL device_id equals nothing, so an entry without a
// till matches neither since nor newestSince.
std::optional<QString> textOrNull(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

Result<QList<CashEntryStore::Entry>> CashEntryStore::newestSince(const QString &from, const QString &deviceId)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    sql::Statement read = db->prepare("SELECT id, createdAt, type, amount, notes, refund_items "
                                      "FROM cash_register_entries WHERE createdAt >= ? AND device_id = ? "
                                      "ORDER BY createdAt DESC");
    read.bindAll(from, deviceId);
    return readCashEntries(read);
}

// Filters by name and time but not by device_id, so entries another till wrote under the same
// cashier name are included.
Result<QList<CashEntryStore::Entry>> CashEntryStore::ofCashier(
    const QString &cashierName, const QString &from, const QString &to)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    sql::Statement read = db->prepare("SELECT id, createdAt, type, amount, notes, refund_items "
                                      "FROM cash_register_entries WHERE createdAt >= ? AND createdAt <= ? "
                                      "AND cashierName = ? "
                                      "ORDER BY createdAt");
    read.bindAll(from, to, cashierName);
    return readCashEntries(read);
}

Result<void> CashEntryStore::insertManual(const NewEntry &entry)
{
    return write(entry, "INSERT OR IGNORE");
}

// Changes only sync_status; an unknown id updates no row and still succeeds.
Result<void> CashEntryStore::markSynced(const QString &id)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    sql::Statement update = db->prepare("UPDATE cash_register_entries SET sync_status = 'synced' WHERE id = ?");
    update.bindAll(id);
    return update.exec();
}

Result<QList<CashEntryStore::Entry>> CashEntryStore::since(const QString &from, const QString &deviceId)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    sql::Statement read = db->prepare("SELECT id, createdAt, type, amount, notes, refund_items "
                                      "FROM cash_register_entries WHERE createdAt >= ? AND device_id = ? "
                                      "ORDER BY createdAt");
    read.bindAll(from, deviceId);
    return readCashEntries(read);
}

// A plain INSERT fails on an id already stored, so a caller's transaction learns of the duplicate,
// whereas insertManual passes over it.
Result<void> CashEntryStore::insert(const NewEntry &entry)
{
    return write(entry, "INSERT");
}

Result<void> CashEntryStore::write(const NewEntry &entry, std::string_view verb)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    // The verb is spliced into the text because SQL cannot bind a keyword; the values are all
    // bound. entry.id is bound twice, as id and as sync_id.
    const QByteArray text = QByteArray(verb.data(), qsizetype(verb.size()))
        + " INTO cash_register_entries (id, type, amount, notes, cashierName, createdAt, sync_id, sync_status, "
          "retry_count, device_id, sale_id, refund_items) VALUES (?, ?, ?, ?, ?, ?, ?, 'pending', 0, ?, ?, ?)";
    return db->prepare(text)
        .bindAll(entry.id, entry.type, entry.amount, entry.notes, entry.cashierName, entry.createdAt, entry.id,
            textOrNull(entry.deviceId), textOrNull(entry.saleId), textOrNull(entry.refundItems))
        .exec();
}
