/*
 * Journals what an order sends as append-only deltas: every save, addition or cancellation gets a
 * revision number, one log row and its own line rows, and rows already sent are not edited. The
 * three public methods each open a transaction and hand its connection to the helpers, which pass
 * the first failure back up so that nothing is half written. An order has to be saved before it
 * can be added to or cancelled from, since both look up its head row. For example, a save is
 * revision 1, two lines added later both carry revision 2, and voiding one of them is revision 3.
 */
#include "store/sales/order_revision_service.h"
#include "utils/new_id.h"

#include "models/transaction_json.h"
#include "store/database/local_database.h"
#include "store/sales/stock_helper.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "utils/iso_time.h"
#include "utils/json_util.h"
#include "utils/log.h"

#include <QUuid>

namespace {

// Runs on the caller's connection, so the log row stands or falls with the revision it describes.
// `now` is passed in to give it the same time as the head row.
Result<void> insertLog(sql::Database &db, const QString &orderId, int revision, const char *type, const QString &now)
{
    return db
        .prepare(
            "INSERT INTO order_revision_logs (id, orderId, revisionNumber, type, createdAt) VALUES (?, ?, ?, ?, ?)")
        .bindAll(newId(), orderId, revision, type, now)
        .exec();
}

// The line's option ids as a JSON array, so a later void can be checked
// against what the line carried.
QString optionIdsText(const OrderItem &item)
{
    // Started as an array on purpose: a line without options then stores an empty list, not a JSON
    // null.
    OrderedJson ids = OrderedJson::array();
    for (const QString &id : item.modifierIds())
        ids.push_back(JsonUtil::toStd(id));
    return JsonUtil::dumpString(ids);
}

// The row's key is the item's own id, not a new one, because cancelItem() later finds the line by
// it. A repeated id therefore fails the insert, and with it the whole transaction.
Result<void> insertSentLine(sql::Database &db, const QString &orderId, const OrderItem &item, int revision,
    const std::optional<QString> &batchCashierName, OrderRevisionService::Stock stock)
{
    // The column is NOT NULL; lines rebuilt from a stored sale carry no category.
    QString kategori = item.product.categoryName.value_or(QString());
    // Catches both a missing category and one that is present but null; an empty, non-null string
    // is what satisfies the column.
    if (kategori.isNull())
        kategori = QStringLiteral("");
    return db
        .prepare("INSERT INTO order_items (id, orderId, productId, productName, kategori, qty, price, revisionNumber, "
                 "parentItemId, status, isPrinted, isVoidPrinted, batchNumber, batchCashierName, batchCreatedAt, "
                 "stockTaken, extraIds) VALUES (?, ?, ?, ?, ?, ?, ?, ?, NULL, 'active', 0, 0, ?, ?, ?, ?, ?)")
        .bindAll(item.id, orderId, item.product.id, item.product.name, kategori, item.quantity, item.product.price,
            revision, item.batchNumber, batchCashierName,
            item.batchCreatedAt
                ? std::optional<QString>(TransactionJson::isoText(*item.batchCreatedAt, item.batchCreatedAtText))
                : std::nullopt,
            stock == OrderRevisionService::Stock::TakenHere ? 1 : 0, optionIdsText(item))
        .exec();
}

// Stops at the first line that fails and leaves undoing the earlier ones to the caller's
// transaction. An empty list succeeds.
Result<void> insertSentLines(sql::Database &db, const QString &orderId, const QList<OrderItem> &items, int revision,
    const std::optional<QString> &batchCashierName,
    OrderRevisionService::Stock stock = OrderRevisionService::Stock::TakenHere)
{
    for (const OrderItem &item : items) {
        if (auto done = insertSentLine(db, orderId, item, revision, batchCashierName, stock); !done)
            return done;
    }
    return {};
}

// The order's current revision, or "Order tidak ditemukan".
Result<int> currentRevision(sql::Database &db, const QString &orderId)
{
    sql::Statement statement = db.prepare("SELECT revisionNumber FROM orders WHERE id = ?");
    statement.bindAll(orderId);
    switch (statement.step()) {
    case sql::Step::Row:
        return statement.integer(0);
    // No row means the order was never saved, which is told apart from a database error by its own
    // message.
    case sql::Step::Done:
        return Result<int>::failure(QStringLiteral("Order tidak ditemukan"));
    case sql::Step::Error:
        break;
    }
    return Result<int>::failure(statement.errorText());
}

// Moves the order to its next revision and logs why; the new number.
Result<int> raiseRevision(sql::Database &db, const QString &orderId, const char *type, const QString &now)
{
    // Read first because an UPDATE that matches no row still succeeds: without this an unknown
    // order would go unnoticed. Read and write must share one transaction so the number can't move
    // in between.
    auto current = currentRevision(db, orderId);
    if (!current)
        return current;
    const int next = *current + 1;
    auto done = db.prepare("UPDATE orders SET revisionNumber = ?, updatedAt = ? WHERE id = ?")
                    .bindAll(next, now, orderId)
                    .exec();
    // `done` holds the first failure: the log is written only after the head row moved, and one
    // check below covers both.
    if (done)
        done = insertLog(db, orderId, next, type, now);
    if (!done)
        return done.error();
    return next;
}

// What a cancellation copies from the line it cancels, so the void shows the name, category and
// price as they were sent, even if the product has changed since.
struct SentLine
{
    QString productId;
    QString productName;
    QString kategori;
    double price = 0;
    // Decides whether cancelling the line gives stock back on this till.
    bool stockTaken = true;
};

Result<SentLine> readSentLine(sql::Database &db, const QString &itemId)
{
    sql::Statement statement
        = db.prepare("SELECT productId, productName, kategori, price, stockTaken FROM order_items WHERE id = ?");
    statement.bindAll(itemId);
    switch (statement.step()) {
    case sql::Step::Row:
        return SentLine { statement.text(0), statement.text(1), statement.text(2), statement.real(3),
            statement.integer(4) != 0 };
    case sql::Step::Done:
        return Result<SentLine>::failure(QStringLiteral("Item tidak ditemukan"));
    case sql::Step::Error:
        break;
    }
    return Result<SentLine>::failure(statement.errorText());
}

} // namespace

