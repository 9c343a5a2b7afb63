#pragma once

#include "models/commission_group.h"
#include "orders/payment_model.h"
#include "utils/result.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class ApiSyncService;
class PaymentMethodStore;

// What the payment screen reads when it opens and while it is used. Each
// is handed in by the app root, so the screen does not care whether an
// answer comes from the local database or the cloud client, and tests answer
// with fixed values. A lookup that is not given answers "nothing".
struct PaymentLookups
{
    // One order line as the point estimate needs it.
    struct EarnLine
    {
        QString productId;
        double quantity = 0;
    };

    // The outlet's active non-cash methods; an error leaves only cash.
    std::function<QCoro::Task<Result<QList<PaymentModel::MethodRow>>>()> paymentMethods;
    // The fee charged to the customer for a method, in percent (0 when none).
    std::function<QCoro::Task<double>(QString methodId)> feePercent;
    // Redeem rules active today.
    std::function<QCoro::Task<Result<QList<PaymentModel::RedeemRule>>>()> redeemRules;
    // The customer's balance; 0 for an unknown customer.
    std::function<QCoro::Task<Result<int>>(QString customerId)> customerPoints;
    // Which rules a payment earns by. The rest of a bill paid in part was
    // credited its flat per-transaction points with the first part.
    enum class EarnScope { WholeBill, LaterPart };
    // Points a sale of these lines for this amount earns; 0 when unknown.
    std::function<QCoro::Task<int>(QList<EarnLine> lines, double amount, EarnScope scope)> earnPoints;
    // The outlet's per-transaction commission group, when it has employees.
    std::function<QCoro::Task<Result<std::optional<CommissionGroup>>>()> transactionCommissionGroup;

    // The earn estimate as the cloud computes it; a rule that cannot be read
    // earns nothing rather than a wrong figure.
    static std::function<QCoro::Task<int>(QList<EarnLine>, double, EarnScope)> cloudEarnPoints(ApiSyncService *cloud);
    // The outlet's active non-cash methods as this till stores them.
    static std::function<QCoro::Task<Result<QList<PaymentModel::MethodRow>>>()> storedPaymentMethods(
        PaymentMethodStore *store);
    // The redeem rules the cloud has active today.
    static std::function<QCoro::Task<Result<QList<PaymentModel::RedeemRule>>>()> cloudRedeemRules(
        ApiSyncService *cloud);
};
