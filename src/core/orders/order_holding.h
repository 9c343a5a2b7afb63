#pragma once

#include "models/transaction.h"
#include "orders/order_book.h"
#include "store/sales/order_journal_store.h"
#include "store/sales/transaction_dao.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class ApiSyncService;
class DeviceIdService;
class LocalDatabase;
class LocalSyncService;
class MultiPrinterManager;
class OrderRevisionService;
class PendingCompletionStore;
class StockHelper;
class SyncManagerService;
class TableGuard;
class TableStateStore;
class UnpaidSaleStore;

// Holding, reloading, recalling and completing orders. A held order is an
// unpaid sale; its new lines are journalled, sent to the stations and
// deducted from stock once the sale is stored.
class OrderHolding : public QObject
{
public:
    struct Collaborators
    {
        LocalDatabase &database;
        TableGuard &guard;
        TableStateStore &tableStates;
        UnpaidSaleStore &unpaidSales;
        PendingCompletionStore &completions;
        OrderJournalStore &journalReads;
        TransactionDao &sales;
        OrderRevisionService &journal;
        StockHelper &stock;
        MultiPrinterManager &printers;
        DeviceIdService &deviceIds;
        SyncManagerService &sync;
        ApiSyncService &cloud;
        LocalSyncService &peerSync;
    };

    OrderHolding(OrderBook &book, Collaborators collaborators, QObject *parent = nullptr);

    QCoro::Task<bool> holdOrder(QString cashierName);
    QCoro::Task<void> loadHoldOrdersFromDb();
    void recallOrderDirect(const Order &order);
    QCoro::Task<void> discardRecalledOrder(Order order);
    // Gives back the stock of those lines of the order that this till's
    // journal sent (and so deducted); `failure` starts the log line of an error.
    void restoreSentStock(const QString &orderId, const QList<OrderItem> &lines, const QString &failure);
    // After the void of the order with that id: another order on the table
    // (held, or recalled into the cart) keeps it; otherwise the table is
    // freed here and released in the cloud without completing the cloud's
    // other orders on it. Finishes when the cloud answered.
    QCoro::Task<void> freeTableAfterVoid(QString tableId, QString voidedOrderId);
    void voidHoldOrder(const QString &orderId);
    void clearCurrentOrder();
    void completeOrder();
    // The open order when it has that id, else the held order with that id.
    void completeOrder(const QString &orderId);
    QCoro::Task<void> confirmOrderCompletion(QString orderId);

private:
    // The lines a hold journalled as added to an order held before, and
    // the lines it sends to the stations.
    struct HoldBatch
    {
        QList<OrderItem> added;
        QList<OrderItem> toSend;
    };
    // The unpaid sale, its journal and the stock of the lines sent, in one
    // transaction; `batch` says what was journalled and sent.
    Result<void> storeHold(const Order &held, const QString &cashierName, const QString &deviceId, HoldBatch &batch);
    // By value: the order may be the one being taken out of the lists.
    void completeOrderOf(Order order, bool isOpenOrder);
    // The first held order, else the open order, seated at the table other
    // than `leavingId`; null when none is.
    const Order *orderKeepingTable(const QString &tableId, const QString &leavingId) const;
    QCoro::Task<void> completeTableInBackground(QString tableId, QString orderId);
    Order withTaxSettings(Order order) const;

    // A held order as the last reload built it, with what it was built from.
    struct BuiltHeldOrder
    {
        Transaction sale;
        QList<OrderJournalStore::Line> journal;
        std::optional<QString> tableFoundByName;
        Order order;
    };

    OrderBook &m_book;
    Collaborators m_with;
    TransactionDao::ReadCache m_heldSales;
    QHash<QString, BuiltHeldOrder> m_builtHeldOrders;
};
