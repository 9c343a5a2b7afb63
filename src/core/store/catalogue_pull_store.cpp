/*
 * Writes pulled catalogue rows into the local tables, one statement per call, on a connection the
 * caller supplies and must keep alive. The write methods add or overwrite rows by key and remove
 * nothing that has vanished from the pulled data; for that the clear methods empty one owner's
 * rows first, and products are removed through the pair productIdsNotPending and
 * deleteProductUnlessPending. No method opens a transaction, so calls that must succeed together
 * need one around them. The lookups let a caller see a row's sync state before overwriting it.
 */
#include "store/catalogue_pull_store.h"

#include "store/sql/database.h"
#include "store/sql/statement.h"

CataloguePullStore::CataloguePullStore(sql::Database &db) : m_db(db)
{ }

Result<void> CataloguePullStore::writeCategory(const Category &row)
{
    // OR REPLACE deletes a row with the same id before inserting, so a column not named here would
    // fall back to its default instead of keeping its value.
    return m_db.prepare("INSERT OR REPLACE INTO categories (id, name, icon, createdAt) VALUES (?, ?, ?, ?)")
        .bindAll(row.id, row.name, row.icon, row.createdAt)
        .exec();
}

// Three outcomes stay apart: a failed read is an error, an unknown id is a success holding an
// empty optional, and a known id gives the stored photo path and sync status.
Result<std::optional<CataloguePullStore::LocalProduct>> CataloguePullStore::localProduct(const QString &id)
{
    sql::Statement read = m_db.prepare("SELECT photoPath, sync_status FROM products WHERE id = ?");
    read.bindAll(id);
    const sql::Step step = read.step();
    if (step == sql::Step::Error)
        return Error { read.errorText() };
    if (step == sql::Step::Done)
        return std::optional<LocalProduct>();
    return std::optional<LocalProduct>(LocalProduct { read.value(0), read.text(1) });
}

// Writes the full product. The upsert does not look at the stored sync_status: it overwrites the
// row and marks it 'synced', so a caller that wants to keep a pending local edit has to check
// localProduct first.
Result<void> CataloguePullStore::writeProduct(const Product &row)
{
    // Plain question marks are numbered from 1 in order, so the 23 of them take the 23 bound
    // values, and ?1 reuses the id for sync_id without a further binding. A new column needs its
    // mark, its value and its line in the DO UPDATE list, with mark and value at the same
    // position; otherwise later values shift into the wrong columns. Retry count and last retry
    // time are cleared along with the status.
    return m_db
        .prepare("INSERT INTO products (id, name, sku, categoryId, price, costPrice, stock, trackingMode, description, "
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
            row.hourlyRate, row.defaultDurationMinutes, row.updatedAt, row.createdAt)
        .exec();
}

// Writes a product from data with fewer fields than writeProduct takes. isPriceNegotiable,
// maxDiscountPct, isPackage, discountAsPromoCost and updatedAt are not named: an existing row
// keeps its values for them, and a new row gets the column defaults.
Result<void> CataloguePullStore::writeListedProduct(const Product &row)
{
    // This has to stay an upsert. INSERT OR REPLACE would delete the old row and lose the five
    // columns left out. Here 18 values are bound, and ?1 again repeats the id as sync_id.
    return m_db
        .prepare("INSERT INTO products (id, name, sku, categoryId, price, costPrice, stock, trackingMode, description, "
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
            row.isBilling, row.hourlyRate, row.defaultDurationMinutes, row.createdAt)
        .exec();
}

// Run this before the writeRecipeRow calls for the product; those replace by key only, so an
// ingredient dropped from the recipe would otherwise stay. A product without recipe rows is no
// error.
Result<void> CataloguePullStore::clearRecipe(const QString &productId)
{
    return m_db.prepare("DELETE FROM product_raw_materials WHERE productId = ?").bindAll(productId).exec();
}

Result<void> CataloguePullStore::writeRecipeRow(const RecipeRow &row)
{
    return m_db
        .prepare("INSERT OR REPLACE INTO product_raw_materials (id, productId, rawMaterialId, quantityUsed, unit) "
                 "VALUES (?, ?, ?, ?, ?)")
        .bindAll(row.id, row.productId, row.rawMaterialId, row.quantityUsed, row.unit)
        .exec();
}

