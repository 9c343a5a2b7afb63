#pragma once

#include "models/extra_group_record.h"
#include "models/extra_group_write.h"
#include "models/modifier_group.h"
#include "models/product_choice.h"
#include "models/recipe_stock_record.h"
#include "utils/result.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class LocalDatabase;

// The option groups ("extras") of products and the recipes of the options
// whose stock runs through raw materials, as the selling screen reads them
// and the extras page maintains them. Nothing here is queued for the cloud.
class ExtrasStore
{
public:
    explicit ExtrasStore(LocalDatabase &database);

    // The product's groups in link order (a group linked twice comes twice);
    // links to a missing group and groups without options are left out.
    Result<QList<ModifierGroup>> modifierGroupsFor(const QString &productId) const;
    Result<RecipeStockRecord> recipeStock(const QStringList &extraIds) const;

    // Every group, newest first, with its options in stored order and its
    // products in link order.
    Result<QList<ExtraGroupRecord>> groupRows() const;
    // The products a group may be linked to, by name.
    Result<QList<ProductChoice>> productChoices() const;
    // One transaction: the group row, its options (kept ones updated in
    // place, removed ones deleted with their recipe lines, new ones
    // inserted) and its links replaced. A failure changes nothing.
    Result<void> saveGroup(const ExtraGroupWrite &group);
    // One transaction: the group, its options (their product_extras rows
    // follow by cascade, their recipe lines are deleted) and its links.
    Result<void> removeGroup(const QString &groupId);

private:
    LocalDatabase &m_database;
};
