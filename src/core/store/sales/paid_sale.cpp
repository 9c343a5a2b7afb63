#include "store/sales/paid_sale.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace PaidSale {

QString normalStatus(const std::optional<QString> &status)
{
    return status ? status->toLower() : QStringLiteral("completed");
}

namespace {

// Whether `status` is one of `names` in any case; no status reads as
// "completed". Compared in place: history and reports ask this of
// thousands of sales per screen.
bool statusIs(const std::optional<QString> &status, std::initializer_list<QLatin1StringView> names)
{
    const QStringView s = status ? QStringView(*status) : QStringView(u"completed");
    return std::any_of(
        names.begin(), names.end(), [s](QLatin1StringView name) { return s.compare(name, Qt::CaseInsensitive) == 0; });
}

} // namespace

bool keepsMoney(const std::optional<QString> &status)
{
    return statusIs(
        status, { QLatin1StringView("completed"), QLatin1StringView("partial"), QLatin1StringView("partial_refund") });
}

bool isRefunded(const std::optional<QString> &status)
{
    return statusIs(status, { QLatin1StringView("refunded") });
}

bool isHeld(const std::optional<QString> &status)
{
    return statusIs(status, { QLatin1StringView("unpaid"), QLatin1StringView("hold") });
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

double cashSettled(const QList<Payment> &payments, double grandTotal)
{
    const QList<double> shares = settledShares(payments, grandTotal);
    double cash = 0;
    for (qsizetype i = 0; i < payments.size(); ++i) {
        if (payments.at(i).method == QLatin1String("cash"))
            cash += shares.at(i);
    }
    return cash;
}

double refundCashShare(double refundTotal, double cashPaid, double paidTotal)
{
    if (!(paidTotal > 0) || !(refundTotal > 0) || !(cashPaid > 0))
        return 0;
    // Multiplied first: amounts in whole rupiah give an exact product, so a
    // share that is exactly a half rounds up and no other one crosses it.
    const double share = std::round(refundTotal * cashPaid / paidTotal);
    return std::clamp(share, 0.0, std::min(cashPaid, refundTotal));
}

} // namespace PaidSale
