#pragma once

#include "models/permission_names.h"

#include <QHash>
#include <QString>

#include <optional>

class LocalDatabase;

namespace sql {
class Database;
}

// May a user of a role do a sensitive thing? Built-in defaults per role,
// replaced role by role by the outlet's own rows in role_permissions. Roles
// are compared exactly as stored; the owner is always allowed.
class RolePermissions
{
public:
    explicit RolePermissions(LocalDatabase &database);

    bool can(const std::optional<QString> &role, const QString &permission) const;

    // Rebuilds the cache from role_permissions of the open database. On any
    // failure the previous cache stays in force; nothing is reported.
    void reload();
    void reload(sql::Database *db);

private:
    using PermissionMap = QHash<QString, bool>;
    static const QHash<QString, PermissionMap> &defaults();

    LocalDatabase &m_database;
    QHash<QString, PermissionMap> m_cache;
};
