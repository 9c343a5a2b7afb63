// Moving, merging, joining, splitting, clearing and freeing floor tables.
#include "orders/table_operations.h"

#include "cloud/api_sync_service.h"
#include "cloud/live_order_map.h"
#include "cloud/table_guard.h"
#include "config/device_id_service.h"
#include "models/order_constants.h"
#include "orders/floor_tables.h"
#include "orders/order_numbering.h"
#include "orders/order_sale_mapping.h"
#include "store/database/local_database.h"
#include "store/outlet/table_state_store.h"
#include "store/sales/order_journal_store.h"
#include "store/sales/order_revision_service.h"
#include "store/sales/pending_completion_store.h"
#include "store/sales/transaction_dao.h"
#include "store/sales/unpaid_sale_store.h"
#include "sync/sync_manager_service.h"
#include "utils/log.h"
#include "utils/new_id.h"

#include <QPointer>

namespace {

// Sent as the cashier with a moved table's cloud claim when the first order on the target names
// none.
const QString kCashierFallback = QStringLiteral("Kasir");

} // namespace

TableOperations::TableOperations(
    OrderBook &book, OrderNumbering &numbering, Collaborators collaborators, QObject *parent)
    : QObject(parent), m_book(book), m_numbering(numbering), m_with(collaborators)
{ }

// Moving, merging, splitting, clearing and converting all call this before their first wait, so
// the tables are already guarded when other work gets to run.
void TableOperations::guardTable(const QString &tableId)
{
    m_with.guard.hold(tableId);
}

void TableOperations::unguardTable(const QString &tableId)
{
    m_with.guard.releaseIfHeld(tableId);
}

void TableOperations::notifyLocalChange()
{
    m_with.sync.notifyLocalChange();
}

// Everything a move needs to undo itself.
struct TableOperations::TableMove
{
    // Holds just the id until applyMoveInMemory copies the whole table here, as it was before the
    // move. rollBackMove writes that copy back, so it must not be changed later.
    RestaurantTable source;
    RestaurantTable target;
    std::optional<QString> orderId; // the source's active order
    std::optional<Order> openOrder; // when it sat on the source
    QList<QPair<qsizetype, Order>> heldOrders; // with their positions
    // Filled by writeMove on success. After a failed write it stays empty, so the revert names no
    // sales.
    QStringList movedSaleIds; // the unpaid sales re-pointed in the database
    QString ownDeviceId; // rows of other tills are theirs to upload
};

// Filled by applyMergeInMemory and read by persistMerge. It describes one of two cases: orders
// were re-pointed and repointedIds lists them, or two orders became one and mergedId and removedId
// are set. Those two ids are set together, which persistMerge relies on when it reads removedId
// without a check.
struct TableOperations::TableMerge
{
    QString sourceTableId;
    QString targetTableId;
    QString sourceName;
    QString targetName;
    QStringList repointedIds; // orders moved over when one side had none
    std::optional<QString> mergedId; // the target's order that took the source's lines
    std::optional<QString> removedId; // the source's order that was taken in
    std::optional<QString> sourceKeptBy; // another held order still on the source
};

// Starts with the request, gains the before and after state in applySplitInMemory, and gets the
// new order in splitTable. persistSplit writes from it rather than from the book, and
// undoSplitInMemory restores from it.
struct TableOperations::TableSplit
{
    QString cashierName;
    QString sourceTableId;
    QString targetTableId;
    QString targetTableName;
    SplitRequest request;
    QString sourceName;
    // The held order before any line was taken. The values here are placeholders until
    // applySplitInMemory copies the real one.
    Order source { QString(), QString(), {}, QString() };
    qsizetype sourcePosition = 0;
    // Empty when the book does not know the source table; the undo then has no table to restore.
    std::optional<RestaurantTable> sourceTable;
    QList<OrderItem> remaining;
    QList<OrderItem> moved;
    // The source as the split leaves it, when lines remain on it.
    std::optional<Order> remainingOrder;
    // Set in splitTable once the order number is known. persistSplit reads it without a check, so
    // it must be set before that call.
    std::optional<Order> newOrder;
};

// --- move ---------------------------------------------------------------------

bool TableOperations::applyMoveInMemory(TableMove &move)
{
    // Both tables are looked up before anything changes, so an unknown one answers false with the
    // book untouched.
    RestaurantTable *source = m_book.findTable(move.source.id);
    RestaurantTable *target = m_book.findTable(move.target.id);
    if (!source || !target)
        return false;
    // The copies must be taken before either table is overwritten: the target's new values are
    // read from the source's copy, and rollBackMove needs both.
    move.source = *source;
    move.target = *target;
    // Stays empty when the source had no active order, and finishMove then has nothing to claim
    // the target for.
    move.orderId = source->activeOrderId;

    *target = move.target.copyWith(TableStatus::Occupied,
        { .activeOrderId = std::optional<QString>(move.source.activeOrderId),
            .guestCount = std::optional<int>(move.source.guestCount),
            .occupiedSince = std::optional<QDateTime>(move.source.occupiedSince) });
    *source = move.source.copyWith(TableStatus::Available,
        { .activeOrderId = std::optional<QString>(),
            .guestCount = std::optional<int>(),
            .occupiedSince = std::optional<QDateTime>() });

    // For a source named A1 the note reads "[Pindah dari A1]". It goes into the customer name,
    // which is why a rollback has to restore that field along with the table.
    const QString note = QStringLiteral("[Pindah dari ") + move.source.name + QLatin1Char(']');
    const Order::Changes toTarget { .tableId = std::optional<QString>(move.target.id),
        .tableName = std::optional<QString>(move.target.name) };
    // The open order is handled apart from the held ones because it lives in its own slot of the
    // book. It is copied before the change so that a rollback knows its old table and customer
    // name.
    if (m_book.currentOrder && m_book.currentOrder->tableId == move.source.id) {
        move.openOrder = m_book.currentOrder;
        Order::Changes changes = toTarget;
        changes.customerName = std::optional<QString>(FloorTables::appendNote(m_book.currentOrder->customerName, note));
        m_book.currentOrder = m_book.currentOrder->copyWith(changes);
    }
    // Each held order on the source moves, not just the active one, since a table can carry
    // several, such as joined sub-orders.
    for (qsizetype i = 0; i < m_book.holdOrders.size(); ++i) {
        if (m_book.holdOrders[i].tableId != move.source.id)
            continue;
        move.heldOrders.append({ i, m_book.holdOrders[i] });
        Order::Changes changes = toTarget;
        changes.customerName = std::optional<QString>(FloorTables::appendNote(m_book.holdOrders[i].customerName, note));
        m_book.holdOrders[i] = m_book.holdOrders[i].copyWith(changes);
    }
    m_book.notifyChanged();
    return true;
}

