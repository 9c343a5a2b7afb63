// Holding, reloading, recalling and completing orders.
#include "orders/order_holding.h"

#include "cloud/api_sync_service.h"
#include "cloud/live_order_map.h"
#include "cloud/table_guard.h"
#include "config/device_id_service.h"
#include "models/order_constants.h"
#include "models/transaction.h"
#include "orders/order_sale_mapping.h"
#include "p2p/local_sync_service.h"
#include "p2p/p2p_event_processor.h"
#include "printing/multi_printer_manager.h"
#include "store/database/local_database.h"
#include "store/outlet/table_state_store.h"
#include "store/sales/order_journal_store.h"
#include "store/sales/order_revision_service.h"
#include "store/sales/pending_completion_store.h"
#include "store/sales/stock_helper.h"
#include "store/sales/stock_store.h"
#include "store/sales/transaction_dao.h"
#include "store/sales/unpaid_sale_store.h"
#include "sync/sync_manager_service.h"
#include "utils/log.h"

#include <QPointer>
#include <QSet>

#include <algorithm>
#include <span>

namespace {

constexpr int kHeldOrderLimit = 200;

} // namespace

OrderHolding::OrderHolding(OrderBook &book, Collaborators collaborators, QObject *parent)
    : QObject(parent), m_book(book), m_with(collaborators)
{ }

// --- holding -------------------------------------------------------------------

QCoro::Task<bool> OrderHolding::holdOrder(QString cashierName)
{
    if (!m_book.currentOrder || m_book.currentOrder->items.isEmpty())
        co_return false;
    QPointer<OrderHolding> self(this);
    const Order open = *m_book.currentOrder;
    if (open.tableId)
        m_book.updateTableStatus(*open.tableId, TableStatus::Occupied, open.id, open.guestCount);
    // An order held for the first time is the holder's, as its stored sale
    // says after a restart.
    const bool named = open.cashierName && !open.cashierName->isEmpty();
    const Order held = open.copyWith(
        { .status = QString(OrderStatuses::Hold), .cashierName = named ? *open.cashierName : cashierName });
    m_book.removeHeld(held.id);
    m_book.holdOrders.append(held);
    m_book.setCurrentOrder(std::nullopt);
    m_book.notifyChanged();

    const QString deviceId = co_await m_with.deviceIds.getDeviceId();
    if (!self)
        co_return false;

    // The sale, its journal and the stock its new lines take are written as
    // one: a hold that fails leaves nothing of itself behind (a journalled
    // line is taken as deducted when the order is paid), and the order stays
    // held here for the next try. This comes before anything is printed: a
    // ticket in the kitchen for an order the till then forgets would be
    // worse than an order the cashier has to hold again.
    HoldBatch batch;
    const Result<void> written = storeHold(held, cashierName, deviceId, batch);
    if (!written) {
        QIV_WARN("OrderProvider") << "Error saving unpaid transaction: " + written.errorMessage();
        m_book.unstoredHoldIds.insert(held.id);
        co_return false;
    }
    m_book.unstoredHoldIds.remove(held.id);
    if (!batch.added.isEmpty())
        m_with.peerSync.emitEvent(
            QStringLiteral("item_added"), P2PEventProcessor::buildItemAddedPayload(cashierName, batch.added, held.id));

    // The order is stored, so the cloud and the table still hear of it; but
    // a batch the kitchen never got is not a successful hold.
    bool sent = true;
    if (!batch.toSend.isEmpty()) {
        // The station's ticket names who sent this batch.
        const Order stations = held.copyWith({ .items = batch.toSend, .cashierName = cashierName });
        const Result<void> queued = co_await m_with.printers.queueOrderToStations(stations);
        if (!queued) {
            QIV_WARN("OrderProvider") << "Error in Revision / Print Delta Flow: " + queued.errorMessage();
            sent = false;
        }
    }
    if (!self)
        co_return sent;

    if (held.tableId) {
        const Result<void> occupied = m_with.tableStates.occupyForHeldOrder(
            *held.tableId, held.id, held.orderType, held.customerName, held.guestCount, held.createdAt);
        if (!occupied)
            QIV_WARN("OrderProvider") << "holdOrder: gagal update table_states: " + occupied.errorMessage();
    }
    m_with.sync.notifyLocalChange();
    const OrderedJson live = LiveOrderMap::of(held, cashierName, deviceId);
    const bool pushed = co_await m_with.cloud.pushActiveOrder(live);
    Q_UNUSED(pushed) // a later push, pull or hold corrects the cloud
    m_with.sync.triggerPushNow();
    QIV_DEBUG("OrderProvider") << "Unpaid transaction saved & push triggered: " + held.orderNumber;
    co_return sent;
}

