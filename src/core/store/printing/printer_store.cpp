/*
 * Reads, writes and deletes printer rows over the connection held by the LocalDatabase. Each
 * method fetches that connection first and turns a null one into a failure carrying lastError(),
 * so nothing is prepared without it.
 */
#include "store/printing/printer_store.h"

#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"

PrinterStore::PrinterStore(LocalDatabase &db) : m_db(db)
{ }

Result<QList<QVariantMap>> PrinterStore::all()
{
    sql::Database *db = m_db.database();
    if (!db)
        return Result<QList<QVariantMap>>::failure(m_db.lastError());
    return db->prepare("SELECT * FROM printers").fetchAllMaps();
}

Result<void> PrinterStore::save(const QVariantMap &row)
{
    sql::Database *db = m_db.database();
    if (!db)
        return Result<void>::failure(m_db.lastError());
    // A replace drops the old row whole, so a partial map wipes the columns it leaves out instead
    // of keeping their values.
    sql::Statement insert = db->prepare(
        "INSERT OR REPLACE INTO printers (id, name, type, macAddress, ipAddress, port, role, kategoriProduk, "
        "autoReconnect, autoPrintOrder, autoPrintPayment, paperSize, jumlahCetak, hasCutter, customHeader, fontSize) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    int index = 1;
    // Keys follow the column list above: "name" is second and binds to position 2. A new column
    // needs its name, a placeholder and a key.
    for (const char *key :
        { "id", "name", "type", "macAddress", "ipAddress", "port", "role", "kategoriProduk", "autoReconnect",
            "autoPrintOrder", "autoPrintPayment", "paperSize", "jumlahCetak", "hasCutter", "customHeader", "fontSize" })
        insert.bind(index++, row.value(QLatin1String(key)));
    return insert.exec();
}

Result<void> PrinterStore::remove(const QString &printerId)
{
    sql::Database *db = m_db.database();
    if (!db)
        return Result<void>::failure(m_db.lastError());
    // An id that matches no row deletes nothing, which SQL does not treat as an error.
    return db->prepare("DELETE FROM printers WHERE id = ?").bindAll(printerId).exec();
}
