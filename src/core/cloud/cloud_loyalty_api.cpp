/*
 * Works out the loyalty points a sale earns and fetches the redeem rules in force. To earn points,
 * calculateEarnPoints reads the rules for today's date from the store, then passes them with the
 * sale's lines and amount to earnPoints, which does the sum without reading the store. Each
 * matching rule adds to one total, so rules stack.
 */
#include "cloud/cloud_loyalty_api.h"

#include "store/catalogue/point_rule_store.h"
#include "utils/clock.h"

#include <algorithm>
#include <cmath>

namespace {

// Stored numbers arrive as integers, reals or text; a fraction is cut off.
std::optional<qint64> loyaltyWhole(const QVariant &value)
{
    // Null stays distinct from 0 so that callers choose their own default with value_or;
    // unreadable text gives 0 and bypasses that default.
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || !std::isfinite(number))
        return 0;
    return qint64(std::clamp(std::trunc(number), -9.0e15, 9.0e15));
}

double loyaltyReal(const QVariant &value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok && std::isfinite(number) ? number : 0.0;
}

} // namespace

CloudLoyaltyApi::CloudLoyaltyApi(PointRuleStore &pointRules) : m_pointRules(pointRules)
{ }

QString CloudLoyaltyApi::today()
{
    return Clock::now().toString(QStringLiteral("yyyy-MM-dd"));
}

qint64 CloudLoyaltyApi::earnPoints(
    const QList<QVariantMap> &rules, const QList<QVariantMap> &lines, double amount, bool flatRules)
{
    double total = 0;
    for (const QVariantMap &rule : rules) {
        const QString type = rule.value(QStringLiteral("rule_type")).toString();
        if (type == QLatin1String("per_transaction")) {
            const QVariant minimumValue = rule.value(QStringLiteral("min_transaction"));
            const double minimum = minimumValue.isNull() ? 0.0 : loyaltyReal(minimumValue);
            if (amount < minimum)
                continue;
            // A missing, zero or negative setting still earns 1 point.
            const qint64 points = std::clamp<qint64>(
                loyaltyWhole(rule.value(QStringLiteral("points_per_earn"))).value_or(1), 1, kMaxPointsPerEarn);
            const bool multiplies = loyaltyWhole(rule.value(QStringLiteral("is_multiplicative"))).value_or(0) == 1;
            // With 2 points and a minimum of 100, an amount of 250 holds two full steps and earns
            // 4. The minimum > 0 test prevents division by zero; without a minimum the rule counts
            // as flat.
            if (multiplies && minimum > 0)
                total += double(points) * std::floor(amount / minimum);
            else if (flatRules)
                total += double(points);
        } else if (type == QLatin1String("per_product")) {
            const QVariant product = rule.value(QStringLiteral("product_id"));
            if (product.isNull())
                continue;
            const QString productId = product.toString();
            // Lines of the same product add up, each cut to a whole number first: 1.5 and 1.5
            // count as 2.
            qint64 quantity = 0;
            for (const QVariantMap &line : lines) {
                if (line.value(QStringLiteral("productId")).toString() == productId)
                    quantity += loyaltyWhole(line.value(QStringLiteral("quantity"))).value_or(0);
            }
            total += double(quantity) * double(loyaltyWhole(rule.value(QStringLiteral("points_per_item"))).value_or(1));
        }
    }
    // Far beyond any real sale; only keeps the conversion defined.
    return qint64(std::clamp(total, -9.0e15, 9.0e15));
}

Result<qint64> CloudLoyaltyApi::calculateEarnPoints(const QList<QVariantMap> &lines, double amount, bool flatRules)
{
    const Result<QList<QVariantMap>> rules = m_pointRules.earnRulesInForce(today());
    // A failed read is passed on as an error, so it can't be mistaken for a sale that earns 0.
    if (!rules)
        return Result<qint64>(rules.error());
    return earnPoints(*rules, lines, amount, flatRules);
}

Result<QList<RedeemRuleRecord>> CloudLoyaltyApi::getActiveRedeemRules()
{
    return m_pointRules.redeemRulesInForce(today());
}
