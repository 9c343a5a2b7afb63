#pragma once

#include "models/line_bounds.h"
#include "models/order_item.h"
#include "models/p2p_event.h"
#include "utils/json_util.h"
#include "utils/result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class OrderRevisionService;
class PeerSyncStore;

// The order events that tills exchange on the LAN: the payloads the senders
// build, and the application of a peer's event to this till's journal of
// held orders. Applying changes only the journal (and, for a void, the stock
// the journal gives back); it never fails to its caller.
class P2PEventProcessor
{
public:
    // Bounds of what a peer may ask of this till in one event: a payload
    // beyond them is refused whole, so a faulty or hostile sender can neither
    // flood the journal nor cancel more than was sent.
    static constexpr int kMaxItems = 200;
    static constexpr int kMaxModifiers = 50;
    static constexpr int kMaxExtraIds = 50;
    // What the cart itself can hold: a price of at most 15 digits of rupiah
    // (below this bound) and at most 999 of a line.
    static constexpr double kMaxPrice = LineBounds::kMaxPrice;
    static constexpr double kMaxQuantity = LineBounds::kMaxQuantity;

    // One line of an "item_added" payload as read, before the catalogue.
    struct AddedLine
    {
        QString itemId;
        QString productId;
        std::optional<QString> productName;
        std::optional<double> price;
        double quantity = 1;
        std::optional<QString> notes;
        QList<SelectedModifier> modifiers;
        int batchNumber = 1;
        std::optional<QString> batchCashierName;
    };

    struct ItemsAdded
    {
        QString orderId;
        std::optional<QString> cashierName;
        QList<AddedLine> lines;
    };

    struct ItemVoided
    {
        QString orderId;
        QString itemId;
        double cancelledQty = 0;
        QStringList extraIds;
    };

    P2PEventProcessor(OrderRevisionService &journal, PeerSyncStore &store);

    void apply(const P2PEvent &event);

    // Sent as "item_added": "orderId", "cashierName", "items" in that order.
    static OrderedJson buildItemAddedPayload(
        const QString &cashierName, const QList<OrderItem> &items, const QString &orderId);
    // Sent as "item_voided": "orderId", "itemId", "cancelledQty", "reason",
    // "extraIds" in that order.
    static OrderedJson buildItemVoidedPayload(const QStringList &extraIds, const QString &itemId,
        const QString &orderId, const QString &reason, double cancelledQty);

    // nullopt: nothing to apply (no order id, no line with a product id).
    // An error: a value of the wrong type or beyond the bounds.
    static Result<std::optional<ItemsAdded>> readItemAdded(const OrderedJson &payload);
    // nullopt: one of the three keys is missing. The check against this
    // till's journal comes later.
    static Result<std::optional<ItemVoided>> readItemVoided(const OrderedJson &payload);

private:
    Result<void> applyItemAdded(const OrderedJson &payload);
    Result<void> applyItemVoided(const OrderedJson &payload);
    // nullopt when the catalogue has no such product or the lookup failed.
    std::optional<Product> lookupProduct(const QString &productId);

    OrderRevisionService &m_journal;
    PeerSyncStore &m_store;
};
