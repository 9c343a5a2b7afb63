/*
 * Employee edits act on rows, and upload payloads collect in queued, each call checking the
 * failure text before it touches either. Inserting or updating queues nothing by itself; the
 * caller follows up with queueEmployeeUpload, while deleteEmployee does both steps.
 */
#include "support/fake_employee_records.h"

#include <algorithm>

Result<QList<EmployeeRecord>> FakeEmployeeRecords::employees()
{
    if (failure)
        return Result<QList<EmployeeRecord>>::failure(*failure);
    return rows;
}

Result<void> FakeEmployeeRecords::insertEmployee(const EmployeeInput &employee)
{
    if (failure)
        return Result<void>::failure(*failure);
    // The fields are filled by position, so their order must match EmployeeRecord. A missing photo
    // path is stored as an empty text.
    rows.append({ employee.id, employee.name, employee.email, employee.phone, employee.role, employee.pin, employee.nip,
        employee.photoPath.value_or(QString()), QString() });
    // The new row was appended last, so the stable sort puts it after existing rows of the same
    // name.
    std::stable_sort(
        rows.begin(), rows.end(), [](const EmployeeRecord &a, const EmployeeRecord &b) { return a.name < b.name; });
    return {};
}

Result<void> FakeEmployeeRecords::updateEmployee(const EmployeeInput &employee)
{
    if (failure)
        return Result<void>::failure(*failure);
    for (EmployeeRecord &row : rows) {
        // An id that matches no row changes nothing, and the call still succeeds.
        if (row.id != employee.id)
            continue;
        row.name = employee.name;
        row.phone = employee.phone;
        row.role = employee.role;
        row.pin = employee.pin;
        row.photoPath = employee.photoPath.value_or(QString());
    }
    return {};
}

Result<void> FakeEmployeeRecords::queueEmployeeUpload(const QString &payload)
{
    if (failure)
        return Result<void>::failure(*failure);
    queued.append(payload);
    return {};
}

Result<void> FakeEmployeeRecords::deleteEmployee(const QString &id, const QString &payload)
{
    if (failure)
        return Result<void>::failure(*failure);
    // Removal and queueing sit behind the one failure check, so either both happen or neither
    // does.
    rows.removeIf([&id](const EmployeeRecord &row) { return row.id == id; });
    queued.append(payload);
    return {};
}
