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
    return !SaleTakings::carriesBillRemainder(sale);
}

// Rows grouped by a text key in order of first appearance.
class ReportGroups
{
public:
    QVariantMap &at(const QString &key, const QVariantMap &fresh)
    {
        const auto found = m_index.constFind(key);
        if (found != m_index.constEnd())
            return m_rows[*found];
        m_index.insert(key, int(m_rows.size()));
        m_rows.append(fresh);
        return m_rows.last();
    }
    QList<QVariantMap> &rows() { return m_rows; }

private:
    QHash<QString, int> m_index;
    QList<QVariantMap> m_rows;
};

void addTo(QVariantMap &row, const QString &key, double amount)
{
    row[key] = row.value(key).toDouble() + amount;
}

void countIn(QVariantMap &row, const QString &key)
{
    row[key] = row.value(key).toInt() + 1;
}

// Larger first; ties keep their order.
void sortDescending(QList<QVariantMap> &rows, const QString &key)
{
    std::stable_sort(rows.begin(), rows.end(), [&key](const QVariantMap &a, const QVariantMap &b) {
        return a.value(key).toDouble() > b.value(key).toDouble();
    });
}

QVariantList asList(const QList<QVariantMap> &rows)
{
    QVariantList list;
    list.reserve(rows.size());
    for (const QVariantMap &row : rows)
        list.append(row);
    return list;
}

double sumOf(const QList<QVariantMap> &rows, const QString &key)
{
    return std::accumulate(rows.begin(), rows.end(), 0.0,
        [&key](double sum, const QVariantMap &row) { return sum + row.value(key).toDouble(); });
}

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

QDateTime ReportComputations::saleTime(const Transaction &sale)
{
    return sale.paidAt ? *sale.paidAt : sale.createdAt;
}

QString ReportComputations::dateKey(const QDateTime &time)
{
    const QDate day = time.date();
    return QStringLiteral("%1-%2-%3")
        .arg(day.year(), 4, 10, QLatin1Char('0'))
        .arg(day.month(), 2, 10, QLatin1Char('0'))
        .arg(day.day(), 2, 10, QLatin1Char('0'));
}

QString ReportComputations::isoText(const QDateTime &time)
{
    const QString fields = time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    return time.timeSpec() == Qt::UTC ? fields + QLatin1Char('Z') : fields;
}

QString ReportComputations::rangeStartText(const QDate &from)
{
    return from.toString(QStringLiteral("yyyy-MM-dd"));
}

QString ReportComputations::rangeEndText(const QDate &to)
{
    return to.addDays(1).toString(QStringLiteral("yyyy-MM-dd"));
}

QList<Transaction> ReportComputations::inRange(
    const QList<Transaction> &sales, const QDate &from, const QDate &to, const QStringList &statuses)
{
    const QDateTime start = rangeStart(from);
    const QDateTime end = rangeEnd(to);
    QList<Transaction> kept;
    for (const Transaction &sale : sales) {
        if (inRange(sale, start, end, statuses))
            kept.append(sale);
    }
    return kept;
}

bool ReportComputations::inRange(
    const Transaction &sale, const QDateTime &start, const QDateTime &end, const QStringList &statuses)
{
    const QDateTime time = saleTime(sale);
    return time >= start && time < end && statuses.contains(sale.status);
}

QDateTime ReportComputations::rangeStart(const QDate &from)
{
    return from.startOfDay();
}

QDateTime ReportComputations::rangeEnd(const QDate &to)
{
    return to.addDays(1).startOfDay();
}

QVariantMap ReportComputations::products(
    const SaleWalk &completed, const QHash<QString, QString> &categoryByProductName, std::optional<int> limit)
{
    ReportGroups groups;
    completed.each([&](const Transaction &sale) {
        for (const SaleTakings::KeptLine &kept : SaleTakings::keptLines(sale)) {
            const TransactionItem &line = *kept.line;
            QVariantMap &row = groups.at(line.productName,
                { { QStringLiteral("product_name"), line.productName },
                    { QStringLiteral("category_name"),
                        categoryByProductName.value(line.productName, QStringLiteral("-")) },
                    { QStringLiteral("total_qty"), 0.0 }, { QStringLiteral("total_revenue"), 0.0 },
                    { QStringLiteral("avg_price"), 0.0 } });
            addTo(row, QStringLiteral("total_qty"), kept.quantity);
            addTo(row, QStringLiteral("total_revenue"), kept.total);
        }
    });
    QList<QVariantMap> &rows = groups.rows();
    for (QVariantMap &row : rows) {
        const double qty = row.value(QStringLiteral("total_qty")).toDouble();
        row[QStringLiteral("avg_price")] = qty > 0 ? row.value(QStringLiteral("total_revenue")).toDouble() / qty : 0.0;
    }
    sortDescending(rows, QStringLiteral("total_revenue"));
    if (limit && rows.size() > *limit)
        rows.resize(std::max(0, *limit));
    return { { QStringLiteral("products"), asList(rows) } };
}

