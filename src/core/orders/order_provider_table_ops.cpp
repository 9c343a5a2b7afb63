// Moving, merging, joining, splitting, clearing and freeing floor tables.
#include "orders/order_provider.h"
#include "utils/new_id.h"

#include "models/order_constants.h"
#include "orders/order_sale_mapping.h"
#include "services/device_id_service.h"
#include "services/sync/api_sync_service.h"
#include "services/sync/sync_manager_service.h"
#include "store/local_database.h"
#include "store/order_revision_service.h"
#include "store/transaction_dao.h"
#include "utils/iso_time.h"
#include "utils/log.h"

#include <QPointer>
#include <QUuid>

namespace {

// Changes which orders sit on which floor table, in memory, in the local database and in the
// cloud. Move, merge and split share one shape: an in-memory step fills a small record (TableMove,
// TableMerge, TableSplit), and a coroutine then uses that record to write the rest. Affected
// tables are guarded while the slower steps run and unguarded when they end. The cloud has a veto
// over a move or a split, which are then undone from the record; for merging, clearing and freeing
// its answer is only logged or dropped. After a wait, a QPointer check comes before members are
// used again.
const QString kCashierFallback = QStringLiteral("Kasir");

void notifyLocalChange()
{
    SyncManagerService::instance().notifyLocalChange();
}

} // namespace

// Everything a move needs to undo itself.
struct OrderProvider::TableMove
{
    // On entry only the ids of source and target are set; applyMoveInMemory replaces both with
    // full copies taken before the change, and the rollback puts these back.
    RestaurantTable source;
    RestaurantTable target;
    std::optional<QString> orderId; // the source's active order
    std::optional<Order> openOrder; // when it sat on the source
    QList<QPair<qsizetype, Order>> heldOrders; // with their positions
    QStringList movedSaleIds; // the unpaid sales re-pointed in the database
};

// What persistMerge needs to know about the in-memory merge. Either repointedIds is filled, when
// at least one table had no order, or mergedId and removedId are set together, when both had one.
struct OrderProvider::TableMerge
{
    QString sourceTableId;
    QString targetTableId;
    QString sourceName;
    QString targetName;
    QStringList repointedIds; // orders moved over when one side had none
    std::optional<QString> mergedId; // the target's order that took the source's lines
    std::optional<QString> removedId; // the source's order that was taken in
};

// Carries a split from the request to storage. The source fields keep the state before the split
// for undoSplitInMemory, while remaining and moved hold the divided lines.
struct OrderProvider::TableSplit
{
    QString cashierName;
    QString sourceTableId;
    QString targetTableId;
    QString targetTableName;
    SplitRequest request;
    QString sourceName;
    // Empty until applySplitInMemory copies in the held order as it was before any line moved.
    Order source { QString(), QString(), {}, QString() };
    qsizetype sourcePosition = 0;
    std::optional<RestaurantTable> sourceTable;
    QList<OrderItem> remaining;
    QList<OrderItem> moved;
    // Set by splitTable once the order number is known; persistSplit reads it without a check, so
    // it must be filled before that call.
    std::optional<Order> newOrder;
};

// Answers a pointer into m_tables, or null for an unknown id. The pointer holds only until the
// list is changed or replaced, so look the table up again after a wait.
RestaurantTable *OrderProvider::findTable(const QString &tableId)
{
    for (RestaurantTable &table : m_tables) {
        if (table.id == tableId)
            return &table;
    }
    return nullptr;
}

// Held orders win over the open order, and among held orders the earliest in the list wins. The
// answer is a copy, so it stays usable after the lists change, but edits to it do not reach them.
std::optional<Order> OrderProvider::firstOrderOnTable(const QString &tableId) const
{
    for (const Order &held : m_holdOrders) {
        if (held.tableId == tableId)
            return held;
    }
    if (m_currentOrder && m_currentOrder->tableId == tableId)
        return m_currentOrder;
    return std::nullopt;
}

// The stored form of a held order as its own cashier holds it: every line
// keeps the cashier of its own batch.
Transaction OrderProvider::storedFormOf(const Order &order, const QString &deviceId) const
{
    return OrderSaleMapping::toSale(
        order, order.cashierName.value_or(QString()), deviceId, OrderSaleMapping::Form::HeldAsOwn);
}

// --- move ---------------------------------------------------------------------

