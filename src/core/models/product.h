#pragma once

#include "models/modifier_group.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A sellable item as an order line carries it. `price` is the unit price
// charged on that line, which may differ from the catalogue (negotiated
// price, package price), hence copyWith.
struct Product
{
    // Arguments of copyWith; an empty member keeps the current value.
    // Call as product.copyWith({.price = 12000.0}).
    struct Changes
    {
        std::optional<double> price;
        std::optional<QList<ModifierGroup>> modifierGroups;
    };

    QString id;
    QString name;
    QString categoryId;
    std::optional<QString> categoryName;
    double price = 0;
    double costPrice = 0;
    std::optional<QString> image;
    std::optional<QString> photoPath;
    QStringList photos;
    bool isAvailable = true;
    QList<ModifierGroup> modifierGroups;
    bool isPriceNegotiable = false;
    // Largest discount, in percent of price, a negotiated price may give.
    std::optional<double> maxDiscountPct;

    [[nodiscard]] Product copyWith(const Changes &changes) const;

    bool operator==(const Product &other) const;
};
