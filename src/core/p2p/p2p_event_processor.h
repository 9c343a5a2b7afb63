#pragma once

#include "models/order_item.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// Builds the payloads of the order events that tills exchange on the LAN.
class P2PEventProcessor
{
public:
    P2PEventProcessor() = delete;

    // Sent as "item_added".
    static QVariantMap buildItemAddedPayload(
        const QString &cashierName, const QList<OrderItem> &items, const QString &orderId);
    // Sent as "item_voided".
    static QVariantMap buildItemVoidedPayload(const QStringList &extraIds, const QString &itemId,
        const QString &orderId, const QString &reason, double cancelledQty);
};
