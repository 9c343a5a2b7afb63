/*
 * Reads hand back copies of the public lists, and writes only log "method:id" in the order they
 * succeed. Both go through a shared helper that checks the failure text first. A write never
 * changes the lists, so a read after saveCategory or deleteProduct still returns what the test put
 * there; a test that wants the change visible must edit the list itself.
 */
#include "support/fake_catalogue_records.h"

#include <algorithm>

Result<void> FakeCatalogueRecords::write(const QString &what, const QString &id)
{
    // The check comes before the log entry, so a failed call leaves no trace in writes.
    if (failure)
        return Error { *failure };
    writes << what + QLatin1Char(':') + id;
    return {};
}

Result<QList<ProductRecord>> FakeCatalogueRecords::products()
{
    return read(productList);
}

Result<QList<CategoryRecord>> FakeCatalogueRecords::categories()
{
    return read(categoryList);
}

Result<QList<CategoryRecord>> FakeCatalogueRecords::categoriesByName()
{
    // Sorting a copy leaves categoryList in the order the test gave it, which categories()
    // returns.
    QList<CategoryRecord> sorted = categoryList;
    std::stable_sort(sorted.begin(), sorted.end(), [](const CategoryRecord &a, const CategoryRecord &b) {
        // Names compare by their UTF-8 bytes, not by locale: "Zeta" comes before "apple" because
        // 'Z' is 0x5A and 'a' is 0x61. A category without a name counts as empty and comes first;
        // equal names keep their list order.
        return a.name.value_or(QString()).toUtf8() < b.name.value_or(QString()).toUtf8();
    });
    return read(sorted);
}

Result<QList<RecipeLine>> FakeCatalogueRecords::recipe(const QString &productId)
{
    // A product with no entry yields an empty recipe, not an error, and the lookup adds nothing to
    // the hash.
    return read(recipes.value(productId));
}

Result<void> FakeCatalogueRecords::saveProduct(const ProductWrite &product)
{
    Result<void> written = write(QStringLiteral("saveProduct"), product.id);
    // Kept only after the write succeeded, so each call that adds a "saveProduct" entry also adds
    // one full record here, in the same order.
    if (written)
        savedProducts.append(product);
    return written;
}

Result<void> FakeCatalogueRecords::deleteProduct(const QString &productId)
{
    return write(QStringLiteral("deleteProduct"), productId);
}

Result<void> FakeCatalogueRecords::saveCategory(const CategoryWrite &category)
{
    return write(QStringLiteral("saveCategory"), category.id);
}

Result<QList<RawMaterialRecord>> FakeCatalogueRecords::rawMaterials()
{
    return read(rawMaterialList);
}

Result<QList<RawMaterialRecord>> FakeCatalogueRecords::recipeChoices()
{
    return read(rawMaterialList);
}

Result<void> FakeCatalogueRecords::saveRawMaterial(const RawMaterialWrite &material)
{
    return write(QStringLiteral("saveRawMaterial"), material.id);
}

Result<void> FakeCatalogueRecords::deleteRawMaterial(const QString &id)
{
    return write(QStringLiteral("deleteRawMaterial"), id);
}

Result<QList<ExtraGroupRecord>> FakeCatalogueRecords::extraGroups()
{
    return read(extraGroupList);
}

Result<QList<ProductChoice>> FakeCatalogueRecords::extraProductChoices()
{
    return read(extraProducts);
}

Result<void> FakeCatalogueRecords::saveExtraGroup(const ExtraGroupWrite &group)
{
    return write(QStringLiteral("saveExtraGroup"), group.id);
}

Result<void> FakeCatalogueRecords::deleteExtraGroup(const QString &groupId)
{
    return write(QStringLiteral("deleteExtraGroup"), groupId);
}

// The time is ignored: the test must fill inventory with the lines as they should stand at that
// moment.
Result<QList<InventoryCounter::Line>> FakeCatalogueRecords::inventoryLines(const QDateTime &)
{
    return read(inventory);
}