// The move is made in memory first, then written and claimed under the guard. The answer tells
// whether the move stands; when a step in finishMove fails, that method has already rolled it
// back.
QCoro::Task<bool> TableOperations::moveTable(QString fromTableId, QString toTableId)
{
    TableMove move;
    move.source.id = fromTableId;
    move.target.id = toTableId;
    if (!applyMoveInMemory(move))
        co_return false;

    guardTable(fromTableId);
    guardTable(toTableId);
    // This object can be destroyed while the coroutine is suspended. The QPointer turns null then,
    // and after each wait it must be checked before a member is touched; locals and parameters
    // live in the coroutine frame and stay usable.
    QPointer<TableOperations> self(this);
    const bool stands = co_await finishMove(move);
    if (!self)
        co_return stands;
    unguardTable(fromTableId);
    unguardTable(toTableId);
    co_return stands;
}

// Three steps must succeed in turn: the database write, the cloud release of the source and, if
// the source had an active order, the cloud claim of the target. The local write comes first, so a
// local failure ends the move before the cloud has been asked for anything. A failure at a step
// rolls back memory and database.
QCoro::Task<bool> TableOperations::finishMove(TableMove move)
{
    QPointer<TableOperations> self(this);
    const QString from = move.source.id;
    const QString to = move.target.id;

    // Needed before the write, because writeMove passes it to the store, and so does the revert
    // inside a rollback.
    move.ownDeviceId = co_await m_with.deviceIds.getDeviceId();
    if (!self)
        co_return false;
    // This also fills in the moved sale ids, in this coroutine's own copy of the move. The
    // rollbacks below use that copy; the caller's copy never gets the ids.
    const Result<void> written = writeMove(move);
    if (!written) {
        QIV_WARN("OrderProvider") << QStringLiteral("moveTable error: ") + written.errorMessage();
        rollBackMove(move);
        m_with.sync.triggerPullNow();
        co_return false;
    }

    // The target has not been claimed in the cloud yet, so a failure here needs no more than the
    // local rollback.
    const bool released = co_await m_with.cloud.releaseTable(from, false);
    if (!self)
        co_return false;
    if (!released) {
        QIV_WARN("OrderProvider") << "moveTable: release meja asal gagal, batalkan pindah";
        rollBackMove(move);
        co_return false;
    }
    // With no active order there is nothing to claim the target for. Held orders may still have
    // moved along, so they are pushed all the same.
    if (!move.orderId) {
        QIV_DEBUG("OrderProvider") << QStringLiteral("moveTable: ") + from + " → " + to + " OK";
        // Not awaited: a QCoro task starts at once and runs on after its Task object is dropped,
        // so the result does not wait for the push. The move is passed by value and therefore
        // stays valid in there.
        pushMovedOrders(move);
        co_return true;
    }

    QString cashier = kCashierFallback;
    // Looked up on the target, not the source, because applyMoveInMemory has already re-pointed
    // the orders.
    const std::optional<Order> first = m_book.firstOrderOnTable(to);
    if (first && first->cashierName && !first->cashierName->isEmpty())
        cashier = *first->cashierName;
    const QVariantMap claim = co_await m_with.cloud.claimTable(*move.orderId, to, cashier, false);
    if (!self)
        co_return false;
    // An answer without a "success" entry counts as a refusal, since an invalid QVariant converts
    // to false.
    if (claim.value(QStringLiteral("success")).toBool()) {
        QIV_DEBUG("OrderProvider") << QStringLiteral("moveTable: ") + from + " → " + to + " OK";
        pushMovedOrders(move);
        co_return true;
    }
    QIV_WARN("OrderProvider") << QStringLiteral("moveTable: claim meja tujuan gagal (")
            + claim.value(QStringLiteral("message")).toString() + ") — rollback";
    // Done before the next wait, so that memory and database are back in place even if this object
    // is gone when the reclaim answers.
    rollBackMove(move);
    // The source was released in the cloud a step earlier, so going back takes a fresh claim for
    // the same order.
    const QVariantMap reclaimed = co_await m_with.cloud.claimTable(*move.orderId, from, cashier, false);
    Q_UNUSED(reclaimed) // best effort: the pull below settles what the cloud holds
    if (!self)
        co_return false;
    m_with.sync.triggerPullNow();
    co_return false;
}

// Collects the moved orders as they are now, not as they were copied before the move. An order
// that was paid or went to another table during the waits no longer matches by id and target
// table, and is left out.
QCoro::Task<void> TableOperations::pushMovedOrders(TableMove move)
{
    // Other tills show the moved orders on their new table.
    QList<Order> moved;
    for (const auto &[position, before] : move.heldOrders) {
        Q_UNUSED(position)
        for (const Order &held : std::as_const(m_book.holdOrders)) {
            if (held.id == before.id && held.tableId == move.target.id)
                moved.append(held);
        }
    }
    // The open order is pushed only if it was a recalled one when the move began, and only while
    // the same order is still open on the target.
    if (move.openOrder && move.openOrder->wasRecalled && m_book.currentOrder
        && m_book.currentOrder->id == move.openOrder->id && m_book.currentOrder->tableId == move.target.id)
        moved.append(*m_book.currentOrder);
    if (moved.isEmpty())
        co_return;
    // The list holds copies, so changes to the book during this wait cannot disturb the loop that
    // follows it.
    QPointer<TableOperations> self(this);
    const QString deviceId = co_await m_with.deviceIds.getDeviceId();
    if (!self)
        co_return;
    for (const Order &order : std::as_const(moved))
        m_with.cloud.pushActiveOrder(LiveOrderMap::of(order, order.cashierName.value_or(QString()), deviceId));
}

