/*
 * Turns sales, cash entries and attendance rows into the keyed maps the reports return. The
 * grouped sale reports fold each visited sale into a Tally by product, cashier, day or the like,
 * then sort the groups and make one row of each. Reports that list single sales collect their rows
 * during the walk and sort them newest first. What a sale still counts for after refunds comes
 * from SaleTakings, so the reports agree on it. Tallies and cached day keys are locals of one
 * call, so no state passes between reports. A quantity, price or cash amount that is present but
 * not a number fails its report instead of counting as zero.
 */
#include "services/reports/report_computations.h"

#include "store/sales/sale_takings.h"

#include <QMetaType>

#include <algorithm>
#include <numeric>

namespace {

const QString kVoided = QStringLiteral("voided");

// A bill paid in parts counts once, by the part that carries its goods.
bool countsAsSale(const Transaction &sale)
{
    // A bill of 100 paid as 60 and 40 is two sales: both add their money, but the one carrying the
    // remainder adds nothing to a count. Averages divide by that lower count.
    return !SaleTakings::carriesBillRemainder(sale);
}

// Figures grouped by a text key in order of first appearance. Each group is
// a plain struct while the sales are counted and becomes a row only at the
// end: a year holds some hundred thousand sales, and a map per group updated
// by key for each of them costs more than reading the sale.
template <typename Figures> class Tally
{
public:
    struct Group
    {
        QString key;
        Figures figures;
    };

    // The group of `key`; `fresh` makes the figures of a new one.
    template <typename Fresh> Figures &at(const QString &key, Fresh fresh)
    {
        // The returned reference points into the vector, so it holds only until a later call adds
        // a group and makes the vector grow. Use it before asking for another key.
        const auto found = m_index.constFind(key);
        if (found != m_index.constEnd())
            return m_groups[*found].figures;
        // The size before the push is the position the new group is about to take: with two groups
        // present, the third key is stored with index 2. Swapping the two steps would put every
        // index one too high.
        m_index.insert(key, m_groups.size());
        m_groups.push_back({ key, fresh() });
        return m_groups.back().figures;
    }
    // Figures {} starts from zero also for a plain double, which summary relies on for its methods
    // and days.
    Figures &at(const QString &key)
    {
        return at(key, [] { return Figures {}; });
    }

    // For sorting and cutting once the counting is done. Neither updates m_index, so `at` must not
    // be called after the groups were reordered or shortened through this.
    std::vector<Group> &groups() { return m_groups; }

    // Larger `value` first; ties keep their order.
    template <typename Value> void sortDescending(Value value)
    {
        // Moves the groups without touching m_index, so it too belongs after the last `at`.
        std::stable_sort(m_groups.begin(), m_groups.end(),
            [&value](const Group &a, const Group &b) { return value(a.figures) > value(b.figures); });
    }

    // One row per group, in their order.
    template <typename Row> QVariantList rows(Row row) const
    {
        QVariantList list;
        list.reserve(qsizetype(m_groups.size()));
        for (const Group &group : m_groups)
            list.append(row(group.key, group.figures));
        return list;
    }

    // The sum of `value` over the groups in their order, as the rows show it.
    template <typename Value> double sum(Value value) const
    {
        // Adding doubles in another order can change the last digits, which is why callers sort
        // first. Groups already cut away are not in the sum.
        double total = 0;
        for (const Group &group : m_groups)
            total += value(group.figures);
        return total;
    }

private:
    // Holds positions and not pointers, since the groups move in memory when the vector grows.
    QHash<QString, size_t> m_index;
    std::vector<Group> m_groups;
};

// The quantity is a double because shares of a line can be fractions, as in extras.
struct Amounts
{
    double qty = 0;
    double revenue = 0;
};

// The two fields rise separately: the remainder of a split bill adds to `total` but not to
// `count`.
struct CountedTotal
{
    int count = 0;
    double total = 0;
};

// The day key of each sale's time. Sales come in time order, so most share
// the day of the one before: its key is made once.
class DayKeys
{
public:
    // The reference is to the cached text, which the next call with a different day overwrites;
    // use it at once.
    const QString &of(const QDateTime &time)
    {
        const QDate day = time.date();
        // The null test covers a first time without a valid date: its day equals the default
        // m_day, and without the test an empty key would be returned.
        if (day != m_day || m_key.isNull()) {
            m_day = day;
            m_key = ReportComputations::dateKey(time);
        }
        return m_key;
    }

private:
    QDate m_day;
    QString m_key;
};

QVariantList asList(const QList<QVariantMap> &rows)
{
    QVariantList list;
    list.reserve(rows.size());
    for (const QVariantMap &row : rows)
        list.append(row);
    return list;
}

// The label wins over the method, so payments of one method with two labels form two groups, and
// payments of different methods with one label share a group.
QString paymentGroup(const Payment &payment)
{
    return payment.methodLabel.isEmpty() ? payment.method : payment.methodLabel;
}

bool isNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Covers a missing key, for which QVariantMap::value gives an invalid variant, as well as a key
// stored with a null value.
bool isAbsent(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

// A listed sale with when it happened and what it adds to its total.
struct TimedRow
{
    QDateTime time;
    QVariantMap row;
    double amount = 0;
    // Can exceed 1, since one sale may have been refunded in several steps.
    int count = 0;
    bool voided = false;
};

// By sale time, newest first; equal times keep their order. The totals are
// then summed in this order, the order the rows are shown in.
void newestFirst(QList<TimedRow> &rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const TimedRow &a, const TimedRow &b) { return a.time > b.time; });
}

} // namespace

