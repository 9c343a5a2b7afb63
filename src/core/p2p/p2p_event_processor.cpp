#include "p2p/p2p_event_processor.h"

#include <QVariantList>

QVariantMap P2PEventProcessor::buildItemAddedPayload(
    const QString &cashierName, const QList<OrderItem> &items, const QString &orderId)
{
    QVariantList list;
    for (const OrderItem &item : items) {
        QVariantList modifiers;
        for (const SelectedModifier &modifier : item.modifiers)
            modifiers.append(
                QVariantMap { { "id", modifier.id }, { "name", modifier.name }, { "price", modifier.price } });
        list.append(QVariantMap {
            { "itemId", item.id },
            { "productId", item.product.id },
            { "productName", item.product.name },
            { "price", item.product.price },
            { "quantity", item.quantity },
            { "notes", item.notes ? QVariant(*item.notes) : QVariant() },
            { "modifiers", modifiers },
            { "batchNumber", item.batchNumber },
            { "batchCashierName", item.batchCashierName ? QVariant(*item.batchCashierName) : QVariant() },
        });
    }
    return { { "orderId", orderId }, { "cashierName", cashierName }, { "items", list } };
}

QVariantMap P2PEventProcessor::buildItemVoidedPayload(const QStringList &extraIds, const QString &itemId,
    const QString &orderId, const QString &reason, double cancelledQty)
{
    return { { "orderId", orderId }, { "itemId", itemId }, { "cancelledQty", cancelledQty }, { "reason", reason },
        { "extraIds", extraIds } };
}
