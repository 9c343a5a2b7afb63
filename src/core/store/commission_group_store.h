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

private:
    LocalDatabase &m_database;
};
