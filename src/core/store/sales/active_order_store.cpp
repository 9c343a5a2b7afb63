/*
 * Keeps this till's rows in active_orders and, for orders listed as held sales, the unpaid rows in
 * transactions that go with them. Each call opens the connection through m_connection first and
 * hands its error back, except unpaidEntries, which has no way to report one. The single-row reads
 * turn a missing row into nullopt rather than an error, so a failure and an absent order stay
 * distinct. mirror and listAsHeldSale are separate writes sharing only the order id, which remove
 * later uses to delete both rows.
 */
#include "store/sales/active_order_store.h"

#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/sql/transaction.h"
#include "utils/iso_time.h"
#include "utils/json_util.h"

ActiveOrderStore::ActiveOrderStore(LocalDatabase &database) : m_connection(database)
{ }

ActiveOrderStore::ActiveOrderStore(sql::Database &connection) : m_connection(connection)
{ }

// Answers which till made the mirrored order and at what revision, so that a caller can compare it
// with an incoming one. A row whose revision_number is NULL counts as revision 0, while no row at
// all gives nullopt.
Result<std::optional<ActiveOrderStore::Revision>> ActiveOrderStore::revisionOf(const QString &id)
{
    auto db = m_connection.open();
    if (!db)
        return db.error();
    sql::Statement local = (*db)->prepare("SELECT device_id, revision_number FROM active_orders WHERE id = ?");
    local.bindAll(id);
    const sql::Step step = local.step();
    if (step == sql::Step::Error)
        return Error { local.errorText() };
    std::optional<Revision> found;
    if (step == sql::Step::Row)
        found = Revision { local.optText(0), local.optInt64(1).value_or(0) };
    // SQLite keeps a read open while a statement that has answered a row is neither stepped to its
    // end nor reset, so the read is closed before answering.
    local.reset();
    return found;
}

Result<std::optional<ActiveOrderStore::Entry>> ActiveOrderStore::entryOf(const QString &id)
{
    auto db = m_connection.open();
    if (!db)
        return db.error();
    sql::Statement row = (*db)->prepare("SELECT device_id, voidApprovalPending FROM active_orders WHERE id = ?");
    row.bindAll(id);
    const sql::Step step = row.step();
    if (step == sql::Step::Error)
        return Error { row.errorText() };
    std::optional<Entry> found;
    // Only a stored 1 counts as a pending void approval; the id is taken from the argument because
    // the query selects by it.
    if (step == sql::Step::Row)
        found = Entry { id, row.optText(0), row.integer(1) == 1 };
    row.reset();
    return found;
}

// A connection that cannot be opened also gives an empty list, so an empty answer alone does not
// prove that no order is unpaid.
QList<ActiveOrderStore::Entry> ActiveOrderStore::unpaidEntries()
{
    auto db = m_connection.open();
    if (!db)
        return {};
    sql::Statement mirror = (*db)->prepare("SELECT id, device_id, voidApprovalPending FROM active_orders "
                                           "WHERE status = 'unpaid'");
    QList<Entry> entries;
    // Steps until something other than a row comes back, so the end of the data and an error both
    // leave the loop with the entries gathered so far.
    for (sql::Step step = mirror.step(); step == sql::Step::Row; step = mirror.step())
        entries.append(Entry { mirror.text(0), mirror.optText(1), mirror.integer(2) == 1 });
    mirror.reset();
    return entries;
}

// For ids A and B where only A is mirrored, with voidApprovalPending 1 and splitPaymentPending
// NULL, the answer holds just A with {true, false}. A caller must therefore treat a missing key as
// "not mirrored", not as "unlocked".
Result<QHash<QString, ActiveOrderStore::Locks>> ActiveOrderStore::locksOf(const QStringList &ids)
{
    auto db = m_connection.open();
    if (!db)
        return db.error();
    QHash<QString, Locks> locks;
    if (ids.isEmpty())
        return locks;
    locks.reserve(ids.size());
    // One bound list, so the statement text stays the same for any number of orders.
    sql::Statement rows = (*db)->prepare("SELECT id, voidApprovalPending, splitPaymentPending FROM active_orders "
                                         "WHERE id IN (SELECT value FROM json_each(?))");
    rows.bindAll(JsonUtil::textList(ids));
    sql::Step step = rows.step();
    for (; step == sql::Step::Row; step = rows.step()) {
        locks.insert(rows.text(0), Locks { rows.optInt64(1).value_or(0) == 1, rows.optInt64(2).value_or(0) == 1 });
    }
    // The message is copied before the reset so that it still belongs to the step that failed. On
    // an error the locks already gathered are dropped and the whole call fails.
    const QString error = rows.errorText();
    rows.reset();
    if (step == sql::Step::Error)
        return Error { error };
    return locks;
}