Result<void> OrderHolding::storeHold(
    const Order &held, const QString &cashierName, const QString &deviceId, HoldBatch &batch)
{
    return m_with.database.inTransaction([&](sql::Database &db) -> Result<void> {
        if (const Result<void> stored = m_with.sales.upsert(OrderSaleMapping::toSale(held, cashierName, deviceId));
            !stored)
            return stored;

        const QString failure = QStringLiteral("Error in Revision / Print Delta Flow: ");
        const Result<bool> found = m_with.journalReads.hasOrder(held.id);
        if (!found) {
            QIV_WARN("OrderProvider") << failure + found.errorMessage();
            return found.error();
        }
        // An order journalled now for the first time has sent nothing yet,
        // whatever its batch (a hold whose store failed, then recalled).
        const bool firstSave = !found.value();
        if (firstSave) {
            if (const Result<void> saved = m_with.journal.saveInitialOrder(held); !saved) {
                QIV_WARN("OrderProvider") << failure + saved.errorMessage();
                return saved;
            }
        } else {
            for (const OrderItem &item : held.items) {
                if (item.batchNumber == held.currentBatch)
                    batch.added.append(item);
            }
            if (!batch.added.isEmpty()) {
                const Result<void> journalled = m_with.journal.addItemsToOrder(held.id, batch.added, cashierName);
                if (!journalled) {
                    QIV_WARN("OrderProvider") << failure + journalled.errorMessage();
                    return journalled;
                }
            }
        }

        StockStore stock(db);
        for (const OrderItem &item : held.items) {
            if (!firstSave && held.currentBatch > 1 && item.batchNumber != held.currentBatch)
                continue;
            batch.toSend.append(item);
            if (const Result<void> deducted = stock.deductSoldLine(item.product.id, item.modifierIds(), item.quantity);
                !deducted) {
                QIV_WARN("holdOrder") << "Stock error for " + item.product.name + ": " + deducted.errorMessage();
                return deducted;
            }
        }
        return {};
    });
}

// --- reloading -----------------------------------------------------------------

Order OrderHolding::withTaxSettings(Order order) const
{
    const bool remainder = OrderSaleMapping::carriesSplitRemainder(order);
    order.taxEnabled = !remainder && m_book.taxAppliesTo(order.orderType);
    order.serviceChargeEnabled = !remainder && m_book.serviceChargeEnabled;
    order.taxRate = m_book.taxRate;
    order.serviceChargeRate = m_book.serviceChargeRate;
    order.taxMode = m_book.taxMode;
    order.taxName = m_book.taxName;
    return order;
}

