/*
 * Turns loaded catalogue rows into what the screen draws and what the order receives. filter() and
 * skuMatches() choose rows, the column and aspect functions turn a width into a layout, and
 * cardBadge() grades stock through stockLevel(). Both Product builders start from baseProduct()
 * and then fill in name and category their own way. The cart functions read an optional order and
 * give an empty result without one. No state is kept between calls.
 */
#include "services/pos/catalogue_rules.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

const QString kAll = QStringLiteral("all");

// Holds the fields that tile and scan have in common. Name, category name and photos are left to
// the callers, because they treat missing values differently. A missing price becomes 0 here, so a
// caller that must reject an unreadable price has to check the row itself.
Product baseProduct(const CatalogueRow &row)
{
    Product product;
    product.id = row.id;
    product.categoryId = row.categoryId;
    product.price = row.price.value_or(0);
    product.costPrice = 0;
    product.image = row.image;
    product.photoPath = row.photoPath;
    product.isAvailable = row.isAvailable;
    product.isPriceNegotiable = row.isPriceNegotiable;
    product.maxDiscountPct = row.maxDiscountPct;
    return product;
}

} // namespace

const QStringList &CatalogueRules::gridSizes()
{
    static const QStringList sizes { QStringLiteral("list"), QStringLiteral("small"), QStringLiteral("medium"),
        QStringLiteral("large") };
    return sizes;
}

// Anything not matched goes to "small". That closes the cycle after "list" and also gives an
// unknown value a way back into it.
QString CatalogueRules::nextGridSize(const QString &current)
{
    if (current == QLatin1String("small"))
        return QStringLiteral("medium");
    if (current == QLatin1String("medium"))
        return QStringLiteral("large");
    if (current == QLatin1String("large"))
        return QStringLiteral("list");
    return QStringLiteral("small");
}

QList<CatalogueRow> CatalogueRules::filter(
    const QList<CatalogueRow> &rows, const QString &categoryId, const QString &searchQuery)
{
    const bool byCategory = categoryId != kAll;
    // With nothing to narrow by, the list is returned as it is, without testing each row.
    if (!byCategory && searchQuery.isEmpty())
        return rows;
    const QString q = searchQuery.toLower();
    QList<CatalogueRow> kept;
    for (const CatalogueRow &row : rows) {
        if (byCategory && row.categoryId != categoryId)
            continue;
        if (!q.isEmpty()) {
            // A row without a name is searched as an empty text, which cannot contain a query that
            // has at least one character.
            const bool nameHit = row.name.value_or(QString()).contains(q, Qt::CaseInsensitive);
            // The sku has to match in full: for sku "AB12" the query "ab12" is a hit, while "ab1"
            // is not. A row without a sku can be found by name only.
            if (!nameHit && (!row.sku || row.sku->toLower() != q))
                continue;
        }
        kept.append(row);
    }
    return kept;
}

// Returns positions in `rows`, not copies, so they hold only as long as that list is unchanged.
// Several positions come back when rows share a sku, and the caller has to choose.
QList<int> CatalogueRules::skuMatches(const QList<CatalogueRow> &rows, const QString &code)
{
    const QString q = code.trimmed().toLower();
    QList<int> matches;
    for (int i = 0; i < rows.size(); ++i) {
        const std::optional<QString> &sku = rows.at(i).sku;
        // A row without a sku is left out even when the code is blank.
        if (sku && sku->trimmed().toLower() == q)
            matches.append(i);
    }
    return matches;
}

bool CatalogueRules::showsRows(const QString &gridSize, const QString &searchQuery)
{
    // A search made of blanks only does not switch cards to rows.
    return gridSize == QLatin1String("list") || !searchQuery.trimmed().isEmpty();
}

// The comparisons are strict, so a width of exactly 600 still gets the narrower layout: "large"
// gives 2 columns there and 3 from just above.
int CatalogueRules::gridColumns(const QString &gridSize, double availableWidth)
{
    if (gridSize == QLatin1String("large"))
        return availableWidth > 600 ? 3 : 2;
    if (gridSize == QLatin1String("medium"))
        return availableWidth > 600 ? 4 : availableWidth > 380 ? 3 : 2;
    // Used for "small" and any other size. The count goes from 3 straight to 5: a width of 550
    // gives 3 and 551 gives 5.
    return availableWidth > 800 ? 6 : availableWidth > 550 ? 5 : availableWidth > 380 ? 3 : 2;
}

// A lower ratio makes a taller card: at 0.8 a card 160 wide is 200 high. The column count matters
// only for sizes other than "large" and "medium".
double CatalogueRules::cardAspect(const QString &gridSize, int columns)
{
    if (gridSize == QLatin1String("large"))
        return 0.8;
    if (gridSize == QLatin1String("medium"))
        return 0.75;
    return columns == 2 ? 0.75 : 0.72;
}

int CatalogueRules::categoryColumns(double availableWidth)
{
    return availableWidth > 600 ? 4 : availableWidth > 380 ? 3 : 2;
}

// The limits are lower than in categoryColumns(): a width of 550 gives 4 columns here and 3 there.
int CatalogueRules::sheetColumns(double availableWidth)
{
    return availableWidth > 500 ? 4 : availableWidth > 350 ? 3 : 2;
}

