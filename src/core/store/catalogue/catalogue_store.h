#pragma once

#include "utils/result.h"

#include <QHash>
#include <QString>

#include <optional>

class LocalDatabase;

// Reads of the product catalogue (products with their categories) that the
// order engine needs where a line's own product copy lacks them.
class CatalogueStore
{
public:
    struct Category
    {
        QString id;
        // Empty when the product's category is not in the catalogue.
        QString name;
    };

    explicit CatalogueStore(LocalDatabase &database);

    // nullopt when the product is not in the catalogue.
    Result<std::optional<Category>> categoryOf(const QString &productId);
    // Every product's current price by id; a row without an id is left out
    // and a missing price counts as 0.
    Result<QHash<QString, double>> prices();

private:
    LocalDatabase &m_database;
};
