/*
 * Builds the selling screen's data in a single pass. load() queries the store, stops at the first
 * query that fails, and completes each product row in place before converting it with
 * CatalogueRow::fromRow(). The tracking mode decides the servings: productServings() for stocked
 * goods, recipeServings() for recipes, and -1 for other modes. Figures computed for recipes are
 * kept in a copy of the caller's map, which travels back in the result, so the next load can be
 * given it.
 */
#include "services/pos/catalogue_loader.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <limits>

namespace {

// A null or absent column becomes an empty text, so it can be used directly as a lookup key or
// compared with a mode name.
QString loaderIdText(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString();
}

} // namespace

int CatalogueLoader::recipeServings(
    const QList<PosCatalogueStore::RecipeRow> &recipe, const QHash<QString, double> &rawMaterialStock)
{
    std::optional<double> smallest;
    for (const PosCatalogueStore::RecipeRow &row : recipe) {
        // A row without a stated amount counts as using 1 unit per serving.
        const double used = row.quantityUsed.value_or(1);
        // Written as a negation so that NaN is skipped too; a plain "used <= 0" would let it
        // through.
        if (!(used > 0))
            continue;
        const double stock = rawMaterialStock.value(row.rawMaterialId, 0);
        const double ratio = stock / used;
        // Relative tolerance: decimal amounts such as 1.2 / 0.2 land a hair
        // below the whole number they stand for.
        const double servings = std::floor(ratio + 1e-9 * std::max(1.0, std::abs(ratio)));
        // The scarcest material decides: rows allowing 6 and 4 servings give 4.
        if (!smallest || servings < *smallest)
            smallest = servings;
    }
    // The optional is still empty when the recipe had no usable row, which is different from a
    // material that allows 0 servings, though both return 0.
    if (!smallest || !std::isfinite(*smallest) || *smallest < 0)
        return 0;
    // The bound comes before the cast because converting a double outside the int range is
    // undefined.
    if (*smallest > double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(*smallest);
}

int CatalogueLoader::productServings(const QVariant &stock)
{
    bool numeric = false;
    const double value = stock.isNull() ? 0.0 : stock.toDouble(&numeric);
    if (!numeric || std::isnan(value) || value <= 0)
        return 0;
    // Also catches infinity. Below this bound the cast just drops the fraction: 3.9 gives 3.
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(value);
}

QStringList CatalogueLoader::parsePhotos(const QVariant &photos)
{
    if (!photos.isValid() || photos.isNull())
        return {};
    const QByteArray text = photos.toString().toUtf8();
    if (text.trimmed().isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return {};
    QStringList list;
    for (const QJsonValue &entry : document.array()) {
        // One entry that is not a text discards the whole list, so ["a.jpg", 3] gives an empty
        // list and not a partial one.
        if (!entry.isString())
            return {};
        list << entry.toString();
    }
    return list;
}

Result<CatalogueLoader::Data> CatalogueLoader::load(
    PosCatalogueStore &store, bool bySortOrder, const QHash<QString, int> &lastRecipeServings)
{
    Result<QList<QVariantMap>> products = store.products(bySortOrder);
    if (!products)
        return products.error();
    Result<QList<CategoryRecord>> categories = store.categories();
    if (!categories)
        return categories.error();
    // Maps id to name once, so that each product row needs one lookup and not a walk through the
    // categories. A category without a name is stored as an empty text, the same as an unknown id
    // gives later.
    QHash<QString, QString> categoryNames;
    for (const CategoryRecord &category : *categories)
        categoryNames.insert(category.id, category.name.value_or(QString()));
    Result<QHash<QString, double>> stock = store.rawMaterialStock();
    if (!stock)
        return stock.error();
    Result<QHash<QString, QList<PosCatalogueStore::RecipeRow>>> recipes = store.recipes();
    if (!recipes)
        return recipes.error();

    Data data;
    // Starting from the earlier figures keeps the entries of products that get no new figure in
    // this load.
    data.recipeServings = lastRecipeServings;
    const QString idKey = QStringLiteral("id");
    const QString modeKey = QStringLiteral("trackingMode");
    const QString stockKey = QStringLiteral("stock");
    const QString categoryKey = QStringLiteral("categoryId");
    const QString photosKey = QStringLiteral("photos");
    const QString servingsKey = QStringLiteral("maxServings");
    const QString categoryNameKey = QStringLiteral("categoryName");
    const QString photosParsedKey = QStringLiteral("photosParsed");
    data.products.reserve(products->size());
    for (QVariantMap &row : products.value()) {
        const QString mode = loaderIdText(row.value(modeKey));
        // -1 means "not tracked" and remains for any mode other than the two below.
        int servings = -1;
        if (mode == QLatin1String("product")) {
            servings = productServings(row.value(stockKey));
        } else if (mode == QLatin1String("recipe")) {
            const QString id = loaderIdText(row.value(idKey));
            const auto recipe = recipes->constFind(id);
            if (recipe == recipes->constEnd() || recipe->isEmpty()) {
                // Without recipe rows nothing can be computed, so the remembered figure is used,
                // or -1 if there is none. The map is left unchanged here.
                servings = data.recipeServings.value(id, -1);
            } else {
                servings = recipeServings(*recipe, *stock);
                data.recipeServings.insert(id, servings);
            }
        }
        // The three added values must be in the row before fromRow() reads it. An existing value
        // under the same key is replaced.
        row.insert(servingsKey, servings);
        row.insert(categoryNameKey, categoryNames.value(loaderIdText(row.value(categoryKey))));
        row.insert(photosParsedKey, parsePhotos(row.value(photosKey)));
        data.products.append(CatalogueRow::fromRow(row));
    }

    // These reads do not affect the product rows, but a failure in one still drops all the work
    // above, as the caller gets only the error.
    Result<QList<DeliveryServiceRecord>> services = store.activeDeliveryServices();
    if (!services)
        return services.error();
    Result<DeliveryPriceTable> prices = store.deliveryPrices();
    if (!prices)
        return prices.error();
    Result<QSet<QString>> withExtras = store.productIdsWithExtras();
    if (!withExtras)
        return withExtras.error();
    // Moving out of the results waits until the last query has succeeded; the names needed from
    // the categories were copied earlier.
    data.categories = std::move(categories.value());
    data.deliveryServices = std::move(services.value());
    data.deliveryPricesByService = std::move(prices.value());
    data.productIdsWithExtras = std::move(withExtras.value());
    return data;
}
