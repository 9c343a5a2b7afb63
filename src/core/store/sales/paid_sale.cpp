#include "store/sales/paid_sale.h"

#include <algorithm>

namespace PaidSale {

QString normalStatus(const std::optional<QString> &status)
{
    return status ? status->toLower() : QStringLiteral("completed");
}

bool keepsMoney(const std::optional<QString> &status)
{
    const QString s = normalStatus(status);
    return s == QLatin1String("completed") || s == QLatin1String("partial") || s == QLatin1String("partial_refund");
}

bool isRefunded(const std::optional<QString> &status)
{
    return normalStatus(status) == QLatin1String("refunded");
}

bool isHeld(const std::optional<QString> &status)
{
    const QString s = normalStatus(status);
    return s == QLatin1String("unpaid") || s == QLatin1String("hold");
}

double settle(const std::optional<double> &applied, double amount, double &remaining)
{
    const double share = std::clamp(applied.value_or(amount), 0.0, std::max(remaining, 0.0));
    remaining -= share;
    return share;
}

QList<double> settledShares(const QList<Payment> &payments, double grandTotal)
{
    QList<double> shares;
    shares.reserve(payments.size());
    double remaining = grandTotal;
    for (const Payment &payment : payments)
        shares.append(settle(payment.appliedAmount, payment.amount, remaining));
    return shares;
}

double settledTotal(const QList<Payment> &payments, double grandTotal)
{
    double total = 0;
    for (const double share : settledShares(payments, grandTotal))
        total += share;
    return total;
}

} // namespace PaidSale
