/*
 * Reads and writes products, their recipes and the categories as SQL on the local database. Each
 * read takes the current handle from m_database and gives back its lastError when there is none.
 * The product list is decoded straight from the statement by column position, categories pass
 * through decodedRows, and recipe lines are built from row maps. Product saves and deletes touch
 * several tables and so run inside inTransaction, where the first failed statement's Error is
 * returned from the lambda, while a category is written by one statement on its own.
 */
#include "store/catalogue/catalogue_store.h"

#include "store/catalogue/decoded_rows.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/sync/sync_queue_store.h"
#include "utils/json_util.h"
#include "utils/row_value.h"

namespace {

// A null text binds as NULL; an empty code or icon is stored as "".
QString catalogueText(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

RecipeLine storedRecipeLine(const QVariantMap &row)
{
    RecipeLine line;
    line.rawMaterialId = RowValue::text(row, QStringLiteral("rawMaterialId")).value_or(QString());
    // Left without a default, unlike the fields around it: the LEFT JOIN in recipeRows gives NULL
    // here when the material row is gone, and the caller can still tell that from a name.
    line.rawMaterialName = RowValue::text(row, QStringLiteral("rawMaterialName"));
    line.quantityUsed = RowValue::number(row, QStringLiteral("quantityUsed")).value_or(0);
    line.unit = RowValue::text(row, QStringLiteral("unit")).value_or(QStringLiteral("pcs"));
    return line;
}

// Where the columns a product record reads sit in one result, looked up
// once per read; -1 for a column an older file lacks.
struct ProductColumns
{
    // Needs a statement whose result columns are known; productRows builds it on the first row and
    // uses it for the rest. The positions hold for that one result only, because SELECT * follows
    // the table's own column order.
    explicit ProductColumns(const sql::Statement &s)
    {
        const auto at = [&s](const char *name) { return s.columnIndex(QString::fromLatin1(name)); };
        id = at("id");
        name = at("name");
        sku = at("sku");
        categoryId = at("categoryId");
        trackingMode = at("trackingMode");
        photoPath = at("photoPath");
        price = at("price");
        costPrice = at("costPrice");
        stock = at("stock");
        isAvailable = at("isAvailable");
    }

    int id, name, sku, categoryId, trackingMode, photoPath, price, costPrice, stock, isAvailable;
};

// A column as the record's row reader takes it: absent and NULL are
// nothing, anything else its text (a number as a row map prints it).
std::optional<QString> textColumn(const sql::Statement &s, int column)
{
    // The range test has to come first, so that -1 is never passed to the statement as a column.
    if (column < 0 || s.isNull(column))
        return std::nullopt;
    // Text cells are read directly; any other type goes through QVariant, so an integer 12 comes
    // back as "12".
    return s.isText(column) ? s.text(column) : s.value(column).toString();
}

QVariant valueColumn(const sql::Statement &s, int column)
{
    return column < 0 ? QVariant() : s.value(column);
}

// The record ProductRecord::fromRow makes of the same row, read straight
// from the statement: a list of thousands of products otherwise builds a
// map of every column of every row only to look ten of them up.
ProductRecord productAt(const sql::Statement &s, const ProductColumns &c)
{
    ProductRecord product;
    product.id = textColumn(s, c.id).value_or(QString());
    product.name = textColumn(s, c.name);
    product.sku = textColumn(s, c.sku);
    product.categoryId = textColumn(s, c.categoryId);
    product.trackingMode = textColumn(s, c.trackingMode);
    product.photoPath = textColumn(s, c.photoPath);
    product.price = StoredNumber::fromValue(valueColumn(s, c.price));
    product.costPrice = StoredNumber::fromValue(valueColumn(s, c.costPrice));
    product.stock = StoredNumber::fromValue(valueColumn(s, c.stock));
    const QVariant available = valueColumn(s, c.isAvailable);
    bool number = false;
    // Only a number other than 1 makes a product unavailable. A missing column or NULL counts as
    // 1, and text that is no number, such as "abc", leaves the flag false and also means
    // available. So 0 and 2 give false, while 1, NULL and "abc" give true.
    const double availability = available.isNull() ? 1 : available.toDouble(&number);
    product.isAvailable = available.isNull() || !number || availability == 1;
    return product;
}

} // namespace

// Keeps a reference, so the database object must outlive the store.
CatalogueStore::CatalogueStore(LocalDatabase &database) : m_database(database)
{ }

Result<std::optional<CatalogueStore::Category>> CatalogueStore::categoryOf(const QString &productId)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    // The LEFT JOIN returns a row even when the product has no matching category, so "no row" can
    // only mean that the product itself is not there. With an inner join the two cases would look
    // the same.
    sql::Statement product = db->prepare("SELECT p.categoryId, c.name FROM products p "
                                         "LEFT JOIN categories c ON c.id = p.categoryId WHERE p.id = ? LIMIT 1");
    product.bindAll(productId);
    const sql::Step found = product.step();
    std::optional<Category> category;
    // Three outcomes follow from the one step: a row fills the category, with NULL id or name
    // turned into empty text, the end of the rows leaves nullopt, and an error is returned below.
    if (found == sql::Step::Row)
        category = Category { product.optText(0).value_or(QString()), product.optText(1).value_or(QString()) };
    // Copied before the reset, while the step that may have failed is still the statement's latest
    // action.
    const QString error = product.errorText();
    product.reset();
    if (found == sql::Step::Error)
        return Error { error };
    return category;
}

