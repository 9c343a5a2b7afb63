#pragma once

#include <QDate>
#include <QLatin1StringView>
#include <QString>

#include <optional>

// Who may manage which employee, and what an employee record must hold.
// Roles are compared in lower case.
class EmployeeRules
{
public:
    EmployeeRules() = delete;

    // The local part of generated e-mails is followed by "@" and this.
    static constexpr QLatin1StringView kMailDomain { "karyawan.qivpos.local" };
    static constexpr int kPinLength = 4;

    // "QIV-yyyyMMdd-<count + 1>".
    static QString proposedNip(int count, const QDate &today);
    static QString generatedEmail(const QString &name);

    // Only owners, administrators and managers may work on the employee list.
    static bool mayManage(const QString &signedInRole);
    // Only an owner changes the PIN or role of an owner or administrator.
    static bool mayEdit(const QString &signedInRole, const QString &employeeRole);
    // Only an owner deletes, and never another owner.
    static bool mayDelete(const QString &signedInRole, const QString &employeeRole);

    // The operator's text for a record that may not be saved; nothing when it may.
    static std::optional<QString> refusal(const QString &name, const QString &pin);
};
