/*
 * Writes rows pulled from the cloud into the local sales, shifts, cash entries and attendance,
 * marking them as synced so that they do not count as waiting for upload. For a sale, the caller
 * looks it up with findSale and then picks an update by local id or an insert. Shifts, cash
 * entries and attendance check for unsent local rows themselves and answer false when they leave
 * one alone. No transaction is opened here: the work runs on the connection passed in, so grouping
 * several calls is up to the caller.
 */
#include "store/sales/history_pull_store.h"

#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "utils/json_util.h"

namespace {

// The cloud's row goes in through `write` unless the local row with that id
// waits for its upload (`unsentSql` finds it): this till's state is then
// newer than anything the cloud can send back. False when left alone.
template <typename Write>
Result<bool> writeUnlessUnsent(sql::Database &db, const char *unsentSql, const QString &id, Write write)
{
    sql::Statement query = db.prepare(unsentSql);
    query.bindAll(id);
    const sql::Step step = query.step();
    if (step == sql::Step::Error)
        return Error { query.errorText() };
    if (step == sql::Step::Row)
        return false;
    // Reached only when the query found no unsent row, which covers both an absent row and one
    // already synced.
    const Result<void> written = write();
    if (!written)
        return written.error();
    return true;
}

} // namespace

// The key may be the sync id or the local id, and the answer carries the local id that the update
// methods need. A NULL sync_status comes back as empty text, so the caller can tell it from
// 'synced'.
Result<std::optional<HistoryPullStore::LocalSale>> HistoryPullStore::findSale(sql::Database &db, const QString &key)
{
    // Each side of the OR probes its own index; of two rows that answer,
    // the one stored first wins, as it always did.
    sql::Statement query = db.prepare("SELECT id, items, status, coalesce(sync_status, '') FROM transactions "
                                      "WHERE sync_id = ?1 OR id = ?1 ORDER BY rowid LIMIT 1");
    query.bindAll(key);
    const sql::Step step = query.step();
    if (step == sql::Step::Error)
        return Error { query.errorText() };
    if (step == sql::Step::Done)
        return std::optional<LocalSale>();
    return std::optional<LocalSale>(LocalSale { query.text(0), query.text(1), query.text(2), query.text(3) });
}

// Overwrites the status and marks the row synced without looking at its present sync_status. The
// caller must check the one findSale answered first, or a change waiting for upload would be taken
// for sent.
Result<void> HistoryPullStore::settleSale(sql::Database &db, const QString &localId, const QString &status)
{
    return db.prepare("UPDATE transactions SET status = ?, sync_status = 'synced', synced = 1 WHERE id = ?")
        .bindAll(status, localId)
        .exec();
}

// An empty order number becomes NULL through nullif, and coalesce then keeps the stored one. The
// void reason and approver have no such fallback and are replaced by whatever is given; items,
// payments and amounts stay as they are.
Result<void> HistoryPullStore::takeRefund(sql::Database &db, const QString &localId, const QString &status,
    const QString &orderNumber, const QVariant &voidReason, const QVariant &voidApprovedBy)
{
    return db
        .prepare("UPDATE transactions SET status = ?, orderNumber = coalesce(nullif(?, ''), orderNumber), "
                 "voidReason = ?, voidApprovedBy = ?, sync_status = 'synced', synced = 1 WHERE id = ?")
        .bindAll(status, orderNumber, voidReason, voidApprovedBy, localId)
        .exec();
}

// Replaces the item and payment texts together with the status; the totals are not recalculated or
// touched.
Result<void> HistoryPullStore::fillSale(
    sql::Database &db, const QString &localId, const QString &items, const QString &payments, const QString &status)
{
    return db
        .prepare("UPDATE transactions SET items = ?, payments = ?, status = ?, sync_status = 'synced', synced = 1 "
                 "WHERE id = ?")
        .bindAll(items, payments, status, localId)
        .exec();
}

