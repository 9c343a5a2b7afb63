#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

// How the till reads a point_redeem_rules row (a map exactly as stored): its
// type, its cost, what it gives and the line that describes it.
class RedeemRuleReading
{
public:
    static constexpr const char *kPaymentDiscount = "payment_discount";
    static constexpr const char *kFreeProduct = "free_product";

    // redeem_type; empty when missing.
    static QString type(const QVariantMap &rule);
    // points_required with any fraction dropped; 0 when missing.
    static int pointsNeeded(const QVariantMap &rule);
    // max_free_qty; 1 when missing.
    static int maxFreeQty(const QVariantMap &rule);
    // Only cashier_choice 1 lets the cashier choose among several products.
    static bool cashierChoice(const QVariantMap &rule);
    // The free products: product_ids when it is a JSON list of texts, else
    // product_id as text, else none.
    static QStringList freeProductIds(const QVariantMap &rule);
    // "Diskon 10%", "Diskon Rp 10.000" or "Gratis maks 2 item".
    static QString ruleText(const QVariantMap &rule);
};
