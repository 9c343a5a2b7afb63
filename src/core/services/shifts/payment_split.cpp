#include "services/shifts/payment_split.h"

#include "services/shifts/payment_list.h"
#include "store/sales/paid_sale.h"

#include <algorithm>

namespace {

using SplitEntry = PaymentList::Entry;
using SplitList = PaymentList::List;

// No stored list reads as an empty one ("[]").
SplitList readSplitList(const std::optional<QByteArray> &text)
{
    if (!text)
        return SplitList { true, {} };
    return PaymentList::read(*text);
}

bool allReadable(const SplitList &list)
{
    return std::all_of(list.entries.cbegin(), list.entries.cend(), [](const SplitEntry &e) { return e.readable(); });
}

// The five classes of the capped variants; the first match wins, so
// "debit" beats "qr" in "qr_debit".
void addToClass(PaymentSplit::Shares &into, const QString &text, double amount)
{
    if (text.contains(QLatin1String("debit")))
        into.debit += amount;
    else if (text.contains(QLatin1String("kredit")) || text.contains(QLatin1String("credit")))
        into.credit += amount;
    else if (text.contains(QLatin1String("transfer")))
        into.transfer += amount;
    else if (text.contains(QLatin1String("qris")) || text.contains(QLatin1String("qr")))
        into.qris += amount;
    else
        into.other += amount;
}

double settledShare(const SplitEntry &entry, double &remaining)
{
    return PaidSale::settle(entry.applied, entry.amount.value_or(0), remaining);
}

bool isCashWord(const QString &method)
{
    return method == QLatin1String("cash") || method == QLatin1String("tunai");
}

} // namespace

namespace PaymentSplit {

double Shares::label(const QString &name) const
{
    for (const auto &[key, amount] : byLabel) {
        if (key == name)
            return amount;
    }
    return 0;
}

void Shares::addToLabel(const QString &name, double amount)
{
    for (auto &[key, sum] : byLabel) {
        if (key == name) {
            sum += amount;
            return;
        }
    }
    byLabel.append({ name, amount });
}

void closing(const Sale &sale, Shares &into)
{
    const SplitList list = readSplitList(sale.payments);
    if (!list.decoded || list.entries.isEmpty() || !allReadable(list)) {
        into.cash += sale.grandTotal;
        return;
    }
    const QString override = sale.paymentMethodType.value_or(QString()).toLower();
    double remaining = sale.grandTotal;
    for (const SplitEntry &entry : list.entries) {
        if (remaining <= 0)
            break;
        const double share = settledShare(entry, remaining);
        const QString method = entry.method.value_or(QStringLiteral("cash")).toLower();
        if (isCashWord(method)) {
            into.cash += share;
            continue;
        }
        addToClass(into, override.isEmpty() ? method : override, share);
        const QString label = entry.label.value_or(QString()).trimmed();
        if (!label.isEmpty())
            into.addToLabel(label, share);
    }
}

void drawer(const Sale &sale, Shares &into)
{
    const SplitList list = readSplitList(sale.payments);
    const bool objectsOnly
        = std::all_of(list.entries.cbegin(), list.entries.cend(), [](const SplitEntry &e) { return e.object; });
    if (!list.decoded || !objectsOnly || list.entries.isEmpty()) {
        into.cash += sale.grandTotal;
        return;
    }
    const QString override = sale.paymentMethodType.value_or(QString());
    double remaining = sale.grandTotal;
    for (const SplitEntry &entry : list.entries) {
        if (remaining <= 0)
            break;
        if (!entry.readable()) {
            into.cash += remaining;
            return;
        }
        const QString method = entry.method.value_or(QStringLiteral("cash"));
        const double share = settledShare(entry, remaining);
        if (isCashWord(method))
            into.cash += share;
        else
            addToClass(into, (override.isEmpty() ? method : override).toLower(), share);
    }
}

void shiftDetail(const Sale &sale, Shares &into)
{
    const SplitList list = readSplitList(sale.payments);
    double remaining = sale.grandTotal;
    // Only what the readable payments before it left uncounted.
    const auto unreadable = [&] {
        if (!sale.refunded)
            into.cash += remaining;
    };
    if (!list.decoded) {
        unreadable();
        return;
    }
    const QString override = sale.paymentMethodType.value_or(QString());
    for (const SplitEntry &entry : list.entries) {
        if (remaining <= 0)
            break;
        if (!entry.readable()) {
            unreadable();
            return;
        }
        const QString method = entry.method.value_or(QStringLiteral("cash")).toLower();
        const double share = settledShare(entry, remaining);
        if (isCashWord(method)) {
            into.cash += share;
        } else {
            addToClass(into, override.isEmpty() ? method : override, share);
            const QString label = entry.label.value_or(QString()).trimmed();
            if (!label.isEmpty())
                into.addToLabel(label, share);
        }
    }
}

QString historyListClass(
    const std::optional<QString> &paymentMethodType, const std::optional<QString> &firstPaymentMethod)
{
    const QString m = paymentMethodType.value_or(QString()).toLower();
    const QString k = firstPaymentMethod ? firstPaymentMethod->toLower() : m;
    if (k == QLatin1String("tunai") || k == QLatin1String("cash") || m == QLatin1String("cash"))
        return QStringLiteral("Tunai");
    const QString t = m.isEmpty() ? k : m;
    if (t.contains(QLatin1String("qris")) || t.contains(QLatin1String("qr")))
        return QStringLiteral("QRIS");
    if (t.contains(QLatin1String("transfer")))
        return QStringLiteral("Transfer");
    if (t.contains(QLatin1String("debit")))
        return QStringLiteral("Debit");
    if (t.contains(QLatin1String("kredit")) || t.contains(QLatin1String("credit")))
        return QStringLiteral("Kredit");
    if (t.contains(QLatin1String("edc")))
        return QStringLiteral("EDC");
    return QStringLiteral("Lainnya");
}

void dashboard(const Sale &sale, Shares &into)
{
    const auto keptCash = [&sale](double paid) { return SaleTakings::keptOf(paid, sale.cashPaid, sale.given.cash); };
    if (!sale.payments) {
        into.cash += keptCash(sale.grandTotal);
        into.addToLabel(QStringLiteral("Tunai"), keptCash(sale.grandTotal));
        return;
    }
    const SplitList list = PaymentList::read(*sale.payments);
    if (!list.decoded) {
        into.cash += keptCash(sale.grandTotal);
        return;
    }
    double remaining = sale.grandTotal;
    for (const SplitEntry &entry : list.entries) {
        if (!entry.readable() || entry.labelBad) {
            into.cash += keptCash(std::max(remaining, 0.0));
            return;
        }
        const QString method = entry.method.value_or(QStringLiteral("tunai")).toLower();
        const QString label = entry.label.value_or(method.toUpper());
        const bool cash = isCashWord(method);
        const double settled = settledShare(entry, remaining);
        const double paid = cash ? keptCash(settled) : SaleTakings::keptOf(settled, sale.otherPaid, sale.given.other);
        if (cash)
            into.cash += paid;
        else
            into.other += paid;
        into.addToLabel(label, paid);
    }
}

} // namespace PaymentSplit
