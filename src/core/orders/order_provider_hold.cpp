// Holding, reloading, recalling and completing orders.
#include "orders/order_provider.h"

#include "models/order_constants.h"
#include "orders/order_sale_mapping.h"
#include "printing/multi_printer_manager.h"
#include "services/device_id_service.h"
#include "services/p2p/local_sync_service.h"
#include "services/p2p/p2p_event_processor.h"
#include "services/stock_helper.h"
#include "services/sync/api_sync_service.h"
#include "services/sync/sync_manager_service.h"
#include "store/local_database.h"
#include "store/order_revision_service.h"
#include "store/transaction_dao.h"
#include "utils/clock.h"
#include "utils/iso_time.h"
#include "utils/log.h"

#include <QPointer>
#include <QUuid>

#include <algorithm>

namespace {

// Moves orders between m_currentOrder and the held list while keeping the local store, journal,
// tables, printers, stock and API in step. holdOrder() lists the order first, then stores it, and
// only then journals, prints and deducts; m_unstoredHoldIds marks orders whose store failed so
// that loadHoldOrdersFromDb() keeps them. Recalling raises the batch number, which lets the next
// hold send just the lines of that batch. completeOrder() clears the open order at once and leaves
// the table release and the server confirmation to coroutines it does not await.
constexpr int kHeldOrderLimit = 200;

// Options without an id are left out, since stock is addressed by id. Deducting and restoring both
// use this list, so they cover the same options.
QStringList optionIdsOf(const OrderItem &item)
{
    QStringList ids;
    for (const SelectedModifier &modifier : item.modifiers) {
        if (!modifier.id.isEmpty())
            ids.append(modifier.id);
    }
    return ids;
}

// Only a missing value becomes JSON null; an empty text stays an empty string.
OrderedJson textOrNull(const std::optional<QString> &text)
{
    return text ? OrderedJson(text->toStdString()) : OrderedJson(nullptr);
}

// A line without modifiers gives null, not an empty array.
OrderedJson extrasJson(const OrderItem &item)
{
    if (item.modifiers.isEmpty())
        return nullptr;
    OrderedJson extras = OrderedJson::array();
    for (const SelectedModifier &modifier : item.modifiers) {
        OrderedJson extra = OrderedJson::object();
        extra["id"] = modifier.id.toStdString();
        extra["name"] = modifier.name.toStdString();
        extra["price"] = modifier.price;
        extras.push_back(std::move(extra));
    }
    return extras;
}

// `withOptions`: the held form, whose unit price and notes carry the options
// so a till without the catalogue can still show what was ordered.
OrderedJson lineJson(const OrderItem &item, bool withOptions)
{
    const double optionTotal = item.modifierTotal();
    // Keeps the division below defined when the quantity is zero or negative.
    const double divisor = item.quantity > 0 ? item.quantity : 1.0;
    OrderedJson line = OrderedJson::object();
    line["productId"] = item.product.id.toStdString();
    line["productName"] = item.product.name.toStdString();
    line["quantity"] = item.quantity;
    // The option total covers the whole line, so it is spread over the quantity. With price 10,
    // quantity 2 and options worth 6, the held form shows a unit price of 13 and the plain form
    // 10; the total is 26 in both.
    line["price"] = withOptions ? item.product.price + optionTotal / divisor : item.product.price;
    line["total"] = item.product.price * item.quantity + optionTotal;
    if (withOptions && !item.modifiers.isEmpty()) {
        QStringList names;
        for (const SelectedModifier &modifier : item.modifiers)
            names.append(QStringLiteral("+ ") + modifier.name);
        const QString options = names.join(QStringLiteral(", "));
        const bool hasNotes = item.notes && !item.notes->isEmpty();
        // The note "no ice" with options Cheese and Egg becomes "no ice | + Cheese, + Egg";
        // without a note only the options part is written.
        line["notes"] = (hasNotes ? *item.notes + QStringLiteral(" | ") + options : options).toStdString();
    } else {
        line["notes"] = textOrNull(item.notes);
    }
    line["extras"] = extrasJson(item);
    return line;
}

// Builds both forms of the live order. The split form uses plain lines, a zero discount and
// revision 1, and leaves out created_at entirely; the other form carries options in its lines and
// the order's own discount and batch.
OrderedJson orderJson(const Order &order, const QString &cashierName, const QString &deviceId, bool split)
{
    OrderedJson map = OrderedJson::object();
    map["id"] = order.id.toStdString();
    map["order_number"] = order.orderNumber.toStdString();
    map["order_type"] = order.orderType.toStdString();
    map["table_id"] = textOrNull(order.tableId);
    map["table_name"] = textOrNull(order.tableName);
    map["customer_name"] = textOrNull(order.customerName);
    map["cashier_name"] = cashierName.toStdString();
    OrderedJson items = OrderedJson::array();
    for (const OrderItem &item : order.items)
        items.push_back(lineJson(item, !split));
    map["items"] = std::move(items);
    map["subtotal"] = order.subtotal();
    map["discount"] = split ? 0.0 : order.orderDiscount();
    // A disabled tax or service charge is written as 0, whatever rate the order still carries.
    map["tax"] = order.taxEnabled ? order.taxAmount() : 0.0;
    map["service_charge"] = order.serviceChargeEnabled ? order.serviceChargeAmount() : 0.0;
    map["grand_total"] = order.grandTotal();
    map["revision_number"] = split ? 1 : order.currentBatch;
    map["device_id"] = deviceId.toStdString();
    map["status"] = "unpaid";
    if (!split)
        map["created_at"] = IsoTime::toLocalIso(order.createdAt).toStdString();
    return map;
}

} // namespace

