/*
 * Works out the order lines and prices for one package in two passes. The first pass drops
 * unusable components and sums the rest at their own prices; that total then settles either the
 * scaling factor or the discount share, and the second pass builds the lines with it. The instance
 * ids are made separately, from the package id and a clock reading, and checked against the items
 * already in the order.
 */
#include "services/pos/package_plan.h"

#include <cmath>

namespace {

// Nothing for a missing, non-numeric, infinite or NaN value, so that one bad field cannot spread
// through the totals.
std::optional<double> packagePlanReal(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

} // namespace

PackagePlan PackagePlan::build(const CatalogueRow &packageRow, const QList<PackageComponentRecord> &components,
    const QList<CategoryRecord> &categories)
{
    PackagePlan plan;
    plan.packageId = packageRow.id;
    plan.label = packageRow.name.value_or(QStringLiteral("Paket"));
    plan.packagePrice = packageRow.price && std::isfinite(*packageRow.price) ? *packageRow.price : 0;
    plan.discountAsPromoCost = packageRow.discountAsPromoCost;

    struct Found
    {
        // Points into the caller's component list, which stays unchanged for the whole of build().
        const PackageComponentRecord *component;
        double quantity;
        double price;
    };
    QList<Found> found;
    for (const PackageComponentRecord &component : components) {
        if (!component.product) {
            ++plan.skipped;
            continue;
        }
        // An absent quantity means one unit; one that is present but unreadable gets the component
        // left out.
        const std::optional<double> quantity
            = component.quantity.isNull() ? std::optional<double>(1) : packagePlanReal(component.quantity);
        // A line of no units (or of an unreadable count) would sit in the
        // cart at 0 and confuse the total; such a component is left out.
        if (!quantity || *quantity <= 0) {
            ++plan.skipped;
            ++plan.badQuantities;
            continue;
        }
        // An unreadable price counts as 0: the component keeps its line but adds nothing to the
        // total.
        const double price = packagePlanReal(component.product->price).value_or(0);
        found.append({ &component, *quantity, price });
        plan.normalTotal += price * *quantity;
    }

    // With 2 x 10000 and 1 x 5000 the total is 25000. For a package at 20000 the share is 5000 and
    // the factor stays 1; without discountAsPromoCost the factor is 0.8, giving 2 x 8000 + 4000 =
    // 20000.
    if (plan.discountAsPromoCost) {
        const double share = plan.normalTotal - plan.packagePrice;
        if (share > 0)
            plan.discountShare = share;
    } else if (plan.normalTotal > 0) {
        // Skipped for a total of 0, which would divide by zero; the factor then stays 1.
        plan.factor = plan.packagePrice / plan.normalTotal;
    }

    for (const Found &entry : std::as_const(found)) {
        const PackageComponentRecord::ComponentProduct &row = *entry.component->product;
        Product product;
        product.id = row.id;
        product.name = row.name.value_or(QStringLiteral("Produk"));
        product.categoryId = row.categoryId;
        for (const CategoryRecord &category : categories) {
            if (category.id == product.categoryId) {
                product.categoryName = category.name.value_or(QString());
                break;
            }
        }
        product.price = entry.price * plan.factor;
        product.costPrice = 0;
        if (row.photoPath)
            product.photoPath = *row.photoPath;
        product.isAvailable = row.isAvailable;
        product.isPriceNegotiable = false;
        plan.lines.append({ product, entry.quantity });
    }
    return plan;
}

QString PackagePlan::instanceId(const QString &packageId, qint64 microsSinceEpoch)
{
    return QStringLiteral("pkg_") + packageId + QLatin1Char('_') + QString::number(microsSinceEpoch);
}

QString PackagePlan::packageInstanceFor(
    const QString &packageId, qint64 microsSinceEpoch, const std::optional<Order> &order)
{
    // Ends because an order holds finitely many items, and each step tries a new id. Without an
    // order the first id is taken.
    for (qint64 micros = microsSinceEpoch;; ++micros) {
        const QString id = instanceId(packageId, micros);
        bool used = false;
        if (order) {
            for (const OrderItem &item : order->items) {
                if (item.packageInstanceId == id) {
                    used = true;
                    break;
                }
            }
        }
        if (!used)
            return id;
    }
}