Result<QHash<QString, double>> CatalogueStore::pricesOf(const QStringList &productIds)
{
    QHash<QString, double> prices;
    // Returns before the database is asked for, so an empty request succeeds even when no handle
    // is available.
    if (productIds.isEmpty())
        return prices;
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    // One bound list, so the statement text stays the same for any number of products.
    sql::Statement rows = db->prepare("SELECT id, price FROM products WHERE id IN (SELECT value FROM json_each(?))");
    // json_each turns the array back into one row per id. An id listed twice still matches its
    // product once, and an id without a product gets no entry in the hash, which differs from a
    // NULL price, stored as 0.
    rows.bindAll(JsonUtil::textList(productIds));
    sql::Step step = rows.step();
    for (; step == sql::Step::Row; step = rows.step())
        prices.insert(rows.text(0), rows.optReal(1).value_or(0));
    const QString error = rows.errorText();
    rows.reset();
    if (step == sql::Step::Error)
        return Error { error };
    return prices;
}

Result<QList<ProductRecord>> CatalogueStore::productRows()
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    // SELECT * rather than named columns: naming one that an older table lacks would make the
    // statement fail, whereas here it only yields position -1 and an empty field.
    sql::Statement rows = db->prepare("SELECT * FROM products ORDER BY createdAt DESC");
    QList<ProductRecord> products;
    std::optional<ProductColumns> columns;
    sql::Step step = rows.step();
    for (; step == sql::Step::Row; step = rows.step()) {
        // Looked up when the first row arrives and reused after that, so the name searches are not
        // repeated for each product. An empty table never needs them.
        if (!columns)
            columns.emplace(rows);
        products.append(productAt(rows, *columns));
    }
    // Rows read before the failure are dropped, so the caller gets a full list or an Error and not
    // a shortened one.
    if (step == sql::Step::Error)
        return Error { rows.errorText(), 0 };
    return products;
}

Result<QList<CategoryRecord>> CatalogueStore::categoryRows()
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    // A failed fetch needs no check here, since decodedRows hands its Error on.
    return decodedRows<CategoryRecord>(db->prepare("SELECT id, name, icon FROM categories").fetchAllMaps());
}

Result<QList<CategoryRecord>> CatalogueStore::categoriesByName()
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    return decodedRows<CategoryRecord>(db->prepare("SELECT * FROM categories ORDER BY name ASC").fetchAllMaps());
}

Result<QList<RecipeLine>> CatalogueStore::recipeRows(const QString &productId)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    // The LEFT JOIN keeps lines whose material has been deleted. The alias rawMaterialName must
    // match the key storedRecipeLine looks up, or each name would come back empty.
    const Result<QList<QVariantMap>> rows
        = db->prepare("SELECT prm.*, rm.name AS rawMaterialName FROM product_raw_materials prm "
                      "LEFT JOIN raw_materials rm ON rm.id = prm.rawMaterialId WHERE prm.productId = ? "
                      "ORDER BY prm.rowid")
              .bindAll(productId)
              .fetchAllMaps();
    if (!rows)
        return rows.error();
    QList<RecipeLine> lines;
    for (const QVariantMap &row : rows.value())
        lines.append(storedRecipeLine(row));
    return lines;
}

