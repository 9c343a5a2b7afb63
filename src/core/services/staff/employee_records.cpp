/*
 * Binds the employee calls to one StaffStore, captured by reference, so the store must outlive the
 * functions; each one forwards its arguments and hands back the store's own result, with no checks
 * added.
 */
#include "services/staff/employee_records.h"

#include "store/staff/staff_store.h"

EmployeeRecords EmployeeRecords::over(StaffStore &store)
{
    EmployeeRecords records;
    records.employeeRows = [&store] { return store.employeeRows(); };
    records.insertEmployee = [&store](const EmployeeInput &employee) { return store.insertEmployee(employee); };
    records.updateEmployee = [&store](const EmployeeInput &employee) { return store.updateEmployee(employee); };
    records.queueEmployeeUpload = [&store](const QString &payload) { return store.queueEmployeeUpload(payload); };
    records.deleteEmployee
        = [&store](const QString &id, const QString &payload) { return store.deleteEmployee(id, payload); };
    return records;
}
