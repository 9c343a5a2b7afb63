#pragma once

#include "models/catalogue_row.h"
#include "models/category_record.h"
#include "models/order.h"
#include "models/product.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// What the selling screen's catalogue shows, decided from the loaded rows
// alone: filtering, grid shapes, badges, initials and the Product a row
// stands for. Pure functions, so the screen and its tests agree on them.
class CatalogueRules
{
public:
    // The view sizes in the order of the toolbar's control.
    static const QStringList &gridSizes();
    // The narrow toolbar's single button: small, medium, large, list, small...
    static QString nextGridSize(const QString &current);

    // Category first (exact id, unless "all"), then the search: name contains
    // the lower-cased query, or sku equals it. The query is not trimmed.
    static QList<CatalogueRow> filter(
        const QList<CatalogueRow> &rows, const QString &categoryId, const QString &searchQuery);
    // Rows whose trimmed, lower-cased sku equals the trimmed, lower-cased code.
    static QList<int> skuMatches(const QList<CatalogueRow> &rows, const QString &code);

    // Rows, not cards, while a search is typed.
    static bool showsRows(const QString &gridSize, const QString &searchQuery);
    static int gridColumns(const QString &gridSize, double availableWidth);
    // Card width divided by height.
    static double cardAspect(const QString &gridSize, int columns);
    static int categoryColumns(double availableWidth);
    static int sheetColumns(double availableWidth);

    static QString initials(const QString &name);

    enum class StockLevel { Plenty, Low, Out };
    // Above 5 plenty, 1 to 5 low, 0 and below out.
    static StockLevel stockLevel(double value);
    // The card's top-left badge: the stock of a product-tracked row, "Sisa N"
    // for a recipe row with a known figure; nothing otherwise.
    struct Badge
    {
        QString text;
        StockLevel level;
    };
    static std::optional<Badge> cardBadge(const CatalogueRow &row);
    // The list row's badge: "Sisa N" whenever maxServings is known.
    static std::optional<int> listServings(const CatalogueRow &row);
    // "1.5" with a fraction, "2" without.
    static QString quantityText(double quantity);
    // The shortest decimal form: 3 gives "3", 2.5 gives "2.5".
    static QString plainDecimal(double value);

    // The Product a grid card or list row hands on (category name filled in,
    // the delivery price applied). Throws std::invalid_argument for a row the
    // till cannot sell from: no id, or a price that is not a number.
    static Product productForTile(const CatalogueRow &row, const QList<CategoryRecord> &categories,
        const std::optional<QHash<QString, double>> &priceOverrides);
    // The Product a scanned code stands for (no category name, no photos).
    static Product productForScan(const CatalogueRow &row);

    // Product id to quantity over every line of the order.
    static QHash<QString, double> cartQuantities(const std::optional<Order> &order);
    // "productId:qty" of each line joined by ","; "" without an order.
    static QString cartSignature(const std::optional<Order> &order);
};
