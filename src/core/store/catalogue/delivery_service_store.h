#pragma once

#include "utils/result.h"

#include <QList>
#include <QString>
#include <QVariant>

class LocalDatabase;

// The delivery services the outlet sells through and their per-product
// prices (tables delivery_services and delivery_service_products).
class DeliveryServiceStore
{
public:
    struct Price
    {
        QVariant productId;
        QVariant priceType;
        QVariant priceValue;
        QVariant finalPrice;
    };
    struct Service
    {
        qint64 id = 0;
        QString name;
        QList<Price> prices;
    };

    explicit DeliveryServiceStore(LocalDatabase &database);

    // Both tables hold exactly `services` afterwards, or, when a write
    // fails, exactly what they held before.
    Result<void> replaceAll(const QList<Service> &services);

private:
    LocalDatabase &m_database;
};