// INSERT OR REPLACE swaps the complete row, both lock flags included. A Row built without the
// current flags would clear a pending lock through its false defaults, so the caller has to fill
// them in.
Result<void> ActiveOrderStore::mirror(const Row &row)
{
    auto db = m_connection.open();
    if (!db)
        return db.error();
    sql::Transaction transaction(**db);
    Result<void> mirrored
        = (*db)
              ->prepare("INSERT OR REPLACE INTO active_orders (id, order_number, order_type, table_id, table_name, "
                        "customer_name, cashier_name, items, subtotal, discount, tax, service_charge, grand_total, "
                        "revision_number, device_id, status, voidApprovalPending, splitPaymentPending, created_at, "
                        "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
              .bindAll(row.id, row.orderNumber, row.orderType, row.tableId, row.tableName, row.customerName,
                  row.cashierName, row.items, row.subtotal, row.discount, row.tax, row.serviceCharge, row.grandTotal,
                  row.revisionNumber, row.deviceId, row.status, row.voidApprovalPending ? 1 : 0,
                  row.splitPaymentPending ? 1 : 0, row.createdAt, row.updatedAt)
              .exec();
    if (!mirrored)
        return mirrored;
    return transaction.commit();
}

// The order's id becomes the sale's id, orderId and sync_id alike, and remove finds the sale again
// by that orderId. The status is always 'unpaid', whatever row.status says; a missing order type
// becomes dine_in and a missing creation time becomes the present local time.
Result<void> ActiveOrderStore::listAsHeldSale(const Row &row)
{
    auto db = m_connection.open();
    if (!db)
        return db.error();
    // Written as already synced so the push cycle never sends it back.
    return (*db)
        ->prepare("INSERT OR IGNORE INTO transactions (id, orderId, orderNumber, orderType, "
                  "tableName, customerName, cashierName, device_id, items, payments, subtotal, "
                  "discount, tax, serviceCharge, grandTotal, status, mdrAmount, mdrFeeAmount, "
                  "roundingAmount, pointsRedeemed, createdAt, sync_id, sync_status, synced, "
                  "retry_count) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, '[]', ?, ?, ?, ?, ?, "
                  "'unpaid', 0, 0, 0, 0, ?, ?, 'synced', 1, 0)")
        .bindAll(row.id, row.id, row.orderNumber.value_or(QString()), row.orderType.value_or(QStringLiteral("dine_in")),
            row.tableName, row.customerName, row.cashierName.value_or(QString()), row.deviceId, row.items, row.subtotal,
            row.discount, row.tax, row.serviceCharge, row.grandTotal, row.createdAt.value_or(IsoTime::nowLocalIso()),
            row.id)
        .exec();
}

Result<void> ActiveOrderStore::remove(const QString &id)
{
    auto db = m_connection.open();
    if (!db)
        return db.error();
    sql::Transaction transaction(**db);
    if (Result<void> gone = (*db)->prepare("DELETE FROM active_orders WHERE id = ?").bindAll(id).exec(); !gone)
        return gone;
    // Only a sale that is still unpaid goes with the order: once the status has changed, for
    // example to 'completed', the sale is part of the history and must outlive the mirror row.
    if (Result<void> gone
        = (*db)->prepare("DELETE FROM transactions WHERE orderId = ? AND status = 'unpaid'").bindAll(id).exec();
        !gone)
        return gone;
    return transaction.commit();
}

Result<void> ActiveOrderStore::setSplitPaymentPending(const QString &id, bool pending)
{
    auto db = m_connection.open();
    if (!db)
        return db.error();
    // The flag is stored as 1 or 0 because locksOf and liftSplitLocksOf test for exactly 1.
    return (*db)
        ->prepare("UPDATE active_orders SET splitPaymentPending = ? WHERE id = ?")
        .bindAll(pending ? 1 : 0, id)
        .exec();
}

Result<QStringList> ActiveOrderStore::liftSplitLocksOf(const QString &deviceId)
{
    auto db = m_connection.open();
    if (!db)
        return db.error();
    // The select and the update share one transaction so that the ids answered are the rows the
    // update changes. The ids must be read first, since afterwards those rows no longer match
    // splitPaymentPending = 1.
    sql::Transaction transaction(**db);
    sql::Statement locked
        = (*db)->prepare("SELECT id FROM active_orders WHERE device_id = ? AND splitPaymentPending = 1 "
                         "ORDER BY id");
    locked.bindAll(deviceId);
    QStringList ids;
    sql::Step step = locked.step();
    for (; step == sql::Step::Row; step = locked.step())
        ids.append(locked.text(0));
    const QString error = locked.errorText();
    locked.reset();
    if (step == sql::Step::Error)
        return Error { error };
    // Nothing has been written at this point, so there is nothing to commit. A second call right
    // after a successful one ends here with an empty list.
    if (ids.isEmpty())
        return ids;
    if (Result<void> lifted = (*db)
                                  ->prepare("UPDATE active_orders SET splitPaymentPending = 0 "
                                            "WHERE device_id = ? AND splitPaymentPending = 1")
                                  .bindAll(deviceId)
                                  .exec();
        !lifted)
        return lifted.error();
    // The ids are answered only after the commit has succeeded, so a caller never hears of an
    // unlock that was not stored.
    if (Result<void> committed = transaction.commit(); !committed)
        return committed.error();
    return ids;
}

Result<void> ActiveOrderStore::setVoidApprovalPending(const QString &id, bool pending)
{
    auto db = m_connection.open();
    if (!db)
        return db.error();
    return (*db)
        ->prepare("UPDATE active_orders SET voidApprovalPending = ? WHERE id = ?")
        .bindAll(pending ? 1 : 0, id)
        .exec();
}