QVariantMap ReportComputations::category(
    const SaleWalk &completed, const QHash<QString, QString> &categoryByProductName)
{
    ReportGroups groups;
    const QVariantList productRows
        = ReportComputations::products(completed, categoryByProductName).value(QStringLiteral("products")).toList();
    for (const QVariant &item : productRows) {
        const QVariantMap product = item.toMap();
        const QVariant name = product.value(QStringLiteral("category_name"));
        const QString key = isAbsent(name) ? QStringLiteral("-") : name.toString();
        QVariantMap &row = groups.at(key,
            { { QStringLiteral("category"), key }, { QStringLiteral("qty"), 0.0 },
                { QStringLiteral("revenue"), 0.0 } });
        addTo(row, QStringLiteral("qty"), product.value(QStringLiteral("total_qty")).toDouble());
        addTo(row, QStringLiteral("revenue"), product.value(QStringLiteral("total_revenue")).toDouble());
    }
    QList<QVariantMap> &rows = groups.rows();
    sortDescending(rows, QStringLiteral("revenue"));
    return { { QStringLiteral("items"), asList(rows) },
        { QStringLiteral("total"), sumOf(rows, QStringLiteral("revenue")) } };
}

Result<QVariantMap> ReportComputations::extras(const SaleWalk &completed)
{
    ReportGroups groups;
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
                if ((!isAbsent(qtyValue) && !isNumber(qtyValue)) || (!isAbsent(priceValue) && !isNumber(priceValue))) {
                    notANumber
                        = QStringLiteral("Ekstra \"%1\" pada transaksi %2 berisi jumlah atau harga yang bukan angka")
                              .arg(name, sale.orderNumber);
                    return;
                }
                const double qty = isAbsent(qtyValue) ? kept.quantity : qtyValue.toDouble() * share;
                const double price = isAbsent(priceValue) ? 0.0 : priceValue.toDouble();
                QVariantMap &row = groups.at(name,
                    { { QStringLiteral("name"), name }, { QStringLiteral("qty"), 0.0 },
                        { QStringLiteral("revenue"), 0.0 } });
                addTo(row, QStringLiteral("qty"), qty);
                addTo(row, QStringLiteral("revenue"), qty * price);
            }
        }
    });
    if (notANumber)
        return Result<QVariantMap>::failure(*notANumber);
    QList<QVariantMap> &rows = groups.rows();
    sortDescending(rows, QStringLiteral("revenue"));
    return QVariantMap { { QStringLiteral("items"), asList(rows) },
        { QStringLiteral("total_revenue"), sumOf(rows, QStringLiteral("revenue")) } };
}

QVariantMap ReportComputations::perCashier(const SaleWalk &completed)
{
    ReportGroups groups;
    completed.each([&](const Transaction &sale) {
        const QString name = sale.cashierName.isEmpty() ? QStringLiteral("Kasir") : sale.cashierName;
        QVariantMap &row = groups.at(name,
            { { QStringLiteral("cashier_name"), name }, { QStringLiteral("tx_count"), 0 },
                { QStringLiteral("total_revenue"), 0.0 }, { QStringLiteral("avg_tx"), 0.0 } });
        if (countsAsSale(sale))
            countIn(row, QStringLiteral("tx_count"));
        addTo(row, QStringLiteral("total_revenue"), SaleTakings::kept(sale));
    });
    QList<QVariantMap> &rows = groups.rows();
    for (QVariantMap &row : rows) {
        const int count = row.value(QStringLiteral("tx_count")).toInt();
        row[QStringLiteral("avg_tx")] = count < 1 ? 0.0 : row.value(QStringLiteral("total_revenue")).toDouble() / count;
    }
    sortDescending(rows, QStringLiteral("total_revenue"));
    return { { QStringLiteral("items"), asList(rows) },
        { QStringLiteral("total"), sumOf(rows, QStringLiteral("total_revenue")) } };
}

