#pragma once

#include "orders/order_book.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

class ApiSyncService;
class DeviceIdService;
class LocalDatabase;
class OrderNumbering;
class OrderRevisionService;
class SyncManagerService;
class TableStateStore;
class TransactionDao;
class OrderSettingsStore;
class ActiveOrderStore;

// Split payment: the split lock of an order, the part of an order that stays
// open as a new held order, and the fee settings of a payment method.
class SplitOrders : public QObject
{
public:
    struct TaxSettings
    {
        bool taxEnabled = false;
        bool serviceChargeEnabled = false;
        double taxRate = 0;
        double serviceChargeRate = 0;
        QString taxMode = QStringLiteral("before_discount");
        QString taxName = QStringLiteral("Pajak");
    };

    struct Collaborators
    {
        LocalDatabase &database;
        TableStateStore &tableStates;
        OrderSettingsStore &settings;
        ActiveOrderStore &activeOrders;
        TransactionDao &sales;
        OrderRevisionService &journal;
        DeviceIdService &deviceIds;
        SyncManagerService &sync;
        ApiSyncService &cloud;
    };

    SplitOrders(OrderBook &book, OrderNumbering &numbering, Collaborators collaborators, QObject *parent = nullptr);

    QCoro::Task<void> setSplitLock(QString orderId, bool locked);
    // No payment page outlives the till, so a split lock on one of this
    // till's own orders at start-up was left by a payment cut short: it is
    // lifted here at once and in the cloud as the answers come.
    QCoro::Task<void> liftStaleSplitLocks();
    // Draws the number, stores the order (see storeSplitOrder) and publishes it.
    QCoro::Task<std::optional<Order>> createSplitOrder(QString cashierName, std::optional<QString> customerId,
        std::optional<QString> customerName, QList<OrderItem> items, QString orderType, bool occupyTable,
        std::optional<QString> tableId, std::optional<QString> tableName, std::optional<TaxSettings> tax);

    // The steps of createSplitOrder, for a caller that stores the split order
    // in its own transaction together with other writes.
    // The held order, under a number already drawn; nothing is stored.
    Order splitOrderOf(const QString &number, const QString &cashierName, const std::optional<QString> &customerId,
        const std::optional<QString> &customerName, const QList<OrderItem> &items, const QString &orderType,
        const std::optional<QString> &tableId, const std::optional<QString> &tableName,
        const std::optional<TaxSettings> &tax) const;
    // Its journal and its unpaid sale as one unit, inside the caller's open
    // transaction when there is one. The table's claim follows: a claim that
    // cannot be written is logged and the order stands, as a failure here
    // would otherwise have a retry make the order a second time.
    Result<void> storeSplitOrder(const Order &split, const QString &deviceId, bool occupyTable);
    // A stored split order joins the held orders and goes to the cloud.
    QCoro::Task<void> publishSplitOrder(Order split, QString cashierName, QString deviceId);
    QCoro::Task<QVariantMap> paymentMethodConfig(QString paymentMethodId);

private:
    QCoro::Task<void> unlockInCloud(QStringList orderIds);

    OrderBook &m_book;
    OrderNumbering &m_numbering;
    Collaborators m_with;
};
