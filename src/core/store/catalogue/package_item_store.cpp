/*
 * Reads the components of one package product together with the product row behind each.
 * PackageItemStore::components runs a single joined query and turns its rows into
 * PackageComponentRecord values, keeping quantity and price as raw database values for the caller
 * to interpret. An error part way discards the list, so the caller gets the whole package or an
 * error.
 */
#include "store/catalogue/package_item_store.h"

#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"

PackageItemStore::PackageItemStore(LocalDatabase &database) : m_database(database)
{ }

Result<QList<PackageComponentRecord>> PackageItemStore::components(const QString &packageProductId)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    // One read with the products joined, so a component whose product is gone
    // is still seen (and left out by the caller) instead of hiding the rest.
    sql::Statement statement
        = db->prepare("SELECT i.componentProductId, i.quantity, p.id, p.name, p.price, p.categoryId, p.isAvailable, "
                      "p.photoPath FROM product_package_items i LEFT JOIN products p ON p.id = i.componentProductId "
                      "WHERE i.packageProductId = ? ORDER BY i.sortOrder ASC, i.id ASC");
    // Checked before binding, so a statement that could not be prepared is reported with its own
    // error.
    if (!statement.isValid())
        return Error { statement.errorText() };
    statement.bindAll(packageProductId);
    QList<PackageComponentRecord> components;
    sql::Step step;
    while ((step = statement.step()) == sql::Step::Row) {
        PackageComponentRecord component;
        component.componentProductId = statement.isNull(0) ? QString() : statement.text(0);
        component.quantity = statement.value(1);
        // p.id comes from the right side of the LEFT JOIN, so NULL here means no product matched.
        // The component is still appended, with only its id and quantity filled in.
        if (!statement.isNull(2)) {
            PackageComponentRecord::ComponentProduct product;
            product.id = statement.text(2);
            if (!statement.isNull(3))
                product.name = statement.value(3).toString();
            product.price = statement.value(4);
            product.categoryId = statement.isNull(5) ? QString() : statement.value(5).toString();
            // A NULL isAvailable counts as available; a stored value counts only when it is 1.
            product.isAvailable = statement.isNull(6) || statement.value(6).toInt() == 1;
            if (!statement.isNull(7))
                product.photoPath = statement.value(7).toString();
            component.product = std::move(product);
        }
        components.append(std::move(component));
    }
    if (step == sql::Step::Error)
        return Error { statement.errorText() };
    return components;
}
