#pragma once

#include "orders/order_book.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class ApiSyncService;
class OrderNumbering;

// Starting the open order: a new one, or the open one re-tagged when it stays
// on its table. A dine-in order on a table claims the table first.
class OrderCreation : public QObject
{
public:
    // The engine's hold ("Simpan"): the open order stored as an unpaid sale,
    // its new lines sent to the stations, and the cloud told.
    using HoldOpenOrder = std::function<QCoro::Task<bool>(QString cashierName)>;

    OrderCreation(OrderBook &book, OrderNumbering &numbering, ApiSyncService &cloud, HoldOpenOrder holdOpenOrder,
        QObject *parent = nullptr);

    QCoro::Task<void> createOrder(QString orderType, std::optional<QString> customerId,
        std::optional<QString> customerName, std::optional<QString> tableId, std::optional<QString> tableName);
    QCoro::Task<QVariantMap> createOrderWithLock(QString orderType, std::optional<QString> tableId,
        std::optional<QString> tableName, QString cashierName, std::optional<QString> customerId,
        std::optional<QString> customerName, std::optional<int> guestCount);

private:
    Order retagged(const Order &order, const QString &orderType, const std::optional<QString> &customerId,
        const std::optional<QString> &customerName) const;
    // The open cart moved to a table it has just claimed.
    Order seated(const Order &cart, const QString &tableId, const std::optional<QString> &tableName,
        const QString &cashierName, const std::optional<QString> &customerId,
        const std::optional<QString> &customerName, std::optional<int> guestCount);
    QCoro::Task<void> createOrderLocal(std::optional<QString> customerId, std::optional<QString> customerName,
        std::optional<int> guestCount, QString orderType, std::optional<QString> tableId,
        std::optional<QString> tableName);
    // A new order about to replace an open order with lines holds that one
    // first: kept only in memory, the next reload of the held orders would
    // drop it, and the customer's lines with it.
    QCoro::Task<void> holdReplacedOrder(QString cashierName);
    void markTableOccupied(const QString &tableId, const QString &orderId, std::optional<int> guestCount);

    OrderBook &m_book;
    OrderNumbering &m_numbering;
    ApiSyncService &m_cloud;
    HoldOpenOrder m_holdOpenOrder;
};
