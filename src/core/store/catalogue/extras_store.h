#pragma once

#include "models/modifier_group.h"
#include "utils/result.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class LocalDatabase;

// The option groups ("extras") of products and the recipes of the options
// whose stock runs through raw materials.
class ExtrasStore
{
public:
    struct RecipeRow
    {
        QString rawMaterialId;
        // Absent when the column is NULL.
        std::optional<double> quantityUsed;
    };

    struct RecipeStock
    {
        // Options kept in stock through a recipe, in row order.
        QStringList recipeExtraIds;
        QHash<QString, QList<RecipeRow>> recipes;
        // Only the raw materials that the recipes name and that exist.
        QHash<QString, double> rawMaterialStock;
    };

    explicit ExtrasStore(LocalDatabase &database);

    // The product's groups in link order (a group linked twice comes twice);
    // links to a missing group and groups without options are left out.
    Result<QList<ModifierGroup>> modifierGroupsFor(const QString &productId) const;
    Result<RecipeStock> recipeStock(const QStringList &extraIds) const;

private:
    LocalDatabase &m_database;
};