namespace {

// Puts a table into the form the store takes. Both callers pass the copies made before the move,
// so status, guests and time describe the tables as they were, for the write and for the revert
// alike.
TableStateStore::TableSide sideOf(const RestaurantTable &table, const std::optional<QString> &activeOrderId)
{
    return { table.id, table.name, table.status, activeOrderId, table.occupiedSince, table.guestCount };
}

} // namespace

Result<void> TableOperations::writeMove(TableMove &move)
{
    // All of the move or none of it reaches the file.
    const Result<QStringList> moved = m_with.tableStates.writeMove(
        sideOf(move.source, move.orderId), sideOf(move.target, move.target.activeOrderId), move.ownDeviceId);
    if (!moved)
        return Error { moved.errorMessage() };
    // Kept so that a revert can name exactly these sales and leave alone others that were already
    // on the target.
    move.movedSaleIds = moved.value();
    return {};
}

Result<void> TableOperations::revertMove(const TableMove &move)
{
    // Both rows go back to what they were, whatever the source's status was,
    // and only the sales this move re-pointed go back to the source.
    return m_with.tableStates.revertMove(sideOf(move.source, move.orderId),
        sideOf(move.target, move.target.activeOrderId), move.movedSaleIds, move.ownDeviceId);
}

// Memory is put back first and announced, then the database. The tables are restored whole, while
// the orders are checked one by one, because they may have changed during the waits.
void TableOperations::rollBackMove(const TableMove &move)
{
    // Looked up by id again rather than through a kept pointer, since the book's tables could have
    // been replaced during a wait.
    if (RestaurantTable *source = m_book.findTable(move.source.id))
        *source = move.source;
    if (RestaurantTable *target = m_book.findTable(move.target.id))
        *target = move.target;
    // Only orders still as the move left them (same id, on the target) go
    // back: one recalled meanwhile goes back as the open order, keeping what
    // was added to it; one paid meanwhile is gone and stays gone.
    const auto onTarget = [&move](const Order &order) { return order.tableId == move.target.id; };
    // Puts back just the three fields the move changed, so lines added to an open order in the
    // meantime survive.
    const auto backToSource = [&move](const Order &now, const Order &before) {
        return now.copyWith({ .tableId = before.tableId,
            .tableName = before.tableName,
            .customerName = std::optional<QString>(before.customerName) });
    };
    if (move.openOrder && m_book.currentOrder && m_book.currentOrder->id == move.openOrder->id
        && onTarget(*m_book.currentOrder))
        m_book.currentOrder = backToSource(*m_book.currentOrder, *move.openOrder);
    for (const auto &[position, order] : move.heldOrders) {
        Q_UNUSED(position)
        for (Order &held : m_book.holdOrders) {
            if (held.id == order.id && onTarget(held))
                held = order;
        }
        if (m_book.currentOrder && m_book.currentOrder->id == order.id && onTarget(*m_book.currentOrder))
            m_book.currentOrder = backToSource(*m_book.currentOrder, order);
    }
    m_book.notifyChanged();
    if (const Result<void> reverted = revertMove(move); !reverted)
        QIV_WARN("OrderProvider") << QStringLiteral("moveTable: revert gagal (diabaikan): ") + reverted.errorMessage();
}

// --- merge --------------------------------------------------------------------

