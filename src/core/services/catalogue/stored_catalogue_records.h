/*
 * Declares the store-backed form of the catalogue pages' interface. Pages can hold it as a
 * CatalogueRecords, while the code that creates it supplies the four stores once, at construction.
 */
#pragma once

#include "services/catalogue/catalogue_records.h"

// Forward declarations are enough because this header holds the stores by reference alone; the
// source file includes their full definitions.
class CatalogueStore;
class ExtrasStore;
class InventoryStore;
class RawMaterialStore;

// The catalogue pages' records served by the catalogue stores, which must
// outlive this object.
class StoredCatalogueRecords : public CatalogueRecords
{
public:
    // Naming the stores keeps them from being mixed up in a long argument list. As references, all
    // four must be given when the struct is created and cannot be pointed elsewhere later.
    struct Stores
    {
        CatalogueStore &catalogue;
        RawMaterialStore &rawMaterials;
        ExtrasStore &extras;
        InventoryStore &inventory;
    };

    explicit StoredCatalogueRecords(Stores stores);

    Result<QList<ProductRecord>> products() override;
    Result<QList<CategoryRecord>> categories() override;
    Result<QList<CategoryRecord>> categoriesByName() override;
    Result<QList<RecipeLine>> recipe(const QString &productId) override;
    Result<void> saveProduct(const ProductWrite &product) override;
    Result<void> deleteProduct(const QString &productId) override;
    Result<void> saveCategory(const CategoryWrite &category) override;

    Result<QList<RawMaterialRecord>> rawMaterials() override;
    Result<QList<RawMaterialRecord>> recipeChoices() override;
    Result<void> saveRawMaterial(const RawMaterialWrite &material) override;
    Result<void> deleteRawMaterial(const QString &id) override;

    Result<QList<ExtraGroupRecord>> extraGroups() override;
    Result<QList<ProductChoice>> extraProductChoices() override;
    Result<void> saveExtraGroup(const ExtraGroupWrite &group) override;
    Result<void> deleteExtraGroup(const QString &groupId) override;

    Result<QList<InventoryCounter::Line>> inventoryLines(const QDateTime &now) override;

private:
    Stores m_stores;
};
