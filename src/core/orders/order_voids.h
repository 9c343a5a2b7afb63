#pragma once

#include "cloud/cloud_voids_api.h"
#include "models/order.h"
#include "models/order_item.h"
#include "utils/result.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class ActiveOrderStore;
class ApiSyncService;
class LocalDatabase;
class LocalSyncService;
class OrderProvider;
class OrderRevisionService;
class StockHelper;
class SyncManagerService;
class TransactionDao;

// What an authorised void of the open order does to the sale, the stock,
// the journal, the table and the cloud. Each voided quantity is journalled
// and its stock given back once: the line void records the cancel here, so
// the cart change that follows must not record it again.
class OrderVoids
{
public:
    struct Collaborators
    {
        // All required; they live as long as the till does.
        OrderProvider *orders = nullptr;
        LocalDatabase *database = nullptr;
        // The live-order mirror, whose row a void request marks.
        ActiveOrderStore *activeOrders = nullptr;
        TransactionDao *sales = nullptr;
        StockHelper *stock = nullptr;
        OrderRevisionService *journal = nullptr;
        LocalSyncService *peerSync = nullptr;
        ApiSyncService *cloud = nullptr;
        SyncManagerService *sync = nullptr;
    };

    struct ItemVoidOutcome
    {
        // The order's only line went whole: the sale was voided and the cart cleared.
        bool lastItem = false;
        // The void happened; the caller then removes or lowers the line.
        bool voided = false;
        // What went wrong, for the cashier; with `voided` still true for a
        // line whose cancel could not be journalled.
        std::optional<QString> error;
    };

    static constexpr const char *kVoidFailed = "Void gagal disimpan. Order tetap di keranjang, coba lagi.";

    explicit OrderVoids(Collaborators collaborators);

    // Voids a recalled order on the spot: its unpaid sale is voided with the
    // reason and approver, the stock of its saved lines comes back, its table
    // is freed and released, the cloud's copy is voided, and the cart is
    // emptied. A sale that cannot be voided leaves everything as it was.
    QCoro::Task<Result<void>> voidWholeOrder(Order order, QString reason, QString approverName);
    // Voids `line` (a sent line, or a copy carrying the quantity to void).
    // `replaced`: a new line takes its place (its options changed), so even
    // the order's only line leaves the sale standing.
    QCoro::Task<ItemVoidOutcome> voidItem(
        Order order, OrderItem line, QString reason, QString approverName, bool replaced = false);
    // Marks the order's live-order row so the cloud's answer to a void
    // request may remove this till's own order.
    Result<void> markVoidApprovalPending(const QString &orderId);

    // --- rules -----------------------------------------------------------------
    // The order's only line, voided to its full quantity (or more).
    static bool isLastItemVoid(const Order &order, const OrderItem &line);
    // "Item: Es Teh × 2 = Rp 30.000": the product and options at that quantity.
    static QString itemVoidDetail(const OrderItem &line);
    // "N item - Rp …": the order's lines and grand total.
    static QString wholeOrderDetail(const Order &order);
    static QList<CloudVoidsApi::Item> requestItems(const QList<OrderItem> &lines);

    // --- steps shared with the held-order void -------------------------------------
    static Result<void> markVoidApprovalPending(ActiveOrderStore &activeOrders, const QString &orderId);
    // The pushed sale carries the void too; a refusal here is only logged.
    static QCoro::Task<void> voidOnServer(ApiSyncService *cloud, QString orderId, QString reason, QString approver);

private:
    static QCoro::Task<Result<void>> runWholeOrder(
        Collaborators with, Order order, QString reason, QString approverName);
    static QCoro::Task<ItemVoidOutcome> runItem(
        Collaborators with, Order order, OrderItem line, QString reason, QString approverName, bool replaced);

    Collaborators m_with;
};