// Removes the rows in which the product is the package, not those in which it is a component of
// another package.
Result<void> CataloguePullStore::clearPackageItems(const QString &packageProductId)
{
    return m_db.prepare("DELETE FROM product_package_items WHERE packageProductId = ?")
        .bindAll(packageProductId)
        .exec();
}

Result<void> CataloguePullStore::writePackageItem(const PackageItem &row)
{
    return m_db
        .prepare("INSERT OR REPLACE INTO product_package_items (id, packageProductId, componentProductId, quantity, "
                 "sortOrder) VALUES (?, ?, ?, ?, ?)")
        .bindAll(row.id, row.packageProductId, row.componentProductId, row.quantity, row.sortOrder)
        .exec();
}

// Only the product's links go; the groups themselves stay, since other products may be linked to
// them.
Result<void> CataloguePullStore::clearExtraGroupLinks(const QString &productId)
{
    return m_db.prepare("DELETE FROM product_extra_groups WHERE productId = ?").bindAll(productId).exec();
}

Result<void> CataloguePullStore::writeExtraGroup(const ExtraGroup &row)
{
    return m_db
        .prepare("INSERT OR REPLACE INTO extra_groups (id, name, selectionMode, isRequired, createdAt) "
                 "VALUES (?, ?, ?, ?, ?)")
        .bindAll(row.id, row.name, row.selectionMode, row.isRequired, row.createdAt)
        .exec();
}

Result<void> CataloguePullStore::writeExtraGroupLink(const QString &productId, const QString &groupId)
{
    // The link's id is built from its two ends, so product "p1" and group "g2" give "p1_g2".
    // Writing the same pair again lands on the same row instead of adding a second link.
    return m_db.prepare("INSERT OR REPLACE INTO product_extra_groups (id, productId, extraGroupId) VALUES (?, ?, ?)")
        .bindAll(productId + u'_' + groupId, productId, groupId)
        .exec();
}

Result<void> CataloguePullStore::writeExtra(const Extra &row)
{
    // Updating in place keeps the extra's row and any column not named here, where a REPLACE would
    // delete the row and insert a new one.
    return m_db
        .prepare("INSERT INTO extras (id, groupId, name, price, createdAt, stockMode) VALUES (?, ?, ?, ?, ?, ?) "
                 "ON CONFLICT (id) DO UPDATE SET groupId = excluded.groupId, name = excluded.name, "
                 "price = excluded.price, createdAt = excluded.createdAt, stockMode = excluded.stockMode")
        .bindAll(row.id, row.groupId, row.name, row.price, row.createdAt, row.stockMode)
        .exec();
}

// Clears by extra, as clearRecipe does by product, and belongs before that extra's
// writeExtraRecipeRow calls.
Result<void> CataloguePullStore::clearExtraRecipe(const QString &extraId)
{
    return m_db.prepare("DELETE FROM extra_raw_materials WHERE extraId = ?").bindAll(extraId).exec();
}

Result<void> CataloguePullStore::writeExtraRecipeRow(const ExtraRecipeRow &row)
{
    return m_db
        .prepare("INSERT OR REPLACE INTO extra_raw_materials (id, extraId, rawMaterialId, quantityUsed, unit) "
                 "VALUES (?, ?, ?, ?, ?)")
        .bindAll(row.id, row.extraId, row.rawMaterialId, row.quantityUsed, row.unit)
        .exec();
}

// Empties the whole table, unlike the other clear methods, which are limited to one owner. The
// units have to be written again afterwards.
Result<void> CataloguePullStore::clearBillingUnits()
{
    return m_db.execScript("DELETE FROM billing_units");
}

Result<void> CataloguePullStore::writeBillingUnit(const QString &id, const QString &name)
{
    return m_db.prepare("INSERT OR REPLACE INTO billing_units (id, name) VALUES (?, ?)").bindAll(id, name).exec();
}

Result<QStringList> CataloguePullStore::productIdsNotPending()
{
    // IS NOT also lets through a row whose sync_status is NULL; with != the comparison would yield
    // NULL and the row would be left out.
    sql::Statement read = m_db.prepare("SELECT id FROM products WHERE sync_status IS NOT 'pending'");
    QStringList ids;
    for (;;) {
        const sql::Step step = read.step();
        if (step == sql::Step::Done)
            return ids;
        // An error midway drops the ids gathered so far, so a partial list is never taken for the
        // complete one.
        if (step == sql::Step::Error)
            return Error { read.errorText() };
        ids.append(read.text(0));
    }
}

