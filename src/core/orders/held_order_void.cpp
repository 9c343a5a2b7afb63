#include "orders/held_order_void.h"

#include "orders/order_provider.h"
#include "orders/order_voids.h"
#include "store/database/local_database.h"
#include "store/sales/transaction_dao.h"
#include "sync/sync_manager_service.h"
#include "utils/log.h"

HeldOrderVoid::HeldOrderVoid(Collaborators with) : m_with(with)
{ }

QCoro::Task<Result<void>> HeldOrderVoid::voidNow(Order order, QString reason, QString approvedBy)
{
    // The void is written before anything else changes: a refused write
    // leaves the sale unpaid, so the order and its table must stay as they are.
    if (const Result<void> voided = m_with.sales->voidTransaction(order.id, reason, approvedBy); !voided) {
        QIV_WARN("SavedOrders") << "voidTransaction error for " + order.id + ": " + voided.errorMessage();
        co_return voided;
    }
    m_with.orders->voidHoldOrder(order.id);
    m_with.orders->restoreSentStock(order.id, order.items, QStringLiteral("void stock restore error: "));
    if (order.tableId && !order.tableId->isEmpty())
        co_await m_with.orders->freeTableAfterVoid(*order.tableId, order.id);
    OrderVoids::voidOnServer(m_with.cloud, order.id, reason, approvedBy);
    m_with.sync->triggerPushNow();
    co_return Result<void> {};
}

Result<void> HeldOrderVoid::markApprovalRequested(const QString &orderId)
{
    return OrderVoids::markVoidApprovalPending(*m_with.activeOrders, orderId);
}