bool TableOperations::applyMergeInMemory(TableMerge &merge)
{
    // Only the target has to exist. A source the book does not know is still merged, under the
    // fallback name "Meja" in the notes.
    const RestaurantTable *target = m_book.findTable(merge.targetTableId);
    if (!target)
        return false;
    merge.targetName = target->name;
    const RestaurantTable *sourceTable = m_book.findTable(merge.sourceTableId);
    merge.sourceName = sourceTable ? sourceTable->name : QStringLiteral("Meja");

    // These are copies. The code below rewrites and removes entries in the book, while these keep
    // the lines and names as they were before the merge.
    const std::optional<Order> sourceOrder = m_book.firstOrderOnTable(merge.sourceTableId);
    const std::optional<Order> targetOrder = m_book.firstOrderOnTable(merge.targetTableId);
    const Order::Changes onTarget { .tableId = std::optional<QString>(merge.targetTableId),
        .tableName = std::optional<QString>(merge.targetName) };

    // Without an order on both sides there are no lines to combine. What sits on the source keeps
    // its id and lines and only changes table, and the ids are collected so that persistMerge can
    // re-point the stored sales.
    if (!sourceOrder || !targetOrder) {
        const QString note = QStringLiteral("[Digabung dari ") + merge.sourceName + QLatin1Char(']');
        for (Order &held : m_book.holdOrders) {
            if (held.tableId != merge.sourceTableId)
                continue;
            Order::Changes changes = onTarget;
            changes.customerName = std::optional<QString>(FloorTables::appendNote(held.customerName, note));
            held = held.copyWith(changes);
            merge.repointedIds.append(held.id);
        }
        if (m_book.currentOrder && m_book.currentOrder->tableId == merge.sourceTableId) {
            Order::Changes changes = onTarget;
            changes.customerName
                = std::optional<QString>(FloorTables::appendNote(m_book.currentOrder->customerName, note));
            m_book.currentOrder = m_book.currentOrder->copyWith(changes);
            merge.repointedIds.append(m_book.currentOrder->id);
        }
    } else {
        const QString lineNote = QStringLiteral("[Gabungan dari ") + merge.sourceName + QLatin1Char(']');
        // The target's own lines come first and the source's follow, each with a note of where it
        // came from. With 2 lines on the target and 3 on the source, the merged order has 5, the
        // last 3 noted.
        QList<OrderItem> lines = targetOrder->items;
        for (const OrderItem &line : sourceOrder->items)
            lines.append(line.copyWith({ .notes = FloorTables::appendNote(line.notes, lineNote) }));
        Order::Changes changes = onTarget;
        changes.items = lines;
        changes.customerName = std::optional<QString>(FloorTables::appendNote(
            targetOrder->customerName, QStringLiteral("[Gabung dengan ") + merge.sourceName + QLatin1Char(']')));
        // Built from the target's order, so it keeps that order's id, and the source's id is the
        // one that disappears.
        const Order merged = targetOrder->copyWith(changes);

        // The merged order replaces one entry only: the first held order with its id or, when none
        // is held, the open order.
        bool placed = false;
        for (Order &held : m_book.holdOrders) {
            if (!placed && held.id == merged.id) {
                held = merged;
                placed = true;
            }
        }
        if (!placed && m_book.currentOrder && m_book.currentOrder->id == merged.id)
            m_book.currentOrder = merged;
        // Runs backwards because removeAt shifts later entries down: removing index 1 on a forward
        // pass would skip the entry that was at index 2.
        for (qsizetype i = m_book.holdOrders.size() - 1; i >= 0; --i) {
            if (m_book.holdOrders[i].id == sourceOrder->id)
                m_book.holdOrders.removeAt(i);
        }
        if (m_book.currentOrder && m_book.currentOrder->id == sourceOrder->id)
            m_book.setCurrentOrder(std::nullopt);
        // Both ids are set in this branch alone, and they are what sends persistMerge into its
        // combined write.
        merge.mergedId = merged.id;
        merge.removedId = sourceOrder->id;
    }

    // A second order on the source (a joined sub-order, a split remainder)
    // keeps the table.
    merge.sourceKeptBy = remainingOrderOnTable(merge.sourceTableId);
    if (merge.sourceKeptBy)
        m_book.updateTableStatus(merge.sourceTableId, TableStatus::Occupied, merge.sourceKeptBy);
    else
        m_book.updateTableStatus(merge.sourceTableId, TableStatus::Available);
    // No order id is given here; persistMerge works out the target's active order when it writes
    // the table row.
    m_book.updateTableStatus(merge.targetTableId, TableStatus::Occupied);
    m_book.notifyChanged();
    return true;
}

// Merges in memory first, then writes under the guard. Unlike a move, a merge has no rollback: the
// first error text is logged and the tables stay merged in memory.
QCoro::Task<void> TableOperations::mergeTables(QString sourceTableId, QString targetTableId)
{
    TableMerge merge;
    merge.sourceTableId = sourceTableId;
    merge.targetTableId = targetTableId;
    if (!applyMergeInMemory(merge))
        co_return;

    guardTable(sourceTableId);
    guardTable(targetTableId);
    QPointer<TableOperations> self(this);
    const QString failure = co_await persistMerge(merge);
    if (!self)
        co_return;
    if (!failure.isEmpty())
        QIV_WARN("OrderProvider") << QStringLiteral("mergeTables error: ") + failure;
    unguardTable(sourceTableId);
    unguardTable(targetTableId);
}

// Answers the error text of the first failure, empty when all went through.
QCoro::Task<QString> TableOperations::persistMerge(TableMerge merge)
{
    QPointer<TableOperations> self(this);
    // The source's row follows what applyMergeInMemory found: occupied by the order that stays
    // there, otherwise free.
    Result<void> step = merge.sourceKeptBy ? m_with.tableStates.occupy(merge.sourceTableId, merge.sourceKeptBy)
                                           : m_with.tableStates.free(merge.sourceTableId);
    if (!step)
        co_return QString(step.errorMessage());
    // Two combined orders give the merged id. After a plain re-pointing, the first order now on
    // the target takes its place, and the id stays empty if the target has none.
    std::optional<QString> activeId = merge.mergedId;
    if (!activeId) {
        const std::optional<Order> first = m_book.firstOrderOnTable(merge.targetTableId);
        activeId = first ? std::optional<QString>(first->id) : std::nullopt;
    }
    step = m_with.tableStates.occupy(merge.targetTableId, activeId);
    if (!step)
        co_return QString(step.errorMessage());
    // Applies only when orders were re-pointed; for two combined orders the list is empty, and the
    // transaction further down does the work.
    if (!merge.repointedIds.isEmpty()) {
        const QString ownDeviceId = co_await m_with.deviceIds.getDeviceId();
        if (!self)
            co_return QString();
        step = m_with.tableStates.setTableOfSales(
            merge.repointedIds, merge.targetTableId, merge.targetName, ownDeviceId);
        if (!step)
            co_return QString(step.errorMessage());
    }

    // Taken from the book as a copy, looking at held orders before the open one, in the same order
    // in which applyMergeInMemory placed it. The copy keeps the later writes and pushes consistent
    // across the wait. If the order is no longer there, the sale write is skipped.
    std::optional<Order> merged;
    if (merge.mergedId) {
        for (const Order &held : std::as_const(m_book.holdOrders)) {
            if (!merged && held.id == *merge.mergedId)
                merged = held;
        }
        if (!merged && m_book.currentOrder && m_book.currentOrder->id == *merge.mergedId)
            merged = m_book.currentOrder;
    }
    if (merged) {
        const QString deviceId = co_await m_with.deviceIds.getDeviceId();
        if (!self)
            co_return QString();
        const Transaction sale = OrderSaleMapping::toSale(
            *merged, merged->cashierName.value_or(QString()), deviceId, OrderSaleMapping::Form::HeldAsOwn);
        const QString removedId = *merge.removedId;
        const QString mergedId = *merge.mergedId;
        // An order listed among the unstored holds has no saved sale to settle, so the void step
        // is left out for it and the rest of the transaction still runs.
        const bool sourceStored = !m_book.unstoredHoldIds.contains(removedId);
        // One transaction: the merged sale, its lines' journal rows under
        // its own id, and the source's sale settled, or none of it. The
        // source's sale is voided rather than deleted: the cloud may hold it
        // as unpaid already, and only the uploaded void settles it there.
        step = m_with.database.inTransaction([&](sql::Database &) -> Result<void> {
            // Each step runs only if the one before it succeeded, and the first error is what the
            // lambda returns, so a later step added here needs the same check.
            Result<void> written = m_with.sales.upsert(sale);
            if (written)
                written = m_with.journalLines.refileLines(removedId, mergedId);
            if (written && sourceStored) {
                written = m_with.sales.voidTransaction(removedId,
                    QStringLiteral("Digabung ke ")
                        + (merge.targetName.isEmpty() ? merge.targetTableId : merge.targetName),
                    merged->cashierName.value_or(QString()));
            }
            return written;
        });
        if (!step)
            co_return QString(step.errorMessage());
        // Reached only after the transaction went through, so no other till hears of a merge that
        // was not saved.
        notifyLocalChange();
        // The live-order mirror catches up on its own; nothing waits for it.
        m_with.cloud.pushActiveOrder(LiveOrderMap::of(*merged, merged->cashierName.value_or(QString()), deviceId));
        // Not awaited: it goes on by itself and checks that this object still exists. It takes the
        // id by value, so it does not depend on this frame.
        completeVanishedOrder(removedId);
    }

    // Another order still sits on the source, so its cloud claim has to stay.
    if (merge.sourceKeptBy)
        co_return QString();
    const bool released = co_await m_with.cloud.releaseTable(merge.sourceTableId, false);
    // A failed release is logged and does not count as an error; the merge is already stored by
    // this point.
    QIV_DEBUG("OrderProvider") << QStringLiteral("mergeTables: release ") + merge.sourceTableId + " → "
            + (released ? "OK" : "FAILED (offline?)");
    co_return QString();
}

