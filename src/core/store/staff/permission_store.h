#pragma once

#include "utils/result.h"

#include <QHash>
#include <QString>

#include <array>

class LocalDatabase;

namespace sql {
class Database;
}

// The outlet's own permission flags per role (table role_permissions).
class PermissionStore
{
public:
    // Flag name (a Permissions:: value) to granted, per role.
    using Table = QHash<QString, QHash<QString, bool>>;

    explicit PermissionStore(LocalDatabase &database);

    // Every row; a flag column that is missing or NULL counts as not granted.
    Result<Table> readAll() const;
    static Result<Table> readAll(sql::Database &db);
    // Replaces the row of `role`; `flags` follow the order of Permissions::All.
    Result<void> write(const QString &role, const std::array<bool, 7> &flags);

private:
    LocalDatabase &m_database;
};
