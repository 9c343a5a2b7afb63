/*
 * Reads and writes the raw_materials table through the database handle that LocalDatabase gives
 * out, fetched anew in each method; a null handle is returned as LocalDatabase's last error. Reads
 * decode rows by column name, and a save marks the row 'pending' whether it inserts or updates.
 */
#include "store/catalogue/raw_material_store.h"

#include "store/catalogue/decoded_rows.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"

namespace {

// A null text binds as NULL; an empty code is stored as "".
QString rawMaterialText(const QString &text)
{
    // Only a null string is replaced; text that is empty but not null passes through unchanged.
    return text.isNull() ? QStringLiteral("") : text;
}

} // namespace

RawMaterialStore::RawMaterialStore(LocalDatabase &database) : m_database(database)
{ }

Result<QList<RawMaterialRecord>> RawMaterialStore::rows()
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    return decodedRows<RawMaterialRecord>(
        db->prepare("SELECT * FROM raw_materials ORDER BY createdAt DESC").fetchAllMaps());
}

Result<QList<RawMaterialRecord>> RawMaterialStore::recipeChoices()
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    // Without an ORDER BY the order of these rows is not defined, so a list shown to the user
    // needs its own sorting.
    return decodedRows<RawMaterialRecord>(
        db->prepare("SELECT id, name, unit, costPrice, cost FROM raw_materials").fetchAllMaps());
}

Result<void> RawMaterialStore::save(const RawMaterialWrite &material)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    const int tracking = material.trackingActive ? 1 : 0;
    if (material.create) {
        // The one cost fills both cost and costPrice, now fills both times, and the id doubles as
        // sync_id, so eleven values are bound for twelve columns; the status is a literal.
        return db
            ->prepare("INSERT INTO raw_materials (id, name, sku, unit, cost, costPrice, stock, isTrackingActive, "
                      "createdAt, updatedAt, sync_id, sync_status) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'pending')")
            .bindAll(material.id, rawMaterialText(material.name), rawMaterialText(material.sku),
                rawMaterialText(material.unit), material.cost, material.cost, material.stock, tracking, material.now,
                material.now, material.id)
            .exec();
    }
    // The id is bound twice, first for sync_id and last for the WHERE. An id that no row has
    // changes nothing, which SQL does not count as an error.
    return db
        ->prepare(
            "UPDATE raw_materials SET name = ?, sku = ?, unit = ?, cost = ?, costPrice = ?, isTrackingActive = ?, "
            "updatedAt = ?, sync_status = 'pending', sync_id = ? WHERE id = ?")
        .bindAll(rawMaterialText(material.name), rawMaterialText(material.sku), rawMaterialText(material.unit),
            material.cost, material.cost, tracking, material.now, material.id, material.id)
        .exec();
}

Result<void> RawMaterialStore::remove(const QString &id)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    return db->prepare("DELETE FROM raw_materials WHERE id = ?").bindAll(id).exec();
}
