/*
 * Implements the employee page's interface by forwarding each call to the StaffStore it holds by
 * reference. It keeps no copy of the employees and adds no checks, so results and errors reach the
 * page as the store gave them.
 */
#include "services/staff/stored_employee_records.h"

#include "store/staff/staff_store.h"

StoredEmployeeRecords::StoredEmployeeRecords(StaffStore &store) : m_store(store)
{ }

Result<QList<EmployeeRecord>> StoredEmployeeRecords::employees()
{
    return m_store.employeeRows();
}

Result<void> StoredEmployeeRecords::insertEmployee(const EmployeeInput &employee)
{
    return m_store.insertEmployee(employee);
}

Result<void> StoredEmployeeRecords::updateEmployee(const EmployeeInput &employee)
{
    return m_store.updateEmployee(employee);
}

Result<void> StoredEmployeeRecords::queueEmployeeUpload(const QString &payload)
{
    return m_store.queueEmployeeUpload(payload);
}

Result<void> StoredEmployeeRecords::deleteEmployee(const QString &id, const QString &payload)
{
    return m_store.deleteEmployee(id, payload);
}