// The first letters of the first two words, or the first two letters of a single word: "es teh
// manis" gives "ET" and "kopi" gives "KO". A blank name gives "P".
QString CatalogueRules::initials(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("P");
    // Static, so the pattern is compiled once and not for each name.
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = trimmed.split(blanks, Qt::SkipEmptyParts);
    QString letters;
    if (words.size() >= 2)
        letters = words.at(0).left(1) + words.at(1).left(1);
    else
        letters = words.at(0).left(2);
    return letters.toUpper();
}

// Fractions fall between the whole steps: 5.5 is Plenty, 5 is Low and 0.5 is Out. NaN fails both
// comparisons and ends as Out.
CatalogueRules::StockLevel CatalogueRules::stockLevel(double value)
{
    if (value > 5)
        return StockLevel::Plenty;
    if (value >= 1)
        return StockLevel::Low;
    return StockLevel::Out;
}

std::optional<CatalogueRules::Badge> CatalogueRules::cardBadge(const CatalogueRow &row)
{
    if (row.trackingMode == QLatin1String("product")) {
        // A stored stock may be anything; beyond ±2^53 a whole number no
        // longer converts defined, and no shelf holds that much.
        constexpr double kLargest = 9007199254740992.0;
        const double stored = row.stock.value_or(0);
        // NaN is replaced first because clamping would pass it on to the integer cast. Truncation
        // runs before the level is chosen, so text and colour grade agree: 5.7 shows "5" and is
        // Low, not Plenty.
        const double stock = std::isnan(stored) ? 0.0 : std::trunc(std::clamp(stored, -kLargest, kLargest));
        return Badge { QString::number(qint64(stock)), stockLevel(stock) };
    }
    // A recipe row without a known figure falls through to no badge.
    if (row.trackingMode == QLatin1String("recipe")) {
        const std::optional<int> servings = listServings(row);
        if (servings)
            return Badge { QStringLiteral("Sisa %1").arg(*servings), stockLevel(*servings) };
    }
    return std::nullopt;
}

// Does not look at the tracking mode; cardBadge() makes that check itself before calling.
std::optional<int> CatalogueRules::listServings(const CatalogueRow &row)
{
    return row.maxServings;
}

// Rounds to one decimal, so 1.26 shows as "1.3" and 2.96 as "3.0". Meant for reading; use
// plainDecimal() where the exact value counts.
QString CatalogueRules::quantityText(double quantity)
{
    if (quantity != std::floor(quantity))
        return QString::number(quantity, 'f', 1);
    return QString::number(qint64(quantity));
}

// Gives the fewest digits that read back as the same double, so 1.26 stays "1.26".
QString CatalogueRules::plainDecimal(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

Product CatalogueRules::productForTile(const CatalogueRow &row, const QList<CategoryRecord> &categories,
    const std::optional<QHash<QString, double>> &priceOverrides)
{
    // Both checks come before any field is copied, since baseProduct() would turn an unreadable
    // price without a value into a price of 0.
    if (row.id.isEmpty())
        throw std::invalid_argument("baris produk tanpa id");
    if (row.priceUnreadable)
        throw std::invalid_argument("harga produk bukan angka");
    Product product = baseProduct(row);
    product.name = row.name.value_or(QStringLiteral("Produk"));
    // A category name already in the row wins, even an empty one. The list is searched only when
    // the row has none, and an unknown id leaves the name empty.
    if (row.categoryName) {
        product.categoryName = *row.categoryName;
    } else {
        QString found;
        for (const CategoryRecord &category : categories) {
            if (category.id == product.categoryId) {
                found = category.name.value_or(QString());
                break;
            }
        }
        product.categoryName = found;
    }
    product.photos = row.photos;
    // An override replaces the price only for products it lists; the others keep the row's price.
    // With 10000 in the row and 12000 in the overrides, the product costs 12000.
    if (priceOverrides) {
        const auto it = priceOverrides->constFind(product.id);
        if (it != priceOverrides->constEnd())
            product.price = it.value();
    }
    return product;
}

// Does not throw: an empty id or unreadable price is passed on as baseProduct() copies it. A
// missing name stays empty here, without the "Produk" used for tiles.
Product CatalogueRules::productForScan(const CatalogueRow &row)
{
    Product product = baseProduct(row);
    product.name = row.name.value_or(QString());
    product.categoryName = QString();
    return product;
}

QHash<QString, double> CatalogueRules::cartQuantities(const std::optional<Order> &order)
{
    QHash<QString, double> quantities;
    if (!order)
        return quantities;
    // A product may be on several lines. A new key starts at 0, so lines of 1 and 2.5 add up to
    // 3.5.
    for (const OrderItem &item : order->items)
        quantities[item.product.id] += item.quantity;
    return quantities;
}

// Gives a text such as "7:1,9:2.5" that changes when a line's product or quantity changes, or when
// lines change order. Lines of the same product stay separate, unlike in cartQuantities(). An
// order without lines gives the same empty text as no order.
QString CatalogueRules::cartSignature(const std::optional<Order> &order)
{
    if (!order)
        return QString();
    QStringList parts;
    parts.reserve(order->items.size());
    for (const OrderItem &item : order->items)
        parts << item.product.id + QLatin1Char(':') + plainDecimal(item.quantity);
    return parts.join(QLatin1Char(','));
}
