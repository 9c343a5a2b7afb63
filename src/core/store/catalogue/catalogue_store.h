#pragma once

#include "models/category_record.h"
#include "models/category_write.h"
#include "models/product_record.h"
#include "models/product_write.h"
#include "utils/result.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class LocalDatabase;

// The product catalogue: the reads the order engine needs where a line's
// own product copy lacks them, and the products and categories that the
// catalogue pages list and change.
class CatalogueStore
{
public:
    struct Category
    {
        QString id;
        // Empty when the product's category is not in the catalogue.
        QString name;
    };

    explicit CatalogueStore(LocalDatabase &database);

    // nullopt when the product is not in the catalogue.
    Result<std::optional<Category>> categoryOf(const QString &productId);
    // The current price of each of `productIds` the catalogue has, by id; a
    // missing price counts as 0.
    Result<QHash<QString, double>> pricesOf(const QStringList &productIds);

    // Every product, newest first.
    Result<QList<ProductRecord>> productRows();
    // Every category, in stored order.
    Result<QList<CategoryRecord>> categoryRows();
    // Every category by name in SQLite's binary order ("Zebra" before "apel").
    Result<QList<CategoryRecord>> categoriesByName();
    // A product's recipe in stored order, each line with its material's name
    // (none when the material is gone) and "pcs" for a line without a unit.
    Result<QList<RecipeLine>> recipeRows(const QString &productId);

    // The product row, its recipe replaced and its photo queued, all or nothing.
    Result<void> saveProduct(const ProductWrite &product);
    // The product and its recipe; nothing is queued for the cloud.
    Result<void> deleteProduct(const QString &productId);
    // A new category is a plain insert: an id already stored fails.
    Result<void> saveCategory(const CategoryWrite &category);

private:
    LocalDatabase &m_database;
};
