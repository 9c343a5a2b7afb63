#pragma once

#include "utils/result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace sql {
class Database;
}

// The reads behind the stock a downloaded figure must still lose: the lines
// of sales the cloud has not counted yet, and the recipes they use.
class PendingDeductionStore
{
public:
    struct RecipeUse
    {
        QString rawMaterialId;
        double quantityUsed = 0;
    };

    explicit PendingDeductionStore(sql::Database &db);

    // Calls `visit` with the items text of each held sale and of each paid
    // sale not yet uploaded (null items read as "[]"); `visit` answers false
    // to stop. An error of the read itself is the result.
    Result<void> forEachPendingItems(const std::function<bool(const QByteArray &items)> &visit);
    // nullopt when the product is not in the catalogue.
    Result<std::optional<QString>> productTrackingMode(const QString &productId);
    Result<std::optional<QString>> extraStockMode(const QString &extraId);
    Result<QList<RecipeUse>> productRecipe(const QString &productId);
    Result<QList<RecipeUse>> extraRecipe(const QString &extraId);

private:
    Result<std::optional<QString>> firstText(const char *query, const QString &id);
    Result<QList<RecipeUse>> recipe(const char *query, const QString &id);

    sql::Database &m_db;
};