// True only when a row was really added. The sale's id also serves as its sync_id, so findSale
// finds the row by either column.
Result<bool> HistoryPullStore::insertSale(sql::Database &db, const SaleRow &sale)
{
    sql::Statement insert
        = db.prepare("INSERT OR IGNORE INTO transactions (id, orderId, orderNumber, orderType, tableName, "
                     "customerName, customerId, cashierName, items, payments, subtotal, discount, tax, serviceCharge, "
                     "grandTotal, mdrAmount, mdrFeeAmount, roundingAmount, paymentMethodType, pointsRedeemed, promoId, "
                     "promoName, promoType, status, voidReason, voidApprovedBy, device_id, createdAt, sync_id, "
                     "sync_status, synced, retry_count) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                     "'synced', 1, 0)");
    insert.bindAll(sale.id, sale.orderId, sale.orderNumber, sale.orderType, sale.tableName, sale.customerName,
        sale.customerId, sale.cashierName, sale.items, sale.payments, sale.subtotal, sale.discount, sale.tax,
        sale.serviceCharge, sale.grandTotal, sale.mdrAmount, sale.mdrFeeAmount, sale.roundingAmount,
        sale.paymentMethodType, static_cast<int64_t>(sale.pointsRedeemed), sale.promoId, sale.promoName, sale.promoType,
        sale.status, sale.voidReason, sale.voidApprovedBy, sale.deviceId, sale.createdAt, sale.id);
    if (Result<void> done = insert.exec(); !done)
        return done.error();
    // An insert skipped by OR IGNORE succeeds but changes no row. The count belongs to the latest
    // write on the connection, so no other write may come between.
    return db.changes() > 0;
}

Result<std::optional<QString>> HistoryPullStore::productIdFor(sql::Database &db, const QString &cloudId)
{
    // For cloud id "42" the candidates are a product with id "42", then one with sync_id "42",
    // then one with id "srv_42". LIMIT 1 keeps a single answer when several match.
    sql::Statement query = db.prepare("SELECT id FROM products WHERE id = ?1 "
                                      "UNION ALL SELECT id FROM products WHERE sync_id = ?1 "
                                      "UNION ALL SELECT id FROM products WHERE id = 'srv_' || ?1 LIMIT 1");
    query.bindAll(cloudId);
    return query.firstText();
}

// The table holds no NULL end: a shift still open keeps an empty one, which
// the shift readers take as none.
Result<bool> HistoryPullStore::replaceShift(sql::Database &db, const ShiftRow &shift)
{
    // The coalesce makes a NULL sync_status count as unsent. Without it NULL <> 'synced' would be
    // NULL, the row would not be found, and the local shift would be overwritten.
    return writeUnlessUnsent(
        db, "SELECT 1 FROM shifts WHERE id = ? AND coalesce(sync_status, '') <> 'synced'", shift.id, [&] {
            return db
                .prepare("INSERT OR REPLACE INTO shifts (id, cashierName, startTime, endTime, startingCash, "
                         "endingCash, expectedCash, actualCash, difference, totalSales, totalDiscount, "
                         "totalTransactions, status, synced, sync_status, serverId, totalCash, totalNonCash, "
                         "device_id) VALUES (?, ?, ?, coalesce(?, ''), ?, ?, ?, ?, ?, ?, ?, ?, ?, 1, 'synced', ?, ?, "
                         "?, ?)")
                .bindAll(shift.id, shift.cashierName, shift.startTime, shift.endTime, shift.startingCash,
                    shift.endingCash, shift.expectedCash, shift.actualCash, shift.difference, shift.totalSales,
                    shift.totalDiscount, static_cast<int64_t>(shift.totalTransactions), shift.status, shift.serverId,
                    shift.totalCash, shift.totalNonCash, shift.deviceId)
                .exec();
        });
}

namespace {

struct LocalCashEntry
{
    QString id;
    bool synced = false;
};

// Binds a single value, so a statement that needs the key twice must write it as ?1 in both
// places. It must select the id and then the sync status.
Result<std::optional<LocalCashEntry>> localCashEntry(sql::Database &db, const char *sql, const QString &key)
{
    sql::Statement query = db.prepare(sql);
    query.bindAll(key);
    const sql::Step step = query.step();
    if (step == sql::Step::Error)
        return Error { query.errorText() };
    if (step == sql::Step::Done)
        return std::optional<LocalCashEntry>();
    // Anything but the exact text "synced" counts as unsent, a NULL turned into '' included.
    return std::optional<LocalCashEntry>(LocalCashEntry { query.text(0), query.text(1) == QLatin1String("synced") });
}

} // namespace

