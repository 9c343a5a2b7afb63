#pragma once

#include <QString>

#include <optional>

// A customer of the outlet as the customer screens list and edit it. Texts
// the row leaves empty read as empty, figures as 0.
struct CustomerRecord
{
    QString id;
    QString name;
    QString phone;
    QString email;
    // As stored (yyyy-MM-dd when typed here, anything when pulled).
    QString birthDate;
    QString address;
    QString notes;
    // A pulled group's "srv_" id, a local group's "cg_" id, or a bare server id.
    std::optional<QString> groupId;
    qint64 points = 0;
    double totalSpent = 0;
    qint64 visitCount = 0;

    bool operator==(const CustomerRecord &other) const = default;
};
