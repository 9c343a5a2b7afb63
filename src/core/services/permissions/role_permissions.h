#pragma once

#include <QHash>
#include <QLatin1StringView>
#include <QString>

#include <array>
#include <optional>

class LocalDatabase;

namespace sql {
class Database;
}

namespace Permissions {
inline constexpr QLatin1StringView PosCanVoid { "posCanVoid" };
inline constexpr QLatin1StringView PosCanRefund { "posCanRefund" };
inline constexpr QLatin1StringView PosCanDiscount { "posCanDiscount" };
inline constexpr QLatin1StringView PosCanOpenDrawer { "posCanOpenDrawer" };
inline constexpr QLatin1StringView PosCanCloseShift { "posCanCloseShift" };
inline constexpr QLatin1StringView PosCanViewReports { "posCanViewReports" };
inline constexpr QLatin1StringView CanManageStock { "canManageStock" };
// Always handled in this order; the names are also the role_permissions columns.
inline constexpr std::array<QLatin1StringView, 7> All { PosCanVoid, PosCanRefund, PosCanDiscount, PosCanOpenDrawer,
    PosCanCloseShift, PosCanViewReports, CanManageStock };
} // namespace Permissions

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
