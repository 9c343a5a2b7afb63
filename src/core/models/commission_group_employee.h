#pragma once

#include "utils/json_util.h"
#include "utils/result.h"

#include <QString>

// An employee who may earn a commission group's commission.
class CommissionGroupEmployee
{
public:
    qint64 id = 0;
    QString name;
    QString role; // "" when the source has none

    // `id` must be an integer and `name` a text, or the conversion fails.
    static Result<CommissionGroupEmployee> fromJson(const OrderedJson &json);
    OrderedJson toJson() const;

    bool operator==(const CommissionGroupEmployee &other) const = default;
};