bool OrderProvider::applyMoveInMemory(TableMove &move)
{
    // Both tables are looked up before anything is written, so an unknown id on either side leaves
    // the state untouched.
    RestaurantTable *source = findTable(move.source.id);
    RestaurantTable *target = findTable(move.target.id);
    if (!source || !target)
        return false;
    // The copies must be taken before the two assignments below, which build the new rows from
    // them and would otherwise lose the values a rollback needs.
    move.source = *source;
    move.target = *target;
    move.orderId = source->activeOrderId;

    *target = move.target.copyWith(TableStatus::Occupied,
        { .activeOrderId = std::optional<QString>(move.source.activeOrderId),
            .guestCount = std::optional<int>(move.source.guestCount),
            .occupiedSince = std::optional<QDateTime>(move.source.occupiedSince) });
    *source = move.source.copyWith(TableStatus::Available,
        { .activeOrderId = std::optional<QString>(),
            .guestCount = std::optional<int>(),
            .occupiedSince = std::optional<QDateTime>() });

    // For a source table named A1 the note reads "[Pindah dari A1]"; it is added to the customer
    // name of the orders that move.
    const QString note = QStringLiteral("[Pindah dari ") + move.source.name + QLatin1Char(']');
    const Order::Changes toTarget { .tableId = std::optional<QString>(move.target.id),
        .tableName = std::optional<QString>(move.target.name) };
    if (m_currentOrder && m_currentOrder->tableId == move.source.id) {
        // The unchanged order is saved first, so a rollback also removes the note and not just the
        // table change.
        move.openOrder = m_currentOrder;
        Order::Changes changes = toTarget;
        changes.customerName = std::optional<QString>(appendNote(m_currentOrder->customerName, note));
        m_currentOrder = m_currentOrder->copyWith(changes);
    }
    // Positions are recorded in ascending order. The rollback relies on this when it reinserts
    // several missing orders, since each earlier one is back before the next position is used.
    for (qsizetype i = 0; i < m_holdOrders.size(); ++i) {
        if (m_holdOrders[i].tableId != move.source.id)
            continue;
        move.heldOrders.append({ i, m_holdOrders[i] });
        Order::Changes changes = toTarget;
        changes.customerName = std::optional<QString>(appendNote(m_holdOrders[i].customerName, note));
        m_holdOrders[i] = m_holdOrders[i].copyWith(changes);
    }
    Q_EMIT changed();
    return true;
}

// Changes memory at once, so the interface shows the move without waiting, then lets finishMove
// confirm or undo it. Answers true only when the move stands.
QCoro::Task<bool> OrderProvider::moveTable(QString fromTableId, QString toTableId)
{
    TableMove move;
    move.source.id = fromTableId;
    move.target.id = toTableId;
    if (!applyMoveInMemory(move))
        co_return false;

    // Guards are taken after the in-memory step has succeeded, so the early return above has none
    // to release.
    guardTable(fromTableId);
    guardTable(toTableId);
    QPointer<OrderProvider> self(this);
    const bool stands = co_await finishMove(move);
    if (!self)
        co_return stands;
    unguardTable(fromTableId);
    unguardTable(toTableId);
    co_return stands;
}

// The record is taken by value and lives in this coroutine. The sale ids that writeMove adds to it
// are therefore the ones rollBackMove sees, and the caller's copy does not get them.
QCoro::Task<bool> OrderProvider::finishMove(TableMove move)
{
    QPointer<OrderProvider> self(this);
    const QString from = move.source.id;
    const QString to = move.target.id;

    // The database goes before the cloud, so a failed local write ends the move before the cloud
    // has been asked for anything.
    const Result<void> written = writeMove(move);
    if (!written) {
        QIV_WARN("OrderProvider") << QStringLiteral("moveTable error: ") + written.errorMessage();
        // movedSaleIds is still empty after a failed write, so this rollback re-points no sales.
        rollBackMove(move);
        SyncManagerService::instance().triggerPullNow();
        co_return false;
    }

    const bool released = co_await ApiSyncService::releaseTable(from, false);
    if (!self)
        co_return false;
    // A move needs the cloud to confirm the release, unlike a merge, which only logs the answer.
    // Offline, the move is therefore undone.
    if (!released) {
        QIV_WARN("OrderProvider") << "moveTable: release meja asal gagal, batalkan pindah";
        rollBackMove(move);
        co_return false;
    }
    // A table moved without an active order has nothing to claim the target with, so the release
    // alone completes the move.
    if (!move.orderId) {
        QIV_DEBUG("OrderProvider") << QStringLiteral("moveTable: ") + from + " → " + to + " OK";
        co_return true;
    }

    QString cashier = kCashierFallback;
    // Memory already has the orders on the target, so this finds the moved order there. A missing
    // or empty cashier name leaves the fallback in place.
    const std::optional<Order> first = firstOrderOnTable(to);
    if (first && first->cashierName && !first->cashierName->isEmpty())
        cashier = *first->cashierName;
    const QVariantMap claim = co_await ApiSyncService::claimTable(*move.orderId, to, cashier, false);
    if (!self)
        co_return false;
    // An answer without a success entry reads as false and so counts as a refusal.
    if (claim.value(QStringLiteral("success")).toBool()) {
        QIV_DEBUG("OrderProvider") << QStringLiteral("moveTable: ") + from + " → " + to + " OK";
        co_return true;
    }
    QIV_WARN("OrderProvider") << QStringLiteral("moveTable: claim meja tujuan gagal (")
            + claim.value(QStringLiteral("message")).toString() + ") — rollback";
    // Local state goes back first. The source has already been released in the cloud by now, so it
    // also has to be claimed again for the same order.
    rollBackMove(move);
    const QVariantMap reclaimed = co_await ApiSyncService::claimTable(*move.orderId, from, cashier, false);
    Q_UNUSED(reclaimed) // best effort: the pull below settles what the cloud holds
    if (!self)
        co_return false;
    SyncManagerService::instance().triggerPullNow();
    co_return false;
}

