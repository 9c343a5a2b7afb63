#pragma once

#include "models/commission_group_employee.h"
#include "models/commission_group_product.h"
#include "utils/json_util.h"
#include "utils/result.h"

#include <QList>
#include <QString>

// A commission rule from the back office: per product (for the listed
// products, each possibly with its own value) or per transaction.
class CommissionGroup
{
public:
    qint64 id = 0;
    QString name;
    QString type; // "per_product" or "per_transaction"
    QString commissionValueType; // "percentage"; anything else is a fixed amount
    double commissionValue = 0;
    bool isActive = false;
    bool isMandatory = false; // an employee must be chosen for a covered sale
    QList<CommissionGroupProduct> productIds;
    QList<CommissionGroupEmployee> employees;

    // Strict: a required value of the wrong type fails the whole group, so a
    // damaged rule is never applied with guessed values. The list columns of
    // a stored row must be decoded from their JSON text first.
    static Result<CommissionGroup> fromJson(const OrderedJson &json);
    OrderedJson toJson() const;

    // The override's value and type are looked up independently: an override
    // with only a value keeps the group's type, and the other way round.
    double effectiveValue(const QString &productId) const;
    QString effectiveValueType(const QString &productId) const;
    double calculateCommission(const QString &productId, double baseAmount) const;

    bool operator==(const CommissionGroup &other) const = default;

private:
    const CommissionGroupProduct *overrideFor(const QString &productId) const;
};