QCoro::Task<void> OrderHolding::loadHoldOrdersFromDb()
{
    QList<Order> unstored;
    for (const Order &held : std::as_const(m_book.holdOrders)) {
        if (m_book.unstoredHoldIds.contains(held.id))
            unstored.append(held);
    }
    const QString failure = QStringLiteral("loadHoldOrdersFromDb error: ");
    if (!m_with.database.database()) {
        QIV_WARN("OrderProvider") << failure + m_with.database.lastError();
        co_return;
    }
    const Result<QList<Transaction>> sales
        = m_with.sales.getAll(kHeldOrderLimit, { .status = QString(TransactionStatuses::Unpaid) }, m_heldSales);
    if (!sales) {
        QIV_WARN("OrderProvider") << failure + sales.errorMessage();
        co_return;
    }
    m_book.holdOrders = unstored;

    // Journal rows by order, in journal order.
    QList<OrderJournalStore::Line> journalLines;
    QHash<QString, std::span<const OrderJournalStore::Line>> journalOf;
    QHash<QString, int> salesOfOrder;
    salesOfOrder.reserve(sales.value().size());
    if (!sales.value().isEmpty()) {
        QStringList orderIds;
        for (const Transaction &sale : sales.value()) {
            orderIds.append(sale.orderId);
            ++salesOfOrder[sale.orderId];
        }
        Result<QList<OrderJournalStore::Line>> lines = m_with.journalReads.linesOf(orderIds);
        if (!lines) {
            QIV_WARN("OrderProvider") << failure + lines.errorMessage();
            co_return;
        }
        journalLines = std::move(lines.value());
        journalOf = OrderJournalStore::runsByOrder(journalLines);
    }

    // A held order is built again only when its sale, its journal rows or
    // the table its name points at changed since the last reload. Sales
    // sharing one order id draw line ids from one journal, so they are
    // always built afresh, in order.
    QHash<QString, BuiltHeldOrder> built;
    built.reserve(sales.value().size());
    QHash<QString, QStringList> journalIds;
    QSet<QString> journalled;
    for (const Transaction &sale : sales.value()) {
        const std::span<const OrderJournalStore::Line> journal = journalOf.value(sale.orderId);
        const std::optional<QString> foundByName = OrderSaleMapping::tableFoundByName(sale, m_book.tables);
        const bool ownJournal = salesOfOrder.value(sale.orderId) == 1;
        const auto before = m_builtHeldOrders.constFind(sale.id);
        const bool unchanged = ownJournal && before != m_builtHeldOrders.cend() && before->sale == sale
            && std::ranges::equal(before->journal, journal) && before->tableFoundByName == foundByName;
        const Order order = unchanged ? withTaxSettings(before->order) : [&] {
            if (!journalled.contains(sale.orderId)) {
                journalled.insert(sale.orderId);
                for (const OrderJournalStore::Line &line : journal) {
                    journalIds[OrderSaleMapping::journalKey(
                                   line.orderId, QString::fromStdString(line.productId), line.batchNumber)]
                        .append(line.id);
                }
            }
            const Order mapped = OrderSaleMapping::toHeldOrder(sale, journalIds, m_book.tables);
            // A line without a journal row gets a new id on every build;
            // such an order is not kept for the next reload.
            const bool journalIdsOnly
                = std::all_of(mapped.items.cbegin(), mapped.items.cend(), [&](const OrderItem &item) {
                      return std::any_of(journal.begin(), journal.end(),
                          [&](const OrderJournalStore::Line &line) { return line.id == item.id; });
                  });
            if (ownJournal && journalIdsOnly)
                built.emplace(sale.id,
                    BuiltHeldOrder {
                        sale, QList<OrderJournalStore::Line>(journal.begin(), journal.end()), foundByName, mapped });
            return withTaxSettings(mapped);
        }();
        if (unchanged)
            built.emplace(sale.id, std::move(m_builtHeldOrders.find(sale.id).value()));
        // An order whose store failed stays as the cashier left it.
        if (m_book.unstoredHoldIds.contains(order.id))
            continue;
        m_book.holdOrders.append(order);
    }
    m_builtHeldOrders = std::move(built);
    for (const Order &held : std::as_const(m_book.holdOrders)) {
        if (held.tableId)
            m_book.updateTableStatus(*held.tableId, TableStatus::Occupied, held.id, std::nullopt, held.createdAt);
    }
    m_book.notifyChanged();
    QIV_DEBUG("OrderProvider") << "Loaded " + QString::number(m_book.holdOrders.size()) + " hold orders dari SQLite.";
}

// --- recalling, discarding, voiding, clearing ---------------------------------

