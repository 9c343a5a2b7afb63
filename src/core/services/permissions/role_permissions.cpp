/*
 * Answers whether a role holds a permission, from two tables: the rows last read from the
 * database, then the built-in defaults. can() only reads them; reload() builds a complete new
 * table and swaps it in at the end, so a failed read leaves the answers unchanged. The cache is
 * one static table shared by all callers, and is empty until a reload succeeds.
 */
#include "services/permissions/role_permissions.h"

#include "store/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "utils/log.h"

#include <QStringList>

QHash<QString, RolePermissions::PermissionMap> &RolePermissions::cache()
{
    static QHash<QString, PermissionMap> cached;
    return cached;
}

const QHash<QString, RolePermissions::PermissionMap> &RolePermissions::defaults()
{
    // Flags are matched to permissions by position alone, so a change to the order of
    // Permissions::All changes what each role may do. The cashier's third to fifth flags, for
    // example, grant discount, drawer and shift closing.
    static const QHash<QString, PermissionMap> table = [] {
        // One row per role, in the order of Permissions::All.
        const auto row = [](std::array<bool, 7> flags) {
            PermissionMap map;
            for (size_t i = 0; i < flags.size(); ++i)
                map.insert(QString(Permissions::All[i]), flags[i]);
            return map;
        };
        QHash<QString, PermissionMap> roles;
        roles.insert(QStringLiteral("admin"), row({ true, true, true, true, true, true, true }));
        roles.insert(QStringLiteral("manager"), row({ true, true, true, true, true, true, true }));
        roles.insert(QStringLiteral("cashier"), row({ false, false, true, true, true, false, false }));
        roles.insert(QStringLiteral("staff"), row({ false, false, true, true, true, false, true }));
        roles.insert(QStringLiteral("waiter"), row({ false, false, false, true, false, false, false }));
        return roles;
    }();
    return table;
}

bool RolePermissions::can(const std::optional<QString> &role, const QString &name)
{
    if (!role)
        return false;
    // Tested before both tables, so no database row can take a right from the owner.
    if (*role == QLatin1String("owner"))
        return true;
    const auto &cached = cache();
    // A cached false is final too: the defaults are asked only when the cache has no entry for
    // this role and permission.
    if (const auto it = cached.constFind(*role); it != cached.cend() && it->contains(name))
        return it->value(name);
    const auto &builtIn = defaults();
    if (const auto it = builtIn.constFind(*role); it != builtIn.cend() && it->contains(name))
        return it->value(name);
    return false;
}

void RolePermissions::reload()
{
    reload(LocalDatabase::instance().database());
}

void RolePermissions::reload(sql::Database *db)
{
    if (!db) {
        QIV_DEBUG("RolePermissions") << "reload skipped: database not open";
        return;
    }
    sql::Statement query = db->prepare("SELECT * FROM role_permissions");
    QHash<QString, PermissionMap> fresh;
    const int roleColumn = query.columnIndex(u"role");
    for (;;) {
        const sql::Step step = query.step();
        if (step == sql::Step::Done)
            break;
        // One unreadable row rejects the whole reload, so rows already collected in `fresh` are
        // dropped.
        if (step == sql::Step::Error || roleColumn < 0 || query.value(roleColumn).typeId() != QMetaType::QString) {
            QIV_DEBUG("RolePermissions") << "reload failed, keeping previous permissions:" << query.errorText();
            return;
        }
        PermissionMap flags;
        for (QLatin1StringView permission : Permissions::All) {
            // Columns are found by name. A missing column, NULL or a number other than 1 is stored
            // as a denial, which then overrides the default.
            const int column = query.columnIndex(QString(permission));
            flags.insert(QString(permission), column >= 0 && !query.isNull(column) && query.int64(column) == 1);
        }
        fresh.insert(query.text(roleColumn), flags);
    }
    // An empty table ends up here as well and clears the cache, which puts every role back on its
    // defaults.
    cache() = std::move(fresh);
}
