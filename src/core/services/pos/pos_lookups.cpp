#include "services/pos/pos_lookups.h"

#include "store/catalogue/extras_store.h"
#include "store/catalogue/package_item_store.h"
#include "store/catalogue/pos_catalogue_store.h"
#include "store/catalogue/product_availability_store.h"
#include "store/catalogue/promo_picker_store.h"
#include "store/catalogue/redeem_product_store.h"
#include "store/customers/customer_store.h"
#include "store/staff/commission_group_store.h"

PosLookups PosLookups::overDatabase(LocalDatabase &database)
{
    LocalDatabase *db = &database;
    PosLookups lookups;
    lookups.catalogue = [db](bool bySortOrder, const QHash<QString, int> &lastRecipeServings) {
        PosCatalogueStore store(*db);
        return CatalogueLoader::load(store, bySortOrder, lastRecipeServings);
    };
    lookups.commissionGroup
        = [db](const QString &productId) { return CommissionGroupStore(*db).findCommissionGroupForProduct(productId); };
    lookups.modifierGroups = [db](const QString &productId) { return ExtrasStore(*db).modifierGroupsFor(productId); };
    lookups.recipeStock = [db](const QStringList &optionIds) { return ExtrasStore(*db).recipeStock(optionIds); };
    lookups.packageComponents = [db](const QString &packageId) { return PackageItemStore(*db).components(packageId); };
    lookups.setProductAvailable = [db](const QString &productId, bool isAvailable) {
        return ProductAvailabilityStore(*db).setAvailable(productId, isAvailable);
    };
    lookups.customerPoints = [db](const QString &customerId) { return CustomerStore(*db).points(customerId); };
    lookups.redeemProducts
        = [db](const QStringList &productIds) { return RedeemProductStore(*db).productsWithIds(productIds); };
    lookups.perProductCommissionGroups
        = [db](const QString &productId) { return CommissionGroupStore(*db).perProductGroupsFor(productId); };
    lookups.promos = PromoCatalogue::over(PromoPickerStore(*db));
    return lookups;
}
