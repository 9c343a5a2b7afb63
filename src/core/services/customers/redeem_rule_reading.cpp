/*
 * Reads a redeem rule's fields for the till and words its reward; numbers are made whole here,
 * points by cutting and discounts by rounding.
 */
#include "services/customers/redeem_rule_reading.h"

#include "utils/currency_formatter.h"

#include <cmath>

QString RedeemRuleReading::type(const RedeemRuleRecord &rule)
{
    return rule.redeemType;
}

int RedeemRuleReading::pointsNeeded(const RedeemRuleRecord &rule)
{
    // Cutting favours the customer: 99.9 points ask for 99.
    return int(std::trunc(rule.pointsRequired));
}

int RedeemRuleReading::maxFreeQty(const RedeemRuleRecord &rule)
{
    return rule.maxFreeQty;
}

bool RedeemRuleReading::cashierChoice(const RedeemRuleRecord &rule)
{
    return rule.cashierChoice;
}

QStringList RedeemRuleReading::freeProductIds(const RedeemRuleRecord &rule)
{
    return rule.freeProductIds;
}

QString RedeemRuleReading::ruleText(const RedeemRuleRecord &rule)
{
    if (type(rule) == QLatin1String(kPaymentDiscount)) {
        // Rounds to the nearest whole number, so a 12.5 percent discount reads "Diskon 13%".
        const qint64 value = qint64(std::llround(rule.discountValue));
        if (rule.discountType == QLatin1String("percent"))
            return QStringLiteral("Diskon %1%").arg(value);
        return QStringLiteral("Diskon Rp ") + CurrencyFormatter::formatNumber(value);
    }
    // Each type other than a payment discount is worded as a free product.
    return QStringLiteral("Gratis maks %1 item").arg(maxFreeQty(rule));
}
