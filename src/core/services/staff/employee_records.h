#pragma once

#include "models/employee_input.h"
#include "models/employee_record.h"
#include "utils/result.h"

#include <QList>
#include <QString>

// The employees the employee page lists and changes on this till. The page
// sees this interface only, so it needs neither the database nor the store
// behind it.
class EmployeeRecords
{
public:
    virtual ~EmployeeRecords() = default;

    // Every employee, in name order.
    virtual Result<QList<EmployeeRecord>> employees() = 0;
    virtual Result<void> insertEmployee(const EmployeeInput &employee) = 0;
    // Keeps the e-mail and the NIP of the stored employee.
    virtual Result<void> updateEmployee(const EmployeeInput &employee) = 0;
    // Queues an upload the cloud did not take for the sync engine.
    virtual Result<void> queueEmployeeUpload(const QString &payload) = 0;
    // Deletes the employee and queues `payload`, the deletion's upload.
    virtual Result<void> deleteEmployee(const QString &id, const QString &payload) = 0;
};
