#pragma once

#include "models/inventory_source.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The inventory table's figures: raw materials then tracked products, each
// with what it had at the start of the period ("Awal"), what came in, what
// was sold and what it has now.
class InventoryCounter
{
public:
    struct Line
    {
        QString id;
        QString name;
        // "Bahan Baku" or "Produk".
        QString type;
        // The raw material's unit ("-" when none); "Porsi" for a product.
        QString unit;
        double initialStock = 0;
        double stockIn = 0;
        double sold = 0;
        double currentStock = 0;
        // "raw_material" or "product".
        QString itemType;
    };

    enum class Mark { None, Low, Out };

    // The period starts at the local midnight of `now`'s day.
    static QString periodStart(const QDateTime &now);
    // Sale lines count by exact product name: a tracked product of that name
    // sells what the line holds; a product whose stock runs through its
    // recipe (and a tracked one with a recipe) uses its recipe's materials.
    // Extras are not counted. A sale whose items cannot be read keeps what
    // it added before the bad line; the next sale goes on.
    static QList<Line> lines(const InventorySource &source);
    // Low: above 0 and at most 5; out: 0 or less, whatever the unit.
    static Mark mark(double currentStock);
    // "0" for none; whole values without decimals; else one decimal.
    static QString formatNum(std::optional<double> value);
};
