#pragma once

#include "services/promos/promo_records.h"

#include <QStringList>

#include <optional>

// The promo page's records held in memory: a test fills what the page
// reads, reads back what it wrote, and can make every call fail.
class FakePromoRecords : public PromoRecords
{
public:
    QList<PromoRecord> promoList;
    QList<ProductChoice> products;

    // Every call fails with this text while it is set.
    std::optional<QString> failure;
    QList<PromoWrite> saved;
    QStringList removed;

    Result<QList<PromoRecord>> promos() override;
    Result<QList<ProductChoice>> productChoices() override;
    Result<void> save(const PromoWrite &promo) override;
    Result<void> remove(const QString &id) override;
};
