#pragma once

#include "models/order.h"
#include "models/product.h"
#include "models/selected_modifier.h"
#include "orders/order_book.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class CatalogueStore;
class LocalSyncService;
class OrderRevisionService;

// Editing the lines of the open order. Lines already sent (a recalled order's
// earlier batches) are taken back through the journal and announced to the
// peers; every line change is followed by a promotion check.
class CartEditor
{
public:
    // Where the price of an added product comes from. A delivery service's
    // price replaces a catalogue price only; a price that was already set
    // (negotiated, a package component's share, a free product) stays.
    enum class ItemPrice { Catalogue, AlreadySet };

    CartEditor(OrderBook &book, OrderRevisionService &journal, LocalSyncService &peerSync, CatalogueStore &catalogue,
        std::function<void()> startPromoEvaluation);

    void addItem(const Product &product, ItemPrice price = ItemPrice::Catalogue);
    void addItemWithModifiers(const Product &product, const QList<SelectedModifier> &modifiers,
        const std::optional<QString> &notes, double quantity, const std::optional<QString> &replaceItemId,
        ItemPrice price = ItemPrice::Catalogue);
    // `cancelAlreadyRecorded` spares the line itself (not its package
    // siblings) the journal cancel: an authorised void recorded it.
    void removeItem(const QString &itemId, bool isSplitPayment, bool cancelAlreadyRecorded = false);
    // A sent line whose options change: after an authorised void recorded
    // the cancel of its whole quantity, a new line of the current batch with
    // the new options takes its place (the next hold prints and deducts it).
    // Options of a sent line are never changed in place.
    void replaceVoidedLine(const QString &itemId, const QList<SelectedModifier> &modifiers,
        const std::optional<QString> &notes, double quantity);
    // The lines one points claim added share the rule's maximum of free units.
    void markFreeClaim(const QStringList &itemIds, int maxUnits);
    void updateItemQuantity(
        const QString &itemId, double quantity, bool isSplitPayment, bool cancelAlreadyRecorded = false);
    void updateItemNotes(const QString &itemId, const std::optional<QString> &notes);
    void setItemCommission(const QString &itemId, std::optional<qint64> commissionGroupId,
        const std::optional<QString> &commissionGroupName, std::optional<qint64> employeeId,
        const std::optional<QString> &employeeName, std::optional<double> commissionAmount,
        std::optional<double> commissionValue, const std::optional<QString> &commissionValueType);
    void setItemPackageInfo(const QString &itemId, std::optional<double> packageDiscountShare,
        const std::optional<QString> &packageInstanceId, const std::optional<QString> &packageLabel);
    void setCustomer(const std::optional<QString> &customerId, const std::optional<QString> &customerName);
    void setDeliveryPriceOverrides(const std::optional<QHash<QString, double>> &overrides);
    void setFreeProductRedemptionPoints(int points);
    void setPaymentRedeemRule(const std::optional<QString> &ruleId);
    void markCurrentOrderVoidApprovalPending();

private:
    void storeAndNotify(const Order &order, bool evaluate);
    // Replaces one line of the current order by `edit` of it; nothing when absent.
    void editLine(const QString &itemId, const std::function<OrderItem(const OrderItem &)> &edit);
    QStringList packageSiblingIds(const QString &itemId) const;
    Order resetOrderTypeIfNowEmpty(const Order &order, const QList<OrderItem> &items) const;
    Product withDeliveryPrice(const Product &product, ItemPrice price) const;
    OrderItem newLine(const QString &id, const Product &product, double quantity, ItemPrice price) const;
    // A plain tap adds to this line rather than starting a new one.
    static bool joinsTap(const Order &order, const OrderItem &line, const Product &priced);
    // The most units `line` may hold (unbounded unless it is a free line).
    static double freeUnitsAllowed(const QList<OrderItem> &items, const OrderItem &line);
    // A line of a recalled order's earlier batch: journalled, printed and deducted.
    static bool isSent(const Order &order, const OrderItem &line);
    // A new line of the current batch for further units of a sent line,
    // with its options, notes, commission and package.
    OrderItem extraUnitsOf(const OrderItem &sent, double quantity) const;
    void cancelSentQuantity(const Order &order, const OrderItem &item, double quantity, const QString &reason);

    OrderBook &m_book;
    OrderRevisionService &m_journal;
    LocalSyncService &m_peerSync;
    CatalogueStore &m_catalogue;
    std::function<void()> m_startPromoEvaluation;
};
