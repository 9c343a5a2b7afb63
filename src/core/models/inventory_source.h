#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the inventory table is counted from, read in one go so that the
// count itself never goes back to the database per sale line.
struct InventorySource
{
    struct Item
    {
        QString id;
        QString name;
        // Raw materials only; absent when the column is NULL.
        std::optional<QString> unit;
        double stock = 0;
    };

    struct RecipeLine
    {
        QString rawMaterialId;
        double quantityUsed = 0;
    };

    // By name.
    QList<Item> materials;
    // Products whose stock is held on the product, by name.
    QList<Item> trackedProducts;
    // Products whose stock runs through their recipe, ids by exact name.
    QHash<QString, QStringList> recipeProductsByName;
    // Recipe lines by product id, in stored order.
    QHash<QString, QList<RecipeLine>> recipes;
    // The items texts of the completed sales of the period, in sale order;
    // empty with salesRead false when they could not be read.
    QList<QByteArray> saleItems;
    bool salesRead = true;
    // Quantities received since the start of the period, by item id.
    QHash<QString, double> received;
};