namespace {

// The active order is passed separately from the table, so the caller chooses which id goes with
// the row. The values are matched by position: occupiedSince comes before guestCount.
TableStateStore::TableSide sideOf(const RestaurantTable &table, const std::optional<QString> &activeOrderId)
{
    return { table.id, table.name, table.status, activeOrderId, table.occupiedSince, table.guestCount };
}

} // namespace

Result<void> OrderProvider::writeMove(TableMove &move)
{
    // All of the move or none of it reaches the file.
    const Result<QStringList> moved
        = m_tableStates.writeMove(sideOf(move.source, move.orderId), sideOf(move.target, move.target.activeOrderId));
    if (!moved)
        return Error { moved.errorMessage() };
    // Kept so that a revert touches just the sales this move changed and not others that belong to
    // the target.
    move.movedSaleIds = moved.value();
    return {};
}

Result<void> OrderProvider::revertMove(const TableMove &move)
{
    // Both rows go back to what they were, whatever the source's status was,
    // and only the sales this move re-pointed go back to the source.
    return m_tableStates.revertMove(
        sideOf(move.source, move.orderId), sideOf(move.target, move.target.activeOrderId), move.movedSaleIds);
}

// Undoes a move in memory, announces it, then reverts the database. It can run after waits, so it
// matches tables and orders by id and does not assume that the lists are as the move left them.
void OrderProvider::rollBackMove(const TableMove &move)
{
    if (RestaurantTable *source = findTable(move.source.id))
        *source = move.source;
    if (RestaurantTable *target = findTable(move.target.id))
        *target = move.target;
    // Another order may have been opened during the waits; it must not be overwritten by the saved
    // one.
    if (move.openOrder && m_currentOrder && m_currentOrder->id == move.openOrder->id)
        m_currentOrder = move.openOrder;
    for (const auto &[position, order] : move.heldOrders) {
        bool replaced = false;
        for (Order &held : m_holdOrders) {
            if (held.id == order.id) {
                held = order;
                replaced = true;
            }
        }
        // The position is capped at the list's end because the list may have shrunk: an order
        // saved at position 3 goes in at 2 when two orders are left. Inserting beyond the end is
        // not allowed.
        if (!replaced)
            m_holdOrders.insert(std::min(position, m_holdOrders.size()), order);
    }
    Q_EMIT changed();
    // A failed revert is only logged, as the callers have no further step to fall back on.
    if (const Result<void> reverted = revertMove(move); !reverted)
        QIV_WARN("OrderProvider") << QStringLiteral("moveTable: revert gagal (diabaikan): ") + reverted.errorMessage();
}

// --- merge --------------------------------------------------------------------