// Both are kept as references, so they must outlive the service.
OrderRevisionService::OrderRevisionService(LocalDatabase &database, StockHelper &stock)
    : m_database(database), m_stock(stock)
{ }

Result<void> OrderRevisionService::saveInitialOrder(const Order &order)
{
    const QString now = IsoTime::nowLocalIso();
    // The column is NOT NULL; an order held before its number came has none yet.
    const QString number = order.orderNumber.isNull() ? QStringLiteral("") : order.orderNumber;
    // Head row first, then its log, then the lines, all at revision 1. The lines take the default
    // stock mark, TakenHere: an initial save is this till's own.
    auto done = m_database.inTransaction([&](sql::Database &db) -> Result<void> {
        auto inserted = db.prepare("INSERT INTO orders (id, orderNumber, tableNumber, status, revisionNumber, "
                                   "createdAt, updatedAt) VALUES (?, ?, ?, 'active', 1, ?, ?)")
                            .bindAll(order.id, number, order.tableName.value_or(QStringLiteral("")), now, now)
                            .exec();
        if (inserted)
            inserted = insertLog(db, order.id, 1, "create", now);
        if (!inserted)
            return inserted;
        return insertSentLines(db, order.id, order.items, 1, order.cashierName);
    });
    if (!done)
        return done;
    // Reached only after the transaction succeeded, so the message never reports an order that was
    // not stored.
    QIV_DEBUG("RevisionService") << "Order " + order.id + " disimpan sbg Revision 1.";
    return {};
}

Result<void> OrderRevisionService::addItemsToOrder(
    const QString &orderId, const QList<OrderItem> &items, const QString &batchCashierName, Stock stock)
{
    const QString now = IsoTime::nowLocalIso();
    auto done = m_database.inTransaction([&](sql::Database &db) -> Result<void> {
        // One revision covers the whole batch, however many lines it has; an empty list still
        // raises it.
        auto revision = raiseRevision(db, orderId, "add", now);
        if (!revision)
            return revision.error();
        return insertSentLines(db, orderId, items, *revision, batchCashierName, stock);
    });
    if (!done)
        return done;
    QIV_DEBUG("RevisionService") << "Item tambahan disimpan sbg ADD Delta (Order " + orderId + ").";
    return {};
}

Result<void> OrderRevisionService::cancelItem(
    const QString &orderId, const QString &itemId, const QStringList &extraIds, double quantity)
{
    const QString now = IsoTime::nowLocalIso();
    auto done = m_database.inTransaction([&](sql::Database &db) -> Result<void> {
        // Looked up before the revision is raised, so an unknown line ends here with nothing
        // written.
        auto line = readSentLine(db, itemId);
        if (!line)
            return line.error();
        auto revision = raiseRevision(db, orderId, "cancel", now);
        if (!revision)
            return revision.error();
        // The sent line keeps its quantity; this row records the cancelled part as a positive
        // number and points at it through parentItemId. Cancelling 1 of 3 leaves the line at 3
        // beside a 'cancelled' row of 1.
        auto inserted = db.prepare("INSERT INTO order_items (id, orderId, productId, productName, kategori, qty, "
                                   "price, revisionNumber, parentItemId, status, isPrinted, isVoidPrinted) "
                                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 'cancelled', 0, 0)")
                            .bindAll(newId(), orderId, line->productId, line->productName, line->kategori, quantity,
                                line->price, *revision, itemId)
                            .exec();
        if (!inserted)
            return inserted;

        // Stock this till never took (a line a peer sent) is not its to
        // give back.
        if (!line->stockTaken)
            return {};
        // Stock failures are logged by the helper and never undo the
        // cancellation; on this transaction they commit together with it.
        (void)m_stock.restoreStock(line->productId, quantity, &db);
        // The ids come from the caller, not from the line's stored extraIds, and each goes back
        // for the same cancelled quantity.
        if (!extraIds.isEmpty())
            (void)m_stock.restoreExtrasStock(extraIds, quantity, &db);
        return {};
    });
    if (!done)
        return done;
    QIV_DEBUG("RevisionService")
        << QStringLiteral("Void Delta disimpan %1 x tsb (Order %2).").arg(QString::number(quantity), orderId);
    return {};
}
