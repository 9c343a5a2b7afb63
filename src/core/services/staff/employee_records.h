#pragma once

#include "models/employee_input.h"
#include "utils/result.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>

class StaffStore;

// The employees the employee page lists and changes on this till, as calls,
// so the page needs neither the database nor the store behind it.
struct EmployeeRecords
{
    std::function<Result<QList<QVariantMap>>()> employeeRows;
    std::function<Result<void>(const EmployeeInput &employee)> insertEmployee;
    std::function<Result<void>(const EmployeeInput &employee)> updateEmployee;
    // Queues an upload the cloud did not take for the sync engine.
    std::function<Result<void>(const QString &payload)> queueEmployeeUpload;
    std::function<Result<void>(const QString &id, const QString &payload)> deleteEmployee;

    // The calls served by `store`, which must outlive the result.
    static EmployeeRecords over(StaffStore &store);
};
