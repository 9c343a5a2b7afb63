#pragma once

#include "models/catalogue_row.h"
#include "models/category_record.h"
#include "models/order.h"
#include "models/package_component_record.h"
#include "models/product.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// What one tap on a package product puts into the order: a line per
// component, priced so that the package costs its own price. Either the
// components are scaled to the package price, or (the package's
// discountAsPromoCost set) they keep their own prices and the difference
// reaches the order once as the package's discount share.
class PackagePlan
{
public:
    struct Line
    {
        Product product;
        double quantity = 1;
    };

    // The package as the catalogue row gives it.
    QString packageId;
    QString label;
    double packagePrice = 0;
    bool discountAsPromoCost = false;
    // Over the components found, at their own prices.
    double normalTotal = 0;
    double factor = 1;
    std::optional<double> discountShare;
    QList<Line> lines;
    // Components left out: their product is gone, or their quantity is not
    // a number above 0 (counted again in badQuantities, which the caller logs).
    int skipped = 0;
    int badQuantities = 0;

    // `categories` are the catalogue's categories, for the lines' category names.
    static PackagePlan build(const CatalogueRow &packageRow, const QList<PackageComponentRecord> &components,
        const QList<CategoryRecord> &categories);
    // "pkg_", the package id, "_" and the time in microseconds.
    static QString instanceId(const QString &packageId, qint64 microsSinceEpoch);
    // The instance id of a package tapped at that time; bumped past any
    // instance already in the order, so two taps within the same clock
    // reading still make two packages.
    static QString packageInstanceFor(
        const QString &packageId, qint64 microsSinceEpoch, const std::optional<Order> &order);
};
