#pragma once

#include "models/customer_group_record.h"
#include "models/customer_record.h"
#include "utils/result.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

class LocalDatabase;

// The outlet's customers and customer groups (customers, customer_groups).
class CustomerStore
{
public:
    struct CloudGroup
    {
        QString id; // already prefixed for server groups
        QString name;
        QString color;
        QString description;
        QString updatedAt;
    };

    // A customer as pulled from the cloud, merged with the stored row.
    struct CloudCustomer
    {
        QVariant id, serverId, name, phone, email, birthDate, address, notes, groupId, points, totalSpent, visitCount,
            syncStatus, updatedAt;
    };

    explicit CustomerStore(LocalDatabase &database);

    Result<void> writeGroup(const CloudGroup &group);

    // Runs `work` in one transaction, committed only when it succeeds.
    Result<void> inTransaction(const std::function<Result<void>()> &work);
    // sync_status, birth_date, address and notes of a stored customer; an
    // empty map when there is none.
    Result<QVariantMap> storedFields(const QVariant &id) const;
    Result<void> writeFromCloud(const CloudCustomer &customer);

    // The customer's point balance; 0 for an unknown customer or an empty value.
    Result<int> points(const QString &id) const;
    // A refund takes back earned points and returns redeemed ones, and takes
    // back the spending and the visit the sale credited; none goes below 0.
    // Marked for upload; inside the caller's transaction when one is open.
    Result<void> takeBackSale(const QString &id, int earnedBack, int redeemedBack, double spentBack, bool visitBack);

    // A customer made on this till, pending upload; `row` holds the column values.
    Result<void> insertLocal(const QVariantMap &row);
    Result<void> updateLocal(const QString &id, const QString &name, const QString &phone, const QString &email,
        const QVariant &birthDate, const QVariant &address, const QString &notes, const QString &updatedAt);

    // id, name and phone of the first `limit` customers by name, for pickers.
    Result<QList<CustomerRecord>> pickerRows(int limit) const;
    // A group made on this till; it stays local (groups are never uploaded).
    Result<void> insertLocalGroup(const QVariantMap &row);
    // Deletes the group and clears it from the customers that hold exactly that id.
    Result<void> deleteGroup(const QString &id);
    // Every group, by name.
    Result<QList<CustomerGroupRecord>> groups();
    // Up to 100 customers by name whose lower-cased name or phone is LIKE
    // `pattern`; with `groupIds`, only those holding one of the two ids.
    Result<QList<CustomerRecord>> search(
        const QString &pattern, const std::optional<QPair<QString, QString>> &groupIds);

private:
    LocalDatabase &m_database;
};
