/*
 * Binds each lookup of the selling screen to the store that answers it. The lambdas hold plain
 * pointers to the stores and pass arguments and results straight through, so errors reach the
 * caller as the store reported them. The catalogue goes through CatalogueLoader and the promotions
 * through PromoCatalogue instead of a direct store call.
 */
#include "services/pos/pos_lookups.h"

#include "store/catalogue/extras_store.h"
#include "store/catalogue/package_item_store.h"
#include "store/catalogue/pos_catalogue_store.h"
#include "store/catalogue/product_availability_store.h"
#include "store/catalogue/promo_picker_store.h"
#include "store/catalogue/redeem_product_store.h"
#include "store/customers/customer_store.h"
#include "store/staff/commission_group_store.h"

PosLookups PosLookups::over(Stores stores)
{
    PosLookups lookups;
    // Taking the address of a reference member gives the store itself, not a part of the local
    // `stores`. The lambda therefore stays valid after this function returns, which capturing
    // `stores` by reference would not allow.
    lookups.catalogue = [store = &stores.catalogue](bool bySortOrder, const QHash<QString, int> &lastRecipeServings) {
        return CatalogueLoader::load(*store, bySortOrder, lastRecipeServings);
    };
    CommissionGroupStore *commissionGroups = &stores.commissionGroups;
    ExtrasStore *extras = &stores.extras;
    lookups.commissionGroup = [commissionGroups](const QString &productId) {
        return commissionGroups->findCommissionGroupForProduct(productId);
    };
    lookups.modifierGroups = [extras](const QString &productId) { return extras->modifierGroupsFor(productId); };
    lookups.recipeStock = [extras](const QStringList &optionIds) { return extras->recipeStock(optionIds); };
    lookups.packageComponents
        = [packages = &stores.packages](const QString &packageId) { return packages->components(packageId); };
    lookups.setProductAvailable = [availability = &stores.availability](const QString &productId, bool isAvailable) {
        return availability->setAvailable(productId, isAvailable);
    };
    lookups.customerPoints
        = [customers = &stores.customers](const QString &customerId) { return customers->points(customerId); };
    lookups.redeemProducts = [redeemProducts = &stores.redeemProducts](
                                 const QStringList &productIds) { return redeemProducts->productsWithIds(productIds); };
    lookups.perProductCommissionGroups
        = [commissionGroups](const QString &productId) { return commissionGroups->perProductGroupsFor(productId); };
    lookups.promos = PromoCatalogue::over(stores.promos);
    return lookups;
}
