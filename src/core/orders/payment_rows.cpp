#include "orders/payment_rows.h"

QList<PaymentModel::MethodRow> PaymentRows::methodRowsOf(const QList<PaymentMethodStore::Method> &methods)
{
    QList<PaymentModel::MethodRow> rows;
    for (const PaymentMethodStore::Method &method : methods)
        rows.append({ method.id, method.name, method.type });
    return rows;
}

QList<PaymentModel::RedeemRule> PaymentRows::redeemRulesOf(const QList<RedeemRuleRecord> &stored)
{
    QList<PaymentModel::RedeemRule> rules;
    for (const RedeemRuleRecord &rule : stored) {
        // The points figure is rounded here, as the payment page has always
        // read it; the claim dialog cuts a fraction instead.
        rules.append({ rule.id, rule.name.value_or(QString()), rule.redeemType, qRound(rule.pointsRequired),
            rule.discountType, rule.discountValue });
    }
    return rules;
}