bool OrderProvider::applyMergeInMemory(TableMerge &merge)
{
    // The target must be known, while an unknown source is accepted and merely gets the general
    // name "Meja" in the notes.
    const RestaurantTable *target = findTable(merge.targetTableId);
    if (!target)
        return false;
    merge.targetName = target->name;
    const RestaurantTable *sourceTable = findTable(merge.sourceTableId);
    merge.sourceName = sourceTable ? sourceTable->name : QStringLiteral("Meja");

    // Both are copies taken before any change, so the steps below can edit and remove list entries
    // while still reading from them.
    const std::optional<Order> sourceOrder = firstOrderOnTable(merge.sourceTableId);
    const std::optional<Order> targetOrder = firstOrderOnTable(merge.targetTableId);
    const Order::Changes onTarget { .tableId = std::optional<QString>(merge.targetTableId),
        .tableName = std::optional<QString>(merge.targetName) };

    // With an order on one side at most there is nothing to combine: whatever sits on the source
    // is pointed at the target. If the source is the empty side, both steps below find no match.
    if (!sourceOrder || !targetOrder) {
        const QString note = QStringLiteral("[Digabung dari ") + merge.sourceName + QLatin1Char(']');
        for (Order &held : m_holdOrders) {
            if (held.tableId != merge.sourceTableId)
                continue;
            Order::Changes changes = onTarget;
            changes.customerName = std::optional<QString>(appendNote(held.customerName, note));
            held = held.copyWith(changes);
            merge.repointedIds.append(held.id);
        }
        if (m_currentOrder && m_currentOrder->tableId == merge.sourceTableId) {
            Order::Changes changes = onTarget;
            changes.customerName = std::optional<QString>(appendNote(m_currentOrder->customerName, note));
            m_currentOrder = m_currentOrder->copyWith(changes);
            merge.repointedIds.append(m_currentOrder->id);
        }
    } else {
        // Both tables have an order, so the target's order absorbs the source's lines. With two
        // lines on the target and three on the source it ends up with five, the last three marked
        // with the source's name.
        const QString lineNote = QStringLiteral("[Gabungan dari ") + merge.sourceName + QLatin1Char(']');
        QList<OrderItem> lines = targetOrder->items;
        for (const OrderItem &line : sourceOrder->items)
            lines.append(line.copyWith({ .notes = appendNote(line.notes, lineNote) }));
        Order::Changes changes = onTarget;
        changes.items = lines;
        changes.customerName = std::optional<QString>(appendNote(
            targetOrder->customerName, QStringLiteral("[Gabung dengan ") + merge.sourceName + QLatin1Char(']')));
        const Order merged = targetOrder->copyWith(changes);

        bool placed = false;
        // Held orders are searched first, in the same preference as firstOrderOnTable, and the
        // open order is replaced only if no held order had the id.
        for (Order &held : m_holdOrders) {
            if (!placed && held.id == merged.id) {
                held = merged;
                placed = true;
            }
        }
        if (!placed && m_currentOrder && m_currentOrder->id == merged.id)
            m_currentOrder = merged;
        // Runs backwards because removing an entry shifts the ones after it, which a forward loop
        // would skip.
        for (qsizetype i = m_holdOrders.size() - 1; i >= 0; --i) {
            if (m_holdOrders[i].id == sourceOrder->id)
                m_holdOrders.removeAt(i);
        }
        if (m_currentOrder && m_currentOrder->id == sourceOrder->id)
            setCurrentOrder(std::nullopt);
        // Set as a pair; persistMerge checks only mergedId before it uses removedId.
        merge.mergedId = merged.id;
        merge.removedId = sourceOrder->id;
    }

    updateTableStatus(merge.sourceTableId, TableStatus::Available);
    updateTableStatus(merge.targetTableId, TableStatus::Occupied);
    Q_EMIT changed();
    return true;
}

// Shows the merge at once and stores it afterwards. A storage failure is logged and not reported
// to the caller, and the merged state in memory stays.
QCoro::Task<void> OrderProvider::mergeTables(QString sourceTableId, QString targetTableId)
{
    TableMerge merge;
    merge.sourceTableId = sourceTableId;
    merge.targetTableId = targetTableId;
    if (!applyMergeInMemory(merge))
        co_return;

    guardTable(sourceTableId);
    guardTable(targetTableId);
    QPointer<OrderProvider> self(this);
    const QString failure = co_await persistMerge(merge);
    if (!self)
        co_return;
    if (!failure.isEmpty())
        QIV_WARN("OrderProvider") << QStringLiteral("mergeTables error: ") + failure;
    unguardTable(sourceTableId);
    unguardTable(targetTableId);
}

// Answers the error text of the first failure, empty when all went through.
QCoro::Task<QString> OrderProvider::persistMerge(TableMerge merge)
{
    QPointer<OrderProvider> self(this);
    Result<void> step = m_tableStates.free(merge.sourceTableId);
    if (!step)
        co_return QString(step.errorMessage());
    // For a combined order the id is known. Otherwise the orders were re-pointed in memory
    // already, so the first one now on the target becomes its active order, or none if the target
    // is empty.
    std::optional<QString> activeId = merge.mergedId;
    if (!activeId) {
        const std::optional<Order> first = firstOrderOnTable(merge.targetTableId);
        activeId = first ? std::optional<QString>(first->id) : std::nullopt;
    }
    step = m_tableStates.occupy(merge.targetTableId, activeId);
    if (!step)
        co_return QString(step.errorMessage());
    if (!merge.repointedIds.isEmpty()) {
        step = m_tableStates.setTableOfSales(merge.repointedIds, merge.targetTableId, merge.targetName);
        if (!step)
            co_return QString(step.errorMessage());
    }

    // The record holds only the id, so the order is fetched from memory, from the held orders
    // first and then from the open one.
    std::optional<Order> merged;
    if (merge.mergedId) {
        for (const Order &held : std::as_const(m_holdOrders)) {
            if (!merged && held.id == *merge.mergedId)
                merged = held;
        }
        if (!merged && m_currentOrder && m_currentOrder->id == *merge.mergedId)
            merged = m_currentOrder;
    }
    if (merged) {
        const QString deviceId = co_await DeviceIdService::instance().getDeviceId();
        if (!self)
            co_return QString();
        // The combined order is stored before the source's sale is removed. If this write fails,
        // the source's lines still exist in their own sale.
        step = TransactionDao::instance().upsert(storedFormOf(*merged, deviceId));
        if (!step)
            co_return QString(step.errorMessage());
        step = m_unpaidSales.remove(*merge.removedId);
        if (!step)
            co_return QString(step.errorMessage());
        // The live-order mirror catches up on its own; nothing waits for it.
        ApiSyncService::pushActiveOrder(activeOrderMap(*merged, merged->cashierName.value_or(QString()), deviceId));
    }

    // The local merge is already stored, so the cloud's answer is logged and does not change the
    // result.
    const bool released = co_await ApiSyncService::releaseTable(merge.sourceTableId, false);
    QIV_DEBUG("OrderProvider") << QStringLiteral("mergeTables: release ") + merge.sourceTableId + " → "
            + (released ? "OK" : "FAILED (offline?)");
    co_return QString();
}

