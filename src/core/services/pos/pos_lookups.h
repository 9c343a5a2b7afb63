#pragma once

#include "models/commission_group.h"
#include "models/modifier_group.h"
#include "models/package_component_record.h"
#include "models/recipe_stock_record.h"
#include "services/pos/catalogue_loader.h"
#include "services/pos/promo_catalogue.h"
#include "utils/result.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

class CommissionGroupStore;
class CustomerStore;
class ExtrasStore;
class PackageItemStore;
class PosCatalogueStore;
class ProductAvailabilityStore;
class PromoPickerStore;
class RedeemProductStore;

// What the selling screen reads and writes on this till, handed in by the
// app root so the screen holds no database and tests may answer with fixed
// values.
struct PosLookups
{
    // The catalogue as the screen shows it, with the recipe servings carried
    // over from the load before.
    std::function<Result<CatalogueLoader::Data>(bool bySortOrder, const QHash<QString, int> &lastRecipeServings)>
        catalogue;
    // The product's per-product commission group, none when it has none.
    std::function<Result<std::optional<CommissionGroup>>(const QString &productId)> commissionGroup;
    // The product's option groups in link order.
    std::function<Result<QList<ModifierGroup>>(const QString &productId)> modifierGroups;
    // What the recipes of these options still have in stock.
    std::function<Result<RecipeStockRecord>(const QStringList &optionIds)> recipeStock;
    // The components of a package product.
    std::function<Result<QList<PackageComponentRecord>>(const QString &packageId)> packageComponents;
    // The product's availability on this till.
    std::function<Result<void>(const QString &productId, bool isAvailable)> setProductAvailable;
    // The customer's point balance.
    std::function<Result<int>(const QString &customerId)> customerPoints;
    // The catalogue rows of a redeem rule's free products.
    std::function<Result<QList<CatalogueRow>>(const QStringList &productIds)> redeemProducts;
    // The commission groups a product's employees can be picked from.
    std::function<Result<QList<CommissionGroup>>(const QString &productId)> perProductCommissionGroups;
    // The promotions the cashier may pick from.
    PromoCatalogue promos;

    // The stores the lookups read and write; they must outlive the lookups.
    struct Stores
    {
        PosCatalogueStore &catalogue;
        CommissionGroupStore &commissionGroups;
        ExtrasStore &extras;
        PackageItemStore &packages;
        ProductAvailabilityStore &availability;
        CustomerStore &customers;
        RedeemProductStore &redeemProducts;
        PromoPickerStore &promos;
    };

    // Every lookup over these stores.
    static PosLookups over(Stores stores);
};
