/*
 * Writes pulled catalogue rows into the till's SQLite tables and answers the few questions a pull
 * asks about the rows already there. The row methods fetch their held statement, bind a full set
 * of values and execute it, and the statement is reset before the method returns, so the next row
 * can bind again. Lists that belong to a product or an option are replaced in two steps: the
 * caller clears the owner's rows, then writes the new ones. No method here opens a transaction, so
 * grouping the steps is up to the caller.
 */
#include "store/catalogue/catalogue_pull_store.h"

#include "store/sql/database.h"
#include "store/sql/statement.h"

CataloguePullStore::CataloguePullStore(sql::Database &db) : m_db(db)
{ }

// The enum value is the slot in the array, and `sqlText` is read only while that slot is still
// empty. Each Query therefore needs one fixed text: a second text passed under the same value
// would be ignored and the first one run. The reference points into this store, so it must not
// outlive it.
sql::Statement &CataloguePullStore::statement(Query query, const char *sqlText)
{
    sql::Statement &held = m_statements[size_t(query)];
    if (!held.isValid())
        held = m_db.prepare(QByteArray(sqlText));
    return held;
}

// The outcome is taken before the reset, and the reset happens on failure too. SQLite refuses new
// bindings on a statement that has been stepped and not reset, so without it one failed row would
// also spoil the next row's write.
Result<void> CataloguePullStore::run(sql::Statement &write)
{
    Result<void> done = write.exec();
    write.reset();
    return done;
}

// A replace swaps the whole row, so any column not named here falls back to its default.
Result<void> CataloguePullStore::writeCategory(const Category &row)
{
    return run(statement(
        Query::WriteCategory, "INSERT OR REPLACE INTO categories (id, name, icon, createdAt) VALUES (?, ?, ?, ?)")
                   .bindAll(row.id, row.name, row.icon, row.createdAt));
}

// Three outcomes: an error when the read failed, an empty optional when no product has this id,
// otherwise the stored photo path and sync status. The path stays a QVariant so that a NULL can be
// told from a text.
Result<std::optional<CataloguePullStore::LocalProduct>> CataloguePullStore::localProduct(const QString &id)
{
    sql::Statement &read = statement(Query::LocalProduct, "SELECT photoPath, sync_status FROM products WHERE id = ?");
    read.bindAll(id);
    const sql::Step step = read.step();
    Result<std::optional<LocalProduct>> local = std::optional<LocalProduct>();
    if (step == sql::Step::Error)
        local = Error { read.errorText() };
    else if (step == sql::Step::Row)
        local = std::optional<LocalProduct>(LocalProduct { read.value(0), read.text(1) });
    // The values and the error text were copied out above, since the reset ends the row they come
    // from. It also ends the read, which would otherwise stay open on the connection.
    read.reset();
    return local;
}

// Binds 23 values in column order; `?1` takes the id a second time for sync_id and adds no
// parameter. The upsert doesn't look at the old sync_status, so a row still 'pending' becomes
// 'synced' with the values given here: use localProduct() first where that matters. photoPath is
// overwritten as well, so a local path worth keeping has to be passed in with the row.
Result<void> CataloguePullStore::writeProduct(const Product &row)
{
    return run(
        statement(Query::WriteProduct,
            "INSERT INTO products (id, name, sku, categoryId, price, costPrice, stock, trackingMode, description, "
            "photoPath, photos, isAvailable, isPriceNegotiable, maxDiscountPct, sortOrder, requiresLabel, "
            "isPackage, discountAsPromoCost, isBilling, hourlyRate, defaultDurationMinutes, isRawMaterial, "
            "updatedAt, createdAt, sync_status, synced, sync_id, retry_count, last_retry_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, 'synced', 1, ?1, 0, "
            "NULL) "
            "ON CONFLICT (id) DO UPDATE SET name = excluded.name, sku = excluded.sku, "
            "categoryId = excluded.categoryId, price = excluded.price, costPrice = excluded.costPrice, "
            "stock = excluded.stock, trackingMode = excluded.trackingMode, description = excluded.description, "
            "photoPath = excluded.photoPath, photos = excluded.photos, isAvailable = excluded.isAvailable, "
            "isPriceNegotiable = excluded.isPriceNegotiable, maxDiscountPct = excluded.maxDiscountPct, "
            "sortOrder = excluded.sortOrder, requiresLabel = excluded.requiresLabel, "
            "isPackage = excluded.isPackage, discountAsPromoCost = excluded.discountAsPromoCost, "
            "isBilling = excluded.isBilling, hourlyRate = excluded.hourlyRate, "
            "defaultDurationMinutes = excluded.defaultDurationMinutes, isRawMaterial = 0, "
            "updatedAt = excluded.updatedAt, createdAt = excluded.createdAt, sync_status = 'synced', "
            "synced = 1, sync_id = excluded.sync_id, retry_count = 0, last_retry_at = NULL")
            .bindAll(row.id, row.name, row.sku, row.categoryId, row.price, row.costPrice, row.stock, row.trackingMode,
                row.description, row.photoPath, row.photos, row.isAvailable, row.isPriceNegotiable, row.maxDiscountPct,
                int64_t(row.sortOrder), row.requiresLabel, row.isPackage, row.discountAsPromoCost, row.isBilling,
                row.hourlyRate, row.defaultDurationMinutes, row.updatedAt, row.createdAt));
}

