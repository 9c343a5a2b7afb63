#pragma once

#include "models/order.h"
#include "models/order_item.h"
#include "utils/result.h"

#include <QList>
#include <QString>
#include <QStringList>

class LocalDatabase;
class StockHelper;

// The journal of what a held order has sent to the stations: a head row per
// order, a row per sent line, a row per cancelled quantity and a log row per
// revision. Other parts read it to know which lines were already sent (and
// had their stock taken). Each operation is one database transaction: it is
// written whole or not at all, and its failure reaches the caller.
class OrderRevisionService
{
public:
    // Whether this till took the stock of the lines it journals: its own
    // holds do; lines a peer sent were taken on the peer's till.
    enum class Stock { TakenHere, TakenElsewhere };

    // A cancellation gives stock back through `stock`.
    OrderRevisionService(LocalDatabase &database, StockHelper &stock);

    // Revision 1. An order or line id already in the journal fails the whole save.
    Result<void> saveInitialOrder(const Order &order);
    // A new "add" revision; fails with "Order tidak ditemukan" for an order
    // that was never saved.
    Result<void> addItemsToOrder(const QString &orderId, const QList<OrderItem> &items, const QString &batchCashierName,
        Stock stock = Stock::TakenHere);
    // A new "cancel" revision for `quantity` of a sent line, giving the stock
    // of its product and of `extraIds` back in the same transaction, when
    // this till took it (a line a peer sent gives nothing back here). Fails
    // with "Item tidak ditemukan" or "Order tidak ditemukan".
    Result<void> cancelItem(
        const QString &orderId, const QString &itemId, const QStringList &extraIds, double quantity);

private:
    LocalDatabase &m_database;
    StockHelper &m_stock;
};