// --- join ---------------------------------------------------------------------

QCoro::Task<Order> OrderProvider::joinTableOrder(
    QString cashierName, QString parentOrderId, QString tableId, QString tableName)
{
    QPointer<OrderProvider> self(this);
    const QString number = co_await generateOrderNumber();
    const QString id = newId();
    // The provider is gone, but the task must still yield an order, so the caller gets a bare one
    // with the id and number. It is neither listed nor stored.
    if (!self) {
        Order orphan(id, QString(OrderTypes::DineIn), {}, number);
        co_return orphan;
    }
    Order sub = newOrder(id, QString(OrderTypes::DineIn), tableId, tableName, std::nullopt,
        QStringLiteral("[Bergabung dari ") + cashierName + QLatin1Char(']'), std::nullopt);
    sub.orderNumber = number;
    sub.status = QString(OrderStatuses::Hold);
    sub.cashierId = m_currentUserId;
    sub.cashierName = cashierName;
    sub.outletId = m_outletId;
    sub.parentOrderId = parentOrderId;
    // Listed and announced before it is stored, so the joined order appears without waiting for
    // the device id.
    m_holdOrders.append(sub);
    Q_EMIT changed();

    const QString deviceId = co_await DeviceIdService::instance().getDeviceId();
    if (!self)
        co_return sub;
    // The sub-order starts without lines, so the sale is written with an empty list and zero
    // amounts. Sale and order share one id.
    Transaction sale(id, id, number, sub.orderType, cashierName, {}, 0, 0, 0, {});
    sale.tableId = tableId;
    sale.tableName = tableName;
    sale.customerName = sub.customerName;
    sale.deviceId = deviceId;
    sale.status = QString(TransactionStatuses::Unpaid);
    // A failed write is logged only; the sub-order stays in the held orders and is returned either
    // way.
    const Result<void> stored = TransactionDao::instance().upsert(sale);
    if (stored)
        QIV_DEBUG("OrderProvider") << QStringLiteral("joinTableOrder: sub-order ") + id
                + " disimpan ke SQLite → parent " + parentOrderId;
    else
        QIV_WARN("OrderProvider") << QStringLiteral("joinTableOrder: gagal simpan SQLite: ") + stored.errorMessage();
    co_return sub;
}

// --- split --------------------------------------------------------------------

