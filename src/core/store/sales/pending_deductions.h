#pragma once

#include <QHash>
#include <QString>

namespace sql {
class Database;
}

// The stock that sales of this till still hold while the cloud has not
// counted them (held orders, and paid sales not yet uploaded): a downloaded
// stock figure is lowered by it before it is stored.
class PendingDeductions
{
public:
    using Totals = QHash<QString, double>;

    PendingDeductions() = delete;

    // Product id to the summed quantity of its lines.
    static Totals products(sql::Database &db);
    // Raw-material id to the quantity the lines use through the recipes of
    // products tracked by "recipe" and of options whose stock follows a recipe.
    static Totals rawMaterials(sql::Database &db);
};