// Binds 18 values, five fewer than writeProduct(). The columns left out keep their stored values
// on an existing product and get the table's defaults on a new one. A column added to the list
// must be added to the insert, the update and the bindings alike, in the same position.
Result<void> CataloguePullStore::writeListedProduct(const Product &row)
{
    return run(
        statement(Query::WriteListedProduct,
            "INSERT INTO products (id, name, sku, categoryId, price, costPrice, stock, trackingMode, description, "
            "photoPath, photos, isAvailable, sortOrder, requiresLabel, isBilling, hourlyRate, "
            "defaultDurationMinutes, isRawMaterial, createdAt, sync_status, synced, sync_id, retry_count, "
            "last_retry_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, 'synced', 1, ?1, 0, NULL) "
            "ON CONFLICT (id) DO UPDATE SET name = excluded.name, sku = excluded.sku, "
            "categoryId = excluded.categoryId, price = excluded.price, costPrice = excluded.costPrice, "
            "stock = excluded.stock, trackingMode = excluded.trackingMode, description = excluded.description, "
            "photoPath = excluded.photoPath, photos = excluded.photos, isAvailable = excluded.isAvailable, "
            "sortOrder = excluded.sortOrder, requiresLabel = excluded.requiresLabel, "
            "isBilling = excluded.isBilling, hourlyRate = excluded.hourlyRate, "
            "defaultDurationMinutes = excluded.defaultDurationMinutes, isRawMaterial = 0, "
            "createdAt = excluded.createdAt, sync_status = 'synced', synced = 1, sync_id = excluded.sync_id, "
            "retry_count = 0, last_retry_at = NULL")
            .bindAll(row.id, row.name, row.sku, row.categoryId, row.price, row.costPrice, row.stock, row.trackingMode,
                row.description, row.photoPath, row.photos, row.isAvailable, int64_t(row.sortOrder), row.requiresLabel,
                row.isBilling, row.hourlyRate, row.defaultDurationMinutes, row.createdAt));
}

// Call it before writing the new recipe: writeRecipeRow() replaces only rows it collides with, so
// an ingredient dropped from the recipe would otherwise remain. Having no rows to delete is a
// success.
Result<void> CataloguePullStore::clearRecipe(const QString &productId)
{
    return run(
        statement(Query::ClearRecipe, "DELETE FROM product_raw_materials WHERE productId = ?").bindAll(productId));
}

Result<void> CataloguePullStore::writeRecipeRow(const RecipeRow &row)
{
    return run(statement(Query::WriteRecipeRow,
        "INSERT OR REPLACE INTO product_raw_materials (id, productId, rawMaterialId, quantityUsed, unit) "
        "VALUES (?, ?, ?, ?, ?)")
                   .bindAll(row.id, row.productId, row.rawMaterialId, row.quantityUsed, row.unit));
}

// Removes the components listed under this package; rows where the product is itself a component
// of another package stay.
Result<void> CataloguePullStore::clearPackageItems(const QString &packageProductId)
{
    return run(statement(Query::ClearPackageItems, "DELETE FROM product_package_items WHERE packageProductId = ?")
                   .bindAll(packageProductId));
}

Result<void> CataloguePullStore::writePackageItem(const PackageItem &row)
{
    return run(statement(Query::WritePackageItem,
        "INSERT OR REPLACE INTO product_package_items (id, packageProductId, componentProductId, quantity, "
        "sortOrder) VALUES (?, ?, ?, ?, ?)")
                   .bindAll(row.id, row.packageProductId, row.componentProductId, row.quantity, row.sortOrder));
}

