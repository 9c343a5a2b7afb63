#include "services/catalogue/product_list_rules.h"

#include "utils/row_value.h"

namespace {

const QString kPlate = QStringLiteral("\U0001F37D\uFE0F");
const QString kBox = QStringLiteral("\U0001F4E6");

} // namespace

ProductListItem ProductListRules::item(const QVariantMap &row)
{
    ProductListItem item;
    item.row = row;
    item.id = RowValue::text(row, QStringLiteral("id")).value_or(QString());
    item.name = RowValue::text(row, QStringLiteral("name")).value_or(QString());
    item.lowerName = item.name.toLower();
    const std::optional<QString> category = RowValue::text(row, QStringLiteral("categoryId"));
    item.hasCategory = category.has_value();
    item.categoryId = category.value_or(QString());
    item.subtitle = subtitle(row);
    item.price = RowValue::number(row, QStringLiteral("price")).value_or(0);
    item.photoPath = RowValue::text(row, QStringLiteral("photoPath"));
    item.available = RowValue::number(row, QStringLiteral("isAvailable")).value_or(1) == 1;
    return item;
}

QList<ProductListItem> ProductListRules::items(const QList<QVariantMap> &rows)
{
    QList<ProductListItem> items;
    items.reserve(rows.size());
    for (const QVariantMap &row : rows)
        items.append(item(row));
    return items;
}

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

QString ProductListRules::subtitle(const QVariantMap &row)
{
    const QString sku = RowValue::text(row, QStringLiteral("sku")).value_or(QStringLiteral("-"));
    const bool recipe = RowValue::text(row, QStringLiteral("trackingMode")) == QStringLiteral("recipe");
    return QStringLiteral("SKU: ") + sku + QStringLiteral(" \u2022 ")
        + (recipe ? QStringLiteral("Resep") : QStringLiteral("Produk"));
}

QString ProductListRules::categoryEmoji(const QList<QVariantMap> &categories, const QString &categoryId)
{
    for (const QVariantMap &category : categories) {
        if (RowValue::text(category, QStringLiteral("id")) != categoryId)
            continue;
        return RowValue::text(category, QStringLiteral("icon")).value_or(kPlate);
    }
    return kPlate;
}

QString ProductListRules::categoryLabel(const QVariantMap &category)
{
    return RowValue::text(category, QStringLiteral("icon")).value_or(kBox) + QLatin1Char(' ')
        + RowValue::text(category, QStringLiteral("name")).value_or(QString());
}

bool ProductListRules::mayDelete(const std::optional<User> &user)
{
    return user && user->role.toLower() == UserRoles::Owner;
}
