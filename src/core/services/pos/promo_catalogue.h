#pragma once

#include "models/picker_promo.h"
#include "utils/result.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>

class PromoPickerStore;

// What the promo picker reads, as calls, so the picker needs neither the
// database nor the store behind it.
struct PromoCatalogue
{
    std::function<Result<QList<PickerPromo>>()> activePromos;
    // Product names by id, which tell which product a product promotion covers.
    std::function<Result<QHash<QString, QString>>()> productNames;

    // The calls served by `store`, which must outlive them.
    static PromoCatalogue over(const PromoPickerStore &store);
};