// Unlinks the product from its groups; the groups and their options are not deleted here.
Result<void> CataloguePullStore::clearExtraGroupLinks(const QString &productId)
{
    return run(statement(Query::ClearExtraGroupLinks, "DELETE FROM product_extra_groups WHERE productId = ?")
                   .bindAll(productId));
}

Result<void> CataloguePullStore::writeExtraGroup(const ExtraGroup &row)
{
    return run(statement(Query::WriteExtraGroup,
        "INSERT OR REPLACE INTO extra_groups (id, name, selectionMode, isRequired, createdAt) "
        "VALUES (?, ?, ?, ?, ?)")
                   .bindAll(row.id, row.name, row.selectionMode, row.isRequired, row.createdAt));
}

// The link's id is made from its two ends, so product "p1" and group "g7" give "p1_g7". Writing
// the same pair again yields the same id and replaces the link instead of adding a second one.
Result<void> CataloguePullStore::writeExtraGroupLink(const QString &productId, const std::string &groupId)
{
    return run(statement(Query::WriteExtraGroupLink,
        "INSERT OR REPLACE INTO product_extra_groups (id, productId, extraGroupId) VALUES (?, ?, ?)")
                   .bindAll(productId.toStdString() + '_' + groupId, productId, groupId));
}

// An upsert updates the option in place, so the recipe rows that refer to it survive;
// clearExtraRecipe() is the step that removes them.
Result<void> CataloguePullStore::writeExtra(const Extra &row)
{
    return run(statement(Query::WriteExtra,
        "INSERT INTO extras (id, groupId, name, price, createdAt, stockMode) VALUES (?, ?, ?, ?, ?, ?) "
        "ON CONFLICT (id) DO UPDATE SET groupId = excluded.groupId, name = excluded.name, "
        "price = excluded.price, createdAt = excluded.createdAt, stockMode = excluded.stockMode")
                   .bindAll(row.id, row.groupId, row.name, row.price, row.createdAt, row.stockMode));
}

Result<void> CataloguePullStore::clearExtraRecipe(const QString &extraId)
{
    return run(
        statement(Query::ClearExtraRecipe, "DELETE FROM extra_raw_materials WHERE extraId = ?").bindAll(extraId));
}

Result<void> CataloguePullStore::writeExtraRecipeRow(const ExtraRecipeRow &row)
{
    return run(statement(Query::WriteExtraRecipeRow,
        "INSERT OR REPLACE INTO extra_raw_materials (id, extraId, rawMaterialId, quantityUsed, unit) "
        "VALUES (?, ?, ?, ?, ?)")
                   .bindAll(row.id, row.extraId, row.rawMaterialId, row.quantityUsed, row.unit));
}

// Empties the whole table, so the units that should remain must be written again afterwards. It
// runs as a plain script and holds no slot among the kept statements.
Result<void> CataloguePullStore::clearBillingUnits()
{
    return m_db.execScript("DELETE FROM billing_units");
}

Result<void> CataloguePullStore::writeBillingUnit(const QString &id, const QString &name)
{
    return run(statement(Query::WriteBillingUnit, "INSERT OR REPLACE INTO billing_units (id, name) VALUES (?, ?)")
                   .bindAll(id, name));
}

Result<QStringList> CataloguePullStore::productIdsNotPending()
{
    // IS NOT also accepts a NULL sync_status; with `<>` the comparison would give NULL and those
    // products would be missing from the list.
    sql::Statement &read
        = statement(Query::ProductIdsNotPending, "SELECT id FROM products WHERE sync_status IS NOT 'pending'");
    QStringList ids;
    for (;;) {
        const sql::Step step = read.step();
        if (step == sql::Step::Row) {
            ids.append(read.text(0));
            continue;
        }
        // Reached when the rows run out or a step fails. A failure replaces the ids gathered so
        // far, so a caller never mistakes part of the list for all of it.
        Result<QStringList> listed = std::move(ids);
        if (step == sql::Step::Error)
            listed = Error { read.errorText() };
        read.reset();
        return listed;
    }
}

