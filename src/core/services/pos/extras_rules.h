#pragma once

#include "models/modifier_group.h"
#include "models/product.h"
#include "models/recipe_stock_record.h"
#include "models/selected_modifier.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// How the options dialog picks, checks and counts: pure functions over the
// product's groups and the list of choices, so the dialog only draws them.
class ExtrasRules
{
public:
    // A new line starts with the first option of each required group chosen.
    static QList<SelectedModifier> initialSelection(const Product &product);
    static int countOf(const QList<SelectedModifier> &selection, const QString &modifierId);
    static int groupCount(const QList<SelectedModifier> &selection, const ModifierGroup &group);
    // One tap of plus (+1) or minus (-1) on an option. A single-choice group
    // holds one option, which a second tap clears; a multiple-choice group
    // refuses a pick beyond its limit.
    static void step(QList<SelectedModifier> &selection, const Modifier &option, const ModifierGroup &group, int step);
    // The first required group without a choice, in the product's order.
    static std::optional<QString> firstMissingRequiredGroup(
        const Product &product, const QList<SelectedModifier> &selection);
    static QStringList optionIds(const Product &product);
    // Servings each recipe option still allows: the scarcest raw material
    // decides. An option without recipe rows keeps the figure last computed
    // on this screen (`lastServings`, updated here), or shows none.
    static QHash<QString, int> servings(const RecipeStockRecord &stock, QHash<QString, int> &lastServings);
};
