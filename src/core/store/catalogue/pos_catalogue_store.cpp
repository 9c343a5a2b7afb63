/*
 * Reads the tables the selling screen needs: products, categories, material stock, recipes,
 * delivery services and their prices, and the products with option groups. Products and the
 * unsorted category names go through posCatalogueMaps, which turns rows into maps; the other reads
 * step their own statement and fill typed records, hashes or sets. The methods share nothing but
 * the LocalDatabase and can be called in any order. An error while stepping discards what that
 * read had gathered.
 */
#include "store/catalogue/pos_catalogue_store.h"

#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"

#include <QPair>

#include <algorithm>

namespace {

// Rows as maps, with the column names made once per query rather than once
// per row and the columns inserted in key order: the catalogue is read in
// full on every reload, thousands of rows of some thirty columns.
Result<QList<QVariantMap>> posCatalogueMaps(LocalDatabase &database, const QByteArray &sqlText)
{
    // The connection is asked for on each call and may be null, in which case the database's last
    // error is returned.
    sql::Database *db = database.database();
    if (!db)
        return Error { database.lastError() };
    sql::Statement statement = db->prepare(sqlText);
    if (!statement.isValid())
        return Error { statement.errorText() };
    QList<QVariantMap> rows;
    QList<QPair<QString, int>> columns;
    for (;;) {
        const sql::Step step = statement.step();
        if (step == sql::Step::Done)
            return rows;
        if (step == sql::Step::Error)
            return Error { statement.errorText() };
        // Runs on the first row only, so an empty result never asks for column names. Each name is
        // paired with its position before sorting, because sorting loses the query order: id 0,
        // name 1, categoryId 2 become categoryId 2, id 0, name 1.
        if (columns.isEmpty()) {
            for (int i = 0; i < statement.columnCount(); ++i)
                columns.append({ statement.columnName(i), i });
            std::sort(columns.begin(), columns.end());
        }
        QVariantMap row;
        // Walking the sorted names means each key belongs at the end of the map, which makes
        // cend() the right hint and spares a search per insert. The value is fetched by the
        // position kept in the pair.
        for (const QPair<QString, int> &column : std::as_const(columns))
            row.insert(row.cend(), column.first, statement.value(column.second));
        rows.append(std::move(row));
    }
}

// Ids are text everywhere on the till, whatever type the cloud gave the column.
QString posCatalogueIdText(const sql::Statement &statement, int column)
{
    if (statement.isNull(column))
        return QString();
    return statement.text(column);
}

} // namespace

PosCatalogueStore::PosCatalogueStore(LocalDatabase &database) : m_database(database)
{ }

// A product whose isRawMaterial is NULL counts as sellable, so the filter tests for NULL as well
// as 0. Both queries carry this filter and must stay alike, differing only in the order.
Result<QList<QVariantMap>> PosCatalogueStore::products(bool bySortOrder)
{
    if (bySortOrder)
        return posCatalogueMaps(m_database,
            "SELECT * FROM products WHERE (isRawMaterial IS NULL OR isRawMaterial = 0) ORDER BY sortOrder ASC, name "
            "ASC");
    return posCatalogueMaps(
        m_database, "SELECT * FROM products WHERE (isRawMaterial IS NULL OR isRawMaterial = 0) ORDER BY name ASC");
}

Result<QList<CategoryRecord>> PosCatalogueStore::categories()
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    sql::Statement statement = db->prepare("SELECT id, name, icon FROM categories ORDER BY name ASC");
    QList<CategoryRecord> categories;
    sql::Step step = statement.step();
    for (; step == sql::Step::Row; step = statement.step()) {
        CategoryRecord category;
        category.id = posCatalogueIdText(statement, 0);
        // Name and icon stay optional, so the caller can tell NULL from an empty text; a NULL id
        // becomes a null string.
        category.name = statement.optText(1);
        category.icon = statement.optText(2);
        categories.append(std::move(category));
    }
    if (step == sql::Step::Error)
        return Error { statement.errorText() };
    return categories;
}

