/*
 * Turns the loaded sales and the indexes of those shown into totals by payment class and into
 * shifts holding orders. Each sale is first reduced to a tally of bill count and money by class,
 * which summarize() only has to add up; group() walks the same indexes once and files each sale
 * under its shift and order. build() joins the two for one view. Indexes refer to positions in the
 * loaded list, so sales, tallies and results belong together and go stale when that list changes.
 * The functions at the end make the texts and the split total of a row.
 */
#include "services/transactions/history_list.h"

#include "models/order_constants.h"
#include "services/shifts/payment_split.h"
#include "store/sales/sale_takings.h"
#include "utils/date_formatter.h"
#include "utils/iso_time.h"

#include <QHash>

#include <algorithm>
#include <functional>
#include <numeric>
#include <string_view>
#include <unordered_map>

namespace HistoryList {

namespace {

// The indexes 0 to n-1 in order, which lets the overloads without a selection share the code of
// those with one.
QList<int> everySale(const QList<Transaction> &sales)
{
    QList<int> all(sales.size());
    std::iota(all.begin(), all.end(), 0);
    return all;
}

} // namespace

Summary summarize(const QList<Transaction> &sales)
{
    return summarize(sales, everySale(sales));
}

namespace {

// Cash has its own field; another class is looked up by name and appended when new, which keeps
// the classes in order of first occurrence.
void addToHistoryClass(Summary &summary, const QString &cls, double amount)
{
    if (cls == QLatin1String("Tunai")) {
        summary.cash += amount;
        return;
    }
    auto found = std::find_if(
        summary.classes.begin(), summary.classes.end(), [&cls](const auto &entry) { return entry.first == cls; });
    if (found == summary.classes.end())
        summary.classes.append({ cls, amount });
    else
        found->second += amount;
}

} // namespace

SaleTally tallyOf(const Transaction &sale)
{
    SaleTally tally;
    // A sale that carries a bill's remainder still adds its money below, but not a second bill to
    // the count.
    tally.bill = !SaleTakings::carriesBillRemainder(sale);
    const double kept = SaleTakings::kept(sale);
    // A sale that kept nothing, such as one refunded in full, still counts as a bill but adds no
    // class entry.
    if (kept <= 0)
        return tally;
    const QList<double> shares = SaleTakings::keptShares(sale);
    double classed = 0;
    for (qsizetype i = 0; i < shares.size(); ++i) {
        // shares[i] belongs to payments[i], so the two lists must run in the same order.
        tally.kept.append(
            { PaymentSplit::historyListClass(sale.paymentMethodType, sale.payments.at(i).method), shares[i] });
        classed += shares[i];
    }
    // Kept money no payment accounts for goes to the sale's own class, or,
    // where payments of no amount (as older tills stored them) still say
    // how it was paid, to its first payment's: a cash payment is cash
    // whatever the sale's type, an EDC payment no "Lainnya".
    const double unclassed = kept - classed;
    // The margin absorbs rounding in the sum of doubles, which would otherwise add an entry of
    // next to nothing. With 50,000 kept and shares of 30,000, the other 20,000 is filed here.
    if (unclassed > 0.005) {
        const std::optional<QString> method
            = sale.payments.isEmpty() ? std::nullopt : std::optional<QString>(sale.payments.first().method);
        tally.kept.append({ PaymentSplit::historyListClass(sale.paymentMethodType, method), unclassed });
    }
    return tally;
}

QList<SaleTally> talliesOf(const QList<Transaction> &sales)
{
    QList<SaleTally> tallies;
    tallies.reserve(sales.size());
    for (const Transaction &sale : sales)
        tallies.append(tallyOf(sale));
    return tallies;
}

namespace {

void addTally(Summary &summary, const SaleTally &tally)
{
    if (tally.bill)
        ++summary.count;
    for (const auto &[cls, amount] : tally.kept)
        addToHistoryClass(summary, cls, amount);
}

} // namespace

Summary summarize(const QList<Transaction> &sales, const QList<int> &shown)
{
    Summary summary;
    for (int index : shown)
        addTally(summary, tallyOf(sales.at(index)));
    return summary;
}

// Each index is used on the tallies directly, so they must be in the order of the sales they were
// made from.
Summary summarize(const QList<SaleTally> &tallies, const QList<int> &shown)
{
    Summary summary;
    for (int index : shown)
        addTally(summary, tallies.at(index));
    return summary;
}

namespace {

// An order within a shift: split parts share the orderId within one shift.
struct ShiftOrderKey
{
    int group;
    // A view into the sale's own string, not a copy: the sales must stay unchanged for as long as
    // a key is in use.
    QStringView orderId;
    bool operator==(const ShiftOrderKey &) const = default;
};

struct ShiftOrderHash
{
    size_t operator()(const ShiftOrderKey &key) const noexcept
    {
        const std::u16string_view text(key.orderId.utf16(), size_t(key.orderId.size()));
        // The hash reads the text in place. Multiplying by an odd number gives each shift its own
        // pattern, so the same orderId in shifts 0 and 1 hashes differently.
        return std::hash<std::u16string_view>()(text) ^ (size_t(key.group) * 0x9E3779B97F4A7C15ULL);
    }
};

} // namespace

QList<ShiftGroup> group(const QList<Transaction> &sales)
{
    return group(sales, everySale(sales));
}

QList<ShiftGroup> group(const QList<Transaction> &sales, const QList<int> &shown)
{
    QList<ShiftGroup> groups;
    // Maps a shift key to its position in `groups`. Positions stay right when the list grows,
    // where pointers to its elements could dangle.
    QHash<QString, int> groupAt;
    // One entry per sale: thousands of lookups, so a cheap hash and no regrowth.
    std::unordered_map<ShiftOrderKey, int, ShiftOrderHash> orderAt;
    orderAt.reserve(size_t(shown.size()));
    const QString unknown(kUnknownShift);
    int current = -1;
    const QString *currentKey = nullptr;
    for (int i : shown) {
        const Transaction &sale = sales.at(i);
        // Both branches name an existing string, so `key` refers to no temporary and its address
        // can be kept in currentKey for the next rounds.
        const QString &key = sale.shiftId ? *sale.shiftId : unknown;
        // Sales come newest first, so most follow one of their own shift.
        if (!currentKey || key != *currentKey) {
            auto g = groupAt.constFind(key);
            if (g == groupAt.cend()) {
                g = groupAt.insert(key, int(groups.size()));
                // The title takes the cashier of the first sale met in the shift, which is the
                // newest one when the sales come newest first.
                groups.append({ key, shiftTitle(key, sale.cashierName), {} });
            }
            current = *g;
            currentKey = &key;
        }
        ShiftGroup &shift = groups[current];
        // The value offered is the position a new order would get; for a known order it is ignored
        // and the stored one comes back. Sales 0, 1 and 2 with orders A, B, A give A the parts 0
        // and 2, and B the part 1.
        const auto [order, added]
            = orderAt.try_emplace({ current, QStringView(sale.orderId) }, int(shift.orders.size()));
        if (added)
            shift.orders.append({ sale.orderId, { i } });
        else
            shift.orders[order->second].parts.append(i);
    }
    // Sorting has to come last, since groupAt and orderAt hold positions from before it. Sales
    // without a shift go to the end; other keys compare as text, so ISO times of one format run
    // newest first.
    std::stable_sort(groups.begin(), groups.end(), [](const ShiftGroup &a, const ShiftGroup &b) {
        const bool aUnknown = a.key == kUnknownShift;
        const bool bUnknown = b.key == kUnknownShift;
        if (aUnknown != bUnknown)
            return bUnknown;
        return a.key > b.key;
    });
    return groups;
}

View build(const QList<Transaction> &sales, const QList<SaleTally> &tallies, const QList<int> &shown)
{
    return { summarize(tallies, shown), group(sales, shown) };
}

QString shiftTitle(const QString &key, const QString &newestCashier)
{
    if (key == kUnknownShift)
        return QStringLiteral("Shift Tidak Diketahui");
    const QDateTime start = IsoTime::parse(key);
    const QString time = start.isValid() ? DateFormatter::formatOutletTime(start) : key;
    return QStringLiteral("Shift | ") + time + QStringLiteral(" | Kasir: ") + newestCashier;
}

QString paymentLabel(const Transaction &sale)
{
    if (sale.payments.isEmpty() || sale.payments.first().method.isEmpty())
        return QStringLiteral("-");
    const QString &key = sale.payments.first().method;
    // The plain keys are matched before the stored label is looked at, so a label saved with a
    // "cash" payment does not show.
    if (key == QLatin1String("cash"))
        return QStringLiteral("Tunai");
    if (key == QLatin1String("debit"))
        return QStringLiteral("Debit");
    if (key == QLatin1String("qris"))
        return QStringLiteral("QRIS");
    if (key == QLatin1String("transfer"))
        return QStringLiteral("Transfer");
    if (key == QLatin1String("ewallet"))
        return QStringLiteral("E-Wallet");
    // Older rows carry the key itself as their label.
    const QString &stored = sale.payments.first().methodLabel;
    if (!stored.trimmed().isEmpty() && stored != key)
        return stored;
    return Payment::labelFor(key);
}

QString orderTypeText(const QString &orderType)
{
    // Several types have two spellings in the data, and both map to one label. The match is exact,
    // including case.
    static const std::pair<QLatin1StringView, const char *> kLabels[]
        = { { OrderTypes::DineIn, "Meja" }, { OrderTypes::DineInHyphen, "Meja" }, { OrderTypes::Takeaway, "Bungkus" },
              { OrderTypes::TakeAwayUnderscore, "Bungkus" }, { OrderTypes::Online, "Ojek Online" },
              { OrderTypes::Reservation, "Reservasi" }, { OrderTypes::Billing, "Billing" },
              { OrderTypes::FreeTable, "Free Table" }, { OrderTypes::FreeTableHyphen, "Free Table" },
              { OrderTypes::Member, "Pelanggan" }, { OrderTypes::Lainnya, "Lainnya" } };
    for (const auto &[key, label] : kLabels) {
        if (orderType == key)
            return QString::fromUtf8(label);
    }
    if (orderType.isEmpty())
        return QStringLiteral("-");
    // Only the first letter changes: "room_service" reads "Room_service".
    return orderType.left(1).toUpper() + orderType.mid(1);
}

QString itemInfo(const Transaction &sale)
{
    QString text = QString::number(sale.items.size()) + QStringLiteral(" item");
    if (sale.tableName)
        text += QStringLiteral(" · Meja ") + *sale.tableName;
    return text;
}

QString cashierText(const QString &cashierName)
{
    return cashierName.isEmpty() ? QStringLiteral("Kasir") : cashierName;
}

QString splitOrderNumber(const QString &orderNumber)
{
    const qsizetype cut = orderNumber.indexOf(QLatin1String("-S"));
    // The first "-S" decides, so "A12-S2" gives "A12" and "A12-S1-S2" gives "A12" too. A number
    // without it is returned whole.
    return cut < 0 ? orderNumber : orderNumber.left(cut);
}

QString splitCountText(int parts)
{
    return QStringLiteral("Split Payment (") + QString::number(parts) + QStringLiteral("x)");
}

double splitTotal(const QList<Transaction> &sales, const OrderRow &row)
{
    double sum = 0;
    // Adds the grand totals of the parts, not the kept amounts that the summary adds, so the two
    // figures can differ. The row must come from a grouping of this same list.
    for (int index : row.parts)
        sum += sales.at(index).grandTotal;
    return sum;
}

} // namespace HistoryList