void OrderHolding::recallOrderDirect(const Order &order)
{
    // Callers usually pass an element of holdOrders(), which m_book.removeHeld() destroys.
    const Order recalled = order.copyWith(
        { .status = QString(OrderStatuses::Pending), .currentBatch = order.currentBatch + 1, .wasRecalled = true });
    m_book.removeHeld(recalled.id);
    m_book.setCurrentOrder(recalled);
    m_book.notifyChanged();
}

QCoro::Task<void> OrderHolding::discardRecalledOrder(Order order)
{
    restoreSentStock(order.id, order.items, QStringLiteral("discardRecalledOrder stock restore error: "));
    clearCurrentOrder();
    co_return;
}

void OrderHolding::restoreSentStock(const QString &orderId, const QList<OrderItem> &lines, const QString &failure)
{
    const Result<QSet<QString>> sent = m_with.journalReads.stockTakenLineIdsOf(orderId);
    if (!sent) {
        QIV_WARN("OrderProvider") << failure + sent.errorMessage();
        return;
    }
    for (const OrderItem &item : lines) {
        // A line this till never journalled, or journalled from a peer's
        // event, was never deducted here: it is unsent, or the till that
        // sent it took its stock.
        if (!sent.value().contains(item.id))
            continue;
        Result<void> restored = m_with.stock.restoreStock(item.product.id, item.quantity);
        const QStringList options = item.modifierIds();
        if (restored && !options.isEmpty())
            restored = m_with.stock.restoreExtrasStock(options, item.quantity);
        if (!restored) {
            QIV_WARN("OrderProvider") << failure + restored.errorMessage();
            break;
        }
    }
}

const Order *OrderHolding::orderKeepingTable(const QString &tableId, const QString &leavingId) const
{
    for (const Order &held : std::as_const(m_book.holdOrders)) {
        if (held.id != leavingId && held.tableId == tableId)
            return &held;
    }
    // A held order of the table recalled into the cart keeps it as well.
    const std::optional<Order> &open = m_book.currentOrder;
    if (open && open->id != leavingId && open->tableId == tableId)
        return &*open;
    return nullptr;
}

QCoro::Task<void> OrderHolding::freeTableAfterVoid(QString tableId, QString voidedOrderId)
{
    QPointer<OrderHolding> self(this);
    const QString failure = QStringLiteral("void: gagal update meja ") + tableId + QStringLiteral(": ");
    if (const Order *remaining = orderKeepingTable(tableId, voidedOrderId)) {
        // The table is shared: it now belongs to the order left on it, and
        // the cloud must not hear of a release that would close that order.
        const QString remainingId = remaining->id;
        m_book.updateTableStatus(tableId, TableStatus::Occupied, remainingId, remaining->guestCount);
        m_book.notifyChanged();
        if (const Result<void> written = m_with.tableStates.occupy(tableId, remainingId); !written)
            QIV_WARN("OrderProvider") << failure + written.errorMessage();
        co_return;
    }
    m_book.updateTableStatus(tableId, TableStatus::Available);
    m_with.guard.hold(tableId);
    m_book.notifyChanged();
    if (const Result<void> freed = m_with.tableStates.free(tableId); !freed) {
        QIV_WARN("OrderProvider") << failure + freed.errorMessage();
    } else {
        // Only this till's own void is final here; any other order the cloud
        // keeps on the table stays open.
        const bool released = co_await m_with.cloud.releaseTable(tableId, false);
        if (!released)
            QIV_INFO("OrderProvider") << "Table " + tableId + " not released in the cloud (offline?)";
    }
    if (self)
        m_with.guard.releaseIfHeld(tableId);
}

void OrderHolding::voidHoldOrder(const QString &orderId)
{
    const QString id = orderId;
    m_book.removeHeld(id);
    m_book.unstoredHoldIds.remove(id);
    m_book.notifyChanged();
}

void OrderHolding::clearCurrentOrder()
{
    m_book.setCurrentOrder(std::nullopt);
    m_book.deliveryPriceOverrides.reset();
    m_book.notifyChanged();
}

