/*
 * Works out the inventory table from current stock, receipts and the sale lines of a period.
 * lines() first indexes the tracked products by name, then runs each sale's JSON through a tally,
 * and last builds one row per raw material and per tracked product. The index must be complete
 * before the first sale is counted, because sale lines are matched by name alone. The opening
 * stock is not read from the source but calculated back from the other figures.
 */
#include "services/catalogue/inventory_counter.h"

#include "utils/iso_time.h"
#include "utils/json_util.h"

#include <cmath>

namespace {

// Running totals for one call of lines(), keyed by product or material id. trackedByName holds a
// list because several products can share a name.
struct InventoryTally
{
    QHash<QString, double> productSold;
    QHash<QString, double> materialUsed;
    QHash<QString, QStringList> trackedByName;

    // Adds the materials that `quantity` units of a product use up: a recipe line of 20 sold 3
    // times adds 60. A product without a recipe adds nothing.
    void useRecipe(const InventorySource &source, const QString &productId, double quantity)
    {
        const auto recipe = source.recipes.constFind(productId);
        if (recipe == source.recipes.cend())
            return;
        for (const InventorySource::RecipeLine &line : *recipe)
            materialUsed[line.rawMaterialId] += line.quantityUsed * quantity;
    }

    // False at the first line that is not what a sale line should be: the
    // rest of that sale is not counted.
    bool countLine(const InventorySource &source, const OrderedJson &line)
    {
        if (!line.is_object())
            return false;
        QString name;
        if (const auto found = line.find("productName"); found != line.end() && !found->is_null()) {
            if (!found->is_string())
                return false;
            name = QString::fromStdString(found->get<std::string>());
        }
        double quantity = 0;
        // A missing or null quantity counts as 0 and the sale goes on, while a quantity of another
        // type, such as text, ends the sale.
        if (const auto found = line.find("quantity"); found != line.end() && !found->is_null()) {
            if (!found->is_number())
                return false;
            quantity = found->get<double>();
        }
        // Each tracked product with this name is credited with the full quantity; it is not split
        // between them.
        for (const QString &id : trackedByName.value(name)) {
            productSold[id] += quantity;
            useRecipe(source, id, quantity);
        }
        for (const QString &id : source.recipeProductsByName.value(name))
            useRecipe(source, id, quantity);
        return true;
    }
};

InventoryCounter::Line inventoryLineOf(const InventorySource::Item &item, double sold, double received, bool material)
{
    InventoryCounter::Line line;
    line.id = item.id;
    line.name = item.name;
    line.type = material ? QStringLiteral("Bahan Baku") : QStringLiteral("Produk");
    line.unit = material ? item.unit.value_or(QStringLiteral("-")) : QStringLiteral("Porsi");
    line.currentStock = item.stock;
    line.sold = sold;
    line.stockIn = received;
    // Undoes the period's movements: with 7 in stock now, 5 sold and 2 received, the period began
    // with 10.
    line.initialStock = line.currentStock + line.sold - line.stockIn;
    line.itemType = material ? QStringLiteral("raw_material") : QStringLiteral("product");
    return line;
}

} // namespace

QString InventoryCounter::periodStart(const QDateTime &now)
{
    return IsoTime::toLocalIso(QDateTime(now.date(), QTime(0, 0), now.timeSpec()));
}

QList<InventoryCounter::Line> InventoryCounter::lines(const InventorySource &source)
{
    InventoryTally tally;
    for (const InventorySource::Item &product : source.trackedProducts)
        tally.trackedByName[product.name].append(product.id);
    for (const QByteArray &items : source.saleItems) {
        const Result<OrderedJson> parsed = JsonUtil::parse(items);
        // A sale that does not parse, or whose top level is not an array, is skipped whole.
        if (!parsed || !parsed->is_array())
            continue;
        for (const OrderedJson &line : parsed.value()) {
            if (!tally.countLine(source, line))
                break;
        }
    }

    QList<Line> lines;
    lines.reserve(source.materials.size() + source.trackedProducts.size());
    for (const InventorySource::Item &material : source.materials) {
        // value() gives 0 for an id without sales or receipts, so unmoved items still get a row.
        lines.append(
            inventoryLineOf(material, tally.materialUsed.value(material.id), source.received.value(material.id), true));
    }
    for (const InventorySource::Item &product : source.trackedProducts) {
        lines.append(
            inventoryLineOf(product, tally.productSold.value(product.id), source.received.value(product.id), false));
    }
    return lines;
}

InventoryCounter::Mark InventoryCounter::mark(double currentStock)
{
    if (currentStock <= 0)
        return Mark::Out;
    if (currentStock <= 5)
        return Mark::Low;
    return Mark::None;
}

QString InventoryCounter::formatNum(std::optional<double> value)
{
    if (!value || !std::isfinite(*value))
        return QStringLiteral("0");
    if (*value == std::trunc(*value))
        return QString::number(qint64(*value));
    // Rounded for display only: 2.37 shows as "2.4".
    return QString::number(*value, 'f', 1);
}