bool OrderProvider::applySplitInMemory(TableSplit &split)
{
    // Only held orders are searched, so a table whose order is merely open cannot be split. The
    // first match in the list is used.
    qsizetype position = -1;
    for (qsizetype i = 0; i < m_holdOrders.size() && position < 0; ++i) {
        if (m_holdOrders[i].tableId == split.sourceTableId)
            position = i;
    }
    if (position < 0)
        return false;
    // The original order and its position are saved before any change, because undoSplitInMemory
    // restores from them.
    split.source = m_holdOrders[position];
    split.sourcePosition = position;
    const RestaurantTable *sourceTable = findTable(split.sourceTableId);
    split.sourceName = sourceTable ? sourceTable->name : QStringLiteral("Meja");
    if (sourceTable)
        split.sourceTable = *sourceTable;

    const QString note = QStringLiteral("[Pisah dari ") + split.sourceName + QLatin1Char(']');
    // Works on a copy of the lines, so m_holdOrders stays untouched until it is clear that
    // something really moves.
    split.remaining = split.source.items;
    for (const auto &[lineId, requested] : split.request) {
        qsizetype index = -1;
        for (qsizetype i = 0; i < split.remaining.size() && index < 0; ++i) {
            if (split.remaining[i].id == lineId)
                index = i;
        }
        // Ids that are not on the order are skipped, and so is a second request for a line that
        // has already moved in full.
        if (index < 0)
            continue;
        OrderItem &line = split.remaining[index];
        // Limits the request to what the line has: asking for 5 of 3 gives 3, and asking for -1
        // gives 0. The inner max keeps the upper bound from falling below zero, which std::clamp
        // does not allow.
        const double quantity = std::clamp(requested, 0.0, std::max(line.quantity, 0.0));
        // Written as a negation so that a quantity that is not a number is skipped too, along with
        // zero.
        if (!(quantity > 0))
            continue;
        // Under 0.001 left over counts as the whole line. From 2.5, moving 1 leaves 1.5 and splits
        // the line; from 1, moving 0.9995 would leave 0.0005, so the full line moves.
        if (line.quantity - quantity >= 0.001) {
            OrderItem part(newId(), line.product, quantity, appendNote(line.notes, note), line.modifiers);
            // The constructor above does not take the batch and commission fields, so they are
            // copied one by one. A field added to OrderItem has to be considered here as well.
            part.batchNumber = line.batchNumber;
            part.commissionGroupId = line.commissionGroupId;
            part.commissionGroupName = line.commissionGroupName;
            part.commissionUserId = line.commissionUserId;
            part.commissionUserName = line.commissionUserName;
            part.commissionValueType = line.commissionValueType;
            part.commissionValue = line.commissionValue;
            part.commissionAmount = line.commissionAmount;
            split.moved.append(part);
            // The line is a reference into the remaining list, so this lowers the quantity that
            // stays with the source.
            line.quantity -= quantity;
        } else {
            // A new id: the line becomes part of a new order whose first
            // journal save must not collide with the source's journal rows.
            split.moved.append(line.copyWith({ .id = newId(), .notes = appendNote(line.notes, note) }));
            // Must come after the copy above, since removing the entry invalidates the reference
            // to the line.
            split.remaining.removeAt(index);
        }
    }
    // No requested line matched with a usable quantity. Nothing outside the record has changed
    // yet, so there is nothing to undo.
    if (split.moved.isEmpty())
        return false;

    if (!split.remaining.isEmpty()) {
        m_holdOrders[position] = split.source.copyWith({ .items = split.remaining,
            .customerName = std::optional<QString>(appendNote(split.source.customerName,
                QStringLiteral("[Sebagian dipindah ke ") + split.targetTableName + QLatin1Char(']'))) });
    } else {
        // All lines moved, so the source order disappears and its table becomes free. Keeping the
        // order would leave an empty one on the floor.
        m_holdOrders.removeAt(position);
        updateTableStatus(split.sourceTableId, TableStatus::Available);
    }
    return true;
}

// Puts the source order and its table back as they were. A partly split order is still listed and
// is overwritten; a fully moved one was removed and is inserted again.
void OrderProvider::undoSplitInMemory(const TableSplit &split)
{
    bool restored = false;
    for (Order &held : m_holdOrders) {
        if (held.id == split.source.id) {
            held = split.source;
            restored = true;
        }
    }
    // The old position is capped at the current size, since the list may have become shorter while
    // the split was waiting.
    if (!restored)
        m_holdOrders.insert(std::min(split.sourcePosition, m_holdOrders.size()), split.source);
    if (split.sourceTable) {
        if (RestaurantTable *table = findTable(split.sourceTableId))
            *table = *split.sourceTable;
    }
}

