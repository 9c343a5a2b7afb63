/*
 * Holds the employee rules as plain functions of their arguments, with no stored state. The
 * signed-in role is compared as given, while the employee's role is lower-cased first.
 */
#include "services/staff/employee_rules.h"

#include "models/user.h"

#include <QRegularExpression>

namespace {

bool isOwnerOrAdmin(const QString &role)
{
    return role == UserRoles::Owner || role == UserRoles::Admin;
}

} // namespace

QString EmployeeRules::proposedNip(int count, const QDate &today)
{
    return QStringLiteral("QIV-") + today.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('-')
        + QString::number(count + 1);
}

QString EmployeeRules::generatedEmail(const QString &name)
{
    QString local = name.trimmed();
    // Removes inner spaces as well, which trimming leaves: "Kasir Satu" becomes the local part
    // "kasirsatu".
    local.remove(QRegularExpression(QStringLiteral("\\s")));
    return local.toLower() + QLatin1Char('@') + kMailDomain;
}

bool EmployeeRules::mayManage(const QString &signedInRole)
{
    return signedInRole == UserRoles::Owner || signedInRole == UserRoles::Admin || signedInRole == UserRoles::Manager;
}

bool EmployeeRules::mayEdit(const QString &signedInRole, const QString &employeeRole)
{
    if (!mayManage(signedInRole))
        return false;
    // An owner passes for every employee; administrators and managers pass only when the employee
    // is neither owner nor administrator.
    return !isOwnerOrAdmin(employeeRole.toLower()) || signedInRole == UserRoles::Owner;
}

bool EmployeeRules::mayDelete(const QString &signedInRole, const QString &employeeRole)
{
    return signedInRole == UserRoles::Owner && employeeRole.toLower() != UserRoles::Owner;
}

std::optional<QString> EmployeeRules::refusal(const QString &name, const QString &pin)
{
    // The name is tested first, so with both fields wrong the operator sees the name's text.
    if (name.trimmed().isEmpty())
        return QStringLiteral("⚠️ Nama karyawan wajib diisi!");
    if (pin.size() != kPinLength)
        return QStringLiteral("⚠️ PIN harus 4 digit!");
    return std::nullopt;
}