// --- live-order map ------------------------------------------------------------

OrderedJson OrderProvider::activeOrderMap(const Order &order, const QString &cashierName, const QString &deviceId)
{
    return orderJson(order, cashierName, deviceId, false);
}

OrderedJson OrderProvider::splitActiveOrderMap(const Order &order, const QString &cashierName, const QString &deviceId)
{
    return orderJson(order, cashierName, deviceId, true);
}

// --- holding -------------------------------------------------------------------

QCoro::Task<bool> OrderProvider::holdOrder(QString cashierName)
{
    // The result tells whether the sale was stored, not whether every later step worked: journal,
    // print, table and push failures are logged or ignored and still give true. After a failed
    // store the result is false, yet the order remains in the held list.
    if (!m_currentOrder || m_currentOrder->items.isEmpty())
        co_return false;
    QPointer<OrderProvider> self(this);
    const Order open = *m_currentOrder;
    if (open.tableId)
        updateTableStatus(*open.tableId, TableStatus::Occupied, open.id, open.guestCount);
    const Order held = open.copyWith({ .status = QString(OrderStatuses::Hold) });
    // An older entry with the same id is taken out first, so holding again never leaves two
    // copies.
    removeHeld(held.id);
    m_holdOrders.append(held);
    setCurrentOrder(std::nullopt);
    Q_EMIT changed();

    // This is the first suspension point. The order is already in the held list and changed() has
    // been emitted, so the cashier can go on while the rest runs.
    const QString deviceId = co_await DeviceIdService::instance().getDeviceId();
    if (!self)
        co_return false;

    // The sale is stored before anything is printed or deducted: a ticket
    // in the kitchen for an order the till then forgets would be worse
    // than an order the cashier has to hold again.
    const Result<void> stored
        = TransactionDao::instance().upsert(OrderSaleMapping::toSale(held, cashierName, deviceId));
    if (!stored) {
        QIV_WARN("OrderProvider") << "Error saving unpaid transaction: " + stored.errorMessage();
        // The mark makes a reload keep the copy in memory, as the store has no current version of
        // it.
        m_unstoredHoldIds.insert(held.id);
        co_return false;
    }
    m_unstoredHoldIds.remove(held.id);

    co_await holdJournalPrintAndStock(held, cashierName);
    // The sale is already stored, so the hold counts as done even if the provider has gone.
    if (!self)
        co_return true;

    if (held.tableId) {
        const Result<void> occupied = m_tableStates.occupyForHeldOrder(
            *held.tableId, held.id, held.orderType, held.customerName, held.guestCount, held.createdAt);
        if (!occupied)
            QIV_WARN("OrderProvider") << "holdOrder: gagal update table_states: " + occupied.errorMessage();
    }
    SyncManagerService::instance().notifyLocalChange();
    const OrderedJson live = activeOrderMap(held, cashierName, deviceId);
    const bool pushed = co_await ApiSyncService::pushActiveOrder(live);
    Q_UNUSED(pushed) // a later push, pull or hold corrects the cloud
    SyncManagerService::instance().triggerPushNow();
    QIV_DEBUG("OrderProvider") << "Unpaid transaction saved & push triggered: " + held.orderNumber;
    co_return true;
}

