#pragma once

#include "orders/order_book.h"
#include "utils/result.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <optional>

class ApiSyncService;
class DeviceIdService;
class LocalDatabase;
class OrderJournalStore;
class OrderNumbering;
class OrderRevisionService;
class PendingCompletionStore;
class SyncManagerService;
class TableGuard;
class TableStateStore;
class TransactionDao;
class UnpaidSaleStore;

// Moving, merging, joining, splitting, clearing and freeing floor tables:
// applied in memory first, then stored, then told to the cloud. The tables
// involved stay guarded while an operation runs.
class TableOperations : public QObject
{
public:
    struct Collaborators
    {
        LocalDatabase &database;
        TableGuard &guard;
        TableStateStore &tableStates;
        UnpaidSaleStore &unpaidSales;
        PendingCompletionStore &completions;
        OrderJournalStore &journalLines;
        TransactionDao &sales;
        OrderRevisionService &journal;
        DeviceIdService &deviceIds;
        SyncManagerService &sync;
        ApiSyncService &cloud;
    };
    // Pairs of (line id, quantity to move), in the order chosen.
    using SplitRequest = QList<QPair<QString, double>>;

    TableOperations(OrderBook &book, OrderNumbering &numbering, Collaborators collaborators, QObject *parent = nullptr);

    QCoro::Task<bool> moveTable(QString fromTableId, QString toTableId);
    QCoro::Task<void> mergeTables(QString sourceTableId, QString targetTableId);
    QCoro::Task<Order> joinTableOrder(QString cashierName, QString parentOrderId, QString tableId, QString tableName);
    QCoro::Task<bool> splitTable(
        QString cashierName, QString sourceTableId, SplitRequest items, QString targetTableId, QString targetTableName);
    QCoro::Task<void> clearTableWithPersist(QString tableId, QString byName);
    QCoro::Task<int> convertTableToFreeTable(QString tableId, std::optional<QString> label);

private:
    struct TableMove;
    struct TableMerge;
    struct TableSplit;

    void guardTable(const QString &tableId);
    void unguardTable(const QString &tableId);
    void notifyLocalChange();
    bool applyMoveInMemory(TableMove &move);
    void rollBackMove(const TableMove &move);
    Result<void> writeMove(TableMove &move);
    Result<void> revertMove(const TableMove &move);
    QCoro::Task<bool> finishMove(TableMove move);
    QCoro::Task<void> pushMovedOrders(TableMove move);
    bool applyMergeInMemory(TableMerge &merge);
    QCoro::Task<QString> persistMerge(TableMerge merge);
    bool applySplitInMemory(TableSplit &split);
    void undoSplitInMemory(const TableSplit &split);
    QCoro::Task<QString> persistSplit(TableSplit split);
    // The first held order still on the table, if any.
    std::optional<QString> remainingOrderOnTable(const QString &tableId) const;
    // An order that vanished into another is completed in the cloud, so
    // other tills stop offering it.
    QCoro::Task<void> completeVanishedOrder(QString orderId);
    int convertOrdersInMemory(const QString &tableId, const QString &note);
    Result<int> voidUnpaidSalesOfTable(
        const QString &tableId, const std::optional<QString> &tableName, const QString &byName);
    // Rows mirrored from another till carry the table's name only.
    std::optional<QString> nameOfTable(const QString &tableId);

    OrderBook &m_book;
    OrderNumbering &m_numbering;
    Collaborators m_with;
};
