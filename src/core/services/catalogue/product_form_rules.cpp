#include "services/catalogue/product_form_rules.h"

#include "services/catalogue/catalogue_numbers.h"
#include "utils/iso_time.h"
#include "utils/log.h"
#include "utils/row_value.h"

#include <QDir>
#include <QFileInfo>

ProductFormRules::Input ProductFormRules::initial(const std::optional<QVariantMap> &product)
{
    Input input;
    input.stock = QStringLiteral("0");
    input.trackingMode = kNone;
    if (!product)
        return input;
    const QVariantMap &row = *product;
    input.name = RowValue::text(row, QStringLiteral("name")).value_or(QString());
    input.sku = RowValue::text(row, QStringLiteral("sku")).value_or(QString());
    input.price = CatalogueNumbers::storedText(row.value(QStringLiteral("price")), QString());
    input.costPrice = CatalogueNumbers::storedText(row.value(QStringLiteral("costPrice")), QString());
    input.stock = CatalogueNumbers::storedText(row.value(QStringLiteral("stock")), QStringLiteral("0"));
    input.categoryId = RowValue::text(row, QStringLiteral("categoryId")).value_or(QString());
    input.trackingMode = RowValue::text(row, QStringLiteral("trackingMode")).value_or(kNone);
    input.photoPath = RowValue::text(row, QStringLiteral("photoPath"));
    return input;
}

RecipeLine ProductFormRules::storedLine(const QVariantMap &row)
{
    RecipeLine line;
    line.rawMaterialId = RowValue::text(row, QStringLiteral("rawMaterialId")).value_or(QString());
    line.rawMaterialName = RowValue::text(row, QStringLiteral("rawMaterialName"));
    line.quantityUsed = RowValue::number(row, QStringLiteral("quantityUsed")).value_or(0);
    line.unit = RowValue::text(row, QStringLiteral("unit")).value_or(QStringLiteral("pcs"));
    return line;
}

double ProductFormRules::totalCost(const QList<RecipeLine> &lines, const QList<QVariantMap> &materials)
{
    double total = 0;
    for (const RecipeLine &line : lines) {
        for (const QVariantMap &material : materials) {
            if (RowValue::text(material, QStringLiteral("id")) != line.rawMaterialId)
                continue;
            const double unitCost = RowValue::number(material, QStringLiteral("costPrice"))
                                        .value_or(RowValue::number(material, QStringLiteral("cost")).value_or(0));
            total += unitCost * line.quantityUsed;
            break;
        }
    }
    return total;
}

bool ProductFormRules::addToRecipe(QList<RecipeLine> &lines, const QVariantMap &material, const QString &quantityText)
{
    if (quantityText.isEmpty())
        return false;
    const QString id = RowValue::text(material, QStringLiteral("id")).value_or(QString());
    const double quantity = CatalogueNumbers::parseDecimal(quantityText).value_or(1);
    for (RecipeLine &line : lines) {
        if (line.rawMaterialId == id) {
            line.quantityUsed += quantity;
            return true;
        }
    }
    RecipeLine line;
    line.rawMaterialId = id;
    line.rawMaterialName = RowValue::text(material, QStringLiteral("name"));
    line.quantityUsed = quantity;
    line.unit = RowValue::text(material, QStringLiteral("unit")).value_or(QStringLiteral("gr"));
    lines.append(line);
    return true;
}

QString ProductFormRules::doseText(const RecipeLine &line)
{
    return QStringLiteral("Takaran: ") + CatalogueNumbers::plainText(line.quantityUsed) + QLatin1Char(' ') + line.unit;
}

std::optional<QString> ProductFormRules::refusal(const Input &input)
{
    if (input.name.trimmed().isEmpty())
        return QStringLiteral("\u26A0\uFE0F Nama menu wajib diisi!");
    if (input.price.isEmpty())
        return QStringLiteral("\u26A0\uFE0F Harga jual wajib diisi!");
    if (input.trackingMode == kProduct && !input.stock.trimmed().isEmpty()
        && !CatalogueNumbers::parseWhole(input.stock))
        return QStringLiteral("\u26A0\uFE0F Stok harus bilangan bulat!");
    return std::nullopt;
}

QString ProductFormRules::categoryToStore(const QString &chosen, const QList<QVariantMap> &categories)
{
    QString id = chosen;
    if (id.isEmpty() && !categories.isEmpty())
        id = RowValue::text(categories.constFirst(), QStringLiteral("id")).value_or(QString());
    return id.isEmpty() ? QString(kUncategorized) : id;
}

bool ProductFormRules::isOwnPhoto(const std::optional<QString> &path, const QString &documentsDir)
{
    if (!path || path->isEmpty() || path->startsWith(QStringLiteral("http")))
        return false;
    const QFileInfo file(*path);
    const QString real = file.canonicalFilePath();
    const QString folder = QFileInfo(documentsDir).canonicalFilePath();
    if (real.isEmpty() || folder.isEmpty() || !file.isFile() || !real.startsWith(folder + QLatin1Char('/'))) {
        QIV_DEBUG("Product") << "photo not queued, not a file of this till: " + path->left(300);
        return false;
    }
    return true;
}

ProductWrite ProductFormRules::write(const Input &input, const Context &context)
{
    ProductWrite write;
    write.create = !context.product.has_value();
    const qint64 nowMs = context.now.toMSecsSinceEpoch();
    write.id = write.create ? QStringLiteral("p_") + QString::number(nowMs)
                            : RowValue::text(*context.product, QStringLiteral("id")).value_or(QString());
    write.name = input.name.trimmed();
    write.sku = input.sku.trimmed();
    write.price = CatalogueNumbers::decimalOrZero(input.price);
    write.costPrice = CatalogueNumbers::decimalOrZero(input.costPrice);
    const bool recipeMode = input.trackingMode == kRecipe;
    if (recipeMode && !input.recipe.isEmpty()) {
        const double recipeCost = totalCost(input.recipe, context.materials);
        if (recipeCost > 0)
            write.costPrice = recipeCost;
    }
    write.categoryId = categoryToStore(input.categoryId, context.categories);
    write.trackingMode = input.trackingMode;
    write.stock = CatalogueNumbers::parseWhole(input.stock).value_or(0);
    write.photoPath = input.photoPath;
    write.now = IsoTime::toLocalIso(context.now);
    if (recipeMode)
        write.recipe = input.recipe;
    if (isOwnPhoto(input.photoPath, context.documentsDir))
        write.photo
            = QueuedPhoto { QStringLiteral("sqf_") + QString::number(context.nowMicros), *input.photoPath, write.now };
    return write;
}
