/*
 * Sets the isAvailable flag of one product with a single UPDATE, leaving its other columns as they
 * are.
 */
#include "store/catalogue/product_availability_store.h"

#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "utils/log.h"

ProductAvailabilityStore::ProductAvailabilityStore(LocalDatabase &database) : m_database(database)
{ }

Result<void> ProductAvailabilityStore::setAvailable(const QString &productId, bool isAvailable)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    // The flag is written as 1 or 0, the form that PromoStore::productChoices compares with.
    Result<void> written = db->prepare("UPDATE products SET isAvailable = ? WHERE id = ?")
                               .bindAll(isAvailable ? 1 : 0, productId)
                               .exec();
    // The failure is logged here and also returned, so callers need not log it again.
    if (!written)
        QIV_WARN("POS") << "products isAvailable " + productId + ": " + written.error().message;
    return written;
}