QVariantMap ReportComputations::daily(const SaleWalk &completed)
{
    ReportGroups groups;
    completed.each([&](const Transaction &sale) {
        const QString day = dateKey(saleTime(sale));
        QVariantMap &row = groups.at(day,
            { { QStringLiteral("date"), day }, { QStringLiteral("orders"), 0 }, { QStringLiteral("revenue"), 0.0 },
                { QStringLiteral("discount"), 0.0 } });
        if (countsAsSale(sale))
            countIn(row, QStringLiteral("orders"));
        addTo(row, QStringLiteral("revenue"), SaleTakings::kept(sale));
        addTo(row, QStringLiteral("discount"), sale.discount);
    });
    QList<QVariantMap> &rows = groups.rows();
    std::stable_sort(rows.begin(), rows.end(), [](const QVariantMap &a, const QVariantMap &b) {
        return a.value(QStringLiteral("date")).toString() > b.value(QStringLiteral("date")).toString();
    });
    return { { QStringLiteral("items"), asList(rows) },
        { QStringLiteral("total"), sumOf(rows, QStringLiteral("revenue")) } };
}

QVariantMap ReportComputations::orderType(const SaleWalk &completed)
{
    ReportGroups groups;
    completed.each([&](const Transaction &sale) {
        QVariantMap &row = groups.at(sale.orderType,
            { { QStringLiteral("order_type"), sale.orderType }, { QStringLiteral("count"), 0 },
                { QStringLiteral("total"), 0.0 } });
        if (countsAsSale(sale))
            countIn(row, QStringLiteral("count"));
        addTo(row, QStringLiteral("total"), SaleTakings::kept(sale));
    });
    QList<QVariantMap> &rows = groups.rows();
    sortDescending(rows, QStringLiteral("total"));
    return { { QStringLiteral("items"), asList(rows) },
        { QStringLiteral("total"), sumOf(rows, QStringLiteral("total")) } };
}

QList<double> ReportComputations::mdrShares(const Transaction &sale)
{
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
    if (charged.isEmpty()) {
        charged.resize(sale.payments.size());
        std::iota(charged.begin(), charged.end(), 0);
    }
    double base = 0;
    for (int i : charged)
        base += sale.payments[i].amount;
    double given = 0;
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
    ReportGroups groups;
    double totalMdr = 0;
    completed.each([&](const Transaction &sale) {
        totalMdr += sale.mdrAmount;
        const QList<double> shares = mdrShares(sale);
        const QList<double> kept = SaleTakings::keptShares(sale);
        for (int i = 0; i < sale.payments.size(); ++i) {
            const Payment &payment = sale.payments[i];
            const QString name = paymentGroup(payment);
            QVariantMap &row = groups.at(name,
                { { QStringLiteral("method_name"), name }, { QStringLiteral("count"), 0 },
                    { QStringLiteral("total"), 0.0 }, { QStringLiteral("mdr_amount"), 0.0 } });
            countIn(row, QStringLiteral("count"));
            addTo(row, QStringLiteral("total"), kept[i]);
            addTo(row, QStringLiteral("mdr_amount"), shares[i]);
        }
    });
    QList<QVariantMap> &rows = groups.rows();
    sortDescending(rows, QStringLiteral("total"));
    return { { QStringLiteral("payments"), asList(rows) },
        { QStringLiteral("total"), sumOf(rows, QStringLiteral("total")) }, { QStringLiteral("total_mdr"), totalMdr } };
}

