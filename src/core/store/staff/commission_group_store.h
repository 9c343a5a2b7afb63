#pragma once

#include "models/commission_group.h"
#include "utils/result.h"

#include <QList>
#include <QVariant>

#include <optional>

class LocalDatabase;

// The commission groups pulled from the cloud (table commission_groups).
class CommissionGroupStore
{
public:
    struct Group
    {
        QVariant id;
        QVariant name;
        QVariant type;
        QVariant valueType;
        QVariant value;
        QVariant isMandatory;
        QString productIds; // JSON text
        QString employees; // JSON text
    };

    explicit CommissionGroupStore(LocalDatabase &database);

    // Emptying and refilling happen together.
    Result<void> replaceAll(const QList<Group> &groups, const QString &updatedAt);

    // The active per-transaction group with the lowest id, when it has
    // employees; a later group is not looked at. A column that is not a JSON
    // list, or an employee that cannot be read, is an error.
    Result<std::optional<CommissionGroup>> findTransactionCommissionGroup() const;

    // The first active per-product group, by id, that lists the product (by
    // its id, or its sync_id where the id is null) and has employees. A list
    // column that is not a JSON list, or an entry of the answered group that
    // cannot be read, is an error.
    Result<std::optional<CommissionGroup>> findCommissionGroupForProduct(const QString &productId) const;
    // Every active per-product group that lists the product and has employees
    // that can be read, by id. A row that cannot be read is logged and passed over.
    Result<QList<CommissionGroup>> perProductGroupsFor(const QString &productId) const;

private:
    LocalDatabase &m_database;
};
