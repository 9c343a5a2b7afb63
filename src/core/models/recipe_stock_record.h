#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the recipes of a product's options still have in stock, read in one
// go so the options dialog can count the servings each option allows.
struct RecipeStockRecord
{
    struct Line
    {
        QString rawMaterialId;
        // Absent when the column is NULL.
        std::optional<double> quantityUsed;
    };

    // Options kept in stock through a recipe, in row order.
    QStringList recipeExtraIds;
    QHash<QString, QList<Line>> recipes;
    // Only the raw materials that the recipes name and that exist.
    QHash<QString, double> rawMaterialStock;
};