// Runs journal, printing and stock in that order, and a failure in the journal or the print queue
// ends the flow. Stock is therefore not deducted for lines whose tickets could not be queued.
QCoro::Task<void> OrderProvider::holdJournalPrintAndStock(Order held, QString cashierName)
{
    const QString failure = QStringLiteral("Error in Revision / Print Delta Flow: ");
    const Result<bool> found = m_journal.hasOrder(held.id);
    if (!found) {
        QIV_WARN("OrderProvider") << failure + found.errorMessage();
        co_return;
    }
    // An order journalled now for the first time has sent nothing yet,
    // whatever its batch (a hold whose store failed, then recalled).
    const bool firstSave = !found.value();

    if (firstSave) {
        if (const Result<void> saved = OrderRevisionService::instance().saveInitialOrder(held); !saved) {
            QIV_WARN("OrderProvider") << failure + saved.errorMessage();
            co_return;
        }
    } else {
        QList<OrderItem> added;
        for (const OrderItem &item : held.items) {
            // Only lines of the current batch are new to the journal. After a first hold at batch
            // 1 and a recall to batch 2, the lines marked 2 are added and those marked 1 are left
            // alone.
            if (item.batchNumber == held.currentBatch)
                added.append(item);
        }
        if (!added.isEmpty()) {
            const Result<void> journalled
                = OrderRevisionService::instance().addItemsToOrder(held.id, added, cashierName);
            if (!journalled) {
                QIV_WARN("OrderProvider") << failure + journalled.errorMessage();
                co_return;
            }
            // Peers hear of the lines only once the journal has accepted them.
            peerSync().emitEvent(
                QStringLiteral("item_added"), P2PEventProcessor::buildItemAddedPayload(cashierName, added, held.id));
        }
    }

    QList<OrderItem> toSend;
    for (const OrderItem &item : held.items) {
        // For an order already journalled at batch 3, only lines marked 3 go to the kitchen. On a
        // first save all lines go, even if they are marked 1, 2 and 3.
        if (firstSave || held.currentBatch <= 1 || item.batchNumber == held.currentBatch)
            toSend.append(item);
    }
    if (toSend.isEmpty())
        co_return;
    QPointer<OrderProvider> self(this);
    // The stations get a copy holding just these lines, so earlier ones are not printed again.
    const Order batch = held.copyWith({ .items = toSend });
    const Result<void> queued = co_await MultiPrinterManager::instance().queueOrderToStations(batch);
    if (!queued) {
        QIV_WARN("OrderProvider") << failure + queued.errorMessage();
        co_return;
    }
    if (!self)
        co_return;
    // A failed deduction does not stop the other lines. If the product itself fails, its options
    // are skipped as well.
    for (const OrderItem &item : std::as_const(toSend)) {
        if (const Result<void> deducted = StockHelper::deductStock(item.product.id, item.quantity); !deducted) {
            QIV_WARN("holdOrder") << "StockHelper error for " + item.product.name + ": " + deducted.errorMessage();
            continue;
        }
        const QStringList options = optionIdsOf(item);
        if (options.isEmpty())
            continue;
        if (const Result<void> deducted = StockHelper::deductExtrasStock(options, item.quantity); !deducted)
            QIV_WARN("holdOrder") << "StockHelper error for " + item.product.name + ": " + deducted.errorMessage();
    }
}

// --- reloading -----------------------------------------------------------------

Order OrderProvider::heldOrderFromSale(const Transaction &sale, QHash<QString, QStringList> &journalIds) const
{
    // journalIds is handed on by non-const reference, so one map serves all sales of a reload and
    // changes to it can carry over to the next sale.
    Order order = OrderSaleMapping::toHeldOrder(sale, journalIds, m_tables);
    // Tax and service charge settings come from the provider as it is now, not from the stored
    // sale.
    order.taxEnabled = taxAppliesTo(order.orderType);
    order.serviceChargeEnabled = m_serviceChargeEnabled;
    order.taxRate = m_taxRate;
    order.serviceChargeRate = m_serviceChargeRate;
    order.taxMode = m_taxMode;
    order.taxName = m_taxName;
    return order;
}

