/*
 * Manages the choices in the options dialog and the servings left for recipe options. A selection
 * is a flat list with one entry per unit chosen, so counts come from counting ids, and step() is
 * what adds or removes entries after initialSelection(). Groups are not stored in the entries;
 * membership is found by comparing option ids with the group's own list.
 */
#include "services/pos/extras_rules.h"

#include <cmath>
#include <limits>

QList<SelectedModifier> ExtrasRules::initialSelection(const Product &product)
{
    QList<SelectedModifier> selection;
    for (const ModifierGroup &group : product.modifierGroups) {
        // A required group without options is passed over, as constFirst() needs a list that is
        // not empty.
        if (group.isRequired && !group.modifiers.isEmpty()) {
            const Modifier &first = group.modifiers.constFirst();
            selection.append(SelectedModifier { first.id, first.name, first.price });
        }
    }
    return selection;
}

int ExtrasRules::countOf(const QList<SelectedModifier> &selection, const QString &modifierId)
{
    int count = 0;
    for (const SelectedModifier &chosen : selection) {
        if (chosen.id == modifierId)
            ++count;
    }
    return count;
}

int ExtrasRules::groupCount(const QList<SelectedModifier> &selection, const ModifierGroup &group)
{
    int count = 0;
    for (const Modifier &option : group.modifiers)
        count += countOf(selection, option.id);
    return count;
}

void ExtrasRules::step(QList<SelectedModifier> &selection, const Modifier &option, const ModifierGroup &group, int step)
{
    const int count = countOf(selection, option.id);
    if (step < 0) {
        // Minus takes away one unit only: with the option chosen three times, two remain. It does
        // nothing when the option is not chosen.
        for (int i = 0; i < selection.size() && count > 0; ++i) {
            if (selection.at(i).id == option.id) {
                selection.removeAt(i);
                break;
            }
        }
        return;
    }
    if (group.selectionMode == QLatin1String("single")) {
        if (count > 0) {
            selection.removeIf([&option](const SelectedModifier &chosen) { return chosen.id == option.id; });
            return;
        }
        // The group's other option has to go before the new one is added, so that one choice
        // remains. Choices from other groups stay.
        selection.removeIf([&group](const SelectedModifier &chosen) {
            for (const Modifier &member : group.modifiers) {
                if (member.id == chosen.id)
                    return true;
            }
            return false;
        });
        selection.append(SelectedModifier { option.id, option.name, option.price });
        return;
    }
    // Repeats count towards the limit: with a limit of 3, one option twice and another once leaves
    // no room. A limit of 0 or less means no limit.
    if (group.maxSelection > 0 && groupCount(selection, group) >= group.maxSelection)
        return;
    selection.append(SelectedModifier { option.id, option.name, option.price });
}

std::optional<QString> ExtrasRules::firstMissingRequiredGroup(
    const Product &product, const QList<SelectedModifier> &selection)
{
    for (const ModifierGroup &group : product.modifierGroups) {
        if (group.isRequired && groupCount(selection, group) == 0)
            return group.name;
    }
    return std::nullopt;
}

QStringList ExtrasRules::optionIds(const Product &product)
{
    QStringList ids;
    for (const ModifierGroup &group : product.modifierGroups) {
        for (const Modifier &option : group.modifiers)
            ids.append(option.id);
    }
    return ids;
}

QHash<QString, int> ExtrasRules::servings(const RecipeStockRecord &stock, QHash<QString, int> &lastServings)
{
    QHash<QString, int> result;
    for (const QString &id : stock.recipeExtraIds) {
        const auto rows = stock.recipes.constFind(id);
        if (rows == stock.recipes.cend() || rows->isEmpty()) {
            // The old figure is passed on only if there is one; otherwise the option has no entry
            // in the result, which differs from an entry of 0.
            if (lastServings.contains(id))
                result.insert(id, lastServings.value(id));
            continue;
        }
        std::optional<double> least;
        for (const RecipeStockRecord::Line &row : *rows) {
            const double used = row.quantityUsed.value_or(1);
            if (used <= 0)
                continue;
            // A material missing from the stock counts as 0. A stock of 10 at 4 per serving gives
            // 2.5, so 2 servings.
            const double servings = std::floor(stock.rawMaterialStock.value(row.rawMaterialId, 0) / used);
            if (!least || servings < *least)
                least = servings;
        }
        // Without any row that uses a material the figure is 0. The value is then held within the
        // int range, because the cast below is undefined outside it.
        double value = least.value_or(0);
        value = qBound(double(std::numeric_limits<int>::min()), value, double(std::numeric_limits<int>::max()));
        result.insert(id, int(value));
        lastServings.insert(id, int(value));
    }
    return result;
}