// Returns true when a row was deleted, and false when the product is unknown or pending.
Result<bool> CataloguePullStore::deleteProductUnlessPending(const QString &id)
{
    // The status is tested again inside the DELETE, so a product that turned pending after
    // productIdsNotPending read its list is still kept.
    const Result<void> deleted
        = m_db.prepare("DELETE FROM products WHERE id = ? AND sync_status IS NOT 'pending'").bindAll(id).exec();
    if (!deleted)
        return deleted.error();
    // The count belongs to the latest write on this connection, so it has to be read before
    // another statement changes rows.
    return m_db.changes() > 0;
}

// Replaces the whole promo, isAutomatic included; use writeListedPromo when the data does not
// carry that flag.
Result<void> CataloguePullStore::writePromo(const Promo &row)
{
    return m_db
        .prepare("INSERT OR REPLACE INTO promos (id, name, description, type, value, minOrder, isActive, isAutomatic, "
                 "scope, productId, startDate, endDate, createdAt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .bindAll(row.id, row.name, row.description, row.type, row.value, row.minOrder, row.isActive, row.isAutomatic,
            row.scope, row.productId, row.startDate, row.endDate, row.createdAt)
        .exec();
}

Result<void> CataloguePullStore::writeListedPromo(const Promo &row)
{
    // isAutomatic is absent from both column lists, so an existing promo keeps its flag and a new
    // one gets the column default. A REPLACE would reset the flag on each pull.
    return m_db
        .prepare("INSERT INTO promos (id, name, description, type, value, minOrder, isActive, scope, productId, "
                 "startDate, endDate, createdAt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                 "ON CONFLICT (id) DO UPDATE SET name = excluded.name, description = excluded.description, "
                 "type = excluded.type, value = excluded.value, minOrder = excluded.minOrder, "
                 "isActive = excluded.isActive, scope = excluded.scope, productId = excluded.productId, "
                 "startDate = excluded.startDate, endDate = excluded.endDate, createdAt = excluded.createdAt")
        .bindAll(row.id, row.name, row.description, row.type, row.value, row.minOrder, row.isActive, row.scope,
            row.productId, row.startDate, row.endDate, row.createdAt)
        .exec();
}

Result<std::optional<CataloguePullStore::LocalRawMaterial>> CataloguePullStore::localRawMaterial(const QString &id)
{
    // The id may match either column, hence the two bindings of the same value. If two rows match,
    // LIMIT 1 returns one of them, and without an ORDER BY which one is not defined.
    sql::Statement read = m_db.prepare("SELECT sync_status, sync_id FROM raw_materials WHERE id = ? OR sync_id = ? "
                                       "LIMIT 1");
    read.bindAll(id, id);
    const sql::Step step = read.step();
    if (step == sql::Step::Error)
        return Error { read.errorText() };
    if (step == sql::Step::Done)
        return std::optional<LocalRawMaterial>();
    return std::optional<LocalRawMaterial>(LocalRawMaterial { read.text(0), read.text(1) });
}

Result<void> CataloguePullStore::writeRawMaterial(const RawMaterial &row)
{
    // Six values fill eight columns: ?1 is both id and sync_id, ?5 both cost and costPrice. The
    // upsert matches on id alone, not on sync_id as localRawMaterial does. Updating in place also
    // spares the recipe lines, which hang on the material by a foreign key and go when its row is
    // deleted.
    return m_db
        .prepare("INSERT INTO raw_materials (id, name, unit, stock, cost, costPrice, sync_status, sync_id, createdAt) "
                 "VALUES (?1, ?2, ?3, ?4, ?5, ?5, 'synced', ?1, ?6) "
                 "ON CONFLICT (id) DO UPDATE SET name = excluded.name, unit = excluded.unit, stock = excluded.stock, "
                 "cost = excluded.cost, costPrice = excluded.costPrice, sync_status = 'synced', "
                 "sync_id = excluded.sync_id, createdAt = excluded.createdAt")
        .bindAll(row.id, row.name, row.unit, row.stock, row.costPrice, row.createdAt)
        .exec();
}
