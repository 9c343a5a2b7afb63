#include "store/sales/sale_takings.h"

#include "store/sales/paid_sale.h"

#include <algorithm>

namespace {

bool sameProduct(const TransactionItem &line, const TransactionItem &refunded)
{
    const QString id = line.productId.value_or(QString());
    const QString refundedId = refunded.productId.value_or(QString());
    if (!id.isEmpty() && !refundedId.isEmpty() && id != QLatin1String("unknown"))
        return id == refundedId && line.productName == refunded.productName;
    return line.productName == refunded.productName;
}

} // namespace

namespace SaleTakings {

const QStringList &paidStatuses()
{
    static const QStringList statuses { QString(TransactionStatuses::Completed), QString(TransactionStatuses::Partial),
        QString(TransactionStatuses::PartialRefund) };
    return statuses;
}

bool keptMoney(const QString &status)
{
    return PaidSale::keepsMoney(status);
}

bool isRemainderLine(const TransactionItem &line)
{
    return line.productId && line.productId->startsWith(kRemainderPrefix);
}

bool carriesBillRemainder(const Transaction &sale)
{
    return std::any_of(sale.items.cbegin(), sale.items.cend(), isRemainderLine);
}

double settled(const Transaction &sale)
{
    if (sale.payments.isEmpty())
        return sale.grandTotal;
    const bool applied = std::all_of(
        sale.payments.cbegin(), sale.payments.cend(), [](const Payment &payment) { return payment.appliedAmount; });
    if (!applied && sale.status != TransactionStatuses::Partial)
        return sale.grandTotal;
    return PaidSale::settledTotal(sale.payments, sale.grandTotal);
}

double kept(const Transaction &sale)
{
    if (!keptMoney(sale.status))
        return 0;
    return std::max(0.0, settled(sale) - sale.refundedAmount);
}

QList<double> keptShares(const Transaction &sale)
{
    QList<double> shares = PaidSale::settledShares(sale.payments, sale.grandTotal);
    if (!keptMoney(sale.status)) {
        std::fill(shares.begin(), shares.end(), 0.0);
        return shares;
    }
    double all = 0;
    for (double share : std::as_const(shares))
        all += share;
    const double ratio = all > 0 ? kept(sale) / all : 0.0;
    for (double &share : shares)
        share *= ratio;
    return shares;
}

QList<KeptLine> keptLines(const Transaction &sale)
{
    QList<KeptLine> lines;
    if (!keptMoney(sale.status))
        return lines;
    QList<double> units;
    for (const TransactionItem &line : sale.items)
        units.append(line.quantity);
    for (const TransactionItem &refunded : sale.refundedItems) {
        double left = refunded.quantity;
        for (int i = 0; i < sale.items.size() && left > 0; ++i) {
            if (isRemainderLine(sale.items[i]) || !sameProduct(sale.items[i], refunded) || units[i] <= 0)
                continue;
            const double taken = std::min(units[i], left);
            units[i] -= taken;
            left -= taken;
        }
    }
    for (int i = 0; i < sale.items.size(); ++i) {
        const TransactionItem &line = sale.items[i];
        if (isRemainderLine(line))
            continue;
        // A line of no units (voided on the order) still lists as sold.
        if (units[i] <= 0 && line.quantity > 0)
            continue;
        const double share = line.quantity > 0 ? units[i] / line.quantity : 1.0;
        lines.append({ &line, units[i], line.total * share });
    }
    return lines;
}

} // namespace SaleTakings
