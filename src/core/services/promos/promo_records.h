#pragma once

#include "models/product_choice.h"
#include "models/promo_record.h"
#include "models/promo_write.h"
#include "utils/result.h"

#include <QList>
#include <QString>

// The stored promotions as the promo page reads and changes them. The root
// hands it the store-backed one (StoredPromoRecords); tests a fake.
class PromoRecords
{
public:
    virtual ~PromoRecords() = default;

    // Every promotion, newest first.
    virtual Result<QList<PromoRecord>> promos() = 0;
    // The products a per-product promo may name, by name.
    virtual Result<QList<ProductChoice>> productChoices() = 0;
    virtual Result<void> save(const PromoWrite &promo) = 0;
    virtual Result<void> remove(const QString &id) = 0;
};
