#pragma once

#include "models/employee_input.h"
#include "models/employee_record.h"
#include "models/user.h"
#include "utils/result.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

class LocalDatabase;

// The employees of the outlet (table users) and the sync_queue rows that
// carry their changes to the cloud.
class StaffStore
{
public:
    // One employee as the cloud lists them; null values are stored as NULL.
    struct CloudEmployee
    {
        QVariant id;
        QVariant name;
        QVariant email;
        QVariant role;
        QVariant pin;
        QVariant photoPath;
        QVariant photoUrl;
    };

    using EmployeeInput = ::EmployeeInput;

    explicit StaffStore(LocalDatabase &database);

    // Id, name, email, role and PIN in name order; the role flags are not set.
    Result<QList<User>> users() const;
    // Every column the employee page shows, in name order.
    Result<QList<EmployeeRecord>> employeeRows() const;

    Result<void> insertEmployee(const EmployeeInput &employee);
    // Keeps the e-mail and the NIP of the row.
    Result<void> updateEmployee(const EmployeeInput &employee);
    // `payload` is the JSON text the sync engine uploads as an "employee" item.
    Result<void> queueEmployeeUpload(const QString &payload);
    // The row and its queued deletion together, or neither.
    Result<void> deleteEmployee(const QString &id, const QString &payload);

    // Removes the employees the cloud no longer lists (sparing ids made on
    // this till), then writes the list, all in one transaction.
    Result<void> replaceFromCloud(const QList<CloudEmployee> &employees, const QSet<QString> &serverIds);

private:
    LocalDatabase &m_database;
};
