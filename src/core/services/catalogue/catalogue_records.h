#pragma once

#include "models/category_record.h"
#include "models/category_write.h"
#include "models/extra_group_record.h"
#include "models/extra_group_write.h"
#include "models/product_choice.h"
#include "models/product_record.h"
#include "models/product_write.h"
#include "models/raw_material_record.h"
#include "models/raw_material_write.h"
#include "services/catalogue/inventory_counter.h"
#include "utils/result.h"

#include <QDateTime>
#include <QList>
#include <QString>

// The stored catalogue as the catalogue pages read and change it, so the
// pages need neither the database nor the stores behind it. The root hands
// them the store-backed one (StoredCatalogueRecords); tests a fake.
class CatalogueRecords
{
public:
    virtual ~CatalogueRecords() = default;

    // Products and categories: the product list and form, the category page.
    // Newest first.
    virtual Result<QList<ProductRecord>> products() = 0;
    // In stored order, as the drop-downs offer them.
    virtual Result<QList<CategoryRecord>> categories() = 0;
    // By name in SQLite's binary order, as the category page lists them.
    virtual Result<QList<CategoryRecord>> categoriesByName() = 0;
    virtual Result<QList<RecipeLine>> recipe(const QString &productId) = 0;
    virtual Result<void> saveProduct(const ProductWrite &product) = 0;
    virtual Result<void> deleteProduct(const QString &productId) = 0;
    virtual Result<void> saveCategory(const CategoryWrite &category) = 0;

    // Raw materials: their page, and the recipes of the product form.
    // Newest first.
    virtual Result<QList<RawMaterialRecord>> rawMaterials() = 0;
    virtual Result<QList<RawMaterialRecord>> recipeChoices() = 0;
    virtual Result<void> saveRawMaterial(const RawMaterialWrite &material) = 0;
    virtual Result<void> deleteRawMaterial(const QString &id) = 0;

    // Option groups ("extras"). Newest first.
    virtual Result<QList<ExtraGroupRecord>> extraGroups() = 0;
    // The products a group may be linked to, by name.
    virtual Result<QList<ProductChoice>> extraProductChoices() = 0;
    virtual Result<void> saveExtraGroup(const ExtraGroupWrite &group) = 0;
    virtual Result<void> deleteExtraGroup(const QString &groupId) = 0;

    // The inventory table of the day of `now`.
    virtual Result<QList<InventoryCounter::Line>> inventoryLines(const QDateTime &now) = 0;
};
