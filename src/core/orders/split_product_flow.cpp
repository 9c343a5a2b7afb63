/*
 * Carries out a product split from lock to unlock. The choice is partitioned first, and only when
 * both sides have lines is the new bill created. After that come the stock deductions for moved
 * quantities never held, then the recall of the order, the reduction of its chosen lines and a
 * second hold. The order of these steps matters: until the new bill exists nothing of the original
 * order is touched, so a refused bill needs no undo. The stock and journal collaborators may be
 * null, and their steps are then skipped.
 */
#include "orders/split_product_flow.h"

#include "orders/order_provider.h"
#include "store/database/local_database.h"
#include "store/sales/order_journal_store.h"
#include "store/sales/stock_helper.h"
#include "utils/log.h"

#include <algorithm>

#include <QSet>

#include <exception>

SplitProductFlow::SplitProductFlow(Collaborators with) : m_with(with)
{ }

// The parameters are taken by value because the coroutine outlives the call that starts it:
// references to the caller's objects could dangle after the first co_await.
QCoro::Task<SplitProductFlow::Outcome> SplitProductFlow::run(
    Order order, SplitProductChoice choice, QString cashierName)
{
    Outcome outcome;
    // The matching unlock stands after the try block, since co_await is not allowed inside a catch
    // handler. Both the normal path and a caught std::exception reach it, so an early co_return
    // added in between would leave the lock set.
    co_await m_with.orders->setOrderSplitLock(order.id, true);
    try {
        const SplitProductChoice::Partition parts = choice.partition(order);
        // With either side empty the outcome keeps its defaults: no new bill, no reduced order and
        // failed still false.
        if (!parts.split.isEmpty() && !parts.remaining.isEmpty()) {
            // Lines never held have not been sent to the stations nor taken
            // from stock yet.
            QSet<QString> held;
            // Tells an order with no journalled lines from a journal that could not be read. In
            // the second case no line counts as never held, so nothing is deducted and batch
            // numbers stay as they are.
            bool heldKnown = false;
            if (m_with.database) {
                const Result<QSet<QString>> read = OrderJournalStore(*m_with.database).lineIdsOf(order.id);
                if (read) {
                    held = read.value();
                    heldKnown = true;
                } else {
                    QIV_WARN("SplitProduct")
                        << "[SplitProduct] Error deducting stock before split: " + read.errorMessage();
                }
            }

            SplitOrders::TaxSettings tax { order.taxEnabled, order.serviceChargeEnabled, order.taxRate,
                order.serviceChargeRate, order.taxMode, order.taxName };
            outcome.newBill = co_await m_with.orders->createSplitOrder(cashierName, order.customerId,
                order.customerName, parts.split, order.orderType, false, order.tableId, order.tableName, tax);
            if (!outcome.newBill) {
                outcome.failed = true;
            } else {
                // Only now that the new bill exists: the moved part of a line
                // never held is charged here, since the new bill is journalled
                // whole and its payment charges nothing.
                const int nextBatch = order.currentBatch + 1;
                QList<OrderItem> relabelled;
                int treated = 0;
                for (const OrderItem &line : std::as_const(order.items)) {
                    const bool neverHeld = heldKnown && !held.contains(line.id);
                    // The choice is capped at what the line holds: 5 chosen of a line of 3 moves
                    // 3. A line that was not chosen gives 0 and skips the deduction.
                    const double moved = std::min(choice.quantityOf(line.id), line.quantity);
                    if (neverHeld && moved > 0 && m_with.stock) {
                        ++treated;
                        // A failed deduction is logged and the split goes on, because the new bill
                        // already exists by now.
                        if (const Result<void> taken = m_with.stock->deductStock(line.product.id, moved); !taken)
                            QIV_WARN("SplitProduct")
                                << "[SplitProduct] Error deducting stock before split: " + taken.errorMessage();
                        const QStringList options = line.modifierIds();
                        if (!options.isEmpty()) {
                            if (const Result<void> taken = m_with.stock->deductExtrasStock(options, moved); !taken)
                                QIV_WARN("SplitProduct")
                                    << "[SplitProduct] Error deducting stock before split: " + taken.errorMessage();
                        }
                    }
                    // What stays of a line never held joins the batch the
                    // coming hold sends and charges, so it is sent once.
                    relabelled.append(neverHeld ? line.copyWith({ .batchNumber = nextBatch }) : line);
                }
                if (treated > 0)
                    QIV_DEBUG("SplitProduct") << "[SplitProduct] Stok dipotong utk " + QString::number(treated)
                            + " item yg belum pernah di-hold sebelum split.";

                // Paid from the saved orders, this order is not the selling
                // screen's open order, which the recall below would replace:
                // an open order with lines is held first, as "Simpan" holds it.
                const bool otherOpenOrder = m_with.orders->currentOrder()
                    && m_with.orders->currentOrder()->id != order.id && !m_with.orders->currentOrder()->items.isEmpty();
                if (otherOpenOrder) {
                    const bool heldFirst = co_await m_with.orders->holdOrder(cashierName);
                    if (!heldFirst)
                        QIV_WARN("SplitProduct") << "open order not fully held before the split; it stays held";
                }
                m_with.orders->recallOrderDirect(order.copyWith({ .items = relabelled }));
                // The recalled order still has its full quantities; this loop takes the moved part
                // off. The open order and the line are looked up again on each pass, since the
                // calls below change that order, and an iterator kept from an earlier pass could
                // be stale.
                for (const auto &[lineId, chosen] : choice.entries()) {
                    const std::optional<Order> &current = m_with.orders->currentOrder();
                    if (!current)
                        break;
                    const auto line = std::find_if(current->items.cbegin(), current->items.cend(),
                        [&lineId](const OrderItem &item) { return item.id == lineId; });
                    if (line == current->items.cend())
                        continue;
                    // Of a line of 3, choosing 3 removes the line, while choosing 1 sets its
                    // quantity to 2.
                    if (chosen >= line->quantity)
                        m_with.orders->removeItem(lineId, true);
                    else
                        m_with.orders->updateItemQuantity(lineId, line->quantity - chosen, true);
                }
                const bool heldAgain = co_await m_with.orders->holdOrder(cashierName);
                if (!heldAgain)
                    QIV_WARN("SplitProduct") << "reduced order not fully held again: " + order.id;
                // The reduced order is read back from the held list, so the outcome shows it as
                // the second hold left it.
                for (const Order &kept : m_with.orders->holdOrders()) {
                    if (kept.id == order.id && !kept.items.isEmpty())
                        outcome.reduced = kept;
                }
            }
        }
    } catch (const std::exception &error) {
        QIV_WARN("SplitProduct") << QStringLiteral("split failed: ") + QString::fromUtf8(error.what());
        // An exception after the bill was created does not count as failed: the caller still gets
        // the new bill, possibly without a reduced order.
        outcome.failed = !outcome.newBill;
    }
    co_await m_with.orders->setOrderSplitLock(order.id, false);
    co_return outcome;
}