// Goes through the map helper though only one column is needed. No row is skipped or merged, so
// names stored twice appear twice.
Result<QStringList> PosCatalogueStore::categoryNamesAsStored()
{
    Result<QList<QVariantMap>> rows = posCatalogueMaps(m_database, "SELECT name FROM categories ORDER BY rowid");
    if (!rows)
        return Error { rows.errorMessage() };
    QStringList names;
    for (const QVariantMap &row : rows.value())
        names.append(row.value(QStringLiteral("name")).toString());
    return names;
}

Result<QHash<QString, double>> PosCatalogueStore::rawMaterialStock()
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    sql::Statement statement = db->prepare("SELECT id, stock FROM raw_materials");
    QHash<QString, double> stock;
    sql::Step step;
    // insert replaces, so if an id came up twice the row read last would set the stock.
    while ((step = statement.step()) == sql::Step::Row)
        stock.insert(posCatalogueIdText(statement, 0), statement.optReal(1).value_or(0));
    if (step == sql::Step::Error)
        return Error { statement.errorText() };
    return stock;
}

Result<QHash<QString, QList<PosCatalogueStore::RecipeRow>>> PosCatalogueStore::recipes()
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    sql::Statement statement = db->prepare("SELECT productId, rawMaterialId, quantityUsed FROM product_raw_materials");
    QHash<QString, QList<RecipeRow>> byProduct;
    sql::Step step;
    while ((step = statement.step()) == sql::Step::Row) {
        // Without a product id there is no key to file the row under.
        if (statement.isNull(0))
            continue;
        // quantityUsed stays optional here, so a NULL can be told from a real 0;
        // InventoryStore::read turns the same column into 0.
        byProduct[statement.text(0)].append(RecipeRow { posCatalogueIdText(statement, 1), statement.optReal(2) });
    }
    if (step == sql::Step::Error)
        return Error { statement.errorText() };
    return byProduct;
}

Result<QList<DeliveryServiceRecord>> PosCatalogueStore::activeDeliveryServices()
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    sql::Statement statement
        = db->prepare("SELECT id, name FROM delivery_services WHERE isActive = 1 ORDER BY name ASC");
    QList<DeliveryServiceRecord> services;
    sql::Step step = statement.step();
    // Service ids are kept as 64-bit integers, the key type deliveryPrices uses too, so the two
    // results can be matched.
    for (; step == sql::Step::Row; step = statement.step())
        services.append({ statement.int64(0), statement.optText(1).value_or(QString()) });
    if (step == sql::Step::Error)
        return Error { statement.errorText() };
    return services;
}

Result<DeliveryPriceTable> PosCatalogueStore::deliveryPrices()
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    sql::Statement statement
        = db->prepare("SELECT deliveryServiceId, productId, finalPrice FROM delivery_service_products ORDER BY rowid");
    QHash<qint64, DeliveryPriceTable::Prices> byService;
    // Rows come service by service: look the service up only when it changes.
    DeliveryPriceTable::Prices *service = nullptr;
    // Compared only once `service` is set, so a first row with service id 0 is still looked up.
    qint64 serviceId = 0;
    sql::Step step;
    while ((step = statement.step()) == sql::Step::Row) {
        const qint64 id = statement.int64(0);
        // Grouping saves lookups but the result does not depend on it: ids 1, 1, 2, 1 cause three
        // lookups, and the last finds the list of service 1 again and appends to it. Inserting a
        // key may move the hash's entries, so a pointer from before the insert must not be used;
        // `service` is reassigned by that very statement.
        if (!service || id != serviceId) {
            serviceId = id;
            service = &byService[id];
        }
        // A NULL final price is stored as 0, so the table cannot tell it from a price of zero.
        service->append({ posCatalogueIdText(statement, 1), statement.optReal(2).value_or(0) });
    }
    if (step == sql::Step::Error)
        return Error { statement.errorText() };
    return DeliveryPriceTable(std::move(byService));
}

Result<QSet<QString>> PosCatalogueStore::productIdsWithExtras()
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    sql::Statement statement = db->prepare("SELECT productId FROM product_extra_groups");
    QSet<QString> ids;
    sql::Step step;
    // The set merges repeats: a product linked to three groups is held once.
    while ((step = statement.step()) == sql::Step::Row)
        ids.insert(posCatalogueIdText(statement, 0));
    if (step == sql::Step::Error)
        return Error { statement.errorText() };
    return ids;
}
