#pragma once

#include "models/order.h"
#include "models/restaurant_table.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// What the order engine's parts share: the open order, the held orders, the
// floor tables, the signed-in user and the outlet's tax defaults. Every part
// changes it on the UI thread and then calls notifyChanged().
class OrderBook
{
public:
    explicit OrderBook(std::function<void()> onChanged) : m_onChanged(std::move(onChanged)) { }

    void notifyChanged() const { m_onChanged(); }

    // Replaces the open order; a different order (or none) ends what was
    // running for the old one, the delivery service's prices included.
    void setCurrentOrder(std::optional<Order> order);
    // The delivery service's prices for the open order (or, with none open,
    // for the delivery order about to be created).
    void setDeliveryPrices(const std::optional<QHash<QString, double>> &prices);
    void clearDeliveryPrices();
    bool taxAppliesTo(const QString &orderType) const;
    // A new empty order with the outlet's tax defaults.
    Order newOrder(const QString &id, const QString &orderType, const std::optional<QString> &tableId,
        const std::optional<QString> &tableName, const std::optional<QString> &customerId,
        const std::optional<QString> &customerName, std::optional<int> guestCount) const;
    void removeHeld(const QString &orderId);
    RestaurantTable *findTable(const QString &tableId);
    // The first held order on the table, else the open order when it is there.
    std::optional<Order> firstOrderOnTable(const QString &tableId) const;
    // One table; does not notify. Marking a table occupied keeps the time it
    // was first occupied.
    void updateTableStatus(const QString &tableId, const QString &status,
        const std::optional<QString> &activeOrderId = {}, std::optional<int> guestCount = {},
        const std::optional<QDateTime> &occupiedSince = {});

    std::optional<Order> currentOrder;
    // Counts replacements of the open order by another one.
    quint64 orderGeneration = 0;
    QList<Order> holdOrders;
    // Held orders whose sale could not be stored; a reload keeps them.
    QSet<QString> unstoredHoldIds;
    QList<RestaurantTable> tables;
    // Set through setDeliveryPrices() only: they belong to one order.
    std::optional<QHash<QString, double>> deliveryPriceOverrides;

    QString currentUserId;
    std::optional<QString> cashierNumber;
    QString outletId;

    bool taxEnabled = false;
    bool serviceChargeEnabled = false;
    double taxRate = 0.11;
    double serviceChargeRate = 0.05;
    qint64 roundingCash = 0;
    qint64 roundingNoncash = 0;
    QString taxName = QStringLiteral("Pajak");
    QString taxMode = QStringLiteral("before_discount");
    QStringList taxOrderTypes;

private:
    std::function<void()> m_onChanged;
    // The order the delivery prices were chosen for; none until the
    // delivery order they were chosen ahead of exists.
    std::optional<QString> m_deliveryOrderId;
};
