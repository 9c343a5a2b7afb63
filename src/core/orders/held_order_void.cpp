#include "orders/held_order_void.h"

#include "orders/order_provider.h"
#include "orders/order_voids.h"
#include "services/stock_helper.h"
#include "services/sync/sync_manager_service.h"
#include "store/local_database.h"
#include "store/table_state_store.h"
#include "store/transaction_dao.h"
#include "utils/log.h"

QCoro::Task<Result<void>> HeldOrderVoid::voidNow(Collaborators with, Order order, QString reason, QString approvedBy)
{
    with.orders->voidHoldOrder(order.id);
    if (order.tableId) {
        with.orders->updateTableStatusDirectly(*order.tableId);
        if (const Result<void> freed = TableStateStore(*with.database).freeAfterCompletion(*order.tableId); !freed)
            QIV_WARN("SavedOrders") << "table_states update error: " + freed.errorMessage();
    }
    if (const Result<void> voided = with.sales->voidTransaction(order.id, reason, approvedBy); !voided) {
        QIV_WARN("SavedOrders") << "voidTransaction error for " + order.id + ": " + voided.errorMessage();
        co_return voided;
    }
    // The helper logs its own failures; one line's failure never stops the others.
    for (const OrderItem &item : std::as_const(order.items)) {
        (void)with.stock->restoreStock(item.product.id, item.quantity);
        const QStringList options = item.modifierIds();
        if (!options.isEmpty())
            (void)with.stock->restoreExtrasStock(options, item.quantity);
    }
    if (order.tableId) {
        const bool released = co_await with.cloud->releaseTable(*order.tableId);
        Q_UNUSED(released) // the local void stands either way
    }
    OrderVoids::voidOnServer(with.cloud, order.id, reason, approvedBy);
    with.sync->triggerPushNow();
    co_return Result<void> {};
}

Result<void> HeldOrderVoid::markApprovalRequested(const Collaborators &with, const QString &orderId)
{
    return OrderVoids::markVoidApprovalPending(*with.database, orderId);
}