// --- join ---------------------------------------------------------------------

QCoro::Task<Order> TableOperations::joinTableOrder(
    QString cashierName, QString parentOrderId, QString tableId, QString tableName)
{
    // Adds an empty held sub-order to a table and ties it to its parent through parentOrderId. The
    // order shows up in the book before it is stored.
    QPointer<TableOperations> self(this);
    const QString number = co_await m_numbering.next();
    const QString id = newId();
    if (!self) {
        // The caller is still owed an Order when this object is gone. It gets a bare one, built
        // from locals alone, that was never added to the book or the database.
        Order orphan(id, QString(OrderTypes::DineIn), {}, number);
        co_return orphan;
    }
    Order sub = m_book.newOrder(id, QString(OrderTypes::DineIn), tableId, tableName, std::nullopt,
        QStringLiteral("[Bergabung dari ") + cashierName + QLatin1Char(']'), std::nullopt);
    sub.orderNumber = number;
    sub.status = QString(OrderStatuses::Hold);
    sub.cashierId = m_book.currentUserId;
    sub.cashierName = cashierName;
    sub.outletId = m_book.outletId;
    sub.parentOrderId = parentOrderId;
    // Added before the wait for the device id, so the sub-order is visible at once. The local copy
    // is what gets returned, whatever happens to the held one meanwhile.
    m_book.holdOrders.append(sub);
    m_book.notifyChanged();

    const QString deviceId = co_await m_with.deviceIds.getDeviceId();
    if (!self)
        co_return sub;
    // The sub-order starts without lines, so its unpaid sale is stored with an empty line list and
    // zero amounts. The order id serves as the first two arguments, so that sale and order can be
    // matched.
    Transaction sale(id, id, number, sub.orderType, cashierName, {}, 0, 0, 0, {});
    sale.tableId = tableId;
    sale.tableName = tableName;
    sale.customerName = sub.customerName;
    sale.parentOrderId = parentOrderId;
    sale.deviceId = deviceId;
    sale.status = QString(TransactionStatuses::Unpaid);
    const Result<void> stored = m_with.sales.upsert(sale);
    // A failed save is only logged: the sub-order stays on hold and is returned either way.
    if (stored)
        QIV_DEBUG("OrderProvider") << QStringLiteral("joinTableOrder: sub-order ") + id
                + " disimpan ke SQLite → parent " + parentOrderId;
    else
        QIV_WARN("OrderProvider") << QStringLiteral("joinTableOrder: gagal simpan SQLite: ") + stored.errorMessage();
    co_return sub;
}

// --- split --------------------------------------------------------------------