QCoro::Task<void> OrderProvider::loadHoldOrdersFromDb()
{
    // Collected before the list is replaced, because these orders exist properly only in memory.
    QList<Order> unstored;
    for (const Order &held : std::as_const(m_holdOrders)) {
        if (m_unstoredHoldIds.contains(held.id))
            unstored.append(held);
    }
    const QString failure = QStringLiteral("loadHoldOrdersFromDb error: ");
    if (!database().database()) {
        QIV_WARN("OrderProvider") << failure + database().lastError();
        co_return;
    }
    // If the database or this query fails, the function returns before touching m_holdOrders, so
    // the old list survives. The query asks for no more than kHeldOrderLimit unpaid sales.
    const Result<QList<Transaction>> sales
        = TransactionDao::instance().getAll(kHeldOrderLimit, { .status = QString(TransactionStatuses::Unpaid) });
    if (!sales) {
        QIV_WARN("OrderProvider") << failure + sales.errorMessage();
        co_return;
    }
    m_holdOrders = unstored;

    QHash<QString, QStringList> journalIds;
    if (!sales.value().isEmpty()) {
        QStringList orderIds;
        for (const Transaction &sale : sales.value())
            orderIds.append(sale.orderId);
        const Result<QList<OrderJournalStore::Line>> lines = m_journal.linesOf(orderIds);
        if (!lines) {
            QIV_WARN("OrderProvider") << failure + lines.errorMessage();
            co_return;
        }
        // Several lines can share an order, product and batch, so each key holds a list of ids in
        // the order the journal returned them.
        for (const OrderJournalStore::Line &line : lines.value())
            journalIds[OrderSaleMapping::journalKey(line.orderId, line.productId, line.batchNumber)].append(line.id);
    }

    for (const Transaction &sale : sales.value()) {
        const Order held = heldOrderFromSale(sale, journalIds);
        // An order whose store failed stays as the cashier left it.
        if (m_unstoredHoldIds.contains(held.id))
            continue;
        m_holdOrders.append(held);
    }
    // Covers the kept unstored orders as well as the loaded ones, so their tables are marked
    // occupied too.
    for (const Order &held : std::as_const(m_holdOrders)) {
        if (held.tableId)
            updateTableStatus(*held.tableId, TableStatus::Occupied, held.id, std::nullopt, held.createdAt);
    }
    Q_EMIT changed();
    QIV_DEBUG("OrderProvider") << "Loaded " + QString::number(m_holdOrders.size()) + " hold orders dari SQLite.";
}

// --- recalling, discarding, voiding, clearing ---------------------------------

void OrderProvider::removeHeld(const QString &orderId)
{
    const QString id = orderId; // the argument may live inside the list being changed
    // An unknown id is a no-op. No signal is sent from here, so callers emit changed() once their
    // other changes are in place.
    m_holdOrders.removeIf([&id](const Order &held) { return held.id == id; });
}

// Raising the batch separates what was already sent from what comes next: an order held at batch 1
// returns at batch 2, and the next hold treats only lines marked 2 as new. The entry leaves the
// held list so that the order is not both held and open.
void OrderProvider::recallOrderDirect(const Order &order)
{
    // Callers usually pass an element of holdOrders(), which removeHeld() destroys.
    const Order recalled = order.copyWith(
        { .status = QString(OrderStatuses::Pending), .currentBatch = order.currentBatch + 1, .wasRecalled = true });
    removeHeld(recalled.id);
    setCurrentOrder(recalled);
    Q_EMIT changed();
}

// Gives back the stock of lines that were sent, then clears the open order. The journal decides
// what was sent; if it cannot be read, nothing is restored but the order is still cleared.
QCoro::Task<void> OrderProvider::discardRecalledOrder(Order order)
{
    const QString failure = QStringLiteral("discardRecalledOrder stock restore error: ");
    if (const Result<QSet<QString>> sent = m_journal.lineIdsOf(order.id); !sent) {
        QIV_WARN("OrderProvider") << failure + sent.errorMessage();
    } else {
        for (const OrderItem &item : std::as_const(order.items)) {
            if (!sent.value().contains(item.id))
                continue; // never sent, so never deducted
            Result<void> restored = StockHelper::restoreStock(item.product.id, item.quantity);
            const QStringList options = optionIdsOf(item);
            // Options are restored only after their product was. Unlike deduction, the first
            // failure ends the loop and leaves the remaining lines unrestored.
            if (restored && !options.isEmpty())
                restored = StockHelper::restoreExtrasStock(options, item.quantity);
            if (!restored) {
                QIV_WARN("OrderProvider") << failure + restored.errorMessage();
                break;
            }
        }
    }
    clearCurrentOrder();
    co_return;
}

