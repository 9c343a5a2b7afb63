/*
 * Narrows the held orders in one pass that keeps their sequence; an order without a customer or
 * table name is still tested on the fields it has.
 */
#include "services/pos/held_order_search.h"

QList<Order> HeldOrderSearch::matching(const QList<Order> &orders, const QString &query)
{
    if (query.isEmpty())
        return orders;
    const QString lowered = query.toLower();
    QList<Order> listed;
    for (const Order &order : orders) {
        if (order.orderNumber.toLower().contains(lowered)
            || (order.customerName && order.customerName->toLower().contains(lowered))
            || (order.tableName && order.tableName->toLower().contains(lowered)))
            listed.append(order);
    }
    return listed;
}
