#include "orders/payment_lookups.h"

#include "cloud/api_sync_service.h"

#include <QVariantMap>

std::function<QCoro::Task<int>(QList<PaymentLookups::EarnLine>, double, PaymentLookups::EarnScope)>
PaymentLookups::cloudEarnPoints(ApiSyncService *cloud)
{
    return [cloud](QList<EarnLine> lines, double amount, EarnScope scope) -> QCoro::Task<int> {
        QList<QVariantMap> rows;
        for (const EarnLine &line : std::as_const(lines))
            rows.append(
                { { QStringLiteral("productId"), line.productId }, { QStringLiteral("quantity"), line.quantity } });
        const Result<qint64> points = cloud->calculateEarnPoints(rows, amount, scope == EarnScope::WholeBill);
        co_return points ? int(*points) : 0;
    };
}
