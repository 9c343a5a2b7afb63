#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

// A redeem rule in force (`point_redeem_rules`): what the customer's points
// buy. The columns are read once here; how a rule reads (its cost in whole
// points, its line of text) is RedeemRuleReading's.
struct RedeemRuleRecord
{
    static constexpr const char *kPaymentDiscount = "payment_discount";
    static constexpr const char *kFreeProduct = "free_product";

    QString id;
    std::optional<QString> name;
    // redeem_type; empty when missing.
    QString redeemType;
    // points_required as stored; 0 when missing.
    double pointsRequired = 0;
    // "percent"; anything else is a fixed amount.
    QString discountType;
    double discountValue = 0;
    // max_free_qty with any fraction dropped; 1 when missing.
    int maxFreeQty = 1;
    // Only cashier_choice 1 lets the cashier choose among several products.
    bool cashierChoice = false;
    // product_ids when it is a JSON list of texts, else product_id as text,
    // else none.
    QStringList freeProductIds;

    static RedeemRuleRecord fromRow(const QVariantMap &row);

    bool operator==(const RedeemRuleRecord &) const = default;
};
