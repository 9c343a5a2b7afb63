#pragma once

#include "models/redeem_rule_record.h"
#include "utils/result.h"

#include <QList>
#include <QString>
#include <QVariantMap>

class PointRuleStore;

// Loyalty points from the point rules the staff pull keeps locally: what a
// sale earns, and which redemptions are offered today. Local only.
class CloudLoyaltyApi
{
public:
    static constexpr qint64 kMaxPointsPerEarn = 9999;

    explicit CloudLoyaltyApi(PointRuleStore &pointRules);

    // Points a sale earns under the rules in force today. `lines` hold
    // productId and quantity. Database errors reach the caller. Without
    // `flatRules` a per-transaction rule that does not multiply by the
    // amount earns nothing: the rest of a bill paid in part had it already.
    Result<qint64> calculateEarnPoints(const QList<QVariantMap> &lines, double amount, bool flatRules = true);
    // The redeem rules in force today, rows unchanged.
    Result<QList<RedeemRuleRecord>> getActiveRedeemRules();

    // The rule arithmetic alone: `rules` are point_earn_rules rows.
    static qint64 earnPoints(
        const QList<QVariantMap> &rules, const QList<QVariantMap> &lines, double amount, bool flatRules = true);
    // Today's date as the rules' dates are compared with (yyyy-MM-dd).
    static QString today();

private:
    PointRuleStore &m_pointRules;
};