// --- completing ----------------------------------------------------------------

void OrderHolding::completeOrder()
{
    if (!m_book.currentOrder)
        return;
    completeOrderOf(*m_book.currentOrder, true);
}

void OrderHolding::completeOrder(const QString &orderId)
{
    if (m_book.currentOrder && m_book.currentOrder->id == orderId) {
        completeOrderOf(*m_book.currentOrder, true);
        return;
    }
    const auto held = std::find_if(m_book.holdOrders.cbegin(), m_book.holdOrders.cend(),
        [&orderId](const Order &order) { return order.id == orderId; });
    if (held != m_book.holdOrders.cend()) {
        completeOrderOf(*held, false);
        return;
    }
    // Known to neither list (paid from a page that built it itself): the
    // cloud still has to hear that it is done.
    confirmOrderCompletion(orderId);
}

void OrderHolding::completeOrderOf(Order order, bool isOpenOrder)
{
    m_book.removeHeld(order.id);
    m_book.unstoredHoldIds.remove(order.id);
    if (order.tableId) {
        const QString tableId = *order.tableId;
        // Another cashier's order may still sit on the table: it stays held
        // and keeps the table.
        const auto remaining = std::find_if(m_book.holdOrders.cbegin(), m_book.holdOrders.cend(),
            [&tableId](const Order &held) { return held.tableId && *held.tableId == tableId; });
        if (remaining != m_book.holdOrders.cend()) {
            // The table now belongs to the order left on it, not the completed one.
            const QString remainingId = remaining->id;
            m_book.updateTableStatus(tableId, TableStatus::Occupied, remainingId, remaining->guestCount);
            Result<void> written = m_with.tableStates.occupy(tableId, remainingId);
            if (written)
                written = m_with.unpaidSales.removeUnpaid(order.id);
            if (!written)
                QIV_WARN("OrderProvider") << "completeOrder: gagal update SQLite/release: " + written.errorMessage();
        } else {
            m_book.updateTableStatus(tableId, TableStatus::Available);
            m_with.guard.hold(tableId);
            completeTableInBackground(tableId, order.id);
        }
    }
    if (isOpenOrder) {
        m_book.setCurrentOrder(std::nullopt);
        m_book.deliveryPriceOverrides.reset();
    }
    confirmOrderCompletion(order.id);
    m_book.notifyChanged();
}

QCoro::Task<void> OrderHolding::completeTableInBackground(QString tableId, QString orderId)
{
    const QString failure = QStringLiteral("completeOrder: gagal update SQLite/release: ");
    QPointer<OrderHolding> self(this);
    const Result<void> freed = m_with.tableStates.freeAfterCompletion(tableId);
    Result<void> removed = freed;
    if (freed)
        removed = m_with.unpaidSales.removeUnpaid(orderId);
    if (!removed)
        QIV_WARN("OrderProvider") << failure + removed.errorMessage();
    const bool written = freed && removed;
    if (written) {
        const bool released = co_await m_with.cloud.releaseTable(tableId, true);
        Q_UNUSED(released) // the live order is closed by the completion call as well
    }
    if (self)
        m_with.guard.releaseIfHeld(tableId);
}

QCoro::Task<void> OrderHolding::confirmOrderCompletion(QString orderId)
{
    QPointer<OrderHolding> self(this);
    if (const Result<void> recorded = m_with.completions.record(orderId); !recorded)
        QIV_WARN("OrderProvider") << "gagal catat pending_order_completions: " + recorded.errorMessage();
    const bool confirmed = co_await m_with.cloud.completeActiveOrder(orderId);
    if (!self)
        co_return; // the record stays for the sync engine's retry
    if (!confirmed) {
        QIV_WARN("OrderProvider") << "completeActiveOrder error (akan di-retry): " + orderId + " not confirmed";
        co_return;
    }
    if (const Result<void> removed = m_with.completions.remove(orderId); !removed)
        QIV_WARN("OrderProvider") << "completeActiveOrder error (akan di-retry): " + removed.errorMessage();
}
