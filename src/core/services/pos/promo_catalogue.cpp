#include "services/pos/promo_catalogue.h"

#include "store/catalogue/promo_picker_store.h"

PromoCatalogue PromoCatalogue::over(const PromoPickerStore &store)
{
    PromoCatalogue catalogue;
    catalogue.activePromos = [store] { return store.activePromos(); };
    catalogue.productNames = [store] { return store.productNames(); };
    return catalogue;
}