// Say entry.id is "a1" and the cloud id "77". With both rows stored and synced, "77" is deleted
// and "a1" updated; with only "77" stored, that row is updated and keeps its id; with neither,
// "a1" is inserted.
Result<bool> HistoryPullStore::replaceCashEntry(sql::Database &db, const CashEntryRow &entry)
{
    // Sorting by id = ?1 puts a row whose own id matches ahead of one that matches only by
    // sync_id; rowid settles the rest.
    Result<std::optional<LocalCashEntry>> own = localCashEntry(db,
        "SELECT id, coalesce(sync_status, '') FROM cash_register_entries WHERE sync_id = ?1 OR id = ?1 "
        "ORDER BY id = ?1 DESC, rowid LIMIT 1",
        entry.id);
    if (!own)
        return own.error();
    std::optional<LocalCashEntry> earlier;
    // When the two ids are equal, a second lookup would find the same row again, and the delete
    // below would remove the very row that is to be updated.
    if (entry.cloudId && *entry.cloudId != entry.id) {
        Result<std::optional<LocalCashEntry>> stored = localCashEntry(
            db, "SELECT id, coalesce(sync_status, '') FROM cash_register_entries WHERE id = ?", *entry.cloudId);
        if (!stored)
            return stored.error();
        earlier = *stored;
    }
    // The row found by entry.id takes precedence. If the chosen row is unsent, the call ends
    // before the delete, so nothing has changed when it answers false.
    const std::optional<LocalCashEntry> local = *own ? *own : earlier;
    if (local && !local->synced)
        return false;
    // An earlier copy that still waits for its upload is not deleted, even though the other row
    // goes on to be updated.
    if (*own && earlier && earlier->synced) {
        // The same entry twice: once as this till wrote it, once as the
        // cloud's id brought it back before the pull knew the sync id.
        if (Result<void> gone
            = db.prepare("DELETE FROM cash_register_entries WHERE id = ?").bindAll(earlier->id).exec();
            !gone)
            return gone.error();
    }
    // An absent value is bound as a null variant, which lets the coalesce in the update keep what
    // is stored.
    const QVariant saleId = entry.saleId ? QVariant(*entry.saleId) : QVariant();
    const QVariant refundItems = entry.refundItems ? QVariant(*entry.refundItems) : QVariant();
    // An own entry holding sale "S1" keeps it when the pull says "S2". A row without a sync_id
    // takes "S2", because NULL = id is not true and the ELSE branch applies; if the pull names no
    // sale, it keeps "S1". The insert sets neither sync_id nor device_id, so a pulled entry
    // carries no till.
    Result<void> written = local
        // An update in place keeps what only this till knows of its own
        // entries (sync id = id): the till, the refunded sale and lines; the
        // pull's answer is at best a guess of them. Another till's entry
        // takes the pull's newer answer.
        ? db.prepare(
                "UPDATE cash_register_entries SET type = ?, amount = ?, notes = ?, cashierName = ?, createdAt = ?, "
                "sync_status = 'synced', "
                "sale_id = CASE WHEN sync_id = id AND sale_id IS NOT NULL THEN sale_id ELSE coalesce(?, sale_id) END, "
                "refund_items = CASE WHEN sync_id = id AND refund_items IS NOT NULL THEN refund_items "
                "ELSE coalesce(?, refund_items) END WHERE id = ?")
              .bindAll(entry.type, entry.amount, entry.notes, entry.cashierName, entry.createdAt, saleId, refundItems,
                  local->id)
              .exec()
        : db.prepare("INSERT INTO cash_register_entries (id, type, amount, notes, cashierName, createdAt, "
                     "sync_status, sale_id, refund_items) VALUES (?, ?, ?, ?, ?, ?, 'synced', ?, ?)")
              .bindAll(entry.id, entry.type, entry.amount, entry.notes, entry.cashierName, entry.createdAt, saleId,
                  refundItems)
              .exec();
    if (!written)
        return written.error();
    return true;
}

// Replaces the complete row, photo path and note included, unless the local one is unsent; a NULL
// sync_status counts as unsent here too.
Result<bool> HistoryPullStore::replaceAttendance(sql::Database &db, const AttendanceRow &row)
{
    return writeUnlessUnsent(
        db, "SELECT 1 FROM attendance WHERE id = ? AND coalesce(sync_status, '') <> 'synced'", row.id, [&] {
            return db
                .prepare("INSERT OR REPLACE INTO attendance (id, userId, userName, type, timestamp, photoPath, note, "
                         "outletId, synced, sync_status, serverId) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, 'synced', ?)")
                .bindAll(row.id, row.userId, row.userName, row.type, row.timestamp, row.photoPath, row.note,
                    row.outletId, row.serverId)
                .exec();
        });
}

// With "srv_1" and "srv_3" kept, a stored "srv_2" of this outlet is deleted, while a row whose id
// lacks the "srv_" prefix stays. An empty list deletes every "srv_" row of the outlet, since NOT
// IN an empty set is true, so the caller must pass the complete list and not that of a failed
// pull.
Result<int> HistoryPullStore::removeVanishedAttendance(
    sql::Database &db, const QString &outletId, const QStringList &keptIds)
{
    // One bound list; "_" of a LIKE pattern would match any character.
    Result<void> done = db.prepare("DELETE FROM attendance WHERE outletId = ? AND substr(id, 1, 4) = 'srv_' "
                                   "AND id NOT IN (SELECT value FROM json_each(?))")
                            .bindAll(outletId, JsonUtil::textList(keptIds))
                            .exec();
    if (!done)
        return done.error();
    return db.changes();
}
