#pragma once

#include "models/category_record.h"
#include "models/product_record.h"
#include "models/product_write.h"
#include "models/raw_material_record.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The rules of the product form: its first texts, the recipe and its cost,
// the checks of a save and the rows a save writes.
class ProductFormRules
{
public:
    static constexpr QLatin1StringView kProduct { "product" };
    static constexpr QLatin1StringView kRecipe { "recipe" };
    static constexpr QLatin1StringView kNone { "none" };
    static constexpr QLatin1StringView kUncategorized { "uncategorized" };

    // What the operator typed and chose.
    struct Input
    {
        QString name;
        QString sku;
        QString price;
        QString costPrice;
        QString stock;
        QString categoryId;
        QString trackingMode;
        std::optional<QString> photoPath;
        QList<RecipeLine> recipe;
    };

    // The form's first state: a stored product's values, or the empty form.
    static Input initial(const std::optional<ProductRecord> &product);
    // A price or cost as an owner types it, which RupiahInput::parse reads
    // back to the same value: 18000 reads "18.000", 3920.5 "3.920,5", 250
    // "250"; a fraction of three digits gets a fourth ("12,1250"), which can
    // never read as thousands.
    static QString amountText(double value);

    // The cost of one unit: each line's material cost (costPrice, else cost,
    // else 0; a costPrice of 0 wins) times its quantity; lines whose
    // material is unknown add nothing.
    static double totalCost(const QList<RecipeLine> &lines, const QList<RawMaterialRecord> &materials);
    // Adds `quantityText` of `material` (unit "gr" when the material has
    // none). The quantity is a decimal with "." or "," ("0.02" or "0,02" kg
    // of beans); 0, a negative or text is refused with the returned message
    // and nothing is added. A material already in the recipe adds to its
    // line, so the cost and the stored recipe (one row per material) agree.
    static std::optional<QString> addToRecipe(
        QList<RecipeLine> &lines, const RawMaterialRecord &material, const QString &quantityText);
    // "Takaran: 20 gr", "Takaran: 0.02 kg".
    static QString doseText(const RecipeLine &line);

    // The first refusal of a save, in the order the form checks: name,
    // selling price (empty text, not trimmed), a selling price or cost that
    // is no rupiah amount, below 0 or above RupiahInput::kCeiling (blank text
    // stores 0), and in product mode a stock that is not a whole number (it
    // would be stored as 0). Amounts read as RupiahInput does: "15.000" is
    // fifteen thousand.
    static std::optional<QString> refusal(const Input &input);
    // The stored category: the chosen one, else the first category, else
    // "uncategorized".
    static QString categoryToStore(const QString &chosen, const QList<CategoryRecord> &categories);
    // A photo is queued for upload only when it is a file this till made:
    // a regular file whose real path lies in the documents folder. A pulled
    // address or a path elsewhere is never sent.
    static bool isOwnPhoto(const std::optional<QString> &path, const QString &documentsDir);

    struct Context
    {
        // The edited product; none for a new one.
        std::optional<ProductRecord> product;
        QList<CategoryRecord> categories;
        // The raw materials as stored at the save.
        QList<RawMaterialRecord> materials;
        QDateTime now;
        // Microseconds since the epoch, for the photo queue's id.
        qint64 nowMicros = 0;
        QString documentsDir;
    };
    // The rows of a save that passed refusal(). The recipe's cost replaces
    // the typed cost only in recipe mode and only when it is above 0. An
    // edit whose stock text is the one the form started with leaves the
    // stored stock alone.
    static ProductWrite write(const Input &input, const Context &context);
};