// The paid time wins and the creation time stands in when there is none. A sale opened at 23:50
// and paid at 00:10 therefore belongs to the later day.
QDateTime ReportComputations::saleTime(const Transaction &sale)
{
    return sale.paidAt ? *sale.paidAt : sale.createdAt;
}

// The fixed width with leading zeros makes text order equal date order, on which the sorts in
// daily and summary depend: 7 March 2024 gives "2024-03-07". The day is read in the time's own
// zone, with no conversion.
QString ReportComputations::dateKey(const QDateTime &time)
{
    const QDate day = time.date();
    return QStringLiteral("%1-%2-%3")
        .arg(day.year(), 4, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

// The format carries no zone, so UTC times get the "Z" that tells them from local ones. A local
// 14:05 on 10 May 2024 becomes "2024-05-10T14:05:00.000".
QString ReportComputations::isoText(const QDateTime &time)
{
    const QString fields = time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    return time.timeSpec() == Qt::UTC ? fields + QLatin1Char('Z') : fields;
}

// A bare date sorts before a longer text that begins with it, so times of the day such as
// "2024-05-10T00:00" fall after the bound "2024-05-10".
QString ReportComputations::rangeStartText(const QDate &from)
{
    return from.toString(QStringLiteral("yyyy-MM-dd"));
}

// Names the day after `to` and is meant as a bound that is itself left out. Month ends carry over:
// 31 May 2024 gives "2024-06-01".
QString ReportComputations::rangeEndText(const QDate &to)
{
    return to.addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
}

// Works out the bounds once and asks the other overload about each sale; the kept sales stay in
// their given order.
QList<Transaction> ReportComputations::inRange(
    const QList<Transaction> &sales, const QDate &from, const QDate &to, const QStringList &statuses)
{
    const qint64 start = rangeStart(from).toMSecsSinceEpoch();
    const qint64 end = rangeEnd(to).toMSecsSinceEpoch();
    QList<Transaction> kept;
    for (const Transaction &sale : sales) {
        if (inRange(sale, start, end, statuses))
            kept.append(sale);
    }
    return kept;
}

// The start is included and the end left out, so of two adjoining ranges just one counts a sale
// paid exactly at midnight. The status must match exactly, case included.
bool ReportComputations::inRange(const Transaction &sale, qint64 startMs, qint64 endMs, const QStringList &statuses)
{
    const qint64 time = saleTime(sale).toMSecsSinceEpoch();
    return time >= startMs && time < endMs && statuses.contains(sale.status);
}

// Gives the day's first existing moment, which is later than 00:00 where a clock change skips
// midnight.
QDateTime ReportComputations::rangeStart(const QDate &from)
{
    return from.startOfDay();
}

// Steps a calendar day and then takes its start; adding 24 hours would miss on days of 23 or 25
// hours around a clock change.
QDateTime ReportComputations::rangeEnd(const QDate &to)
{
    return to.addDays(1).startOfDay();
}

// Groups by the name on the sale's line, so products sharing a name share a row. A name not found
// in the lookup gets "-" as its category.
QVariantMap ReportComputations::products(
    const SaleWalk &completed, const QHash<QString, QString> &categoryByProductName, std::optional<int> limit)
{
    struct Product
    {
        QString category;
        Amounts sold;
    };
    Tally<Product> products;
    completed.each([&](const Transaction &sale) {
        for (const SaleTakings::KeptLine &kept : SaleTakings::keptLines(sale)) {
            const QString &name = kept.line->productName;
            // The category is looked up just when the name first appears, not for each line sold.
            Product &product = products.at(name, [&] {
                return Product { categoryByProductName.value(name, QStringLiteral("-")), {} };
            });
            product.sold.qty += kept.quantity;
            product.sold.revenue += kept.total;
        }
    });
    // Must come before the cut below, which keeps the front of the list.
    products.sortDescending([](const Product &product) { return product.sold.revenue; });
    std::vector<Tally<Product>::Group> &groups = products.groups();
    // Of 12 products a limit of 5 leaves the five with the highest revenue. A negative limit is
    // raised to 0 and gives an empty list, and one above the number of products changes nothing.
    if (limit && qsizetype(groups.size()) > *limit)
        groups.resize(size_t(std::max(0, *limit)));
    return { { QStringLiteral("products"), products.rows([](const QString &name, const Product &product) {
                  // The average comes from what was kept: 3 units for 45 give 15. A quantity of 0
                  // gives 0 instead of a division by zero.
                  const Amounts &sold = product.sold;
                  return QVariantMap { { QStringLiteral("product_name"), name },
                      { QStringLiteral("category_name"), product.category }, { QStringLiteral("total_qty"), sold.qty },
                      { QStringLiteral("total_revenue"), sold.revenue },
                      { QStringLiteral("avg_price"), sold.qty > 0 ? sold.revenue / sold.qty : 0.0 } };
              }) } };
}

QVariantMap ReportComputations::category(
    const SaleWalk &completed, const QHash<QString, QString> &categoryByProductName)
{
    Tally<Amounts> categories;
    // Calls products without a limit, so no product is missing from the category sums.
    const QVariantList productRows
        = ReportComputations::products(completed, categoryByProductName).value(QStringLiteral("products")).toList();
    for (const QVariant &item : productRows) {
        const QVariantMap product = item.toMap();
        const QVariant name = product.value(QStringLiteral("category_name"));
        Amounts &sold = categories.at(isAbsent(name) ? QStringLiteral("-") : name.toString());
        sold.qty += product.value(QStringLiteral("total_qty")).toDouble();
        sold.revenue += product.value(QStringLiteral("total_revenue")).toDouble();
    }
    const auto revenue = [](const Amounts &sold) { return sold.revenue; };
    // Sorted before the total is summed, so the total adds the revenues in the order of the rows.
    categories.sortDescending(revenue);
    return { { QStringLiteral("items"), categories.rows([](const QString &name, const Amounts &sold) {
                  return QVariantMap { { QStringLiteral("category"), name }, { QStringLiteral("qty"), sold.qty },
                      { QStringLiteral("revenue"), sold.revenue } };
              }) },
        { QStringLiteral("total"), categories.sum(revenue) } };
}

Result<QVariantMap> ReportComputations::extras(const SaleWalk &completed)
{
    Tally<Amounts> options;
    // Serves as the error text and as the stop mark: the visitor cannot end the walk, so once this
    // is set the remaining sales are passed over.
    std::optional<QString> notANumber;
    completed.each([&](const Transaction &sale) {
        if (notANumber)
            return;
        for (const SaleTakings::KeptLine &kept : SaleTakings::keptLines(sale)) {
            const TransactionItem &line = *kept.line;
            if (!line.extras)
                continue;
            // Options given back with their line's units leave with them.
            const double share = line.quantity > 0 ? kept.quantity / line.quantity : 1.0;
            for (const QVariantMap &option : *line.extras) {
                const QVariant nameValue = option.value(QStringLiteral("name"));
                const QString name = isAbsent(nameValue) ? QStringLiteral("Ekstra") : nameValue.toString();
                const QVariant qtyValue = option.value(QStringLiteral("quantity"));
                const QVariant priceValue = option.value(QStringLiteral("price"));
                // A missing quantity or price is allowed and gets a default below; only a value
                // that is present and not a number fails the report.
                if ((!isAbsent(qtyValue) && !isNumber(qtyValue)) || (!isAbsent(priceValue) && !isNumber(priceValue))) {
                    notANumber
                        = QStringLiteral("Ekstra \"%1\" pada transaksi %2 berisi jumlah atau harga yang bukan angka")
                              .arg(name, sale.orderNumber);
                    return;
                }
                // For a line of 4 with 1 given back, 3 are kept and the share is 0.75: an option
                // quantity of 4 counts as 3, and at a price of 2 adds 6. Without a quantity the
                // option counts once per kept unit, here also 3.
                const double qty = isAbsent(qtyValue) ? kept.quantity : qtyValue.toDouble() * share;
                const double price = isAbsent(priceValue) ? 0.0 : priceValue.toDouble();
                Amounts &sold = options.at(name);
                sold.qty += qty;
                sold.revenue += qty * price;
            }
        }
    });
    // Tested before any row is built, so figures that stop at the bad option are not returned.
    if (notANumber)
        return Result<QVariantMap>::failure(*notANumber);
    const auto revenue = [](const Amounts &sold) { return sold.revenue; };
    options.sortDescending(revenue);
    return QVariantMap { { QStringLiteral("items"), options.rows([](const QString &name, const Amounts &sold) {
                              return QVariantMap { { QStringLiteral("name"), name },
                                  { QStringLiteral("qty"), sold.qty }, { QStringLiteral("revenue"), sold.revenue } };
                          }) },
        { QStringLiteral("total_revenue"), options.sum(revenue) } };
}

QVariantMap ReportComputations::perCashier(const SaleWalk &completed)
{
    Tally<CountedTotal> cashiers;
    const QString unnamed = QStringLiteral("Kasir");
    completed.each([&](const Transaction &sale) {
        // Sales without a cashier name are gathered under one fallback name, together with those
        // of a cashier who really has that name.
        CountedTotal &cashier = cashiers.at(sale.cashierName.isEmpty() ? unnamed : sale.cashierName);
        if (countsAsSale(sale))
            ++cashier.count;
        cashier.total += SaleTakings::kept(sale);
    });
    const auto total = [](const CountedTotal &cashier) { return cashier.total; };
    cashiers.sortDescending(total);
    // A cashier who took only remainders of split bills has a total but a count of 0; the average
    // is then 0.
    return { { QStringLiteral("items"), cashiers.rows([](const QString &name, const CountedTotal &cashier) {
                  return QVariantMap { { QStringLiteral("cashier_name"), name },
                      { QStringLiteral("tx_count"), cashier.count }, { QStringLiteral("total_revenue"), cashier.total },
                      { QStringLiteral("avg_tx"), cashier.count < 1 ? 0.0 : cashier.total / cashier.count } };
              }) },
        { QStringLiteral("total"), cashiers.sum(total) } };
}

// The days are found through saleTime, the same time that decides whether a sale is in the range,
// so a sale is listed under the day that let it in.
QVariantMap ReportComputations::daily(const SaleWalk &completed)
{
    struct Day
    {
        int orders = 0;
        double revenue = 0;
        double discount = 0;
    };
    Tally<Day> days;
    DayKeys keys;
    completed.each([&](const Transaction &sale) {
        Day &day = days.at(keys.of(saleTime(sale)));
        if (countsAsSale(sale))
            ++day.orders;
        day.revenue += SaleTakings::kept(sale);
        // Added as stored on the sale, while the revenue is what the sale kept after refunds.
        day.discount += sale.discount;
    });
    std::vector<Tally<Day>::Group> &groups = days.groups();
    // Newest day first. Comparing the keys as text is enough because of their fixed width.
    std::stable_sort(groups.begin(), groups.end(),
        [](const Tally<Day>::Group &a, const Tally<Day>::Group &b) { return a.key > b.key; });
    return { { QStringLiteral("items"), days.rows([](const QString &date, const Day &day) {
                  return QVariantMap { { QStringLiteral("date"), date }, { QStringLiteral("orders"), day.orders },
                      { QStringLiteral("revenue"), day.revenue }, { QStringLiteral("discount"), day.discount } };
              }) },
        { QStringLiteral("total"), days.sum([](const Day &day) { return day.revenue; }) } };
}

QVariantMap ReportComputations::orderType(const SaleWalk &completed)
{
    Tally<CountedTotal> types;
    completed.each([&](const Transaction &sale) {
        // The stored type is the key as it stands, so a sale with an empty type gets a group of
        // its own.
        CountedTotal &type = types.at(sale.orderType);
        if (countsAsSale(sale))
            ++type.count;
        type.total += SaleTakings::kept(sale);
    });
    const auto total = [](const CountedTotal &type) { return type.total; };
    types.sortDescending(total);
    return { { QStringLiteral("items"), types.rows([](const QString &name, const CountedTotal &type) {
                  return QVariantMap { { QStringLiteral("order_type"), name }, { QStringLiteral("count"), type.count },
                      { QStringLiteral("total"), type.total } };
              }) },
        { QStringLiteral("total"), types.sum(total) } };
}

// Splits the sale's mdrAmount over its payments in proportion to their amounts, leaving cash out.
// With an mdrAmount of 700 and payments of 50000 cash, 30000 and 40000 by card, the base is 70000
// and the shares are 0, 300 and 400.
QList<double> ReportComputations::mdrShares(const Transaction &sale)
{
    // One entry per payment, zero by default, so callers can index the result like sale.payments
    // even on the early return.
    QList<double> shares(sale.payments.size(), 0.0);
    if (sale.mdrAmount == 0 || sale.payments.isEmpty())
        return shares;
    const auto isCash = [](const Payment &payment) {
        return payment.method.compare(QLatin1String("cash"), Qt::CaseInsensitive) == 0
            || payment.method.compare(QLatin1String("tunai"), Qt::CaseInsensitive) == 0;
    };
    QList<int> charged;
    for (int i = 0; i < sale.payments.size(); ++i) {
        if (!isCash(sale.payments[i]))
            charged.append(i);
    }
    // With cash payments alone there is nobody else to bear the amount, so it is spread over all
    // of them and does not vanish from the rows.
    if (charged.isEmpty()) {
        charged.resize(sale.payments.size());
        std::iota(charged.begin(), charged.end(), 0);
    }
    double base = 0;
    for (int i : charged)
        base += sale.payments[i].amount;
    double given = 0;
    // `charged` is not empty here, so the branch for the last share is reached. A base of 0 splits
    // evenly instead of dividing by zero: an mdrAmount of 10 over two payments of 0 gives 5 and 5.
    for (int k = 0; k < charged.size(); ++k) {
        const int i = charged[k];
        // The last share takes what is left, so the shares add up exactly.
        if (k == charged.size() - 1)
            shares[i] = sale.mdrAmount - given;
        else
            shares[i]
                = base != 0 ? sale.mdrAmount * sale.payments[i].amount / base : sale.mdrAmount / double(charged.size());
        given += shares[i];
    }
    return shares;
}

QVariantMap ReportComputations::payments(const SaleWalk &completed)
{
    struct Method
    {
        int count = 0;
        double total = 0;
        double mdr = 0;
    };
    Tally<Method> methods;
    double totalMdr = 0;
    completed.each([&](const Transaction &sale) {
        // Taken from the sale and not from the shares, so a sale without payments still adds its
        // amount here although no row can carry it.
        totalMdr += sale.mdrAmount;
        const QList<double> shares = mdrShares(sale);
        const QList<double> kept = SaleTakings::keptShares(sale);
        // Both lists are read by the payment's index, so each must hold an entry for every
        // payment. The count is of payments, not sales: a sale paid in two ways adds two.
        for (int i = 0; i < sale.payments.size(); ++i) {
            Method &method = methods.at(paymentGroup(sale.payments[i]));
            ++method.count;
            method.total += kept[i];
            method.mdr += shares[i];
        }
    });
    const auto total = [](const Method &method) { return method.total; };
    methods.sortDescending(total);
    return { { QStringLiteral("payments"), methods.rows([](const QString &name, const Method &method) {
                  return QVariantMap { { QStringLiteral("method_name"), name },
                      { QStringLiteral("count"), method.count }, { QStringLiteral("total"), method.total },
                      { QStringLiteral("mdr_amount"), method.mdr } };
              }) },
        { QStringLiteral("total"), methods.sum(total) }, { QStringLiteral("total_mdr"), totalMdr } };
}

QVariantMap ReportComputations::voidRefund(const SaleWalk &voidedOrRefunded)
{
    QList<TimedRow> listed;
    voidedOrRefunded.each([&listed](const Transaction &sale) {
        // A refund row shows what was given back: all of a partly refunded
        // sale's total never left the till.
        TimedRow entry { saleTime(sale), {}, sale.grandTotal, 1, sale.status == kVoided };
        // A voided sale keeps the full total and the count of 1 it was given above; for the others
        // both are replaced by what the refunds say.
        if (!entry.voided) {
            const SaleTakings::RefundCount refunds = SaleTakings::refundsOf(sale);
            // The rest of a bill: its refund is listed on the goods row.
            if (refunds.count == 0)
                return;
            // A sale of 100 refunded by 10 and then by 15 shows 25 here and counts as two refunds.
            entry.amount = refunds.amount;
            entry.count = refunds.count;
        }
        entry.row = { { QStringLiteral("order_number"), sale.orderNumber }, { QStringLiteral("status"), sale.status },
            { QStringLiteral("cashier_name"), sale.cashierName }, { QStringLiteral("created_at"), isoText(entry.time) },
            { QStringLiteral("grand_total"), entry.amount } };
        listed.append(std::move(entry));
    });
    newestFirst(listed);
    QVariantList rows;
    rows.reserve(listed.size());
    int voidCount = 0;
    int refundCount = 0;
    double voidTotal = 0;
    double refundTotal = 0;
    // Voids and refunds are totalled apart. As one row may stand for several refunds, the refund
    // count can be higher than the number of refund rows.
    for (const TimedRow &entry : listed) {
        if (entry.voided) {
            voidCount += entry.count;
            voidTotal += entry.amount;
        } else {
            refundCount += entry.count;
            refundTotal += entry.amount;
        }
        rows.append(entry.row);
    }
    return { { QStringLiteral("items"), rows }, { QStringLiteral("void_count"), voidCount },
        { QStringLiteral("void_total"), voidTotal }, { QStringLiteral("refund_count"), refundCount },
        { QStringLiteral("refund_total"), refundTotal } };
}

// The amounts keep their sign, so roundings up and down offset each other: 50 and -30 give a total
// of 20.
QVariantMap ReportComputations::rounding(const SaleWalk &completed)
{
    QList<TimedRow> listed;
    completed.each([&listed](const Transaction &sale) {
        // Sales that were not rounded would fill the list with rows adding nothing.
        if (sale.roundingAmount == 0)
            return;
        const QDateTime time = saleTime(sale);
        listed.append({ time,
            { { QStringLiteral("order_number"), sale.orderNumber }, { QStringLiteral("created_at"), isoText(time) },
                { QStringLiteral("cashier_name"), sale.cashierName },
                { QStringLiteral("grand_total"), sale.grandTotal },
                { QStringLiteral("rounding_amount"), sale.roundingAmount } },
            sale.roundingAmount });
    });
    newestFirst(listed);
    QVariantList rows;
    rows.reserve(listed.size());
    double total = 0;
    // Summed after the sort, so the total follows the order in which the rows are shown.
    for (const TimedRow &entry : listed) {
        total += entry.amount;
        rows.append(entry.row);
    }
    return { { QStringLiteral("items"), rows }, { QStringLiteral("total"), total } };
}

// One sale can give two log rows, one for points earned and one for points redeemed. The active
// balance is passed through as received and is not derived from the sales walked.
QVariantMap ReportComputations::points(const SaleWalk &completed, int64_t activePoints)
{
    QList<QVariantMap> rows;
    int64_t earned = 0;
    int64_t redeemed = 0;
    completed.each([&](const Transaction &sale) {
        // The fallback applies when no name is stored; a name stored as an empty text stays empty.
        const QString customer = sale.customerName.value_or(QStringLiteral("Pelanggan"));
        const QString time = isoText(saleTime(sale));
        // What the customer kept: a partial refund took back its share.
        const int kept = std::max(0, sale.pointsEarned - sale.pointsTakenBack);
        // With 10 earned and 3 taken back, 7 are logged. If as many or more were taken back, the
        // lower limit of 0 applies and no row is written.
        if (kept > 0) {
            earned += kept;
            rows.append({ { QStringLiteral("customer_name"), customer },
                { QStringLiteral("type"), QStringLiteral("Diperoleh") }, { QStringLiteral("points"), kept },
                { QStringLiteral("created_at"), time } });
        }
        // Likewise what it kept redeemed: a partial refund gave its share back.
        const int keptRedeemed = std::max(0, sale.pointsRedeemed - sale.redeemedPointsReturned);
        if (keptRedeemed > 0) {
            redeemed += keptRedeemed;
            rows.append(
                { { QStringLiteral("customer_name"), customer }, { QStringLiteral("type"), QStringLiteral("Ditukar") },
                    { QStringLiteral("points"), keptRedeemed }, { QStringLiteral("created_at"), time } });
        }
    });
    // Newest first by the text from isoText, whose fixed-width fields sort like times. Being
    // stable, the sort keeps a sale's earned row ahead of its redeemed row, as both carry the same
    // time.
    std::stable_sort(rows.begin(), rows.end(), [](const QVariantMap &a, const QVariantMap &b) {
        return a.value(QStringLiteral("created_at")).toString() > b.value(QStringLiteral("created_at")).toString();
    });
    // The casts pick a type QVariant can be built from on every platform; int64_t may be `long`,
    // for which it has no constructor of its own.
    return { { QStringLiteral("logs"), asList(rows) },
        { QStringLiteral("summary"),
            QVariantMap { { QStringLiteral("total_earned"), qint64(earned) },
                { QStringLiteral("total_redeemed"), qint64(redeemed) },
                { QStringLiteral("active_points"), qint64(activePoints) } } } };
}

Result<QVariantMap> ReportComputations::cashRegister(const QList<QVariantMap> &entries)
{
    QVariantList rows;
    rows.reserve(entries.size());
    double totalIn = 0;
    double totalOut = 0;
    for (const QVariantMap &entry : entries) {
        const QVariant amount = entry.value(QStringLiteral("amount"));
        // A missing amount is let through: its entry is listed and adds 0. An amount of another
        // type ends the report, with at most 40 characters of it quoted in the message.
        if (!isAbsent(amount) && !isNumber(amount))
            return Result<QVariantMap>::failure(
                QStringLiteral("Nominal kas kasir bukan angka: %1").arg(amount.toString().left(40)));
        const QString type = entry.value(QStringLiteral("type")).toString();
        // An entry of any other type is still listed but goes into neither total.
        if (type == QLatin1String("in"))
            totalIn += amount.toDouble();
        else if (type == QLatin1String("out"))
            totalOut += amount.toDouble();
        const QVariant cashier = entry.value(QStringLiteral("cashierName"));
        rows.append(QVariantMap { { QStringLiteral("created_at"), entry.value(QStringLiteral("createdAt")) },
            { QStringLiteral("cashier_name"), isAbsent(cashier) ? QVariant(QStringLiteral("-")) : cashier },
            { QStringLiteral("type"), entry.value(QStringLiteral("type")) },
            { QStringLiteral("notes"), entry.value(QStringLiteral("notes")) }, { QStringLiteral("amount"), amount } });
    }
    return QVariantMap { { QStringLiteral("entries"), rows }, { QStringLiteral("total_in"), totalIn },
        { QStringLiteral("total_out"), totalOut } };
}

// Renames the stored columns to the report's keys and keeps the order of the rows. A column
// missing from a row comes out as an invalid variant, not as an error.
QVariantMap ReportComputations::attendance(const QList<QVariantMap> &rows)
{
    QVariantList items;
    items.reserve(rows.size());
    for (const QVariantMap &row : rows)
        items.append(QVariantMap { { QStringLiteral("user_name"), row.value(QStringLiteral("userName")) },
            { QStringLiteral("type"), row.value(QStringLiteral("type")) },
            { QStringLiteral("note"), row.value(QStringLiteral("note")) },
            { QStringLiteral("created_at"), row.value(QStringLiteral("timestamp")) } });
    return { { QStringLiteral("items"), items } };
}

// Gathers all its figures in a single walk, since each further walk would mean reading the range
// again.
QVariantMap ReportComputations::summary(const SaleWalk &sales)
{
    double revenue = 0;
    double discount = 0;
    double cash = 0;
    double nonCash = 0;
    int completedCount = 0;
    int voidCount = 0;
    int refundCount = 0;
    Tally<double> methods;
    Tally<Amounts> lines;
    Tally<double> days;
    DayKeys keys;
    sales.each([&](const Transaction &sale) {
        // Leaves before any money is added, so voided sales show in their count alone.
        if (sale.status == kVoided) {
            ++voidCount;
            return;
        }
        // Stands before the money test, so that a sale whose status kept no money still has its
        // refunds counted.
        refundCount += SaleTakings::refundsOf(sale).count;
        if (!SaleTakings::keptMoney(sale.status))
            return;
        const double kept = SaleTakings::kept(sale);
        if (countsAsSale(sale))
            ++completedCount;
        revenue += kept;
        discount += sale.discount;
        days.at(keys.of(saleTime(sale))) += kept;
        const QList<double> shares = SaleTakings::keptShares(sale);
        for (int i = 0; i < sale.payments.size(); ++i) {
            const Payment &payment = sale.payments[i];
            // Grouped by label when there is one, while the split below looks at the method key.
            // That split is narrower than the one in mdrShares, which ignores case and also takes
            // "tunai" as cash.
            methods.at(paymentGroup(payment)) += shares[i];
            // Only the exact key counts as cash here: the summary's split.
            if (payment.method == QLatin1String("cash"))
                cash += shares[i];
            else
                nonCash += shares[i];
        }
        for (const SaleTakings::KeptLine &line : SaleTakings::keptLines(sale)) {
            Amounts &sold = lines.at(line.line->productName);
            sold.qty += line.quantity;
            sold.revenue += line.total;
        }
    });
    // Sorting has to come first, because the cut to ten keeps the front of the list.
    lines.sortDescending([](const Amounts &sold) { return sold.revenue; });
    if (lines.groups().size() > 10)
        lines.groups().resize(10);
    std::vector<Tally<double>::Group> &chart = days.groups();
    // Oldest day first, the reverse of the daily report, so the chart runs forward in time. Days
    // without a counted sale have no entry.
    std::stable_sort(chart.begin(), chart.end(),
        [](const Tally<double>::Group &a, const Tally<double>::Group &b) { return a.key < b.key; });
    // The average divides all kept revenue by the counted sales: parts of 60 and 40 from one bill
    // give 100 over 1. With no counted sale it is 0.
    const QVariantMap kpi { { QStringLiteral("revenue"), revenue }, { QStringLiteral("transactions"), completedCount },
        { QStringLiteral("avg_per_tx"), completedCount > 0 ? revenue / completedCount : 0.0 },
        { QStringLiteral("discount"), discount }, { QStringLiteral("total_cash"), cash },
        { QStringLiteral("total_non_cash"), nonCash }, { QStringLiteral("void_count"), voidCount },
        { QStringLiteral("refund_count"), refundCount } };
    // The payment methods were not sorted, so they stand in the order in which the walk first met
    // them, unlike the payments report.
    return { { QStringLiteral("kpi"), kpi },
        { QStringLiteral("payments"), methods.rows([](const QString &name, double total) {
             return QVariantMap { { QStringLiteral("method_name"), name }, { QStringLiteral("total"), total } };
         }) },
        { QStringLiteral("top_products"), lines.rows([](const QString &name, const Amounts &sold) {
             return QVariantMap { { QStringLiteral("product_name"), name }, { QStringLiteral("qty"), sold.qty },
                 { QStringLiteral("revenue"), sold.revenue } };
         }) },
        { QStringLiteral("daily_chart"), days.rows([](const QString &date, double dayRevenue) {
             return QVariantMap { { QStringLiteral("date"), date }, { QStringLiteral("revenue"), dayRevenue } };
         }) } };
}
