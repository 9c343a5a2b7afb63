/*
 * Reads return the test's lists, and writes are noted in saved and removed without changing those
 * lists. While the failure text is set, calls return it and record nothing.
 */
#include "support/fake_promo_records.h"

Result<QList<PromoRecord>> FakePromoRecords::promos()
{
    if (failure)
        return Error { *failure };
    return promoList;
}

Result<QList<ProductChoice>> FakePromoRecords::productChoices()
{
    if (failure)
        return Error { *failure };
    return products;
}

Result<void> FakePromoRecords::save(const PromoWrite &promo)
{
    if (failure)
        return Error { *failure };
    saved.append(promo);
    return {};
}

Result<void> FakePromoRecords::remove(const QString &id)
{
    if (failure)
        return Error { *failure };
    removed.append(id);
    return {};
}
