#include "orders/held_order_void.h"

#include "orders/order_provider.h"
#include "orders/order_voids.h"
#include "store/database/local_database.h"
#include "store/sales/transaction_dao.h"
#include "sync/sync_manager_service.h"
#include "utils/log.h"

QCoro::Task<Result<void>> HeldOrderVoid::voidNow(Collaborators with, Order order, QString reason, QString approvedBy)
{
    // The void is written before anything else changes: a refused write
    // leaves the sale unpaid, so the order and its table must stay as they are.
    if (const Result<void> voided = with.sales->voidTransaction(order.id, reason, approvedBy); !voided) {
        QIV_WARN("SavedOrders") << "voidTransaction error for " + order.id + ": " + voided.errorMessage();
        co_return voided;
    }
    with.orders->voidHoldOrder(order.id);
    with.orders->restoreSentStock(order.id, order.items, QStringLiteral("void stock restore error: "));
    if (order.tableId && !order.tableId->isEmpty())
        co_await with.orders->freeTableAfterVoid(*order.tableId, order.id);
    OrderVoids::voidOnServer(with.cloud, order.id, reason, approvedBy);
    with.sync->triggerPushNow();
    co_return Result<void> {};
}

Result<void> HeldOrderVoid::markApprovalRequested(const Collaborators &with, const QString &orderId)
{
    return OrderVoids::markVoidApprovalPending(*with.database, orderId);
}
