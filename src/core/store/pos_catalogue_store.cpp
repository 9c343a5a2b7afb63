/*
 * Reads what the till sells: products, categories, recipes, stock, extras and delivery prices.
 * Lists go through one helper and come back as maps with all columns of the row, while the lookups
 * are stepped row by row into hashes and sets with text ids. Each call queries the database again
 * and writes nothing.
 */
#include "store/pos_catalogue_store.h"

#include "store/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"

namespace {

// Binds no values, so it takes only complete statements. A failed query comes back in the result
// of fetchAllMaps.
Result<QList<QVariantMap>> posCatalogueMaps(LocalDatabase &database, const QByteArray &sqlText)
{
    sql::Database *db = database.database();
    if (!db)
        return Error { database.lastError() };
    sql::Statement statement = db->prepare(sqlText);
    return statement.fetchAllMaps();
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

// A product without a raw material mark counts as sellable. The null test is needed because NULL =
// 0 is not true in SQL and such products would be left out. With bySortOrder, equal positions are
// ordered by name.
Result<QList<QVariantMap>> PosCatalogueStore::products(bool bySortOrder)
{
    if (bySortOrder)
        return posCatalogueMaps(m_database,
            "SELECT * FROM products WHERE (isRawMaterial IS NULL OR isRawMaterial = 0) ORDER BY sortOrder ASC, name "
            "ASC");
    return posCatalogueMaps(
        m_database, "SELECT * FROM products WHERE (isRawMaterial IS NULL OR isRawMaterial = 0) ORDER BY name ASC");
}

Result<QList<QVariantMap>> PosCatalogueStore::categories()
{
    return posCatalogueMaps(m_database, "SELECT * FROM categories ORDER BY name ASC");
}

Result<QHash<QString, double>> PosCatalogueStore::rawMaterialStock()
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    sql::Statement statement = db->prepare("SELECT id, stock FROM raw_materials");
    QHash<QString, double> stock;
    sql::Step step;
    // The loop ends on Done as well as on Error, so the check after it is what keeps a half-read
    // list from passing as complete. A null stock reads as 0.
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
        // A recipe row without a product would otherwise collect under the empty id.
        if (statement.isNull(0))
            continue;
        // The first row of a product creates its list. A missing quantity stays absent here and
        // does not become 0 as a missing stock does, so the reader of the recipe has to decide
        // what it means.
        byProduct[statement.text(0)].append(RecipeRow { posCatalogueIdText(statement, 1), statement.optReal(2) });
    }
    if (step == sql::Step::Error)
        return Error { statement.errorText() };
    return byProduct;
}

Result<QList<QVariantMap>> PosCatalogueStore::activeDeliveryServices()
{
    return posCatalogueMaps(m_database, "SELECT * FROM delivery_services WHERE isActive = 1 ORDER BY name ASC");
}

Result<QHash<qint64, QHash<QString, double>>> PosCatalogueStore::deliveryPrices()
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    // The order decides between duplicates, since a later insert replaces the earlier one: prices
    // 10 and then 12 for the same service and product give 12.
    sql::Statement statement
        = db->prepare("SELECT deliveryServiceId, productId, finalPrice FROM delivery_service_products ORDER BY rowid");
    QHash<qint64, QHash<QString, double>> prices;
    sql::Step step;
    // A null price is kept as 0, so the product still appears under its service.
    while ((step = statement.step()) == sql::Step::Row)
        prices[statement.int64(0)].insert(posCatalogueIdText(statement, 1), statement.optReal(2).value_or(0));
    if (step == sql::Step::Error)
        return Error { statement.errorText() };
    return prices;
}

Result<QSet<QString>> PosCatalogueStore::productIdsWithExtras()
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    sql::Statement statement = db->prepare("SELECT productId FROM product_extra_groups");
    QSet<QString> ids;
    sql::Step step;
    // The set folds repeats: a product with three extra groups appears once.
    while ((step = statement.step()) == sql::Step::Row)
        ids.insert(posCatalogueIdText(statement, 0));
    if (step == sql::Step::Error)
        return Error { statement.errorText() };
    return ids;
}
