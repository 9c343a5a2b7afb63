#pragma once

#include <QString>

#include <optional>

// A staff member. The four permission flags are snapshots taken from the
// role permissions when the user was built.
class User
{
public:
    QString id;
    QString name;
    QString email; // "" when none
    QString role; // a UserRoles value, compared exactly
    std::optional<QString> pin;
    bool posCanViewReports = false;
    bool canManageStock = false;
    bool posCanOpenDrawer = false;
    bool posCanCloseShift = false;

    // Unknown roles show as they are stored ("staff" stays "staff").
    QString roleLabel() const;
    bool isOwnerOrManager() const;

    bool operator==(const User &other) const = default;
};

namespace UserRoles {
inline constexpr QLatin1StringView Owner { "owner" };
inline constexpr QLatin1StringView Admin { "admin" };
inline constexpr QLatin1StringView Manager { "manager" };
inline constexpr QLatin1StringView Cashier { "cashier" };
inline constexpr QLatin1StringView Kitchen { "kitchen" };
inline constexpr QLatin1StringView Waiter { "waiter" };
inline constexpr QLatin1StringView Staff { "staff" };
} // namespace UserRoles
