#pragma once

#include "models/category_record.h"
#include "models/product_record.h"
#include "models/user.h"

#include <QList>
#include <QString>

#include <optional>

// What the product list shows of one stored product, worked out once per
// load so that a keystroke in the search filters thousands of rows without
// lower-casing their names again.
struct ProductListItem
{
    ProductRecord product;
    QString id;
    QString name;
    QString lowerName;
    QString categoryId;
    bool hasCategory = false;
    QString subtitle;
    double price = 0;
    std::optional<QString> photoPath;
    bool available = true;
};

// The rules of the product list: its filters, its card texts and who may
// delete.
class ProductListRules
{
public:
    // The category choice that filters nothing.
    static constexpr QLatin1StringView kAllCategories { "all" };

    static ProductListItem item(const ProductRecord &product);
    static QList<ProductListItem> items(const QList<ProductRecord> &products);
    // Positions of the items to show, in stored order. A category other
    // than "all" keeps its own rows only; the search keeps names that
    // contain it, lower-cased on both sides and not trimmed (a lone space
    // keeps names with a space).
    static QList<int> visible(const QList<ProductListItem> &items, const QString &category, const QString &search);
    // "SKU: A-1 • Resep"; "-" without a code, "Produk" for every mode but "recipe".
    static QString subtitle(const ProductRecord &product);
    // The picture of a row without a photo: its category's icon, or the
    // plate when the category is unknown or has no icon.
    static QString categoryEmoji(const QList<CategoryRecord> &categories, const QString &categoryId);
    // A category as the drop-downs list it: its icon ("📦" when it has
    // none), a space and its name.
    static QString categoryLabel(const CategoryRecord &category);
    // Only an owner deletes, whatever the letter case of the role.
    static bool mayDelete(const std::optional<User> &user);
};