// Works on the held list and the unstored mark only; the stored sale and the stock are not touched
// here.
void OrderProvider::voidHoldOrder(const QString &orderId)
{
    // The argument may refer to the id inside the entry that removeHeld() destroys, and it is
    // needed again afterwards.
    const QString id = orderId;
    removeHeld(id);
    m_unstoredHoldIds.remove(id);
    Q_EMIT changed();
}

void OrderProvider::clearCurrentOrder()
{
    setCurrentOrder(std::nullopt);
    // The delivery price overrides belong to the order being cleared and must not reach the next
    // one.
    m_deliveryPriceOverrides.reset();
    Q_EMIT changed();
}

// --- completing ----------------------------------------------------------------

void OrderProvider::completeOrder()
{
    if (!m_currentOrder)
        return;
    // A copy, because the order's id is still needed after m_currentOrder has been cleared.
    const Order order = *m_currentOrder;
    // This has to come before the table check below, or a held entry of the same order would count
    // as another user of its table.
    removeHeld(order.id);
    m_unstoredHoldIds.remove(order.id);
    if (order.tableId) {
        const QString tableId = *order.tableId;
        // Another cashier's order may still sit on the table: it stays held
        // and keeps the table.
        const bool stillUsed = std::any_of(m_holdOrders.cbegin(), m_holdOrders.cend(),
            [&tableId](const Order &held) { return held.tableId && *held.tableId == tableId; });
        if (stillUsed) {
            // The table keeps its status and is not released; only this order's unpaid sale is
            // removed.
            if (const Result<void> removed = m_unpaidSales.removeUnpaid(order.id); !removed)
                QIV_WARN("OrderProvider") << "completeOrder: gagal update SQLite/release: " + removed.errorMessage();
        } else {
            updateTableStatus(tableId, TableStatus::Available);
            // The guard is set before the background task starts, because that task lifts it at
            // its end and runs straight away up to its first suspension.
            guardTable(tableId);
            completeTableInBackground(tableId, order.id);
        }
    }
    setCurrentOrder(std::nullopt);
    m_deliveryPriceOverrides.reset();
    // Called for orders with and without a table, since the server has to learn of both.
    confirmOrderCompletion(order.id);
    Q_EMIT changed();
}

// Frees the stored table state first and removes the unpaid sale only if that worked. The API
// release follows only when both local writes succeeded.
QCoro::Task<void> OrderProvider::completeTableInBackground(QString tableId, QString orderId)
{
    const QString failure = QStringLiteral("completeOrder: gagal update SQLite/release: ");
    QPointer<OrderProvider> self(this);
    const Result<void> freed = m_tableStates.freeAfterCompletion(tableId);
    // Starting from the first result lets one check log a failure of either step.
    Result<void> removed = freed;
    if (freed)
        removed = m_unpaidSales.removeUnpaid(orderId);
    if (!removed)
        QIV_WARN("OrderProvider") << failure + removed.errorMessage();
    const bool written = freed && removed;
    if (written) {
        const bool released = co_await ApiSyncService::releaseTable(tableId, true);
        Q_UNUSED(released) // the live order is closed by the completion call as well
    }
    // The guard is lifted after success and failure alike, so a failed write does not leave the
    // table guarded.
    if (self)
        unguardTable(tableId);
}

QCoro::Task<void> OrderProvider::confirmOrderCompletion(QString orderId)
{
    QPointer<OrderProvider> self(this);
    // Recorded before the request is sent, so an interrupted or refused call leaves something to
    // retry. If recording fails, the request is made all the same.
    if (const Result<void> recorded = m_completions.record(orderId); !recorded)
        QIV_WARN("OrderProvider") << "gagal catat pending_order_completions: " + recorded.errorMessage();
    const bool confirmed = co_await ApiSyncService::completeActiveOrder(orderId);
    if (!self)
        co_return; // the record stays for the sync engine's retry
    if (!confirmed) {
        QIV_WARN("OrderProvider") << "completeActiveOrder error (akan di-retry): " + orderId + " not confirmed";
        co_return;
    }
    // The record goes only after the server has confirmed; an unconfirmed order keeps it.
    if (const Result<void> removed = m_completions.remove(orderId); !removed)
        QIV_WARN("OrderProvider") << "completeActiveOrder error (akan di-retry): " + removed.errorMessage();
}

void OrderProvider::dispose()
{
    if (m_syncSubscription)
        disconnect(m_syncSubscription);
    // Resetting the handle makes a second call do nothing.
    m_syncSubscription = {};
}
