#pragma once

#include "models/catalogue_row.h"
#include "store/catalogue/pos_catalogue_store.h"
#include "utils/result.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QVariantMap>

// Reads the selling screen's catalogue in one go and completes each product
// row with "maxServings", "categoryName" and "photosParsed" before typing it. Nothing is
// applied here: the caller takes the whole result or, on failure, nothing.
class CatalogueLoader
{
public:
    struct Data
    {
        QList<CatalogueRow> products;
        QList<CategoryRecord> categories;
        QList<DeliveryServiceRecord> deliveryServices;
        DeliveryPriceTable deliveryPricesByService;
        QSet<QString> productIdsWithExtras;
        // The servings remembered for recipe products after this load.
        QHash<QString, int> recipeServings;
    };

    // `lastRecipeServings` stands in for a recipe product whose recipe rows
    // are gone (the last figure known); the result carries the updated copy.
    static Result<Data> load(PosCatalogueStore &store, bool bySortOrder, const QHash<QString, int> &lastRecipeServings);

    // The smallest whole number of servings the recipe's materials allow.
    // Rows using 0 or less are skipped (none left: 0), a missing material
    // counts as stock 0, and a negative stock gives 0, never a figure that
    // could read as the "not tracked" -1. Stock and use are decimal amounts
    // (1.2 kg at 0.2 kg a serving is 6), so the division gets a small
    // tolerance against binary rounding.
    static int recipeServings(
        const QList<PosCatalogueStore::RecipeRow> &recipe, const QHash<QString, double> &rawMaterialStock);
    // What a stock-tracked product has left to sell: the stored stock's whole
    // part, held within 0 and the largest int (a stock from the cloud or an
    // old till may be anything, 1e308 included); 0 for a stock below 0, null
    // or not a number, never the "not tracked" -1.
    static int productServings(const QVariant &stock);
    // The `photos` column as a list of texts; empty on anything else.
    static QStringList parsePhotos(const QVariant &photos);
};
