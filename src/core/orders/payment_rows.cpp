#include "orders/payment_rows.h"

QList<PaymentModel::MethodRow> PaymentRows::methodRowsOf(const QList<PaymentMethodStore::Method> &methods)
{
    QList<PaymentModel::MethodRow> rows;
    for (const PaymentMethodStore::Method &method : methods)
        rows.append({ method.id, method.name, method.type });
    return rows;
}

QList<PaymentModel::RedeemRule> PaymentRows::redeemRulesOf(const QList<QVariantMap> &rows)
{
    QList<PaymentModel::RedeemRule> rules;
    for (const QVariantMap &row : rows) {
        rules.append({ row.value(QStringLiteral("id")).toString(), row.value(QStringLiteral("name")).toString(),
            row.value(QStringLiteral("redeem_type")).toString(), row.value(QStringLiteral("points_required")).toInt(),
            row.value(QStringLiteral("discount_type")).toString(),
            row.value(QStringLiteral("discount_value")).toDouble() });
    }
    return rules;
}