// Divides the lines in memory, claims the target table in the cloud under the new order's id, and
// only then lists and stores the new order. A refused claim puts the source back.
QCoro::Task<bool> OrderProvider::splitTable(
    QString cashierName, QString sourceTableId, SplitRequest items, QString targetTableId, QString targetTableName)
{
    TableSplit split;
    split.cashierName = cashierName;
    split.sourceTableId = sourceTableId;
    split.targetTableId = targetTableId;
    split.targetTableName = targetTableName;
    split.request = items;
    if (!applySplitInMemory(split))
        co_return false;

    QPointer<OrderProvider> self(this);
    const QString number = co_await generateOrderNumber();
    if (!self)
        co_return false;
    // The id is made before the claim because the cloud ties the table to it; the same id is later
    // used for the journal and the sale.
    Order created = newOrder(newId(), QString(OrderTypes::DineIn), targetTableId, targetTableName,
        split.source.customerId, QStringLiteral("[Pisah dari ") + split.sourceName + QLatin1Char(']'), std::nullopt);
    created = created.copyWith({ .items = split.moved, .status = QString(OrderStatuses::Hold), .orderNumber = number });
    created.cashierId = m_currentUserId;
    created.cashierName = cashierName;
    created.outletId = m_outletId;
    split.newOrder = created;

    guardTable(targetTableId);
    guardTable(sourceTableId);
    const QVariantMap claim = co_await ApiSyncService::claimTable(created.id, targetTableId, cashierName, false);
    if (!self)
        co_return false;
    if (!claim.value(QStringLiteral("success")).toBool()) {
        QIV_WARN("OrderProvider") << QStringLiteral("splitTable: gagal klaim ") + targetTableId + ": "
                + claim.value(QStringLiteral("message")).toString();
        // The new order is not in the held list yet, so restoring the source is all the undoing
        // needed.
        undoSplitInMemory(split);
        Q_EMIT changed();
        unguardTable(targetTableId);
        unguardTable(sourceTableId);
        co_return false;
    }

    m_holdOrders.append(created);
    updateTableStatus(targetTableId, TableStatus::Occupied, created.id);
    Q_EMIT changed();

    const QString failure = co_await persistSplit(split);
    if (!self)
        co_return false;
    unguardTable(targetTableId);
    unguardTable(sourceTableId);
    if (!failure.isEmpty()) {
        QIV_WARN("OrderProvider") << QStringLiteral("splitTable error: ") + failure;
        co_return false;
    }
    co_return true;
}

// Stores a split the cloud has already accepted and answers the error text of the first failure,
// or an empty text. It stops at that failure, so the writes before it remain.
QCoro::Task<QString> OrderProvider::persistSplit(TableSplit split)
{
    QPointer<OrderProvider> self(this);
    const Order created = *split.newOrder;
    if (!database().database())
        co_return QString(database().lastError());

    // The journal save comes first; if it fails, neither the sales nor the table rows have been
    // touched.
    Result<void> step = OrderRevisionService::instance().saveInitialOrder(created);
    if (!step)
        co_return QString(step.errorMessage());
    const QString deviceId = co_await DeviceIdService::instance().getDeviceId();
    if (!self)
        co_return QString();
    Transaction sale = OrderSaleMapping::toSale(created, split.cashierName, deviceId);
    sale.discount = 0;
    step = TransactionDao::instance().upsert(sale);
    if (!step)
        co_return QString(step.errorMessage());
    notifyLocalChange();

    if (split.remaining.isEmpty()) {
        // A source without lines has no sale left to keep. Its table is freed only if the sale
        // could be removed, so a table with a leftover unpaid sale is not marked free.
        step = m_unpaidSales.remove(split.source.id);
        if (step)
            step = m_tableStates.free(split.sourceTableId);
    } else {
        std::optional<Order> source;
        // The order is read again from the held list because that entry has the reduced lines,
        // while split.source still has all of them. If it is no longer held, there is nothing to
        // update.
        for (const Order &held : std::as_const(m_holdOrders)) {
            if (!source && held.id == split.source.id)
                source = held;
        }
        if (source)
            step = TransactionDao::instance().upsert(storedFormOf(*source, deviceId));
    }
    if (!step)
        co_return QString(step.errorMessage());
    step = m_tableStates.occupy(split.targetTableId, created.id);
    if (!step)
        co_return QString(step.errorMessage());

    // While lines remain the source table is still in use, so it is released in the cloud only
    // when everything moved. The target was claimed before this method ran.
    if (split.remaining.isEmpty()) {
        const bool released = co_await ApiSyncService::releaseTable(split.sourceTableId, false);
        QIV_DEBUG("OrderProvider") << QStringLiteral("splitTable: release ") + split.sourceTableId + " → "
                + (released ? "OK" : "FAILED (offline?)");
    }
    QIV_DEBUG("OrderProvider") << QStringLiteral("splitTable: claimed ") + split.targetTableId + " OK";
    co_return QString();
}

// --- clear and free -------------------------------------------------------------

Result<int> OrderProvider::voidUnpaidSalesOfTable(const QString &tableId, const QString &byName)
{
    // Stops at the first error. If the second of three sales fails, the first stays voided, the
    // third is not tried and the table is not freed. On success the answer is the number voided.
    const Result<QStringList> ids = m_unpaidSales.unpaidIdsOfTable(tableId);
    if (!ids)
        return Error { ids.errorMessage() };
    int voided = 0;
    for (const QString &id : ids.value()) {
        const Result<void> done
            = TransactionDao::instance().voidTransaction(id, QStringLiteral("Meja dikosongkan"), byName);
        if (!done)
            return Error { done.errorMessage() };
        ++voided;
    }
    // Freed last, so a table is not marked free while one of the unpaid sales found above is still
    // open.
    const Result<void> freed = m_tableStates.free(tableId);
    if (!freed)
        return Error { freed.errorMessage() };
    return voided;
}

