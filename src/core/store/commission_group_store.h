#pragma once

#include "utils/result.h"

#include <QList>
#include <QVariant>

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

private:
    LocalDatabase &m_database;
};
