#pragma once

#include <QString>

#include <optional>

// A group customers are sorted into; pulled ones carry a "srv_" id, local
// ones a "cg_" id.
struct CustomerGroupRecord
{
    QString id;
    QString name;
    // "#RRGGBB"; none when the group has no colour of its own.
    std::optional<QString> color;
    QString description;

    bool operator==(const CustomerGroupRecord &other) const = default;
};
