/*
 * Divides each stored sale's total over cash, non-cash classes and labels, adding to a Shares that
 * the caller carries from sale to sale. A variant decodes the stored text, has splitShares work
 * out what the payments settled, then walks the entries and takes each share off the base, so it
 * knows what is still unsettled. The walk must end at the entry where splitShares stopped, because
 * no share exists from there on. historyListClass stands apart: it adds up no money and names one
 * class for the whole sale.
 */
#include "services/shifts/payment_split.h"

#include "services/shifts/payment_list.h"
#include "store/sales/paid_sale.h"

#include <algorithm>
#include <span>

namespace {

using SplitEntry = PaymentList::Entry;
using SplitList = PaymentList::List;

// No stored list reads as an empty one ("[]").
SplitList readSplitList(const std::optional<QByteArray> &text)
{
    // decoded is true here so that a sale without a list is not taken for a damaged one: closing
    // and drawer count it as cash because it is empty, while shiftDetail adds nothing for it.
    if (!text)
        return SplitList { true, {} };
    return PaymentList::read(*text);
}

bool allReadable(const SplitList &list)
{
    // Also true for an empty list, which is why closing tests for emptiness separately.
    return std::all_of(list.entries.cbegin(), list.entries.cend(), [](const SplitEntry &e) { return e.readable(); });
}

// The five classes of the capped variants; the first match wins, so
// "debit" beats "qr" in "qr_debit".
void addToClass(PaymentSplit::Shares &into, const QString &text, double amount)
{
    // The tests are case-sensitive and the text is not lowered here, so callers decide about case:
    // "debit_1" is debit, "DEBIT_1" falls through to other.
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

PaidSale::Tender splitTender(const SplitEntry &entry)
{
    // A missing amount goes in as 0, but applied and change stay optional, so an applied amount of
    // 0 remains distinct from none.
    return PaidSale::Tender { entry.amount.value_or(0), entry.applied, entry.change };
}

// What each payment before the first one `stops` settled (PaidSale) of the
// sale, and what they settle against: every variant settles by the one
// rule, and handles a payment it cannot read its own way.
struct SplitShares
{
    // One share for each entry before the stop, at the same index as in the list; it can be
    // shorter than the list.
    QList<double> shares;
    double base = 0;
};

template <typename Stop> SplitShares splitShares(const PaymentSplit::Sale &sale, const SplitList &list, Stop stops)
{
    // With the entries cash, qris, unreadable, cash and the stop splitUnreadable, count is 2: the
    // last cash payment gets no share although it could be read.
    const auto count = std::find_if(list.entries.cbegin(), list.entries.cend(), stops) - list.entries.cbegin();
    const std::span<const SplitEntry> read(list.entries.constData(), size_t(count));
    // Only the entries before the stop are asked, so a damaged later entry does not change the
    // base. One entry without an applied amount makes this false for the whole sale.
    const bool applied
        = std::all_of(read.begin(), read.end(), [](const SplitEntry &e) { return e.applied.has_value(); });
    SplitShares out;
    out.base = PaidSale::settleBase(sale.grandTotal, sale.billRest, applied);
    // The callback below writes by index, so the list needs its full size first; resize fills it
    // with zeros.
    out.shares.resize(qsizetype(read.size()));
    PaidSale::eachShare(read, out.base, splitTender, [&out](qsizetype i, double share) { out.shares[i] = share; });
    return out;
}

// A stored label as read with the outlet's names for its methods.
QString splitLabel(const PaymentSplit::Sale &sale, const SplitEntry &entry, const QString &label)
{
    // An entry without a method is looked up as "cash", the same default closing, drawer and
    // shiftDetail use for their cash test.
    const QString method = entry.method.value_or(QStringLiteral("cash"));
    return sale.names ? sale.names->labelOf(method, label) : PaymentMethodNames().labelOf(method, label);
}

// The closing's and shift detail's rule: a payment with a label adds its
// share under it, trimmed; no label, or none left, adds to none.
void addToTrimmedLabel(
    PaymentSplit::Shares &into, const PaymentSplit::Sale &sale, const SplitEntry &entry, double share)
{
    if (!entry.label)
        return;
    // Trimmed after the name lookup, so spaces in the outlet's own name go too and " Card" and
    // "Card" share one sum.
    const QString label = splitLabel(sale, entry, *entry.label).trimmed();
    if (!label.isEmpty())
        into.addToLabel(label, share);
}

// The stop for closing, which has already turned away lists with an unreadable entry and so needs
// a share for every payment.
bool splitReadsAll(const SplitEntry &)
{
    return false;
}

bool splitUnreadable(const SplitEntry &entry)
{
    return !entry.readable();
}

bool isCashWord(const QString &method)
{
    return method == QLatin1String("cash") || method == QLatin1String("tunai");
}

} // namespace

namespace PaymentSplit {

Sale saleOf(const SalesFiguresStore::Row &row, bool refunded, const PaymentMethodNames *names)
{
    // The values fill Sale's first four fields by position, so reordering those fields breaks this
    // line. The refund fields keep their zeros; names is only pointed to and must outlive the
    // sale.
    Sale sale { row.grandTotal.value_or(0), row.paymentMethodType, row.payments, refunded };
    sale.billRest = row.billRest;
    sale.names = names;
    return sale;
}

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
    // Bound by reference so that the sum grows in place; a new name is appended below, which keeps
    // the order of first meeting.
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
    // One unreadable entry turns the whole sale into cash here, whereas drawer and shiftDetail
    // keep the shares counted before it.
    if (!list.decoded || list.entries.isEmpty() || !allReadable(list)) {
        into.cash += sale.grandTotal;
        return;
    }
    const QString override = sale.paymentMethodType.value_or(QString()).toLower();
    const SplitShares split = splitShares(sale, list, splitReadsAll);
    double remaining = split.base;
    for (qsizetype i = 0; i < list.entries.size(); ++i) {
        // Once the total is settled, later payments add neither money nor a label.
        if (remaining <= 0)
            break;
        const SplitEntry &entry = list.entries.at(i);
        const double share = split.shares.at(i);
        remaining -= share;
        const QString method = entry.method.value_or(QStringLiteral("cash")).toLower();
        if (isCashWord(method)) {
            into.cash += share;
            continue;
        }
        // An override applies to each non-cash payment of the sale: with "QRIS" stored, a payment
        // by "debit_1" counts as qris.
        addToClass(into, override.isEmpty() ? method : override, share);
        addToTrimmedLabel(into, sale, entry, share);
    }
}

void drawer(const Sale &sale, Shares &into)
{
    const SplitList list = readSplitList(sale.payments);
    // Only the shape is tested here; an object with a bad method or amount passes and is dealt
    // with in the loop.
    const bool objectsOnly
        = std::all_of(list.entries.cbegin(), list.entries.cend(), [](const SplitEntry &e) { return e.object; });
    if (!list.decoded || !objectsOnly || list.entries.isEmpty()) {
        into.cash += sale.grandTotal;
        return;
    }
    const QString override = sale.paymentMethodType.value_or(QString());
    const SplitShares split = splitShares(sale, list, splitUnreadable);
    double remaining = split.base;
    for (qsizetype i = 0; i < list.entries.size(); ++i) {
        if (remaining <= 0)
            break;
        const SplitEntry &entry = list.entries.at(i);
        if (!entry.readable()) {
            // For a base of 80,000 where the first payment settled 30,000 and the second is
            // unreadable, cash gets the other 50,000.
            into.cash += remaining;
            return;
        }
        const QString method = entry.method.value_or(QStringLiteral("cash"));
        const double share = split.shares.at(i);
        remaining -= share;
        // Method is still in its stored case: "Cash" fails this test, is lowered for the class,
        // matches none and lands in other.
        if (isCashWord(method))
            into.cash += share;
        else
            addToClass(into, (override.isEmpty() ? method : override).toLower(), share);
    }
}

void shiftDetail(const Sale &sale, Shares &into)
{
    const SplitList list = readSplitList(sale.payments);
    if (!list.decoded) {
        if (!sale.refunded)
            into.cash += sale.grandTotal;
        return;
    }
    const SplitShares split = splitShares(sale, list, splitUnreadable);
    double remaining = split.base;
    const QString override = sale.paymentMethodType.value_or(QString());
    for (qsizetype i = 0; i < list.entries.size(); ++i) {
        // Tested before readability, so an unreadable entry after a fully settled total adds
        // nothing. An empty list never enters the loop.
        if (remaining <= 0)
            break;
        const SplitEntry &entry = list.entries.at(i);
        if (!entry.readable()) {
            // Only what the readable payments before it left uncounted.
            if (!sale.refunded)
                into.cash += remaining;
            return;
        }
        const QString method = entry.method.value_or(QStringLiteral("cash")).toLower();
        const double share = split.shares.at(i);
        remaining -= share;
        if (isCashWord(method)) {
            into.cash += share;
        } else {
            addToClass(into, override.isEmpty() ? method : override, share);
            addToTrimmedLabel(into, sale, entry, share);
        }
    }
}

QString historyListClass(
    const std::optional<QString> &paymentMethodType, const std::optional<QString> &firstPaymentMethod)
{
    const QString m = paymentMethodType.value_or(QString()).toLower();
    // Without a first payment the sale's own type stands in, so a type of "tunai" alone still
    // gives "Tunai".
    const QString k = firstPaymentMethod ? firstPaymentMethod->toLower() : m;
    if (k == QLatin1String("tunai") || k == QLatin1String("cash") || m == QLatin1String("cash"))
        return QStringLiteral("Tunai");
    // QRIS is tested before debit, the reverse of addToClass: "qr_debit" is "QRIS" here but debit
    // in the sums.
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
    // Captures the sale by reference, which is fine as the lambda does not outlive this call.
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
    // A bad label also stops this variant, unlike drawer and shiftDetail; the loop below repeats
    // the same condition and the two must stay alike.
    const SplitShares split
        = splitShares(sale, list, [](const SplitEntry &entry) { return !entry.readable() || entry.labelBad; });
    double remaining = split.base;
    for (qsizetype i = 0; i < list.entries.size(); ++i) {
        const SplitEntry &entry = list.entries.at(i);
        if (!entry.readable() || entry.labelBad) {
            // The loop has no early exit at zero, so remaining is held at 0 or above before it
            // counts as cash.
            into.cash += keptCash(std::max(remaining, 0.0));
            return;
        }
        const QString method = entry.method.value_or(QStringLiteral("tunai")).toLower();
        // The label is used untrimmed, and the fallback comes from the lowered method: "qris"
        // gives "QRIS", no method gives "TUNAI".
        const QString label = entry.label ? splitLabel(sale, entry, *entry.label) : method.toUpper();
        const bool cash = isCashWord(method);
        const double settled = split.shares.at(i);
        // Takes off what was settled, not what was kept after a refund; otherwise refunded money
        // would look unsettled and could be counted again as cash.
        remaining -= settled;
        const double paid = cash ? keptCash(settled) : SaleTakings::keptOf(settled, sale.otherPaid, sale.given.other);
        if (cash)
            into.cash += paid;
        else
            into.other += paid;
        into.addToLabel(label, paid);
    }
}

} // namespace PaymentSplit
