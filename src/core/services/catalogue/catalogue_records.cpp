/*
 * Fills a record of callables that all work on one local database. Calling over() reads nothing; a
 * query runs when its callable is invoked. Store results are handed on unchanged, except for the
 * inventory lines, which are computed from what the store read.
 */
#include "services/catalogue/catalogue_records.h"

#include "store/catalogue/catalogue_store.h"
#include "store/catalogue/extras_store.h"
#include "store/catalogue/inventory_store.h"
#include "store/catalogue/raw_material_store.h"

CatalogueRecords CatalogueRecords::over(LocalDatabase &database)
{
    // The stores hold nothing but the database, so each call makes its own.
    CatalogueRecords records;
    // Each lambda copies this pointer, so the record and its copies outlive this call, but the
    // database object must outlive them.
    LocalDatabase *db = &database;
    records.productRows = [db] { return CatalogueStore(*db).productRows(); };
    records.categoryRows = [db] { return CatalogueStore(*db).categoryRows(); };
    records.categoriesByName = [db] { return CatalogueStore(*db).categoriesByName(); };
    records.recipeRows = [db](const QString &productId) { return CatalogueStore(*db).recipeRows(productId); };
    records.saveProduct = [db](const ProductWrite &product) { return CatalogueStore(*db).saveProduct(product); };
    records.deleteProduct = [db](const QString &productId) { return CatalogueStore(*db).deleteProduct(productId); };
    records.saveCategory = [db](const CategoryWrite &category) { return CatalogueStore(*db).saveCategory(category); };
    records.rawMaterialRows = [db] { return RawMaterialStore(*db).rows(); };
    records.recipeChoices = [db] { return RawMaterialStore(*db).recipeChoices(); };
    records.saveRawMaterial = [db](const RawMaterialWrite &material) { return RawMaterialStore(*db).save(material); };
    records.deleteRawMaterial = [db](const QString &id) { return RawMaterialStore(*db).remove(id); };
    records.extraGroupRows = [db] { return ExtrasStore(*db).groupRows(); };
    records.extraProductChoices = [db] { return ExtrasStore(*db).productChoices(); };
    records.saveExtraGroup = [db](const ExtraGroupWrite &group) { return ExtrasStore(*db).saveGroup(group); };
    records.deleteExtraGroup = [db](const QString &groupId) { return ExtrasStore(*db).removeGroup(groupId); };
    records.inventoryLines = [db](const QDateTime &now) -> Result<QList<InventoryCounter::Line>> {
        // The caller supplies the time, and the period to read is derived from it, so the clock is
        // not consulted here.
        Result<InventorySource> source = InventoryStore(*db).read(InventoryCounter::periodStart(now));
        // The two results hold different types, so a failure is rebuilt from its message. The
        // caller thus sees an error, not an empty list that would look like no stock lines.
        if (!source)
            return Error { source.errorMessage() };
        return InventoryCounter::lines(source.value());
    };
    return records;
}
