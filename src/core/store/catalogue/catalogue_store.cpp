#include "store/catalogue/catalogue_store.h"

#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"

CatalogueStore::CatalogueStore(LocalDatabase &database) : m_database(database)
{ }

Result<std::optional<CatalogueStore::Category>> CatalogueStore::categoryOf(const QString &productId)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    sql::Statement product = db->prepare("SELECT p.categoryId, c.name FROM products p "
                                         "LEFT JOIN categories c ON c.id = p.categoryId WHERE p.id = ? LIMIT 1");
    product.bindAll(productId);
    const sql::Step found = product.step();
    std::optional<Category> category;
    if (found == sql::Step::Row)
        category = Category { product.optText(0).value_or(QString()), product.optText(1).value_or(QString()) };
    const QString error = product.errorText();
    product.reset();
    if (found == sql::Step::Error)
        return Error { error };
    return category;
}

Result<QHash<QString, double>> CatalogueStore::prices()
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    sql::Statement rows = db->prepare("SELECT id, price FROM products");
    QHash<QString, double> prices;
    sql::Step step = rows.step();
    for (; step == sql::Step::Row; step = rows.step()) {
        if (rows.isNull(0))
            continue;
        prices.insert(rows.text(0), rows.optReal(1).value_or(0));
    }
    const QString error = rows.errorText();
    rows.reset();
    if (step == sql::Step::Error)
        return Error { error };
    return prices;
}