QVariantMap ReportComputations::voidRefund(const SaleWalk &voidedOrRefunded)
{
    QList<TimedRow> listed;
    voidedOrRefunded.each([&listed](const Transaction &sale) {
        // A refund row shows what was given back: all of a partly refunded
        // sale's total never left the till.
        TimedRow entry { saleTime(sale), {}, sale.grandTotal, 1, sale.status == kVoided };
        if (!entry.voided) {
            const SaleTakings::RefundCount refunds = SaleTakings::refundsOf(sale);
            // The rest of a bill: its refund is listed on the goods row.
            if (refunds.count == 0)
                return;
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

QVariantMap ReportComputations::rounding(const SaleWalk &completed)
{
    QList<TimedRow> listed;
    completed.each([&listed](const Transaction &sale) {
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
    for (const TimedRow &entry : listed) {
        total += entry.amount;
        rows.append(entry.row);
    }
    return { { QStringLiteral("items"), rows }, { QStringLiteral("total"), total } };
}

QVariantMap ReportComputations::points(const SaleWalk &completed, int64_t activePoints)
{
    QList<QVariantMap> rows;
    int64_t earned = 0;
    int64_t redeemed = 0;
    completed.each([&](const Transaction &sale) {
        const QString customer = sale.customerName.value_or(QStringLiteral("Pelanggan"));
        const QString time = isoText(saleTime(sale));
        if (sale.pointsEarned > 0) {
            earned += sale.pointsEarned;
            rows.append({ { QStringLiteral("customer_name"), customer },
                { QStringLiteral("type"), QStringLiteral("Diperoleh") },
                { QStringLiteral("points"), sale.pointsEarned }, { QStringLiteral("created_at"), time } });
        }
        if (sale.pointsRedeemed > 0) {
            redeemed += sale.pointsRedeemed;
            rows.append(
                { { QStringLiteral("customer_name"), customer }, { QStringLiteral("type"), QStringLiteral("Ditukar") },
                    { QStringLiteral("points"), sale.pointsRedeemed }, { QStringLiteral("created_at"), time } });
        }
    });
    std::stable_sort(rows.begin(), rows.end(), [](const QVariantMap &a, const QVariantMap &b) {
        return a.value(QStringLiteral("created_at")).toString() > b.value(QStringLiteral("created_at")).toString();
    });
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
        if (!isAbsent(amount) && !isNumber(amount))
            return Result<QVariantMap>::failure(
                QStringLiteral("Nominal kas kasir bukan angka: %1").arg(amount.toString().left(40)));
        const QString type = entry.value(QStringLiteral("type")).toString();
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

QVariantMap ReportComputations::summary(const SaleWalk &sales)
{
    double revenue = 0;
    double discount = 0;
    double cash = 0;
    double nonCash = 0;
    int completedCount = 0;
    int voidCount = 0;
    int refundCount = 0;
    ReportGroups methods;
    ReportGroups lines;
    ReportGroups days;
    sales.each([&](const Transaction &sale) {
        if (sale.status == kVoided) {
            ++voidCount;
            return;
        }
        refundCount += SaleTakings::refundsOf(sale).count;
        if (!SaleTakings::keptMoney(sale.status))
            return;
        const double kept = SaleTakings::kept(sale);
        if (countsAsSale(sale))
            ++completedCount;
        revenue += kept;
        discount += sale.discount;
        const QString day = dateKey(saleTime(sale));
        addTo(days.at(day, { { QStringLiteral("date"), day }, { QStringLiteral("revenue"), 0.0 } }),
            QStringLiteral("revenue"), kept);
        const QList<double> shares = SaleTakings::keptShares(sale);
        for (int i = 0; i < sale.payments.size(); ++i) {
            const Payment &payment = sale.payments[i];
            const QString name = paymentGroup(payment);
            addTo(methods.at(name, { { QStringLiteral("method_name"), name }, { QStringLiteral("total"), 0.0 } }),
                QStringLiteral("total"), shares[i]);
            // Only the exact key counts as cash here: the summary's split.
            if (payment.method == QLatin1String("cash"))
                cash += shares[i];
            else
                nonCash += shares[i];
        }
        for (const SaleTakings::KeptLine &line : SaleTakings::keptLines(sale)) {
            QVariantMap &row = lines.at(line.line->productName,
                { { QStringLiteral("product_name"), line.line->productName }, { QStringLiteral("qty"), 0.0 },
                    { QStringLiteral("revenue"), 0.0 } });
            addTo(row, QStringLiteral("qty"), line.quantity);
            addTo(row, QStringLiteral("revenue"), line.total);
        }
    });
    QList<QVariantMap> &top = lines.rows();
    sortDescending(top, QStringLiteral("revenue"));
    if (top.size() > 10)
        top.resize(10);
    QList<QVariantMap> &chart = days.rows();
    std::stable_sort(chart.begin(), chart.end(), [](const QVariantMap &a, const QVariantMap &b) {
        return a.value(QStringLiteral("date")).toString() < b.value(QStringLiteral("date")).toString();
    });
    const QVariantMap kpi { { QStringLiteral("revenue"), revenue }, { QStringLiteral("transactions"), completedCount },
        { QStringLiteral("avg_per_tx"), completedCount > 0 ? revenue / completedCount : 0.0 },
        { QStringLiteral("discount"), discount }, { QStringLiteral("total_cash"), cash },
        { QStringLiteral("total_non_cash"), nonCash }, { QStringLiteral("void_count"), voidCount },
        { QStringLiteral("refund_count"), refundCount } };
    return { { QStringLiteral("kpi"), kpi }, { QStringLiteral("payments"), asList(methods.rows()) },
        { QStringLiteral("top_products"), asList(top) }, { QStringLiteral("daily_chart"), asList(chart) } };
}
