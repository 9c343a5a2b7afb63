#pragma once

#include "models/category_write.h"
#include "models/extra_group_write.h"
#include "models/product_write.h"
#include "models/raw_material_write.h"
#include "services/catalogue/inventory_counter.h"
#include "utils/result.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>

class LocalDatabase;

// The stored catalogue as the catalogue pages read and change it, as calls,
// so the pages need neither the database nor the stores behind them.
struct CatalogueRecords
{
    std::function<Result<QList<QVariantMap>>()> productRows;
    std::function<Result<QList<QVariantMap>>()> categoryRows;
    std::function<Result<QList<QVariantMap>>()> categoriesByName;
    std::function<Result<QList<QVariantMap>>(const QString &productId)> recipeRows;
    std::function<Result<void>(const ProductWrite &product)> saveProduct;
    std::function<Result<void>(const QString &productId)> deleteProduct;
    std::function<Result<void>(const CategoryWrite &category)> saveCategory;
    std::function<Result<QList<QVariantMap>>()> rawMaterialRows;
    std::function<Result<QList<QVariantMap>>()> recipeChoices;
    std::function<Result<void>(const RawMaterialWrite &material)> saveRawMaterial;
    std::function<Result<void>(const QString &id)> deleteRawMaterial;
    std::function<Result<QList<QVariantMap>>()> extraGroupRows;
    std::function<Result<QList<QVariantMap>>()> extraProductChoices;
    std::function<Result<void>(const ExtraGroupWrite &group)> saveExtraGroup;
    std::function<Result<void>(const QString &groupId)> deleteExtraGroup;
    // The inventory table of the day of `now`.
    std::function<Result<QList<InventoryCounter::Line>>(const QDateTime &now)> inventoryLines;

    // The calls served by the catalogue stores over `database`, which must
    // outlive the result.
    static CatalogueRecords over(LocalDatabase &database);
};