bool TableOperations::applySplitInMemory(TableSplit &split)
{
    // The first held order on the source is the one being split. An order open on the selling
    // screen is not considered, and further held orders on the table are left alone.
    qsizetype position = -1;
    for (qsizetype i = 0; i < m_book.holdOrders.size() && position < 0; ++i) {
        if (m_book.holdOrders[i].tableId == split.sourceTableId)
            position = i;
    }
    if (position < 0)
        return false;
    // The untouched order and its position are what undoSplitInMemory needs if the claim is
    // refused later.
    split.source = m_book.holdOrders[position];
    split.sourcePosition = position;
    const RestaurantTable *sourceTable = m_book.findTable(split.sourceTableId);
    split.sourceName = sourceTable ? sourceTable->name : QStringLiteral("Meja");
    if (sourceTable)
        split.sourceTable = *sourceTable;

    const QString note = QStringLiteral("[Pisah dari ") + split.sourceName + QLatin1Char(']');
    // Lines are taken from a copy. The book changes only after at least one line has moved, so a
    // request that matches nothing answers false and leaves it untouched.
    split.remaining = split.source.items;
    for (const auto &[lineId, requested] : split.request) {
        qsizetype index = -1;
        for (qsizetype i = 0; i < split.remaining.size() && index < 0; ++i) {
            if (split.remaining[i].id == lineId)
                index = i;
        }
        // A requested line that the order does not have is skipped, and the other entries still
        // count.
        if (index < 0)
            continue;
        OrderItem &line = split.remaining[index];
        // Keeps the request between nothing and the whole line: for a line of 3, asking for 5
        // gives 3 and asking for -1 gives 0, which is skipped below. The inner max keeps the upper
        // bound from falling below 0, which std::clamp does not allow.
        const double quantity = std::clamp(requested, 0.0, std::max(line.quantity, 0.0));
        if (!(quantity > 0))
            continue;
        // A leftover under 0.001 counts as none, so rounding leaves no sliver behind. Taking 1 of
        // 3 leaves 2 and makes a separate part, while taking 0.9995 of 1 leaves 0.0005 and moves
        // the whole line.
        if (line.quantity - quantity >= 0.001) {
            OrderItem part(newId(), line.product, quantity, FloorTables::appendNote(line.notes, note), line.modifiers);
            // The constructor does not take the batch, so it is carried over by hand. splitTable
            // reads it to set the batch of the new order.
            part.batchNumber = line.batchNumber;
            part.commissionGroupId = line.commissionGroupId;
            part.commissionGroupName = line.commissionGroupName;
            part.commissionUserId = line.commissionUserId;
            part.commissionUserName = line.commissionUserName;
            part.commissionValueType = line.commissionValueType;
            part.commissionValue = line.commissionValue;
            part.commissionAmount = line.commissionAmount;
            split.moved.append(part);
            line.quantity -= quantity;
        } else {
            // A new id: the line becomes part of a new order whose first
            // journal save must not collide with the source's journal rows.
            split.moved.append(line.copyWith({ .id = newId(), .notes = FloorTables::appendNote(line.notes, note) }));
            // "line" refers into this list, so the copy above has to be made before the entry is
            // removed, and the reference must not be used afterwards.
            split.remaining.removeAt(index);
        }
    }
    if (split.moved.isEmpty())
        return false;

    if (!split.remaining.isEmpty()) {
        // The rest keeps the source's order id and its place in the list, so later writes update
        // the same sale rather than add another.
        split.remainingOrder = split.source.copyWith({ .items = split.remaining,
            .customerName = std::optional<QString>(FloorTables::appendNote(split.source.customerName,
                QStringLiteral("[Sebagian dipindah ke ") + split.targetTableName + QLatin1Char(']'))) });
        m_book.holdOrders[position] = *split.remainingOrder;
    } else {
        // All lines moved, so the order leaves the hold list. The table becomes free only if no
        // other held order sits on it.
        m_book.holdOrders.removeAt(position);
        if (const std::optional<QString> leftOn = remainingOrderOnTable(split.sourceTableId))
            m_book.updateTableStatus(split.sourceTableId, TableStatus::Occupied, leftOn);
        else
            m_book.updateTableStatus(split.sourceTableId, TableStatus::Available);
    }
    // The change is not announced here: splitTable calls notifyChanged once the cloud claim has
    // been granted or the split undone.
    return true;
}

// Puts the source order back whole, with its original lines and customer name, then its table. The
// target needs nothing, because it is marked occupied only after the claim succeeds.
void TableOperations::undoSplitInMemory(const TableSplit &split)
{
    bool restored = false;
    for (Order &held : m_book.holdOrders) {
        if (held.id == split.source.id) {
            held = split.source;
            restored = true;
        }
    }
    // The order was taken off the list because all its lines moved, so it goes back where it
    // stood. If it was at position 4 and only 2 orders are left, it is inserted at 2, the end of
    // the list.
    if (!restored)
        m_book.holdOrders.insert(std::min(split.sourcePosition, m_book.holdOrders.size()), split.source);
    if (split.sourceTable) {
        if (RestaurantTable *table = m_book.findTable(split.sourceTableId))
            *table = *split.sourceTable;
    }
}

