#pragma once

#include "utils/result.h"

#include <QCoroTask>
#include <QSet>
#include <QString>

class CloudClient;
class CommissionGroupStore;
class PointRuleStore;
class StaffStore;
namespace sql {
class Database;
}

// Employees, commission groups and point rules from the cloud.
class CloudStaffApi
{
public:
    struct Stores
    {
        StaffStore &staff;
        CommissionGroupStore &commissionGroups;
        PointRuleStore &pointRules;
    };

    CloudStaffApi(CloudClient &client, Stores stores);

    // GET "/employees" and reconcile `users` with it; rows made on this device
    // (ids holding "-") survive, an empty list changes nothing. True when applied.
    QCoro::Task<bool> syncEmployees();
    // Replaces `commission_groups` with GET "/commissions/groups"; false without a token or on failure.
    QCoro::Task<bool> syncCommissionGroups();
    // Replaces the earning and redemption rules with GET "/v2/point-rules".
    QCoro::Task<void> syncPointRules();
    // Deletes every local row of `table` whose id is not among `serverIds`; ids
    // containing "-" are spared when `spareLocalIds`. `table` is one of the
    // till's own table names, never outside data.
    static Result<int> reconcileByServerIds(
        sql::Database &db, const char *table, const QSet<QString> &serverIds, bool spareLocalIds);

private:
    CloudClient &m_client;
    Stores m_stores;
};