// The status is tested inside the DELETE itself, so a product that turned 'pending' after
// productIdsNotPending() listed it is kept. False means nothing was deleted, either because the
// row is pending or because it doesn't exist.
Result<bool> CataloguePullStore::deleteProductUnlessPending(const QString &id)
{
    const Result<void> deleted = run(statement(
        Query::DeleteProductUnlessPending, "DELETE FROM products WHERE id = ? AND sync_status IS NOT 'pending'")
                                         .bindAll(id));
    if (!deleted)
        return deleted.error();
    // Counts the rows of the latest write on this connection, so no other write may come between
    // the delete and this line.
    return m_db.changes() > 0;
}

// Replaces every listed column, isAutomatic included, unlike writeListedPromo().
Result<void> CataloguePullStore::writePromo(const Promo &row)
{
    return run(statement(Query::WritePromo,
        "INSERT OR REPLACE INTO promos (id, name, description, type, value, minOrder, isActive, isAutomatic, "
        "scope, productId, startDate, endDate, createdAt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                   .bindAll(row.id, row.name, row.description, row.type, row.value, row.minOrder, row.isActive,
                       row.isAutomatic, row.scope, row.productId, row.startDate, row.endDate, row.createdAt));
}

// isAutomatic appears in neither the insert nor the update, so a new promo gets the column's
// default. An upsert is needed for this, as a replace would reset the flag on existing promos too.
Result<void> CataloguePullStore::writeListedPromo(const Promo &row)
{
    return run(statement(Query::WriteListedPromo,
        "INSERT INTO promos (id, name, description, type, value, minOrder, isActive, scope, productId, "
        "startDate, endDate, createdAt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
        "ON CONFLICT (id) DO UPDATE SET name = excluded.name, description = excluded.description, "
        "type = excluded.type, value = excluded.value, minOrder = excluded.minOrder, "
        "isActive = excluded.isActive, scope = excluded.scope, productId = excluded.productId, "
        "startDate = excluded.startDate, endDate = excluded.endDate, createdAt = excluded.createdAt")
                   .bindAll(row.id, row.name, row.description, row.type, row.value, row.minOrder, row.isActive,
                       row.scope, row.productId, row.startDate, row.endDate, row.createdAt));
}

Result<std::optional<CataloguePullStore::LocalRawMaterial>> CataloguePullStore::localRawMaterial(const QString &id)
{
    sql::Statement &read = statement(
        Query::LocalRawMaterial, "SELECT sync_status, sync_id FROM raw_materials WHERE id = ? OR sync_id = ? LIMIT 1");
    // The two plain placeholders are separate parameters, so the id is bound once for each.
    read.bindAll(id, id);
    const sql::Step step = read.step();
    Result<std::optional<LocalRawMaterial>> local = std::optional<LocalRawMaterial>();
    if (step == sql::Step::Error)
        local = Error { read.errorText() };
    else if (step == sql::Step::Row)
        local = std::optional<LocalRawMaterial>(LocalRawMaterial { read.text(0), read.text(1) });
    read.reset();
    return local;
}

// Six values fill eight columns: `?1` serves as id and sync_id, `?5` as cost and costPrice. The
// WHERE compares the stored row with the new one, and IS NOT treats two NULLs as equal. Stock
// going from 5 to 4 updates the row and returns true; the same values again return false. A
// different createdAt alone doesn't count, but a sync_status other than 'synced' does, so such a
// row is updated even when its values match.
Result<bool> CataloguePullStore::writeRawMaterial(const RawMaterial &row)
{
    const Result<void> written = run(statement(Query::WriteRawMaterial,
        "INSERT INTO raw_materials (id, name, unit, stock, cost, costPrice, sync_status, sync_id, createdAt) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?5, 'synced', ?1, ?6) "
        "ON CONFLICT (id) DO UPDATE SET name = excluded.name, unit = excluded.unit, stock = excluded.stock, "
        "cost = excluded.cost, costPrice = excluded.costPrice, sync_status = 'synced', "
        "sync_id = excluded.sync_id, createdAt = excluded.createdAt "
        "WHERE (name, unit, stock, cost, costPrice, sync_status, sync_id) IS NOT "
        "(excluded.name, excluded.unit, excluded.stock, excluded.cost, excluded.costPrice, 'synced', "
        "excluded.sync_id)")
                                         .bindAll(row.id, row.name, row.unit, row.stock, row.costPrice, row.createdAt));
    if (!written)
        return written.error();
    // An upsert whose WHERE rejects the update succeeds with zero changes, which is how an
    // unchanged row is told from a new or altered one.
    return m_db.changes() > 0;
}
