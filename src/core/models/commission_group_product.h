#pragma once

#include "utils/json_util.h"
#include "utils/result.h"

#include <QString>

#include <optional>

// A product covered by a commission group, with an optional override of the
// group's value type and value for that product.
class CommissionGroupProduct
{
public:
    QString id; // the product id
    std::optional<QString> overrideValueType;
    std::optional<double> overrideValue;

    // An integer id becomes its decimal text; a value of the wrong type fails.
    static Result<CommissionGroupProduct> fromJson(const OrderedJson &json);
    OrderedJson toJson() const;

    bool operator==(const CommissionGroupProduct &other) const = default;
};
