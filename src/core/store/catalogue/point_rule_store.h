#pragma once

#include "models/redeem_rule_record.h"
#include "utils/result.h"

#include <QList>
#include <QVariant>
#include <QVariantMap>

class LocalDatabase;

// The loyalty point rules pulled from the cloud (point_earn_rules and
// point_redeem_rules).
class PointRuleStore
{
public:
    struct EarnRule
    {
        QVariant id, name, ruleType, productId, amountPerPoint, pointsPerEarn, minTransaction, pointsPerItem, isActive,
            isMultiplicative, startDate, endDate;
    };
    struct RedeemRule
    {
        QVariant id, name, redeemType, productId, productIds, cashierChoice, maxFreeQty, discountValue, discountType,
            pointsRequired, isActive, startDate, endDate;
    };

    explicit PointRuleStore(LocalDatabase &database);

    // Both tables emptied and refilled in one transaction.
    Result<void> replaceAll(const QList<EarnRule> &earnRules, const QList<RedeemRule> &redeemRules);

    // The active rules whose dates include `today` (yyyy-MM-dd; the dates
    // compare as text, a missing one is open-ended).
    Result<QList<QVariantMap>> earnRulesInForce(const QString &today);
    Result<QList<RedeemRuleRecord>> redeemRulesInForce(const QString &today);

private:
    LocalDatabase &m_database;
};
