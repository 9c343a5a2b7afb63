#pragma once

#include "services/catalogue/catalogue_records.h"

#include <QHash>
#include <QStringList>

#include <optional>

// The catalogue pages' records held in memory: a test fills the lists the
// pages read, reads back what they wrote, and can make every call fail.
class FakeCatalogueRecords : public CatalogueRecords
{
public:
    QList<ProductRecord> productList;
    QList<CategoryRecord> categoryList;
    QHash<QString, QList<RecipeLine>> recipes;
    QList<RawMaterialRecord> rawMaterialList;
    QList<ExtraGroupRecord> extraGroupList;
    QList<ProductChoice> extraProducts;
    QList<InventoryCounter::Line> inventory;

    // Every call fails with this text while it is set.
    std::optional<QString> failure;
    // What the pages wrote, in order: "saveProduct:p_1", "deleteProduct:p_1", ...
    QStringList writes;
    QList<ProductWrite> savedProducts;

    Result<QList<ProductRecord>> products() override;
    Result<QList<CategoryRecord>> categories() override;
    // The categories by name in binary order.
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
    template <typename T> Result<T> read(const T &value) const
    {
        if (failure)
            return Error { *failure };
        return value;
    }
    Result<void> write(const QString &what, const QString &id);
};
