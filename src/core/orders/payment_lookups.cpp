/*
 * Wraps the cloud client and the local payment-method store in callables that fit the lookup
 * fields of the payment screen. Each returned callable keeps the raw pointer it was built with, so
 * the service or store must outlive it.
 */
#include "orders/payment_lookups.h"

#include "cloud/api_sync_service.h"
#include "orders/payment_rows.h"
#include "store/catalogue/payment_method_store.h"

#include <QVariantMap>

std::function<QCoro::Task<int>(QList<PaymentLookups::EarnLine>, double, PaymentLookups::EarnScope)>
PaymentLookups::cloudEarnPoints(ApiSyncService *cloud)
{
    return [cloud](QList<EarnLine> lines, double amount, EarnScope scope) -> QCoro::Task<int> {
        QList<QVariantMap> rows;
        for (const EarnLine &line : std::as_const(lines))
            rows.append(
                { { QStringLiteral("productId"), line.productId }, { QStringLiteral("quantity"), line.quantity } });
        // Only WholeBill passes true here; a LaterPart estimate passes false.
        const Result<qint64> points = cloud->calculateEarnPoints(rows, amount, scope == EarnScope::WholeBill);
        // A failed call becomes 0 points, so the caller cannot tell an error from a sale that
        // earns nothing.
        co_return points ? int(*points) : 0;
    };
}

std::function<QCoro::Task<Result<QList<PaymentModel::MethodRow>>>()> PaymentLookups::storedPaymentMethods(
    PaymentMethodStore *store)
{
    return [store]() -> QCoro::Task<Result<QList<PaymentModel::MethodRow>>> {
        const Result<QList<PaymentMethodStore::Method>> read = store->activeNonCash();
        // The error is passed on instead of an empty list, because applyPaymentMethods offers a
        // built-in entry for an empty list but none for a failed read.
        if (!read)
            co_return read.error();
        co_return PaymentRows::methodRowsOf(*read);
    };
}

std::function<QCoro::Task<Result<QList<PaymentModel::RedeemRule>>>()> PaymentLookups::cloudRedeemRules(
    ApiSyncService *cloud)
{
    return [cloud]() -> QCoro::Task<Result<QList<PaymentModel::RedeemRule>>> {
        const Result<QList<RedeemRuleRecord>> read = cloud->getActiveRedeemRules();
        if (!read)
            co_return read.error();
        co_return PaymentRows::redeemRulesOf(*read);
    };
}
