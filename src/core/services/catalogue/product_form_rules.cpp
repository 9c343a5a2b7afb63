/*
 * Carries a product from its stored record to form texts and back to the rows of a save. initial()
 * fills the fields, addToRecipe() and totalCost() serve the recipe, refusal() checks the input,
 * and write() converts it. Prices stay text in the form, so amountText() must produce what
 * RupiahInput::parse reads back. refusal() comes before write(), because write() turns unreadable
 * numbers into 0 without a message. write() also calls initial() again to find out whether the
 * stock field was changed.
 */
#include "services/catalogue/product_form_rules.h"

#include "services/catalogue/catalogue_numbers.h"
#include "utils/iso_time.h"
#include "utils/log.h"
#include "utils/quantity_input.h"
#include "utils/rupiah_input.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <cmath>

namespace {

// A stored price column as its field shows it: a number as typed, text as
// it is stored, nothing for null.
QString storedAmountText(const QVariant &stored)
{
    // The column can hold a number or text. Only numbers are regrouped; text goes to RupiahInput
    // unchanged in type.
    switch (stored.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::LongLong:
    case QMetaType::Int:
        return ProductFormRules::amountText(stored.toDouble());
    default:
        return RupiahInput::fieldText(stored);
    }
}

} // namespace

QString ProductFormRules::amountText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    // The sign is taken off first because the grouping below counts characters: with it, -250
    // would come out as "-.250". The shortest form gives just the digits needed to restore the
    // value, without an exponent.
    const QString plain = QString::number(std::abs(value), 'f', QLocale::FloatingPointShortest);
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? plain : plain.left(point);
    QString fraction = point < 0 ? QString() : plain.mid(point + 1);
    QString grouped;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // A dot goes in wherever a multiple of three digits remains. For "18000" that is at i = 2,
        // with three left, giving "18.000". The i > 0 test stops "250" from starting with a dot.
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += QLatin1Char('.');
        grouped += whole.at(i);
    }
    if (fraction.size() == 3)
        fraction += QLatin1Char('0');
    QString text = value < 0 ? QStringLiteral("-") + grouped : grouped;
    return fraction.isEmpty() ? text : text + QLatin1Char(',') + fraction;
}

ProductFormRules::Input ProductFormRules::initial(const std::optional<ProductRecord> &product)
{
    Input input;
    input.stock = QStringLiteral("0");
    input.trackingMode = kNone;
    if (!product)
        return input;
    input.name = product->name.value_or(QString());
    input.sku = product->sku.value_or(QString());
    input.price = storedAmountText(product->price.value());
    input.costPrice = storedAmountText(product->costPrice.value());
    input.stock = CatalogueNumbers::storedText(product->stock.value(), QStringLiteral("0"));
    input.categoryId = product->categoryId.value_or(QString());
    input.trackingMode = product->trackingMode.value_or(kNone);
    input.photoPath = product->photoPath;
    return input;
}

double ProductFormRules::totalCost(const QList<RecipeLine> &lines, const QList<RawMaterialRecord> &materials)
{
    double total = 0;
    for (const RecipeLine &line : lines) {
        // The first material with the line's id sets the price, and the search then stops, so a
        // repeated id cannot be charged twice.
        for (const RawMaterialRecord &material : materials) {
            if (material.id != line.rawMaterialId)
                continue;
            const double unitCost = material.costPrice.number().value_or(material.cost.number().value_or(0));
            total += unitCost * line.quantityUsed;
            break;
        }
    }
    return total;
}

std::optional<QString> ProductFormRules::addToRecipe(
    QList<RecipeLine> &lines, const RawMaterialRecord &material, const QString &quantityText)
{
    const std::optional<double> typed = QuantityInput::parse(quantityText);
    // Written as "not above 0" so that NaN, which fails every comparison, is refused along with 0
    // and negatives.
    if (!typed || !(*typed > 0))
        return QStringLiteral("\u26A0\uFE0F Takaran harus angka lebih dari 0, misalnya 0,02 atau 20!");
    const double quantity = *typed;
    // Merges by material id: 20 in the recipe plus a typed 5 becomes one line of 25. That line
    // keeps the name and unit it was first added with.
    for (RecipeLine &line : lines) {
        if (line.rawMaterialId == material.id) {
            line.quantityUsed += quantity;
            return std::nullopt;
        }
    }
    RecipeLine line;
    line.rawMaterialId = material.id;
    line.rawMaterialName = material.name;
    line.quantityUsed = quantity;
    line.unit = material.unit.value_or(QStringLiteral("gr"));
    lines.append(line);
    return std::nullopt;
}

