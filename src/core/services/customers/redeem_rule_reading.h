#pragma once

#include "models/redeem_rule_record.h"

#include <QString>
#include <QStringList>

// How the till reads a redeem rule: its type, its cost, what it gives and
// the line that describes it.
class RedeemRuleReading
{
public:
    static constexpr const char *kPaymentDiscount = RedeemRuleRecord::kPaymentDiscount;
    static constexpr const char *kFreeProduct = RedeemRuleRecord::kFreeProduct;

    // redeem_type; empty when missing.
    static QString type(const RedeemRuleRecord &rule);
    // points_required with any fraction dropped; 0 when missing.
    static int pointsNeeded(const RedeemRuleRecord &rule);
    // max_free_qty; 1 when missing.
    static int maxFreeQty(const RedeemRuleRecord &rule);
    // Only cashier_choice 1 lets the cashier choose among several products.
    static bool cashierChoice(const RedeemRuleRecord &rule);
    // The free products: product_ids when it is a JSON list of texts, else
    // product_id as text, else none.
    static QStringList freeProductIds(const RedeemRuleRecord &rule);
    // "Diskon 10%", "Diskon Rp 10.000" or "Gratis maks 2 item".
    static QString ruleText(const RedeemRuleRecord &rule);
};
