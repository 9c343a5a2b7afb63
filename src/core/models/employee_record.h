#pragma once

#include <QString>

#include <optional>

// An employee as stored on this till (users). Texts the row leaves empty
// read as empty.
struct EmployeeRecord
{
    QString id;
    QString name;
    QString email;
    QString phone;
    QString role;
    // None when the employee has no PIN of their own.
    std::optional<QString> pin;
    QString nip;
    QString photoPath;
    QString photoUrl;

    bool operator==(const EmployeeRecord &other) const = default;
};
