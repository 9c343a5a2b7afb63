/*
 * Answers permission questions from two layers: a cache read from the local database and, beneath
 * it, a table built into the code. The lookup falls through per permission name, so a cached role
 * that lacks one name still gets that name from the table. Until a reload succeeds the cache is
 * empty and the table decides for every role but the owner.
 */
#include "providers/role_permissions.h"

#include "store/database/local_database.h"
#include "store/staff/permission_store.h"
#include "utils/log.h"

#include <QStringList>

RolePermissions::RolePermissions(LocalDatabase &database) : m_database(database)
{ }

const QHash<QString, RolePermissions::PermissionMap> &RolePermissions::defaults()
{
    static const QHash<QString, PermissionMap> table = [] {
        // One row per role, in the order of Permissions::All.
        const auto row = [](std::array<bool, 7> flags) {
            PermissionMap map;
            // Position gives a flag its meaning: flag i belongs to Permissions::All[i], so
            // reordering that list means reordering each row below.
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

bool RolePermissions::can(const std::optional<QString> &role, const QString &name) const
{
    if (!role)
        return false;
    // Tested before the cache, so no stored row can take a right from the owner.
    if (*role == QLatin1String("owner"))
        return true;
    const auto &cached = m_cache;
    if (const auto it = cached.constFind(*role); it != cached.cend() && it->contains(name))
        return it->value(name);
    const auto &builtIn = defaults();
    if (const auto it = builtIn.constFind(*role); it != builtIn.cend() && it->contains(name))
        return it->value(name);
    // An unknown role or permission name is refused.
    return false;
}

void RolePermissions::reload()
{
    reload(m_database.database());
}

void RolePermissions::reload(sql::Database *db)
{
    if (!db) {
        QIV_DEBUG("RolePermissions") << "reload skipped: database not open";
        return;
    }
    Result<PermissionStore::Table> fresh = PermissionStore::readAll(*db);
    if (!fresh) {
        QIV_DEBUG("RolePermissions") << "reload failed, keeping previous permissions:" << fresh.errorMessage();
        return;
    }
    // Replaced whole, not merged: a role missing from the fresh table returns to its defaults.
    m_cache = std::move(*fresh);
}
