#pragma once

#include <QString>

#include <optional>

// An employee typed on the employee page.
struct EmployeeInput
{
    QString id;
    QString name;
    QString email;
    QString phone;
    QString role;
    QString pin;
    QString nip;
    std::optional<QString> photoPath;
};
