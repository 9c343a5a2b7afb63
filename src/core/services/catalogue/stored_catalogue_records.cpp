#include "services/catalogue/stored_catalogue_records.h"

#include "store/catalogue/catalogue_store.h"
#include "store/catalogue/extras_store.h"
#include "store/catalogue/inventory_store.h"
#include "store/catalogue/raw_material_store.h"

// The stores hold nothing but the database, so each call makes its own.
StoredCatalogueRecords::StoredCatalogueRecords(LocalDatabase &database) : m_database(database)
{ }

Result<QList<ProductRecord>> StoredCatalogueRecords::products()
{
    return CatalogueStore(m_database).productRows();
}

Result<QList<CategoryRecord>> StoredCatalogueRecords::categories()
{
    return CatalogueStore(m_database).categoryRows();
}

Result<QList<CategoryRecord>> StoredCatalogueRecords::categoriesByName()
{
    return CatalogueStore(m_database).categoriesByName();
}

Result<QList<RecipeLine>> StoredCatalogueRecords::recipe(const QString &productId)
{
    return CatalogueStore(m_database).recipeRows(productId);
}

Result<void> StoredCatalogueRecords::saveProduct(const ProductWrite &product)
{
    return CatalogueStore(m_database).saveProduct(product);
}

Result<void> StoredCatalogueRecords::deleteProduct(const QString &productId)
{
    return CatalogueStore(m_database).deleteProduct(productId);
}

Result<void> StoredCatalogueRecords::saveCategory(const CategoryWrite &category)
{
    return CatalogueStore(m_database).saveCategory(category);
}

Result<QList<RawMaterialRecord>> StoredCatalogueRecords::rawMaterials()
{
    return RawMaterialStore(m_database).rows();
}

Result<QList<RawMaterialRecord>> StoredCatalogueRecords::recipeChoices()
{
    return RawMaterialStore(m_database).recipeChoices();
}

Result<void> StoredCatalogueRecords::saveRawMaterial(const RawMaterialWrite &material)
{
    return RawMaterialStore(m_database).save(material);
}

Result<void> StoredCatalogueRecords::deleteRawMaterial(const QString &id)
{
    return RawMaterialStore(m_database).remove(id);
}

Result<QList<ExtraGroupRecord>> StoredCatalogueRecords::extraGroups()
{
    return ExtrasStore(m_database).groupRows();
}

Result<QList<ProductChoice>> StoredCatalogueRecords::extraProductChoices()
{
    return ExtrasStore(m_database).productChoices();
}

Result<void> StoredCatalogueRecords::saveExtraGroup(const ExtraGroupWrite &group)
{
    return ExtrasStore(m_database).saveGroup(group);
}

Result<void> StoredCatalogueRecords::deleteExtraGroup(const QString &groupId)
{
    return ExtrasStore(m_database).removeGroup(groupId);
}

Result<QList<InventoryCounter::Line>> StoredCatalogueRecords::inventoryLines(const QDateTime &now)
{
    Result<InventorySource> source = InventoryStore(m_database).read(InventoryCounter::periodStart(now));
    if (!source)
        return Error { source.errorMessage() };
    return InventoryCounter::lines(source.value());
}
