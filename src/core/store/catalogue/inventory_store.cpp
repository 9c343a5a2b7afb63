/*
 * Gathers what the inventory figures are worked out from: raw materials, product-tracked products,
 * recipes, completed sales and stock receipts. InventoryStore::read runs its queries one after
 * another on the connection held by LocalDatabase and fills a single InventorySource. The first
 * four queries are required, so an error in one ends the read at once. The sales and receipts
 * queries come last and are optional: their errors are logged and the source is still returned.
 * Arithmetic is left to the caller, apart from receipts, which are summed per item here.
 */
#include "store/catalogue/inventory_store.h"

#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "utils/log.h"

namespace {

// Gives a null QString for a NULL column, so ids used as hash keys below put such rows together
// under the empty key.
QString inventoryText(const sql::Statement &statement, int column)
{
    return statement.isNull(column) ? QString() : statement.text(column);
}

// The query must select id, name and stock in that order, since columns are read by position;
// `withUnit` may be true only if unit follows as the fourth. A NULL stock counts as 0.
Result<QList<InventorySource::Item>> inventoryItems(sql::Database &db, const char *query, bool withUnit)
{
    QList<InventorySource::Item> items;
    sql::Statement rows = db.prepare(query);
    sql::Step step;
    while ((step = rows.step()) == sql::Step::Row) {
        InventorySource::Item &item = items.emplaceBack();
        item.id = inventoryText(rows, 0);
        item.name = inventoryText(rows, 1);
        item.stock = rows.optReal(2).value_or(0);
        if (withUnit)
            item.unit = rows.optText(3);
    }
    // The loop stops on Done as well as on Error, so the last step has to be checked; on an error
    // the rows read so far are dropped.
    if (step == sql::Step::Error)
        return Error { rows.errorText() };
    return items;
}

} // namespace

InventoryStore::InventoryStore(LocalDatabase &database) : m_database(database)
{ }

Result<InventorySource> InventoryStore::read(const QString &sinceIso)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    InventorySource source;
    Result<QList<InventorySource::Item>> materials
        = inventoryItems(*db, "SELECT id, name, stock, unit FROM raw_materials ORDER BY name", true);
    if (!materials)
        return Error { materials.errorMessage() };
    source.materials = std::move(materials.value());
    Result<QList<InventorySource::Item>> tracked = inventoryItems(
        *db, "SELECT id, name, stock FROM products WHERE trackingMode = 'product' ORDER BY name", false);
    if (!tracked)
        return Error { tracked.errorMessage() };
    source.trackedProducts = std::move(tracked.value());
    {
        sql::Statement rows = db->prepare("SELECT id, name FROM products WHERE trackingMode = 'recipe' ORDER BY rowid");
        sql::Step step;
        // Names need not be unique, so a name maps to a list: two recipe products both called
        // "Latte" give one key with two ids, in rowid order.
        while ((step = rows.step()) == sql::Step::Row)
            source.recipeProductsByName[inventoryText(rows, 1)].append(inventoryText(rows, 0));
        if (step == sql::Step::Error)
            return Error { rows.errorText() };
    }
    {
        sql::Statement rows
            = db->prepare("SELECT productId, rawMaterialId, quantityUsed FROM product_raw_materials ORDER BY rowid");
        sql::Step step;
        while ((step = rows.step()) == sql::Step::Row) {
            source.recipes[inventoryText(rows, 0)].append(
                InventorySource::RecipeLine { inventoryText(rows, 1), rows.optReal(2).value_or(0) });
        }
        if (step == sql::Step::Error)
            return Error { rows.errorText() };
    }
    {
        // The expression matches idx_transactions_paid_or_created, so only
        // the period's sales are visited; "+status" keeps a file without
        // statistics (a till never analyses its file) off the status index,
        // which would visit every completed sale ever stored.
        sql::Statement rows = db->prepare("SELECT items FROM transactions WHERE COALESCE(paidAt, createdAt) >= ? "
                                          "AND +status = 'completed' ORDER BY COALESCE(paidAt, createdAt)");
        rows.bindAll(sinceIso);
        sql::Step step;
        while ((step = rows.step()) == sql::Step::Row) {
            // The constructor copies the bytes, so the list does not depend on the statement's
            // current row once the loop steps on.
            if (!rows.isNull(0))
                source.saleItems.append(QByteArray(rows.textView(0).data(), qsizetype(rows.textView(0).size())));
        }
        // Part of the sales would understate what was sold, so the list is emptied and `salesRead`
        // tells the caller that this is not a period without sales.
        if (step == sql::Step::Error) {
            QIV_WARN("Inventory") << "completed sales not read, nothing counted as sold: " + rows.errorText();
            source.saleItems.clear();
            source.salesRead = false;
        }
    }
    {
        sql::Statement rows = db->prepare("SELECT itemId, stockIn FROM stock_history WHERE createdAt >= ?");
        rows.bindAll(sinceIso);
        sql::Step step;
        // Receipts for the same item add up: 5 and then 3 give 8. A NULL stockIn adds 0. After an
        // error the sums reached so far stay.
        while ((step = rows.step()) == sql::Step::Row)
            source.received[inventoryText(rows, 0)] += rows.optReal(1).value_or(0);
        if (step == sql::Step::Error)
            QIV_WARN("Inventory") << "stock receipts not read to the end: " + rows.errorText();
    }
    return source;
}