QCoro::Task<void> OrderProvider::clearTableWithPersist(QString tableId, QString byName)
{
    guardTable(tableId);
    // Backwards, so that removals do not shift entries still to be checked. Only held orders are
    // dropped; an open order on this table is left alone.
    for (qsizetype i = m_holdOrders.size() - 1; i >= 0; --i) {
        if (m_holdOrders[i].tableId == tableId)
            m_holdOrders.removeAt(i);
    }
    updateTableStatus(tableId, TableStatus::Available);
    Q_EMIT changed();

    QPointer<OrderProvider> self(this);
    const Result<int> voided = voidUnpaidSalesOfTable(tableId, byName);
    // With a sale still unpaid, the cloud is not asked to release the table.
    if (!voided) {
        QIV_WARN("OrderProvider") << QStringLiteral("clearTableWithPersist error: ") + voided.errorMessage();
        unguardTable(tableId);
        co_return;
    }
    const bool released = co_await ApiSyncService::releaseTable(tableId, true);
    if (!self)
        co_return;
    QIV_DEBUG("OrderProvider") << QStringLiteral("clearTableWithPersist: ") + tableId + " → "
            + (released ? "OK" : "FAILED (offline?)") + " (" + QString::number(voided.value())
            + " transaksi unpaid ditutup)";
    // A table without unpaid sales voids none, so there is no changed sale to announce.
    if (voided.value() > 0)
        notifyLocalChange();
    unguardTable(tableId);
}

// Takes the orders off the table and retypes them without announcing it; the caller emits the
// change. The answer counts held orders only, so two held orders and the open one give 2.
int OrderProvider::convertOrdersInMemory(const QString &tableId, const QString &note)
{
    const Order::Changes freed { .orderType = QString(OrderTypes::FreeTable),
        .tableId = std::optional<QString>(),
        .tableName = std::optional<QString>() };
    int converted = 0;
    for (Order &held : m_holdOrders) {
        if (held.tableId != tableId)
            continue;
        Order::Changes changes = freed;
        changes.customerName = std::optional<QString>(appendNote(held.customerName, note));
        held = held.copyWith(changes);
        ++converted;
    }
    if (m_currentOrder && m_currentOrder->tableId == tableId) {
        Order::Changes changes = freed;
        changes.customerName = std::optional<QString>(appendNote(m_currentOrder->customerName, note));
        m_currentOrder = m_currentOrder->copyWith(changes);
    }
    return converted;
}

QCoro::Task<int> OrderProvider::convertTableToFreeTable(QString tableId, std::optional<QString> label)
{
    guardTable(tableId);
    // Checked before memory is touched, so without a database the orders keep their table.
    if (!database().database()) {
        QIV_WARN("OrderProvider") << QStringLiteral("convertTableToFreeTable error: ") + database().lastError();
        unguardTable(tableId);
        co_return 0;
    }
    // With the label VIP the note reads "Dipindah dari meja [VIP]"; without a label the bracket is
    // left out.
    QString note = QStringLiteral("Dipindah dari meja");
    if (label && !label->isEmpty())
        note += QStringLiteral(" [") + *label + QLatin1Char(']');
    const int converted = convertOrdersInMemory(tableId, note);

    const Result<int> retyped = m_unpaidSales.moveTableToFreeTable(tableId);
    if (!retyped) {
        QIV_WARN("OrderProvider") << QStringLiteral("convertTableToFreeTable error: ") + retyped.errorMessage();
        // Memory has already been converted at this point, so the change is announced even though
        // the stored rows were not updated.
        Q_EMIT changed();
        unguardTable(tableId);
        co_return converted;
    }
    // The same order can be counted in memory and in the database, so the larger count is taken
    // and not the sum: three stored sales and two held orders give 3.
    const int result = std::max(retyped.value(), converted);
    const Result<void> freed = m_tableStates.free(tableId);
    // The table is shown as available before the stored result is checked, so a failed write
    // affects only the steps after this.
    updateTableStatus(tableId, TableStatus::Available);
    Q_EMIT changed();
    if (!freed) {
        QIV_WARN("OrderProvider") << QStringLiteral("convertTableToFreeTable error: ") + freed.errorMessage();
        unguardTable(tableId);
        co_return result;
    }

    QPointer<OrderProvider> self(this);
    // The orders are already free of the table locally, so the cloud's answer does not affect the
    // result.
    const bool released = co_await ApiSyncService::releaseTable(tableId, false);
    Q_UNUSED(released)
    if (!self)
        co_return result;
    notifyLocalChange();
    QIV_DEBUG("OrderProvider") << QStringLiteral("convertTableToFreeTable: ") + tableId + " → "
            + QString::number(result) + " order dipindah ke Free Table";
    unguardTable(tableId);
    co_return result;
}