// Lines leave the source in memory first, then come the order number, the cloud claim and the
// saving. The new order enters the book only after the claim, so a refusal has just the source to
// restore. An empty answer from persistSplit means that everything was saved.
QCoro::Task<bool> TableOperations::splitTable(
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

    // Guarded before the first wait: a sync reload meanwhile would bring
    // the source back with every line and undo the split in memory.
    guardTable(targetTableId);
    guardTable(sourceTableId);
    QPointer<TableOperations> self(this);
    const QString number = co_await m_numbering.next();
    if (!self)
        co_return false;
    Order created = m_book.newOrder(newId(), QString(OrderTypes::DineIn), targetTableId, targetTableName,
        split.source.customerId, QStringLiteral("[Pisah dari ") + split.sourceName + QLatin1Char(']'), std::nullopt);
    // Lines sent in a later batch keep their batch: the next hold must not
    // journal them again under batch 1.
    int batch = 1;
    // Moved lines from batches 1, 3 and 2 make the new order's current batch 3.
    for (const OrderItem &line : std::as_const(split.moved))
        batch = std::max(batch, line.batchNumber);
    created = created.copyWith(
        { .items = split.moved, .status = QString(OrderStatuses::Hold), .orderNumber = number, .currentBatch = batch });
    created.cashierId = m_book.currentUserId;
    created.cashierName = cashierName;
    created.outletId = m_book.outletId;
    split.newOrder = created;

    // The claim uses the new order's id, so the order has to be built before this call even though
    // it is not in the book yet.
    const QVariantMap claim = co_await m_with.cloud.claimTable(created.id, targetTableId, cashierName, false);
    if (!self)
        co_return false;
    if (!claim.value(QStringLiteral("success")).toBool()) {
        QIV_WARN("OrderProvider") << QStringLiteral("splitTable: gagal klaim ") + targetTableId + ": "
                + claim.value(QStringLiteral("message")).toString();
        undoSplitInMemory(split);
        m_book.notifyChanged();
        unguardTable(targetTableId);
        unguardTable(sourceTableId);
        co_return false;
    }

    // From here on the split is visible: the order, the target's status and the announcement
    // follow each other without a wait in between.
    m_book.holdOrders.append(created);
    m_book.updateTableStatus(targetTableId, TableStatus::Occupied, created.id);
    m_book.notifyChanged();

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

// Answers the text of the first error, or an empty text. It is also empty when this object
// vanished during a wait, so the caller has to check that before reading the answer as success.
QCoro::Task<QString> TableOperations::persistSplit(TableSplit split)
{
    QPointer<TableOperations> self(this);
    const Order created = *split.newOrder;
    // Without an open database none of the steps below are tried, and its last error is the
    // answer.
    if (!m_with.database.database())
        co_return QString(m_with.database.lastError());

    // The new order's lines go into the journal before its sale is written. They carry the fresh
    // ids given in applySplitInMemory, so they cannot clash with the source's rows.
    Result<void> step = m_with.journal.saveInitialOrder(created);
    if (!step)
        co_return QString(step.errorMessage());
    const QString deviceId = co_await m_with.deviceIds.getDeviceId();
    if (!self)
        co_return QString();
    Transaction sale = OrderSaleMapping::toSale(created, split.cashierName, deviceId);
    // The new order's sale is stored without a discount, whatever the mapping worked out.
    sale.discount = 0;
    step = m_with.sales.upsert(sale);
    if (!step)
        co_return QString(step.errorMessage());
    notifyLocalChange();

    // The remaining lines as computed, never what a reload may have put back.
    bool sourceTableFree = false;
    // With no lines left, the source's unpaid sale is removed, and its table passes to another
    // held order or becomes free. A failed removal skips the table write, and its error is
    // returned after this block.
    if (!split.remainingOrder) {
        step = m_with.unpaidSales.remove(split.source.id);
        const std::optional<QString> leftOn = remainingOrderOnTable(split.sourceTableId);
        if (step && leftOn)
            step = m_with.tableStates.occupy(split.sourceTableId, leftOn);
        else if (step)
            step = m_with.tableStates.free(split.sourceTableId);
        sourceTableFree = !leftOn;
    } else {
        const Order &source = *split.remainingOrder;
        // The remaining order kept its id, so this overwrites the source's stored sale with the
        // reduced lines.
        step = m_with.sales.upsert(OrderSaleMapping::toSale(
            source, source.cashierName.value_or(QString()), deviceId, OrderSaleMapping::Form::HeldAsOwn));
    }
    if (!step)
        co_return QString(step.errorMessage());
    step = m_with.tableStates.occupy(split.targetTableId, created.id);
    if (!step)
        co_return QString(step.errorMessage());

    // Other tills learn of the new order, and of what is left on the source
    // or that the source is gone.
    m_with.cloud.pushActiveOrder(LiveOrderMap::of(created, split.cashierName, deviceId));
    if (split.remainingOrder) {
        m_with.cloud.pushActiveOrder(
            LiveOrderMap::of(*split.remainingOrder, split.remainingOrder->cashierName.value_or(QString()), deviceId));
    } else {
        completeVanishedOrder(split.source.id);
    }
    // Only a table that no held order uses any more gives up its cloud claim. A failed release is
    // logged and does not turn the split into an error.
    if (sourceTableFree) {
        const bool released = co_await m_with.cloud.releaseTable(split.sourceTableId, false);
        QIV_DEBUG("OrderProvider") << QStringLiteral("splitTable: release ") + split.sourceTableId + " → "
                + (released ? "OK" : "FAILED (offline?)");
    }
    QIV_DEBUG("OrderProvider") << QStringLiteral("splitTable: claimed ") + split.targetTableId + " OK";
    co_return QString();
}

// Answers the id of the first held order on the table, in list order. The open order is not looked
// at, so a table with nothing but an open order answers none.
std::optional<QString> TableOperations::remainingOrderOnTable(const QString &tableId) const
{
    for (const Order &held : std::as_const(m_book.holdOrders)) {
        if (held.tableId == tableId)
            return held.id;
    }
    return std::nullopt;
}

QCoro::Task<void> TableOperations::completeVanishedOrder(QString orderId)
{
    // The same path as a paid order: the record outlives a failed call and
    // the pull cycle retries it, so no till can bill the order again.
    QPointer<TableOperations> self(this);
    // Written before the call, so that the record already exists if the program stops while
    // waiting. A failed write is logged, and the cloud is still told.
    if (const Result<void> recorded = m_with.completions.record(orderId); !recorded)
        QIV_WARN("OrderProvider") << "gagal catat pending_order_completions: " + recorded.errorMessage();
    const bool confirmed = co_await m_with.cloud.completeActiveOrder(orderId);
    if (!self || !confirmed)
        co_return;
    // Removed only after the cloud confirmed; an unconfirmed call returned above and left the
    // record in place.
    if (const Result<void> removed = m_with.completions.remove(orderId); !removed)
        QIV_WARN("OrderProvider") << "completeActiveOrder error (akan di-retry): " + removed.errorMessage();
}

// --- clear and free -------------------------------------------------------------

Result<int> TableOperations::voidUnpaidSalesOfTable(
    const QString &tableId, const std::optional<QString> &tableName, const QString &byName)
{
    // Voids the table's unpaid sales one after another and answers how many there were. The first
    // error ends the loop and is returned instead of the count, so the table row is freed only
    // after all the voids went through.
    const Result<QStringList> ids = m_with.unpaidSales.unpaidIdsOfTable(tableId, tableName);
    if (!ids)
        return Error { ids.errorMessage() };
    int voided = 0;
    for (const QString &id : ids.value()) {
        const Result<void> done = m_with.sales.voidTransaction(id, QStringLiteral("Meja dikosongkan"), byName);
        if (!done)
            return Error { done.errorMessage() };
        ++voided;
    }
    const Result<void> freed = m_with.tableStates.free(tableId);
    if (!freed)
        return Error { freed.errorMessage() };
    return voided;
}

std::optional<QString> TableOperations::nameOfTable(const QString &tableId)
{
    // An unknown table gives no name rather than an empty one, and callers hand that on to the
    // unpaid-sale store as it is.
    const RestaurantTable *table = m_book.findTable(tableId);
    return table ? std::optional<QString>(table->name) : std::nullopt;
}

// Takes the held orders off the table, then voids their stored sales and frees the row, and
// releases the cloud claim last. The guard goes up before the first change and covers the wait.
QCoro::Task<void> TableOperations::clearTableWithPersist(QString tableId, QString byName)
{
    const std::optional<QString> tableName = nameOfTable(tableId);
    guardTable(tableId);
    // Runs backwards so that removing an entry does not make the loop skip the one after it.
    for (qsizetype i = m_book.holdOrders.size() - 1; i >= 0; --i) {
        if (m_book.holdOrders[i].tableId == tableId)
            m_book.holdOrders.removeAt(i);
    }
    m_book.updateTableStatus(tableId, TableStatus::Available);
    m_book.notifyChanged();

    QPointer<TableOperations> self(this);
    const Result<int> voided = voidUnpaidSalesOfTable(tableId, tableName, byName);
    // A database error stops here with the cloud claim still in place; only the guard is lifted.
    if (!voided) {
        QIV_WARN("OrderProvider") << QStringLiteral("clearTableWithPersist error: ") + voided.errorMessage();
        unguardTable(tableId);
        co_return;
    }
    const bool released = co_await m_with.cloud.releaseTable(tableId, true);
    if (!self)
        co_return;
    QIV_DEBUG("OrderProvider") << QStringLiteral("clearTableWithPersist: ") + tableId + " → "
            + (released ? "OK" : "FAILED (offline?)") + " (" + QString::number(voided.value())
            + " transaksi unpaid ditutup)";
    // Freeing a table that had no unpaid sales changes no sale, so there is nothing to announce.
    if (voided.value() > 0)
        notifyLocalChange();
    unguardTable(tableId);
}

// Turns the table's orders into free-table orders with no table of their own, keeping ids and
// lines. The answer counts held orders only: with 2 held and 1 open, all three change but the
// result is 2.
int TableOperations::convertOrdersInMemory(const QString &tableId, const QString &note)
{
    const Order::Changes freed { .orderType = QString(OrderTypes::FreeTable),
        .tableId = std::optional<QString>(),
        .tableName = std::optional<QString>() };
    int converted = 0;
    for (Order &held : m_book.holdOrders) {
        if (held.tableId != tableId)
            continue;
        Order::Changes changes = freed;
        changes.customerName = std::optional<QString>(FloorTables::appendNote(held.customerName, note));
        held = held.copyWith(changes);
        ++converted;
    }
    if (m_book.currentOrder && m_book.currentOrder->tableId == tableId) {
        Order::Changes changes = freed;
        changes.customerName = std::optional<QString>(FloorTables::appendNote(m_book.currentOrder->customerName, note));
        m_book.currentOrder = m_book.currentOrder->copyWith(changes);
    }
    return converted;
}

QCoro::Task<int> TableOperations::convertTableToFreeTable(QString tableId, std::optional<QString> label)
{
    guardTable(tableId);
    // Checked before any order is changed, so without a database the answer is 0 and the orders
    // stay on their table.
    if (!m_with.database.database()) {
        QIV_WARN("OrderProvider") << QStringLiteral("convertTableToFreeTable error: ") + m_with.database.lastError();
        unguardTable(tableId);
        co_return 0;
    }
    // With the label "VIP" the note reads "Dipindah dari meja [VIP]"; without one, or with an
    // empty one, it ends after "meja".
    QString note = QStringLiteral("Dipindah dari meja");
    if (label && !label->isEmpty())
        note += QStringLiteral(" [") + *label + QLatin1Char(']');
    const std::optional<QString> tableName = nameOfTable(tableId);
    // Memory changes before the wait below, so the converted count is already known if this object
    // is gone afterwards.
    const int converted = convertOrdersInMemory(tableId, note);

    QPointer<TableOperations> owner(this);
    const QString ownDeviceId = co_await m_with.deviceIds.getDeviceId();
    if (!owner)
        co_return converted;
    const Result<int> retyped = m_with.unpaidSales.moveTableToFreeTable(tableId, tableName, ownDeviceId);
    if (!retyped) {
        QIV_WARN("OrderProvider") << QStringLiteral("convertTableToFreeTable error: ") + retyped.errorMessage();
        // The orders were converted in memory before the write failed. They stay that way and are
        // announced here, and the table keeps its status.
        m_book.notifyChanged();
        unguardTable(tableId);
        co_return converted;
    }
    // Both counts can cover the same orders, so the larger is taken instead of the sum: 3 stored
    // sales and 2 held orders give 3.
    const int result = std::max(retyped.value(), converted);
    // The result is looked at only after the status in memory is updated and announced, so the
    // table shows as available even if its row could not be written.
    const Result<void> freed = m_with.tableStates.free(tableId);
    m_book.updateTableStatus(tableId, TableStatus::Available);
    m_book.notifyChanged();
    if (!freed) {
        QIV_WARN("OrderProvider") << QStringLiteral("convertTableToFreeTable error: ") + freed.errorMessage();
        unguardTable(tableId);
        co_return result;
    }

    QPointer<TableOperations> self(this);
    // The outcome of the release does not change the answer: the orders are already stored without
    // a table.
    const bool released = co_await m_with.cloud.releaseTable(tableId, false);
    Q_UNUSED(released)
    if (!self)
        co_return result;
    notifyLocalChange();
    QIV_DEBUG("OrderProvider") << QStringLiteral("convertTableToFreeTable: ") + tableId + " → "
            + QString::number(result) + " order dipindah ke Free Table";
    unguardTable(tableId);
    co_return result;
}
