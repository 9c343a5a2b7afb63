/*
 * Looks up a set of products by id in one query and turns each row map into a CatalogueRow.
 */
#include "store/catalogue/redeem_product_store.h"

#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "utils/json_util.h"

RedeemProductStore::RedeemProductStore(LocalDatabase &database) : m_database(database)
{ }

Result<QList<CatalogueRow>> RedeemProductStore::productsWithIds(const QStringList &ids)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Result<QList<CatalogueRow>>::failure(m_database.lastError());
    // The ids travel as one JSON array that json_each unfolds, so the SQL stays the same for any
    // number of them. With ["p1","p1","p9"] and no p9 stored, p1 comes back once; an empty array
    // gives an empty list, not an error.
    const Result<QList<QVariantMap>> rows = db->prepare("SELECT id, name, categoryId, photoPath, image FROM products "
                                                        "WHERE id IN (SELECT value FROM json_each(?))")
                                                .bindAll(JsonUtil::textList(ids))
                                                .fetchAllMaps();
    if (!rows)
        return rows.error();
    QList<CatalogueRow> products;
    products.reserve(rows->size());
    for (const QVariantMap &row : *rows)
        products.append(CatalogueRow::fromRow(row));
    return products;
}
