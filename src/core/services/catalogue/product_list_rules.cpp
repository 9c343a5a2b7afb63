/*
 * Prepares products for the list page and filters them. items() converts the records once,
 * including a lower-case name, so that visible() can run on each change of search or category
 * without touching the records again. visible() returns positions, not copies. The remaining
 * functions give the category texts and decide who may delete.
 */
#include "services/catalogue/product_list_rules.h"

namespace {

const QString kPlate = QStringLiteral("\U0001F37D\uFE0F");
const QString kBox = QStringLiteral("\U0001F4E6");

} // namespace

ProductListItem ProductListRules::item(const ProductRecord &product)
{
    ProductListItem item;
    item.product = product;
    item.id = product.id;
    item.name = product.name.value_or(QString());
    item.lowerName = item.name.toLower();
    // Kept apart from categoryId because a missing category becomes an empty text there; visible()
    // needs to tell it from a stored empty id.
    item.hasCategory = product.categoryId.has_value();
    item.categoryId = product.categoryId.value_or(QString());
    item.subtitle = subtitle(product);
    item.price = product.price.number().value_or(0);
    item.photoPath = product.photoPath;
    item.available = product.isAvailable;
    return item;
}

QList<ProductListItem> ProductListRules::items(const QList<ProductRecord> &products)
{
    QList<ProductListItem> items;
    items.reserve(products.size());
    for (const ProductRecord &product : products)
        items.append(item(product));
    return items;
}

// Both filters must match, and the order of `items` is kept. The result holds indexes into
// `items`, so it is valid only for that same list and has to be worked out again when the list
// changes. The search is used with its spaces, and an empty one matches every name.
QList<int> ProductListRules::visible(
    const QList<ProductListItem> &items, const QString &category, const QString &search)
{
    const bool byCategory = category != kAllCategories;
    const QString needle = search.toLower();
    QList<int> shown;
    shown.reserve(items.size());
    for (int i = 0; i < items.size(); ++i) {
        const ProductListItem &item = items.at(i);
        if (byCategory && (!item.hasCategory || item.categoryId != category))
            continue;
        if (!needle.isEmpty() && !item.lowerName.contains(needle))
            continue;
        shown.append(i);
    }
    return shown;
}

QString ProductListRules::subtitle(const ProductRecord &product)
{
    const QString sku = product.sku.value_or(QStringLiteral("-"));
    // Any mode other than "recipe", a missing one included, is labelled "Produk".
    const bool recipe = product.trackingMode == QStringLiteral("recipe");
    return QStringLiteral("SKU: ") + sku + QStringLiteral(" \u2022 ")
        + (recipe ? QStringLiteral("Resep") : QStringLiteral("Produk"));
}

QString ProductListRules::categoryEmoji(const QList<CategoryRecord> &categories, const QString &categoryId)
{
    for (const CategoryRecord &category : categories) {
        if (category.id != categoryId)
            continue;
        // The plate stands in for a missing icon as well as for an unknown category; a stored
        // empty icon is returned as it is.
        return category.icon.value_or(kPlate);
    }
    return kPlate;
}

QString ProductListRules::categoryLabel(const CategoryRecord &category)
{
    return category.icon.value_or(kBox) + QLatin1Char(' ') + category.name.value_or(QString());
}

bool ProductListRules::mayDelete(const std::optional<User> &user)
{
    // Without a user nobody may delete. The role is lower-cased first, so "Owner" matches too.
    return user && user->role.toLower() == UserRoles::Owner;
}
