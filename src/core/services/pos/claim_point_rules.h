#pragma once

#include "models/redeem_rule_record.h"

// Which redeem rules the customer's balance reaches in the claim dialog.
class ClaimPointRules
{
public:
    ClaimPointRules() = delete;

    // A rule is open once the balance covers its points; a rule without a
    // points figure needs none.
    static bool isRuleEnabled(const RedeemRuleRecord &rule, int customerPoints);
};
