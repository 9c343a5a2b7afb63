/*
 * Compares the balance with the points the rule needs; an equal balance is enough.
 */
#include "services/pos/claim_point_rules.h"

#include "services/customers/redeem_rule_reading.h"

bool ClaimPointRules::isRuleEnabled(const RedeemRuleRecord &rule, int customerPoints)
{
    return customerPoints >= RedeemRuleReading::pointsNeeded(rule);
}
