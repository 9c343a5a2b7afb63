/*
 * Answers the catalogue pages' requests by passing each one to the store that holds the data:
 * products, categories and recipes to one, and raw materials, extras and inventory to one each.
 * Results and errors of the plain calls go back just as the store gave them, and nothing is
 * cached, so each call asks the store again. The inventory list is the exception, as its lines are
 * worked out here from what the store read.
 */
#include "services/catalogue/stored_catalogue_records.h"

#include "store/catalogue/catalogue_store.h"
#include "store/catalogue/extras_store.h"
#include "store/catalogue/inventory_store.h"
#include "store/catalogue/raw_material_store.h"

// Copying the struct copies its references, not the stores, so the caller's struct may be
// temporary while the stores may not.
StoredCatalogueRecords::StoredCatalogueRecords(Stores stores) : m_stores(stores)
{ }

Result<QList<ProductRecord>> StoredCatalogueRecords::products()
{
    return m_stores.catalogue.productRows();
}

Result<QList<CategoryRecord>> StoredCatalogueRecords::categories()
{
    return m_stores.catalogue.categoryRows();
}

Result<QList<CategoryRecord>> StoredCatalogueRecords::categoriesByName()
{
    return m_stores.catalogue.categoriesByName();
}

Result<QList<RecipeLine>> StoredCatalogueRecords::recipe(const QString &productId)
{
    return m_stores.catalogue.recipeRows(productId);
}

Result<void> StoredCatalogueRecords::saveProduct(const ProductWrite &product)
{
    return m_stores.catalogue.saveProduct(product);
}

Result<void> StoredCatalogueRecords::deleteProduct(const QString &productId)
{
    return m_stores.catalogue.deleteProduct(productId);
}

Result<void> StoredCatalogueRecords::saveCategory(const CategoryWrite &category)
{
    return m_stores.catalogue.saveCategory(category);
}

Result<QList<RawMaterialRecord>> StoredCatalogueRecords::rawMaterials()
{
    return m_stores.rawMaterials.rows();
}

Result<QList<RawMaterialRecord>> StoredCatalogueRecords::recipeChoices()
{
    return m_stores.rawMaterials.recipeChoices();
}

Result<void> StoredCatalogueRecords::saveRawMaterial(const RawMaterialWrite &material)
{
    return m_stores.rawMaterials.save(material);
}

Result<void> StoredCatalogueRecords::deleteRawMaterial(const QString &id)
{
    return m_stores.rawMaterials.remove(id);
}

Result<QList<ExtraGroupRecord>> StoredCatalogueRecords::extraGroups()
{
    return m_stores.extras.groupRows();
}

Result<QList<ProductChoice>> StoredCatalogueRecords::extraProductChoices()
{
    return m_stores.extras.productChoices();
}

Result<void> StoredCatalogueRecords::saveExtraGroup(const ExtraGroupWrite &group)
{
    return m_stores.extras.saveGroup(group);
}

Result<void> StoredCatalogueRecords::deleteExtraGroup(const QString &groupId)
{
    return m_stores.extras.removeGroup(groupId);
}

Result<QList<InventoryCounter::Line>> StoredCatalogueRecords::inventoryLines(const QDateTime &now)
{
    // The same moment that the caller passes in fixes the start of the counting period, so the
    // result does not depend on a clock read in here.
    Result<InventorySource> source = m_stores.inventory.read(InventoryCounter::periodStart(now));
    // A failed read carries a different value type than this method returns, so its message is
    // wrapped in a new error; the counter then never runs on a missing source.
    if (!source)
        return Error { source.errorMessage() };
    return InventoryCounter::lines(source.value());
}
