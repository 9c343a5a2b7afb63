/*
 * Forwards the promo page's reads and changes straight to PromoStore over the one database held by
 * reference, adding no checks or cache, so failures come back just as the store reports them.
 */
#include "services/promos/stored_promo_records.h"

#include "store/catalogue/promo_store.h"

StoredPromoRecords::StoredPromoRecords(LocalDatabase &database) : m_database(database)
{ }

Result<QList<PromoRecord>> StoredPromoRecords::promos()
{
    return PromoStore::allRows(m_database);
}

Result<QList<ProductChoice>> StoredPromoRecords::productChoices()
{
    return PromoStore::productChoices(m_database);
}

Result<void> StoredPromoRecords::save(const PromoWrite &promo)
{
    return PromoStore::save(m_database, promo);
}

Result<void> StoredPromoRecords::remove(const QString &id)
{
    return PromoStore::remove(m_database, id);
}
