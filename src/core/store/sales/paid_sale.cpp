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

Tender tenderOf(const Payment &payment)
{
    return Tender { payment.amount, payment.appliedAmount, payment.changeAmount };
}

bool carriesNoAmount(const Tender &tender)
{
    return !tender.applied && tender.amount == 0;
}

double shareOf(const Tender &tender, double remaining)
{
    // A tender whose change is known settled what it did not give back.
    const double offered = tender.applied ? *tender.applied
        : tender.change                   ? tender.amount - *tender.change
                                          : tender.amount;
    return std::clamp(offered, 0.0, std::max(remaining, 0.0));
}

QList<double> settledShares(const QList<Payment> &payments, double total)
{
    QList<double> shares(payments.size(), 0.0);
    eachShare(payments, total, tenderOf, [&shares](qsizetype i, double share) { shares[i] = share; });
    return shares;
}

double settledTotal(const QList<Payment> &payments, double total)
{
    double sum = 0;
    eachShare(payments, total, tenderOf, [&sum](qsizetype, double share) { sum += share; });
    return sum;
}

double cashSettled(const QList<Payment> &payments, double total)
{
    double cash = 0;
    eachShare(payments, total, tenderOf, [&](qsizetype i, double share) {
        if (payments.at(i).method == QLatin1String("cash"))
            cash += share;
    });
    return cash;
}

double settleBase(double grandTotal, const std::optional<double> &billRest, bool allApplied)
{
    if (allApplied || !billRest)
        return grandTotal;
    return std::max(0.0, grandTotal - std::max(*billRest, 0.0));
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
