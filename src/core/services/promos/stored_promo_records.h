#pragma once

#include "services/promos/promo_records.h"

class LocalDatabase;

// The promo page's records served by the promo store over one database,
// which must outlive this object.
class StoredPromoRecords : public PromoRecords
{
public:
    explicit StoredPromoRecords(LocalDatabase &database);

    Result<QList<PromoRecord>> promos() override;
    Result<QList<ProductChoice>> productChoices() override;
    Result<void> save(const PromoWrite &promo) override;
    Result<void> remove(const QString &id) override;

private:
    LocalDatabase &m_database;
};
