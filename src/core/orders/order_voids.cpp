/*
 * Voids a whole order or one of its lines, locally first and then on the server. Voiding a whole
 * order, or its last line, voids the stored sale; cancelling another line goes through the journal
 * and is announced to the peers. The public methods hand over to coroutines that work on their own
 * copies of the collaborators, the order and the texts. The local sale must be voided before
 * stock, table or server are touched, and a failure there ends the operation. The server call is
 * started without waiting, so its outcome appears only in the log.
 */
#include "orders/order_voids.h"

#include "cloud/api_sync_service.h"
#include "orders/order_provider.h"
#include "p2p/local_sync_service.h"
#include "p2p/p2p_event_processor.h"
#include "services/pos/catalogue_rules.h"
#include "store/database/local_database.h"
#include "store/sales/active_order_store.h"
#include "store/sales/order_revision_service.h"
#include "store/sales/stock_helper.h"
#include "store/sales/transaction_dao.h"
#include "sync/sync_manager_service.h"
#include "utils/currency_formatter.h"
#include "utils/log.h"

#include <exception>

OrderVoids::OrderVoids(Collaborators collaborators) : m_with(collaborators)
{ }

// The arguments and m_with are passed by value, so the coroutine does not depend on this object or
// on the caller's variables after it suspends.
QCoro::Task<Result<void>> OrderVoids::voidWholeOrder(Order order, QString reason, QString approverName)
{
    return runWholeOrder(m_with, std::move(order), std::move(reason), std::move(approverName));
}

QCoro::Task<OrderVoids::ItemVoidOutcome> OrderVoids::voidItem(
    Order order, OrderItem line, QString reason, QString approverName, bool replaced)
{
    return runItem(m_with, std::move(order), std::move(line), std::move(reason), std::move(approverName), replaced);
}

Result<void> OrderVoids::markVoidApprovalPending(const QString &orderId)
{
    return markVoidApprovalPending(*m_with.activeOrders, orderId);
}

// A failure is logged and also returned, so the caller can still react to it.
Result<void> OrderVoids::markVoidApprovalPending(ActiveOrderStore &activeOrders, const QString &orderId)
{
    const Result<void> marked = activeOrders.setVoidApprovalPending(orderId, true);
    if (!marked)
        QIV_WARN("OrderVoids") << "Marking the void request failed: " + marked.error().message;
    return marked;
}

// --- rules ---------------------------------------------------------------------------

bool OrderVoids::isLastItemVoid(const Order &order, const OrderItem &line)
{
    // True only when the order has a single line, it is the given one, and the quantity covers it:
    // of a line of 3, voiding 2 is not the last item, voiding 3 is.
    if (order.items.size() != 1 || order.items.constFirst().id != line.id)
        return false;
    return line.quantity >= order.items.constFirst().quantity;
}

QString OrderVoids::itemVoidDetail(const OrderItem &line)
{
    const double amount = line.product.price * line.quantity + line.modifierTotal();
    return QStringLiteral("Item: ") + line.product.name + QStringLiteral(" × ")
        + CatalogueRules::quantityText(line.quantity) + QStringLiteral(" = ") + CurrencyFormatter::format(amount);
}

// Counts lines, not pieces: one line with quantity 5 reads as 1 item.
QString OrderVoids::wholeOrderDetail(const Order &order)
{
    return QString::number(order.items.size()) + QStringLiteral(" item - ")
        + CurrencyFormatter::format(order.grandTotal());
}

// Lines are described by product id, name and quantity; the line ids are not part of the request.
QList<CloudVoidsApi::Item> OrderVoids::requestItems(const QList<OrderItem> &lines)
{
    QList<CloudVoidsApi::Item> items;
    for (const OrderItem &line : lines)
        items.append({ line.product.id, line.product.name, line.quantity });
    return items;
}

// --- the steps ---------------------------------------------------------------------

