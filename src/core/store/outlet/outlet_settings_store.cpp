/*
 * Reads and edits the settings row whose id is 'default' and applies a cloud download to it and
 * the tables that belong with it. writeDownload works inside one transaction in a fixed order:
 * settings row, payment methods, restaurant tables, role permissions. The first three stop at
 * their first failed statement and hand that failure to the transaction; the role step runs in a
 * nested transaction and only logs. The other public methods run one statement each and answer
 * with the database's last error when there is no connection.
 */
#include "store/outlet/outlet_settings_store.h"

#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/sql/transaction.h"
#include "utils/log.h"

#include <QStringList>

// Stops a write sequence at its first failed statement.
#define QIV_OUTLET_WRITE_OR_RETURN(expr)                                                                               \
    do {                                                                                                               \
        Result<void> step_ = (expr);                                                                                   \
        if (!step_)                                                                                                    \
            return step_;                                                                                              \
    } while (false)

namespace {

// Values are bound by position, so their order has to follow the question marks in the text.
Result<void> runOutletStatement(sql::Database &db, const QByteArray &text, const QVariantList &values)
{
    sql::Statement statement = db.prepare(text);
    // SQL parameters count from 1 and the list from 0, hence the shift by one.
    for (int i = 0; i < values.size(); ++i)
        statement.bind(i + 1, values.at(i));
    return statement.exec();
}

// One question mark per value: 3 gives "?, ?, ?" and 0 gives an empty text.
QByteArray outletPlaceholders(qsizetype count)
{
    QByteArray text;
    for (qsizetype i = 0; i < count; ++i)
        text += i == 0 ? "?" : ", ?";
    return text;
}

// Updates first and inserts only when there was no row to update. Columns the download does not
// name keep their values that way; INSERT OR REPLACE on an existing row would reset them to their
// defaults. At least one column is required, since SET with nothing after it is a syntax error.
Result<void> writeSettingsRow(sql::Database &db, const OutletSettingsStore::Columns &columns)
{
    QByteArray assignments;
    QByteArray names;
    QVariantList values;
    // Columns a and b give "a = ?, b = ?" for the update and "a, b" for the insert. The values are
    // in the same order for both, so one list serves the two statements. Names cannot be bound, so
    // they go into the text as they are.
    for (const auto &[name, value] : columns) {
        assignments += (assignments.isEmpty() ? "" : ", ") + name + " = ?";
        names += (names.isEmpty() ? "" : ", ") + name;
        values.append(value);
    }
    QIV_OUTLET_WRITE_OR_RETURN(
        runOutletStatement(db, "UPDATE outlet_settings SET " + assignments + " WHERE id = 'default'", values));
    // SQLite counts the rows an update matched, even when the new values equal the old ones, so 0
    // means the default row does not exist.
    if (db.changes() > 0)
        return {};
    // id is the last column of the insert, so its value goes to the end. The placeholders are
    // counted after this and include it.
    values.append(QStringLiteral("default"));
    return runOutletStatement(db,
        "INSERT OR REPLACE INTO outlet_settings (" + names + ", id) VALUES (" + outletPlaceholders(values.size()) + ")",
        values);
}

// Writes the downloaded tables, then removes the stored ones whose id is not in tableIds. A row
// carries 12 values; status and isActive are fixed in the statement, so a table that was inactive
// here becomes active again when the cloud sends it.
Result<void> writeTables(sql::Database &db, const OutletSettingsStore::Download &download)
{
    for (const QVariantList &row : download.tables) {
        QIV_OUTLET_WRITE_OR_RETURN(runOutletStatement(db,
            "INSERT OR REPLACE INTO restaurant_tables (id, name, capacity, area, zone, zone_id, "
            "layout_data, shape, pos_x, pos_y, width, height, status, isActive) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'available', 1)",
            row));
    }
    // Without ids there is nothing to compare with, so the whole table is emptied in one
    // statement.
    if (download.tableIds.isEmpty())
        return runOutletStatement(db, "DELETE FROM restaurant_tables", {});

    // The ids to remove are collected first and deleted after the read has ended, so the select is
    // not stepping over rows that are being deleted.
    sql::Statement local = db.prepare("SELECT id FROM restaurant_tables");
    QStringList gone;
    for (;;) {
        const sql::Step step = local.step();
        if (step == sql::Step::Done)
            break;
        if (step == sql::Step::Error)
            return Result<void>::failure(local.errorText());
        const QString id = local.text(0);
        if (!download.tableIds.contains(id))
            gone.append(id);
    }
    local.reset();
    for (const QString &id : gone) {
        // The state row goes together with its table, so no occupancy is left behind for an id
        // that is gone.
        QIV_OUTLET_WRITE_OR_RETURN(runOutletStatement(db, "DELETE FROM table_states WHERE table_id = ?", { id }));
        QIV_OUTLET_WRITE_OR_RETURN(runOutletStatement(db, "DELETE FROM restaurant_tables WHERE id = ?", { id }));
    }
    return {};
}

// Runs inside the download's transaction as a savepoint of its own: when it
// fails the previous permissions stay as they were and the rest goes on.
void writeRoles(sql::Database &db, const OutletSettingsStore::Download &download)
{
    auto fail = [](const QString &why) { QIV_DEBUG("API") << "sync role_permissions gagal (tabel blm ada?): " + why; };
    sql::Transaction savepoint(db);
    if (!savepoint.isActive()) {
        fail(savepoint.errorText());
        return;
    }
    // written holds the first failure: the loop condition then stops further inserts and the
    // commit is skipped.
    Result<void> written = runOutletStatement(db, "DELETE FROM role_permissions", {});
    for (qsizetype i = 0; written && i < download.roles.size(); ++i) {
        written = runOutletStatement(db,
            "INSERT OR REPLACE INTO role_permissions (role, posCanVoid, posCanRefund, "
            "posCanDiscount, posCanOpenDrawer, posCanCloseShift, posCanViewReports, "
            "canManageStock) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            download.roles.at(i));
    }
    // A failed commit lands in the same variable and is logged like a failed insert. When the
    // commit is skipped, the savepoint ends with this function and the deleted permissions come
    // back.
    if (written)
        written = savepoint.commit();
    if (!written)
        fail(written.errorMessage());
}

} // namespace

OutletSettingsStore::OutletSettingsStore(LocalDatabase &db) : m_db(db)
{ }

Result<std::optional<QVariantMap>> OutletSettingsStore::defaultRow()
{
    sql::Database *db = m_db.database();
    if (!db)
        return Result<std::optional<QVariantMap>>::failure(m_db.lastError());
    sql::Statement row = db->prepare("SELECT * FROM outlet_settings WHERE id = ?");
    row.bindAll(QStringLiteral("default"));
    switch (row.step()) {
    case sql::Step::Row: {
        // The values are copied out before the reset, which gives up the current row.
        std::optional<QVariantMap> values = row.rowMap();
        row.reset();
        return values;
    }
    case sql::Step::Done:
        return std::optional<QVariantMap>();
    case sql::Step::Error:
        break;
    }
    // The Error case ends up here. The statement's own text comes first, and the connection's last
    // error stands in when that text is empty.
    return Result<std::optional<QVariantMap>>::failure(
        row.errorText().isEmpty() ? db->lastErrorText() : row.errorText());
}

// A plain update: when there is no default row it changes nothing and still reports success.
Result<void> OutletSettingsStore::writeInfoEdit(const InfoEdit &edit)
{
    sql::Database *db = m_db.database();
    if (!db)
        return Result<void>::failure(m_db.lastError());
    return db
        ->prepare("UPDATE outlet_settings SET namaOutlet = ?, alamat = ?, telepon = ?, footer = ?, tenantId = ?, "
                  "outletId = ?, logoPath = ?, updatedAt = ? WHERE id = 'default'")
        .bindAll(edit.namaOutlet, edit.alamat, edit.telepon, edit.footer, edit.tenantId, edit.outletId, edit.logoPath,
            edit.updatedAt)
        .exec();
}

Result<OutletSettingsStore::StoredLogo> OutletSettingsStore::storedLogo()
{
    sql::Database *db = m_db.database();
    if (!db)
        return Result<StoredLogo>::failure(m_db.lastError());
    sql::Statement query = db->prepare("SELECT logoPath, logo_url FROM outlet_settings WHERE id = 'default' LIMIT 1");
    const sql::Step step = query.step();
    if (step == sql::Step::Error)
        return Result<StoredLogo>::failure(query.errorText());
    // A missing row and NULL columns both end as empty texts, so the caller cannot tell them
    // apart.
    StoredLogo stored;
    if (step == sql::Step::Row)
        stored = { query.optText(0).value_or(QString()), query.optText(1).value_or(QString()) };
    query.reset();
    return stored;
}

Result<void> OutletSettingsStore::writeDownload(const Download &download)
{
    return m_db.inTransaction([&](sql::Database &db) -> Result<void> {
        QIV_OUTLET_WRITE_OR_RETURN(writeSettingsRow(db, download.settings));
        // Emptied and filled again, so a method removed in the cloud disappears here too. An empty
        // download list leaves no payment methods.
        QIV_OUTLET_WRITE_OR_RETURN(runOutletStatement(db, "DELETE FROM payment_methods", {}));
        for (const QVariantList &row : download.paymentMethods) {
            QIV_OUTLET_WRITE_OR_RETURN(runOutletStatement(db,
                "INSERT OR REPLACE INTO payment_methods (id, name, type, accountName, accountNumber, "
                "isActive, mdrPercentage, mdrFeePercentage) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                row));
        }
        QIV_OUTLET_WRITE_OR_RETURN(writeTables(db, download));
        // Returns nothing on purpose of the flow: a failure here cannot reach the surrounding
        // transaction, which goes on to commit the three steps before it.
        writeRoles(db, download);
        return {};
    });
}

#undef QIV_OUTLET_WRITE_OR_RETURN
