#pragma once

#include "services/staff/employee_records.h"

#include <QStringList>

// Employees held in memory, for screen tests that need no database;
// `failure`, when set, makes every call fail with that text.
class FakeEmployeeRecords : public EmployeeRecords
{
public:
    // Kept in name order, as the store lists them.
    QList<EmployeeRecord> rows;
    std::optional<QString> failure;
    // The payloads queued for upload, deletions included.
    QStringList queued;

    Result<QList<EmployeeRecord>> employees() override;
    Result<void> insertEmployee(const EmployeeInput &employee) override;
    Result<void> updateEmployee(const EmployeeInput &employee) override;
    Result<void> queueEmployeeUpload(const QString &payload) override;
    Result<void> deleteEmployee(const QString &id, const QString &payload) override;
};