QCoro::Task<Result<void>> OrderVoids::runWholeOrder(
    Collaborators with, Order order, QString reason, QString approverName)
{
    // The sale goes first: a sale still unpaid would bring the order back
    // into the held list with its stock already returned.
    const Result<void> voided = with.sales->voidTransaction(order.id, reason, approverName);
    // Nothing else has changed yet, so the order, its table and the server stay as they were. The
    // caller gets the general message and the log the exact cause.
    if (!voided) {
        QIV_WARN("OrderVoids") << "Voiding order " + order.id + " failed: " + voided.error().message;
        co_return Error { QString::fromUtf8(kVoidFailed) };
    }
    // Both ids are copied out first because the order is moved away in the next step and must not
    // be read after that.
    const std::optional<QString> tableId = order.tableId;
    const QString orderId = order.id;
    co_await with.orders->discardRecalledOrder(std::move(order));
    if (tableId && !tableId->isEmpty())
        with.orders->freeTableAfterVoid(*tableId, orderId);
    // The task is not awaited: it starts at once and runs on by itself, so a slow or absent server
    // does not delay or fail the local void.
    voidOnServer(with.cloud, orderId, reason, approverName);
    with.sync->triggerPushNow();
    co_return Result<void> {};
}

QCoro::Task<OrderVoids::ItemVoidOutcome> OrderVoids::runItem(
    Collaborators with, Order order, OrderItem line, QString reason, QString approverName, bool replaced)
{
    ItemVoidOutcome outcome;
    const QStringList extras = line.modifierIds();
    // A replaced line takes the journal path even when it is the only one, so the sale is not
    // voided under the order.
    if (!replaced && isLastItemVoid(order, line)) {
        outcome.lastItem = true;
        // If this fails, the outcome has lastItem set and an error but is not marked voided, and
        // no stock is returned.
        const Result<void> voided = with.sales->voidTransaction(order.id, reason, approverName);
        if (!voided) {
            QIV_WARN("OrderVoids") << "Voiding order " + order.id + " failed: " + voided.error().message;
            outcome.error = QString::fromUtf8(kVoidFailed);
            co_return outcome;
        }
        // Failures are logged there; the void stands without them.
        with.orders->restoreSentStock(order.id, { line }, QStringLiteral("void stock restore error: "));
        if (order.tableId && !order.tableId->isEmpty())
            with.orders->freeTableAfterVoid(*order.tableId, order.id);
        voidOnServer(with.cloud, order.id, reason, approverName);
        // Comes after the steps that use the order's id and table, once nothing is left in the
        // order to show.
        with.orders->clearCurrentOrder();
    } else {
        // Cancels exactly the quantity of the given line, which may be less than the order holds.
        const Result<void> cancelled = with.journal->cancelItem(order.id, line.id, extras, line.quantity);
        if (cancelled) {
            // Sent only once the journal has taken the cancel, so peers do not hear of one that
            // was not recorded here.
            with.peerSync->emitEvent(QStringLiteral("item_voided"),
                P2PEventProcessor::buildItemVoidedPayload(extras, line.id, order.id, reason, line.quantity));
        } else {
            QIV_WARN("OrderVoids") << "Cancel of line " + line.id + " not journalled: " + cancelled.error().message;
            // The failure does not stop the flow: the push still runs and the outcome is still
            // marked voided. A caller must therefore look at the error as well as at voided.
            outcome.error = QStringLiteral("Void tercatat, tetapi stok dan riwayat item gagal diperbarui: ")
                + cancelled.error().message;
        }
    }
    with.sync->triggerPushNow();
    outcome.voided = true;
    co_return outcome;
}

// The texts are taken by value because the callers do not wait and may be finished before the
// server answers.
QCoro::Task<void> OrderVoids::voidOnServer(ApiSyncService *cloud, QString orderId, QString reason, QString approver)
{
    // Nobody awaits this task, so an exception has to be caught and logged here or it would go
    // unnoticed. A plain false is logged more mildly, as a void not confirmed.
    try {
        const bool told = co_await cloud->voidTransactionOnServer(orderId, reason, approver);
        if (!told)
            QIV_INFO("OrderVoids") << "Server void not confirmed for " + orderId;
    } catch (const std::exception &error) {
        QIV_WARN("OrderVoids") << "Server void of " + orderId + " failed: " + QString::fromUtf8(error.what());
    }
}
