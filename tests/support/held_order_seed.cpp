/*
 * These helpers build or write the three parts of a held order separately: the sale, its journal
 * rows and its mirror row. They are tied together only by the order id the test passes to each, so
 * a test can leave a part out or make the parts disagree. The writers report a database error as
 * false, which the test must check.
 */
#include "support/held_order_seed.h"

#include "store/database/local_database.h"
#include "store/sales/transaction_dao.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"

namespace HeldOrderSeed {

TransactionItem line(const std::optional<QString> &productId, const QString &name, double quantity, double price,
    std::optional<int> batch, std::optional<double> total)
{
    // Three at 5000 give 15000 unless a total is passed; an explicit one is stored as given, even
    // if it differs from the product.
    TransactionItem item(productId, name, quantity, price, total.value_or(price * quantity));
    item.batchNumber = batch;
    return item;
}

Transaction sale(const QString &id, const QDateTime &createdAt, QList<TransactionItem> items, double grandTotal)
{
    // The id is used for both sale and order, and journal builds the same "N-" number, so passing
    // one id to both makes them match.
    Transaction tx(id, id, QStringLiteral("N-") + id, QStringLiteral("takeaway"), QStringLiteral("Sari"),
        std::move(items), 0, 0, grandTotal, {});
    tx.status = QString(TransactionStatuses::Unpaid);
    tx.createdAt = createdAt;
    return tx;
}

bool store(LocalDatabase &database, const Transaction &sale)
{
    return TransactionDao(database).insert(sale).isOk();
}

bool journal(LocalDatabase &database, const QString &orderId, const QString &lineId, const QString &productId,
    std::optional<int> batch, const QString &status)
{
    sql::Database *db = database.database();
    if (!db)
        return false;
    // With OR IGNORE a further line for the same order keeps the head already there and still
    // counts as success, so journal can be called once per line.
    const bool head = db->prepare("INSERT OR IGNORE INTO orders (id, orderNumber, status, createdAt, updatedAt) "
                                  "VALUES (?, ?, 'active', 'x', 'x')")
                          .bindAll(orderId, QStringLiteral("N-") + orderId)
                          .exec()
                          .isOk();
    // The line is tried only if the head succeeded. Quantity 1 and price 0 are fixed, and the
    // product id serves as the name, so tests can vary only product, batch and status.
    return head
        && db->prepare("INSERT INTO order_items (id, orderId, productId, productName, kategori, qty, price, "
                       "revisionNumber, status, batchNumber) VALUES (?, ?, ?, ?, '', 1, 0, 1, ?, ?)")
               .bindAll(lineId, orderId, productId, productId, status, batch)
               .exec()
               .isOk();
}

bool mirror(LocalDatabase &database, const QString &orderId, int voidApprovalPending, int splitPaymentPending)
{
    // A second call for the same order replaces the whole row, so both flags take the new values.
    // A database that is not open, seen as a null pointer, gives false.
    sql::Database *db = database.database();
    return db
        && db->prepare("INSERT OR REPLACE INTO active_orders (id, voidApprovalPending, splitPaymentPending) "
                       "VALUES (?, ?, ?)")
               .bindAll(orderId, voidApprovalPending, splitPaymentPending)
               .exec()
               .isOk();
}

} // namespace HeldOrderSeed
