#include "store/sales/sale_takings.h"

#include "models/transaction_json.h"
#include "store/sales/paid_sale.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"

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

Result<QHash<QString, Refunded>> refundsSince(sql::Database &db, const QString &from)
{
    sql::Statement read = db.prepare("SELECT sale_id, amount, refund_items FROM cash_register_entries "
                                     "WHERE type = 'refund' AND sale_id IS NOT NULL AND createdAt >= ?");
    read.bindAll(from);
    QHash<QString, Refunded> refunds;
    sql::Step step = read.step();
    for (; step == sql::Step::Row; step = read.step()) {
        const QString saleId = read.text(0);
        Refunded &refund = refunds[saleId];
        refund.amount += read.optReal(1).value_or(0);
        refund.items += TransactionJson::decodeItems(read.optText(2), saleId);
    }
    if (step == sql::Step::Error)
        return Result<QHash<QString, Refunded>>::failure(read.errorText());
    return refunds;
}

void applyRefunds(Transaction &sale, const QHash<QString, Refunded> &refunds)
{
    const auto found = refunds.constFind(sale.id);
    if (found == refunds.constEnd())
        return;
    sale.refundedAmount = found->amount;
    sale.refundedItems = found->items;
}

} // namespace SaleTakings
