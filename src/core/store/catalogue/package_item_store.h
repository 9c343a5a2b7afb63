#pragma once

#include "utils/result.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class LocalDatabase;

// The components of a package product (table product_package_items) with the
// product row of each, read as stored for the selling screen to price.
class PackageItemStore
{
public:
    struct Component
    {
        QString componentProductId;
        // NULL when the column is empty.
        QVariant quantity;
        // id, name, price, categoryId, isAvailable and photoPath of the
        // component; empty when no product has that id any more.
        QVariantMap product;
    };

    explicit PackageItemStore(LocalDatabase &database);

    // In sortOrder (then id, so equal positions keep one order).
    Result<QList<Component>> components(const QString &packageProductId);

private:
    LocalDatabase &m_database;
};
