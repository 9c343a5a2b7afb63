/*
 * Loads the permission flags of each role from role_permissions and writes the row of a single
 * role. Reading finds columns by name, so a table that lacks one still loads; writing goes by
 * position and depends on the order of the flags.
 */
#include "store/staff/permission_store.h"

#include "models/permission_names.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"

PermissionStore::PermissionStore(LocalDatabase &database) : m_database(database)
{ }

Result<PermissionStore::Table> PermissionStore::readAll() const
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    return readAll(*db);
}

Result<PermissionStore::Table> PermissionStore::readAll(sql::Database &db)
{
    sql::Statement query = db.prepare("SELECT * FROM role_permissions");
    Table fresh;
    const int roleColumn = query.columnIndex(u"role");
    for (;;) {
        const sql::Step step = query.step();
        if (step == sql::Step::Done)
            break;
        if (step == sql::Step::Error || roleColumn < 0 || query.value(roleColumn).typeId() != QMetaType::QString)
            return Error { query.errorText() };
        QHash<QString, bool> flags;
        for (QLatin1StringView permission : Permissions::All) {
            const int column = query.columnIndex(QString(permission));
            // Only a stored 1 grants the permission. A missing column, NULL, 0 or any other number
            // such as 2 reads as not granted.
            flags.insert(QString(permission), column >= 0 && !query.isNull(column) && query.int64(column) == 1);
        }
        fresh.insert(query.text(roleColumn), flags);
    }
    return fresh;
}

Result<void> PermissionStore::write(const QString &role, const std::array<bool, 7> &flags)
{
    sql::Database *db = m_database.database();
    if (!db)
        return Error { m_database.lastError() };
    sql::Statement insert = db->prepare(
        "INSERT OR REPLACE INTO role_permissions (role, posCanVoid, posCanRefund, posCanDiscount, posCanOpenDrawer, "
        "posCanCloseShift, posCanViewReports, canManageStock) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    insert.bind(1, role);
    // The role is parameter 1 and the seven flags fill 2 to 8. They carry no names, so callers
    // must follow the column list: flags[0] is posCanVoid and flags[6] is canManageStock.
    int index = 2;
    for (const bool granted : flags)
        insert.bind(index++, granted ? 1 : 0);
    return insert.exec();
}
