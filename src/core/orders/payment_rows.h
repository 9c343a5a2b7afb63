#pragma once

#include "models/redeem_rule_record.h"
#include "orders/payment_model.h"
#include "store/catalogue/payment_method_store.h"

#include <QList>
#include <QVariantMap>

// The payment page's choices as the store and the cloud give them, in the
// types PaymentModel works with.
class PaymentRows
{
public:
    PaymentRows() = delete;

    static QList<PaymentModel::MethodRow> methodRowsOf(const QList<PaymentMethodStore::Method> &methods);
    // Rows of the cloud's active redeem rules; a missing key reads as empty
    // or 0.
    static QList<PaymentModel::RedeemRule> redeemRulesOf(const QList<RedeemRuleRecord> &stored);
};
