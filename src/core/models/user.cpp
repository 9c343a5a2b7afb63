/*
 * Turns the stored role text into a display label and tests it for one group of roles, by exact
 * comparison, so "Owner" with a capital matches no constant.
 */
#include "models/user.h"

QString User::roleLabel() const
{
    if (role == UserRoles::Owner)
        return QStringLiteral("Owner");
    if (role == UserRoles::Admin)
        return QStringLiteral("Admin");
    if (role == UserRoles::Manager)
        return QStringLiteral("Manager");
    if (role == UserRoles::Cashier)
        return QStringLiteral("Kasir");
    if (role == UserRoles::Kitchen)
        return QStringLiteral("Dapur");
    if (role == UserRoles::Waiter)
        return QStringLiteral("Waiter");
    return role;
}

bool User::isOwnerOrManager() const
{
    // An admin does not count here.
    return role == UserRoles::Owner || role == UserRoles::Manager;
}
