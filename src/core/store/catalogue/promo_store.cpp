/*
 * Reads, writes and deletes promotions, and lists the products a promotion can be tied to. None of
 * the functions touches object state: readActive works on a connection its caller already holds,
 * while the others take a LocalDatabase. Reads return an error if the database cannot be opened or
 * a step fails, and save and remove run inside inTransaction.
 */
#include "store/catalogue/promo_store.h"

#include "store/catalogue/decoded_rows.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"

// Rows come with the highest value first, whatever the type, so amounts and percentages are ranked
// by the bare number.
Result<QList<PromoStore::Row>> PromoStore::readActive(sql::Database &db)
{
    sql::Statement statement = db.prepare("SELECT * FROM promos WHERE isActive = 1 ORDER BY value DESC");
    if (!statement.isValid())
        return Error { statement.errorText() };
    // SELECT * fixes no positions, so they are looked up by name once, before stepping. minOrder,
    // scope, productId and isAutomatic may be absent from the table, which shows as a negative
    // index; id, name, type and value are read without that test and must exist.
    const int idColumn = statement.columnIndex(u"id");
    const int nameColumn = statement.columnIndex(u"name");
    const int typeColumn = statement.columnIndex(u"type");
    const int valueColumn = statement.columnIndex(u"value");
    const int minOrderColumn = statement.columnIndex(u"minOrder");
    const int scopeColumn = statement.columnIndex(u"scope");
    const int productColumn = statement.columnIndex(u"productId");
    const int automaticColumn = statement.columnIndex(u"isAutomatic");

    QList<Row> rows;
    for (;;) {
        const sql::Step step = statement.step();
        if (step == sql::Step::Done)
            break;
        if (step == sql::Step::Error)
            return Error { statement.errorText() };
        Row &row = rows.emplaceBack();
        row.id = statement.text(idColumn);
        row.name = statement.text(nameColumn);
        row.type = statement.text(typeColumn);
        row.value = statement.value(valueColumn);
        // When the column is absent or NULL the field is not assigned, so the default in Row
        // stands; scope works the same way.
        if (minOrderColumn >= 0 && !statement.isNull(minOrderColumn))
            row.minOrder = statement.real(minOrderColumn);
        if (scopeColumn >= 0 && !statement.isNull(scopeColumn))
            row.scope = statement.text(scopeColumn);
        // Lets the caller tell a table without the column from a promotion whose productId is
        // NULL, as productIds has no value in either case.
        row.hasProductColumn = productColumn >= 0;
        if (productColumn >= 0)
            row.productIds = statement.optText(productColumn);
        // The index is tested first, so an absent column is never read and gives false.
        row.isAutomatic = automaticColumn >= 0 && statement.integer(automaticColumn) == 1;
    }
    return rows;
}

Result<QList<PromoRecord>> PromoStore::allRows(LocalDatabase &database)
{
    sql::Database *db = database.database();
    if (!db)
        return Error { database.lastError() };
    // Inactive promotions are included. The fetch result goes to decodedRows unchecked, so a
    // failed query reaches it as an error.
    return decodedRows<PromoRecord>(db->prepare("SELECT * FROM promos ORDER BY createdAt DESC").fetchAllMaps());
}

Result<QList<ProductChoice>> PromoStore::productChoices(LocalDatabase &database)
{
    sql::Database *db = database.database();
    if (!db)
        return Error { database.lastError() };
    // Requires isAvailable = 1, so a product with NULL there is left out, although
    // PackageItemStore::components treats NULL as available.
    sql::Statement rows = db->prepare(
        "SELECT id, name FROM products WHERE isAvailable = 1 AND (isRawMaterial IS NULL OR isRawMaterial = 0) "
        "ORDER BY name");
    QList<ProductChoice> products;
    sql::Step step;
    while ((step = rows.step()) == sql::Step::Row)
        products.append(ProductChoice { rows.optText(0).value_or(QString()), rows.optText(1).value_or(QString()) });
    if (step == sql::Step::Error)
        return Error { rows.errorText() };
    return products;
}

Result<void> PromoStore::save(LocalDatabase &database, const PromoWrite &promo)
{
    return database.inTransaction([&promo](sql::Database &db) -> Result<void> {
        // Stored as 1 or 0, because readActive selects on isActive = 1.
        const int active = promo.isActive ? 1 : 0;
        // The caller's flag alone chooses between INSERT and UPDATE; no lookup is made to see
        // whether the id exists.
        if (promo.create) {
            return db
                .prepare("INSERT INTO promos (id, name, description, type, scope, productId, value, minOrder, "
                         "isActive, startDate, endDate, createdAt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                .bindAll(promo.id, promo.name, promo.description, promo.type, promo.scope, promo.productId, promo.value,
                    promo.minOrder, active, promo.startDate, promo.endDate, promo.createdAt)
                .exec();
        }
        // createdAt is not in the list, so an edit keeps a promotion's place in allRows. The id is
        // bound last here, unlike in the INSERT, because its question mark is in the WHERE clause.
        return db
            .prepare("UPDATE promos SET name = ?, description = ?, type = ?, scope = ?, productId = ?, value = ?, "
                     "minOrder = ?, isActive = ?, startDate = ?, endDate = ? WHERE id = ?")
            .bindAll(promo.name, promo.description, promo.type, promo.scope, promo.productId, promo.value,
                promo.minOrder, active, promo.startDate, promo.endDate, promo.id)
            .exec();
    });
}

// Deletes the row itself instead of clearing isActive, so the promotion also disappears from
// allRows.
Result<void> PromoStore::remove(LocalDatabase &database, const QString &id)
{
    return database.inTransaction(
        [&id](sql::Database &db) { return db.prepare("DELETE FROM promos WHERE id = ?").bindAll(id).exec(); });
}