QString ProductFormRules::doseText(const RecipeLine &line)
{
    return QStringLiteral("Takaran: ") + CatalogueNumbers::shortText(line.quantityUsed) + QLatin1Char(' ') + line.unit;
}

std::optional<QString> ProductFormRules::refusal(const Input &input)
{
    if (input.name.trimmed().isEmpty())
        return QStringLiteral("\u26A0\uFE0F Nama menu wajib diisi!");
    if (input.price.isEmpty())
        return QStringLiteral("\u26A0\uFE0F Harga jual wajib diisi!");
    if (std::optional<QString> refused = CatalogueNumbers::amountRefusal(input.price, QStringLiteral("Harga jual")))
        return refused;
    if (std::optional<QString> refused
        = CatalogueNumbers::amountRefusal(input.costPrice, QStringLiteral("Modal (HPP)")))
        return refused;
    // The stock text matters here only in product mode. Blank text passes and write() stores it as
    // 0.
    if (input.trackingMode == kProduct && !input.stock.trimmed().isEmpty() && !QuantityInput::parseWhole(input.stock))
        return QStringLiteral("\u26A0\uFE0F Stok harus bilangan bulat!");
    return std::nullopt;
}

QString ProductFormRules::categoryToStore(const QString &chosen, const QList<CategoryRecord> &categories)
{
    QString id = chosen;
    if (id.isEmpty() && !categories.isEmpty())
        id = categories.constFirst().id;
    return id.isEmpty() ? QString(kUncategorized) : id;
}

bool ProductFormRules::isOwnPhoto(const std::optional<QString> &path, const QString &documentsDir)
{
    if (!path || path->isEmpty() || path->startsWith(QStringLiteral("http")))
        return false;
    // canonicalFilePath() resolves links and ".." and is empty for a path that does not exist, so
    // the comparison is between real locations. The added slash keeps a sibling folder out: with
    // the folder /docs, the file /docs2/a.png does not match.
    const QFileInfo file(*path);
    const QString real = file.canonicalFilePath();
    const QString folder = QFileInfo(documentsDir).canonicalFilePath();
    if (real.isEmpty() || folder.isEmpty() || !file.isFile() || !real.startsWith(folder + QLatin1Char('/'))) {
        QIV_DEBUG("Product") << "photo not queued, not a file of this till: " + path->left(300);
        return false;
    }
    return true;
}

// Builds the product row, its recipe and, where it applies, the photo's queue entry. For an edit,
// context.product must be the record the form was opened with, since the stock text is compared
// with what initial() makes of it.
ProductWrite ProductFormRules::write(const Input &input, const Context &context)
{
    ProductWrite write;
    write.create = !context.product.has_value();
    const qint64 nowMs = context.now.toMSecsSinceEpoch();
    write.id = write.create ? QStringLiteral("p_") + QString::number(nowMs) : context.product->id;
    write.name = input.name.trimmed();
    write.sku = input.sku.trimmed();
    write.price = RupiahInput::parse(input.price).value_or(0);
    write.costPrice = RupiahInput::parse(input.costPrice).value_or(0);
    const bool recipeMode = input.trackingMode == kRecipe;
    // The typed cost is already set above, so a recipe that is empty or costs 0, for instance
    // because its materials are unknown, leaves it in place.
    if (recipeMode && !input.recipe.isEmpty()) {
        const double recipeCost = totalCost(input.recipe, context.materials);
        if (recipeCost > 0)
            write.costPrice = recipeCost;
    }
    write.categoryId = categoryToStore(input.categoryId, context.categories);
    write.trackingMode = input.trackingMode;
    // An edit writes the stock only when the operator changed its text: the
    // till may have sold units since the form read the row, and an untouched
    // field must not put them back.
    const bool stockTouched = write.create || input.stock.trimmed() != initial(context.product).stock.trimmed();
    if (stockTouched)
        write.stock = QuantityInput::parseWhole(input.stock).value_or(0);
    write.photoPath = input.photoPath;
    write.now = IsoTime::toLocalIso(context.now);
    // In the other modes the recipe in the input is not handed on, even if the operator had filled
    // it in.
    if (recipeMode)
        write.recipe = input.recipe;
    // The queue entry reads the path without a further check; isOwnPhoto() returns true only for a
    // path that is present. An edit goes through this too, whether or not the photo changed.
    if (isOwnPhoto(input.photoPath, context.documentsDir))
        write.photo
            = QueuedPhoto { QStringLiteral("sqf_") + QString::number(context.nowMicros), *input.photoPath, write.now };
    return write;
}
