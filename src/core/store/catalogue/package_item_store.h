#pragma once

#include "models/package_component_record.h"
#include "utils/result.h"

#include <QList>
#include <QString>

class LocalDatabase;

// The components of a package product (table product_package_items) with the
// product row of each, read as stored for the selling screen to price.
class PackageItemStore
{
public:
    explicit PackageItemStore(LocalDatabase &database);

    // In sortOrder (then id, so equal positions keep one order).
    Result<QList<PackageComponentRecord>> components(const QString &packageProductId);

private:
    LocalDatabase &m_database;
};
