/*
 * Adds up, per product or raw material, the stock used by the JSON lines of pending sales.
 * walkPendingLines parses each sale's items, pendingLineOf turns a line into a PendingLine or
 * skips it, and a callback adds it to the totals. Failures travel as exceptions from the line code
 * up to the walk, which logs them and stops. The caller gets the totals reached by then, with no
 * sign in the return value that the walk ended early.
 */
#include "store/sales/pending_deductions.h"

#include "store/sales/pending_deduction_store.h"
#include "utils/json_util.h"
#include "utils/log.h"

#include <optional>
#include <stdexcept>

namespace {

// One line of a pending sale as the deductions read it.
struct PendingLine
{
    QString productId;
    double quantity = 0;
    // Points into the parsed JSON of the current sale, so it is valid only during the perLine
    // call. It stays null unless the line has a non-empty array of extras.
    const OrderedJson *extras = nullptr;
};

// Throws on what makes the whole computation stop: items that are not a
// list, a product id that is not text, a quantity that is not a number.
std::optional<PendingLine> pendingLineOf(const OrderedJson &line)
{
    if (!line.is_object())
        throw std::runtime_error("item is not an object");
    const OrderedJson *id = nullptr;
    // The second spelling is tried only when the first is missing or null: a null productId beside
    // product_id "p1" gives "p1", while a productId of 5 is taken and then rejected as not text.
    for (const char *key : { "productId", "product_id" }) {
        const auto found = line.find(key);
        if (found != line.end() && !found->is_null()) {
            id = &*found;
            break;
        }
    }
    // A line without an id is skipped and the walk goes on, unlike the malformed values that
    // throw.
    if (!id)
        return std::nullopt;
    if (!id->is_string())
        throw std::runtime_error("productId is not text");
    PendingLine read;
    read.productId = QString::fromStdString(id->get<std::string>());
    const auto quantity = line.find("quantity");
    if (quantity != line.end() && !quantity->is_null()) {
        if (!quantity->is_number())
            throw std::runtime_error("quantity is not a number");
        read.quantity = quantity->get<double>();
    }
    // A missing or null quantity is still 0 here and is skipped with the negative ones, so no line
    // can lower a total.
    if (read.productId.isEmpty() || read.quantity <= 0)
        return std::nullopt;
    const auto extras = line.find("extras");
    if (extras != line.end() && extras->is_array() && !extras->empty())
        read.extras = &*extras;
    return read;
}

// Turns a failed Result into an exception, so a lookup deep inside a perLine callback can end the
// whole walk. Call it only under the try block in walkPendingLines.
template <typename T> T checked(Result<T> result)
{
    if (!result)
        throw std::runtime_error(result.errorMessage().toStdString());
    return std::move(result).value();
}

// Runs `perLine` over every line of every pending sale; an error ends the
// walk with a log line and leaves what was summed.
template <typename PerLine> void walkPendingLines(sql::Database &db, const char *operation, PerLine perLine)
{
    PendingDeductionStore store(db);
    QString failure;
    // Exceptions are caught inside the visitor and do not pass through the store's read loop.
    // Lines are added one by one, so if the third line of a sale is malformed, its first two
    // remain in the totals.
    const Result<void> walked = store.forEachPendingItems([&](const QByteArray &items) {
        try {
            const Result<OrderedJson> parsed = JsonUtil::parse(items);
            if (!parsed)
                throw std::runtime_error(parsed.errorMessage().toStdString());
            if (!parsed->is_array())
                throw std::runtime_error("items is not a list");
            for (const OrderedJson &line : *parsed) {
                if (const std::optional<PendingLine> read = pendingLineOf(line))
                    perLine(store, *read);
            }
            return true;
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
            return false;
        }
    });
    // This is an error of the query itself. It cannot overwrite a visitor's failure, because a
    // visitor that answers false makes the store return success.
    if (!walked)
        failure = walked.errorMessage();
    if (!failure.isEmpty())
        QIV_WARN("API") << QString::fromLatin1(operation) + " error: " + failure;
}

} // namespace

PendingDeductions::Totals PendingDeductions::products(sql::Database &db)
{
    Totals totals;
    // A product id seen for the first time starts at 0: lines of 2 and 1.5 for one product give
    // 3.5.
    walkPendingLines(db, "computePendingProductDeductions",
        [&totals](PendingDeductionStore &, const PendingLine &line) { totals[line.productId] += line.quantity; });
    return totals;
}

PendingDeductions::Totals PendingDeductions::rawMaterials(sql::Database &db)
{
    Totals totals;
    // Catalogue answers are asked once per computation: a busy till repeats
    // the same few products across hundreds of held lines.
    QHash<QString, QList<PendingDeductionStore::RecipeUse>> productRecipes;
    QHash<QString, QList<PendingDeductionStore::RecipeUse>> extraRecipes;
    // Recipe amounts are per unit sold: a use of 0.2 on a line of 3 adds 0.6. Uses without a
    // material id or with no positive amount are left out.
    auto addUses = [&totals](const QList<PendingDeductionStore::RecipeUse> &uses, double quantity) {
        for (const PendingDeductionStore::RecipeUse &use : uses) {
            if (!use.rawMaterialId.isEmpty() && use.quantityUsed > 0)
                totals[use.rawMaterialId] += use.quantityUsed * quantity;
        }
    };
    walkPendingLines(
        db, "computePendingRawMaterialDeductions", [&](PendingDeductionStore &store, const PendingLine &line) {
            auto recipe = productRecipes.constFind(line.productId);
            if (recipe == productRecipes.constEnd()) {
                const std::optional<QString> mode = checked(store.productTrackingMode(line.productId));
                QList<PendingDeductionStore::RecipeUse> uses;
                if (mode && *mode == QLatin1String("recipe"))
                    uses = checked(store.productRecipe(line.productId));
                // Empty lists are stored too, so a product that is unknown or not tracked by
                // recipe is also looked up just once. A failed lookup throws before this point and
                // stores nothing.
                recipe = productRecipes.insert(line.productId, uses);
            }
            addUses(*recipe, line.quantity);
            if (!line.extras)
                return;
            for (const OrderedJson &extra : *line.extras) {
                const auto id = extra.is_object() ? extra.find("id") : extra.end();
                if (!extra.is_object() || id == extra.end() || id->is_null())
                    continue;
                // An id that is not text, such as a number, is converted here, whereas a productId
                // of that kind stops the walk.
                const QString extraId
                    = id->is_string() ? QString::fromStdString(id->get<std::string>()) : JsonUtil::dumpString(*id);
                if (extraId.isEmpty())
                    continue;
                auto extraRecipe = extraRecipes.constFind(extraId);
                if (extraRecipe == extraRecipes.constEnd()) {
                    const std::optional<QString> mode = checked(store.extraStockMode(extraId));
                    QList<PendingDeductionStore::RecipeUse> uses;
                    if (mode && *mode == QLatin1String("recipe"))
                        uses = checked(store.extraRecipe(extraId));
                    extraRecipe = extraRecipes.insert(extraId, uses);
                }
                // An extra is used once per unit of its line: 3 units with an extra that takes 10
                // of a material add 30. An extra listed twice on the line counts twice.
                addUses(*extraRecipe, line.quantity);
            }
        });
    return totals;
}
