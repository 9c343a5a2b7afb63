/*
 * Binds the picker's two reads to one store: promotions go through the value filter first, product
 * names pass straight on.
 */
#include "services/pos/promo_catalogue.h"

#include "services/pos/promo_picker_rules.h"
#include "store/catalogue/promo_picker_store.h"

PromoCatalogue PromoCatalogue::over(const PromoPickerStore &store)
{
    PromoCatalogue catalogue;
    catalogue.activePromos = [store = &store]() -> Result<QList<PickerPromo>> {
        // A failed read returns unfiltered, since value() holds nothing then.
        Result<QList<PickerPromo>> promos = store->activePromos();
        if (!promos)
            return promos;
        return PromoPickerRules::offered(std::move(promos.value()));
    };
    catalogue.productNames = [store = &store] { return store->productNames(); };
    return catalogue;
}
