/*
 * Keeps the shared order state consistent when the open order, the held list or a table changes.
 * Replacing the open order goes through setCurrentOrder, which counts the replacement and drops
 * delivery prices that belong to another order. None of these methods notifies, so a caller makes
 * all its changes first and then calls notifyChanged() once.
 */
#include "orders/order_book.h"

#include "models/order_constants.h"
#include "utils/clock.h"

void OrderBook::setCurrentOrder(std::optional<Order> order)
{
    // The same id means an edit of the open order, and the generation stays. Anything else raises
    // it, closing the order included.
    const bool sameOrder = order && currentOrder && order->id == currentOrder->id;
    if (!sameOrder)
        ++orderGeneration;
    currentOrder = std::move(order);
    if (!deliveryPriceOverrides)
        return;
    // A delivery service's prices end with its order: a walk-in order after
    // a held delivery order must be charged the catalogue's prices.
    if (!currentOrder) {
        // Prices without an owner survive here: they were chosen ahead of a delivery order that
        // does not exist yet.
        if (m_deliveryOrderId)
            clearDeliveryPrices();
        return;
    }
    // The first online order to open takes ownership of prices chosen ahead. Any other type leaves
    // the owner empty, so the comparison below fails and the prices are cleared.
    if (!m_deliveryOrderId && currentOrder->orderType == OrderTypes::Online)
        m_deliveryOrderId = currentOrder->id;
    if (m_deliveryOrderId != currentOrder->id)
        clearDeliveryPrices();
}

void OrderBook::setDeliveryPrices(const std::optional<QHash<QString, double>> &prices)
{
    deliveryPriceOverrides = prices;
    m_deliveryOrderId = prices && currentOrder ? std::optional<QString>(currentOrder->id) : std::nullopt;
}

void OrderBook::clearDeliveryPrices()
{
    deliveryPriceOverrides.reset();
    m_deliveryOrderId.reset();
}

bool OrderBook::taxAppliesTo(const QString &orderType) const
{
    if (!taxEnabled)
        return false;
    // An empty list means that tax applies to every order type.
    return taxOrderTypes.isEmpty() || taxOrderTypes.contains(orderType);
}

Order OrderBook::newOrder(const QString &id, const QString &orderType, const std::optional<QString> &tableId,
    const std::optional<QString> &tableName, const std::optional<QString> &customerId,
    const std::optional<QString> &customerName, std::optional<int> guestCount) const
{
    Order order(id, orderType, {}, QString());
    order.tableId = tableId;
    order.tableName = tableName;
    order.customerId = customerId;
    order.customerName = customerName;
    order.guestCount = guestCount;
    order.taxEnabled = taxAppliesTo(orderType);
    order.serviceChargeEnabled = serviceChargeEnabled;
    order.taxRate = taxRate;
    order.serviceChargeRate = serviceChargeRate;
    order.taxMode = taxMode;
    order.taxName = taxName;
    return order;
}

void OrderBook::removeHeld(const QString &orderId)
{
    const QString id = orderId; // the argument may live inside the list being changed
    holdOrders.removeIf([&id](const Order &held) { return held.id == id; });
}

RestaurantTable *OrderBook::findTable(const QString &tableId)
{
    for (RestaurantTable &table : tables) {
        // The pointer leads into the tables list, so use it at once: changing the list can leave
        // it dangling.
        if (table.id == tableId)
            return &table;
    }
    return nullptr;
}

std::optional<Order> OrderBook::firstOrderOnTable(const QString &tableId) const
{
    for (const Order &held : holdOrders) {
        // An order without a table matches no id. The result is a copy, so editing it does not
        // change the book.
        if (held.tableId == tableId)
            return held;
    }
    if (currentOrder && currentOrder->tableId == tableId)
        return currentOrder;
    return std::nullopt;
}

void OrderBook::updateTableStatus(const QString &tableId, const QString &status,
    const std::optional<QString> &activeOrderId, std::optional<int> guestCount,
    const std::optional<QDateTime> &occupiedSince)
{
    for (RestaurantTable &table : tables) {
        if (table.id != tableId)
            continue;
        // Stays empty for any status but occupied, so freeing a table drops its time. For an
        // occupied one the table's own time wins, then the caller's, then now.
        std::optional<QDateTime> since;
        if (status == TableStatus::Occupied)
            since = table.occupiedSince ? table.occupiedSince : (occupiedSince ? occupiedSince : Clock::now());
        table = table.copyWith(status,
            { .activeOrderId = std::optional<QString>(activeOrderId),
                .guestCount = std::optional<int>(guestCount),
                .occupiedSince = std::optional<QDateTime>(since) });
        return;
    }
}
