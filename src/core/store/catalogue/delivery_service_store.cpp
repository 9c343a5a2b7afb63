/*
 * Replaces the stored delivery services and their prices with a given list, in one transaction.
 * Both tables are emptied, then each service is written, followed by its own prices; the first
 * statement that fails ends the work with its Error. An empty list leaves both tables empty.
 */
#include "store/catalogue/delivery_service_store.h"

#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"

DeliveryServiceStore::DeliveryServiceStore(LocalDatabase &database) : m_database(database)
{ }

Result<void> DeliveryServiceStore::replaceAll(const QList<Service> &services)
{
    return m_database.inTransaction([&](sql::Database &db) -> Result<void> {
        // Prices go before services here, and services before prices below, so no price row refers
        // to a service that is absent at that moment.
        if (Result<void> cleared = db.prepare("DELETE FROM delivery_service_products").exec(); !cleared)
            return cleared;
        if (Result<void> cleared = db.prepare("DELETE FROM delivery_services").exec(); !cleared)
            return cleared;
        for (const Service &service : services) {
            // Each service is written as active, since Service carries no such flag.
            Result<void> written = db.prepare("INSERT INTO delivery_services (id, name, isActive) VALUES (?, ?, 1)")
                                       .bindAll(static_cast<int64_t>(service.id), service.name)
                                       .exec();
            if (!written)
                return written;
            for (const Price &price : service.prices) {
                written = db.prepare("INSERT INTO delivery_service_products (deliveryServiceId, productId, priceType, "
                                     "priceValue, finalPrice) VALUES (?, ?, ?, ?, ?)")
                              .bindAll(static_cast<int64_t>(service.id), price.productId, price.priceType,
                                  price.priceValue, price.finalPrice)
                              .exec();
                if (!written)
                    return written;
            }
        }
        return {};
    });
}
