#pragma once

#include "services/staff/employee_records.h"

class StaffStore;

// The employee page's records as this till stores them; the store must
// outlive it.
class StoredEmployeeRecords : public EmployeeRecords
{
public:
    explicit StoredEmployeeRecords(StaffStore &store);

    Result<QList<EmployeeRecord>> employees() override;
    Result<void> insertEmployee(const EmployeeInput &employee) override;
    Result<void> updateEmployee(const EmployeeInput &employee) override;
    Result<void> queueEmployeeUpload(const QString &payload) override;
    Result<void> deleteEmployee(const QString &id, const QString &payload) override;

private:
    StaffStore &m_store;
};