Result<void> CatalogueStore::saveProduct(const ProductWrite &product)
{
    // The product row, its recipe and the photo's queue entry share this transaction. Each failed
    // step returns at once, so later steps do not run on top of it.
    return m_database.inTransaction([&product](sql::Database &db) -> Result<void> {
        if (product.create) {
            // The values must follow the order of the placeholders; 1, 'pending' and 0 are
            // literals and take none. The product's id is bound twice, as id and as sync_id, and
            // now fills both updatedAt and createdAt.
            Result<void> inserted
                = db.prepare("INSERT INTO products (id, name, sku, price, costPrice, categoryId, trackingMode, stock, "
                             "photoPath, isAvailable, updatedAt, sync_status, sync_id, isRawMaterial, createdAt) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 1, ?, 'pending', ?, 0, ?)")
                      .bindAll(product.id, catalogueText(product.name), catalogueText(product.sku), product.price,
                          product.costPrice, product.categoryId, product.trackingMode,
                          static_cast<int64_t>(product.stock.value_or(0)), product.photoPath, product.now, product.id,
                          product.now)
                      .exec();
            if (!inserted)
                return inserted;
        } else {
            // A save without a stock value keeps the stored one: given nothing, a stock of 7 stays
            // 7 and a NULL stock becomes 0, while a given 3 replaces either. createdAt is not
            // written, so the product keeps its place in productRows. The row is marked pending
            // again.
            Result<void> updated
                = db.prepare("UPDATE products SET name = ?, sku = ?, price = ?, costPrice = ?, categoryId = ?, "
                             "trackingMode = ?, stock = COALESCE(?, stock, 0), photoPath = ?, isAvailable = 1, "
                             "updatedAt = ?, "
                             "sync_status = 'pending', sync_id = ? WHERE id = ?")
                      .bindAll(catalogueText(product.name), catalogueText(product.sku), product.price,
                          product.costPrice, product.categoryId, product.trackingMode,
                          std::optional<int64_t>(product.stock), product.photoPath, product.now, product.id, product.id)
                      .exec();
            if (!updated)
                return updated;
            // Clearing the old lines first is what removes materials that are no longer in the
            // recipe, because the loop below only adds.
            Result<void> cleared
                = db.prepare("DELETE FROM product_raw_materials WHERE productId = ?").bindAll(product.id).exec();
            if (!cleared)
                return cleared;
        }
        for (const RecipeLine &line : product.recipe) {
            // The row id is built from both ids, so product p1 with material m2 gives "prm_p1_m2".
            // A material listed twice yields the same id again, and with id as a unique key the
            // later line replaces the earlier one instead of failing the save.
            Result<void> added
                = db.prepare("INSERT OR REPLACE INTO product_raw_materials "
                             "(id, productId, rawMaterialId, quantityUsed, unit) VALUES (?, ?, ?, ?, ?)")
                      .bindAll(QStringLiteral("prm_") + product.id + QLatin1Char('_') + line.rawMaterialId, product.id,
                          line.rawMaterialId, line.quantityUsed, line.unit.isNull() ? QStringLiteral("pcs") : line.unit)
                      .exec();
            if (!added)
                return added;
        }
        if (product.photo) {
            // The queue works on the transaction's own handle, and its result is the lambda's
            // result, so a photo that cannot be queued also undoes the product and recipe writes.
            SyncQueueStore queue(db);
            return queue.queueFile(product.photo->id, product.id, QStringLiteral("product"), product.photo->filePath,
                product.photo->createdAt);
        }
        return {};
    });
}

Result<void> CatalogueStore::deleteProduct(const QString &productId)
{
    // Both deletes succeed or neither lasts, so no recipe lines stay behind for a deleted product.
    // An id that matches nothing is not an error, as a DELETE of no rows succeeds.
    return m_database.inTransaction([&productId](sql::Database &db) -> Result<void> {
        Result<void> product = db.prepare("DELETE FROM products WHERE id = ?").bindAll(productId).exec();
        if (!product)
            return product;
        return db.prepare("DELETE FROM product_raw_materials WHERE productId = ?").bindAll(productId).exec();
    });
}

Result<void> CatalogueStore::saveCategory(const CategoryWrite &category)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    if (category.create) {
        return db->prepare("INSERT INTO categories (id, name, icon, createdAt) VALUES (?, ?, ?, ?)")
            .bindAll(category.id, catalogueText(category.name), catalogueText(category.icon), category.createdAt)
            .exec();
    }
    // Leaves createdAt as it was first stored.
    return db->prepare("UPDATE categories SET name = ?, icon = ? WHERE id = ?")
        .bindAll(catalogueText(category.name), catalogueText(category.icon), category.id)
        .exec();
}
