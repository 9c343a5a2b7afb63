/*
 * Finds the category of one product with a single joined query.
 */
#include "store/catalogue_store.h"

#include "store/local_database.h"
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
    // The LEFT JOIN keeps a product whose category row is missing: it yields its categoryId with
    // an empty name, while an unknown product leaves the optional empty.
    if (found == sql::Step::Row)
        category = Category { product.optText(0).value_or(QString()), product.optText(1).value_or(QString()) };
    // The text is copied before the reset, while the statement still holds the outcome of its
    // step.
    const QString error = product.errorText();
    product.reset();
    if (found == sql::Step::Error)
        return Error { error };
    return category;
}
