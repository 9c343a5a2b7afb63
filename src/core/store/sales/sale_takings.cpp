#include "store/sales/sale_takings.h"

#include "models/transaction_json.h"
#include "store/sales/paid_sale.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "utils/json_util.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

bool sameProduct(const TransactionItem &line, const TransactionItem &refunded)
{
    const QString id = line.productId.value_or(QString());
    const QString refundedId = refunded.productId.value_or(QString());
    if (!id.isEmpty() && !refundedId.isEmpty() && id != QLatin1String("unknown"))
        return id == refundedId && line.productName == refunded.productName;
    return line.productName == refunded.productName;
}

// The very line sold: everything but the units and their money alike.
bool sameLine(const TransactionItem &line, const TransactionItem &refunded)
{
    TransactionItem a = line;
    TransactionItem b = refunded;
    a.quantity = b.quantity = 0;
    a.total = b.total = 0;
    return a == b;
}

// A bill is paid in a few parts; the bound only guards against a loop of
// links in damaged rows.
constexpr int kTakingsMostParts = 50;

struct BillRow
{
    QString id;
    double grandTotal = 0;
    double settled = 0;
    int pointsEarned = 0;
    int pointsRedeemed = 0;
    // What its payments with the method "cash" settled, and the rest.
    double cash = 0;
    double other() const { return std::max(0.0, settled - cash); }
    // The row as the takings rules read it, and its lines (only a row that
    // may carry the rest of the bill's first row reads them).
    Transaction sale { QString(), QString(), QString(), QString(), QString(), {}, 0, 0, 0, {} };

    void settle()
    {
        settled = SaleTakings::settled(sale);
        cash = std::min(PaidSale::cashSettled(sale.payments, SaleTakings::settleBase(sale)), settled);
    }
};

// What one stored row settled, read as every reader of takings reads it.
BillRow takingsRowOf(const sql::Statement &read, bool withLines)
{
    BillRow bill;
    bill.id = read.text(0);
    bill.grandTotal = read.optReal(1).value_or(0);
    bill.pointsEarned = int(read.optInt64(4).value_or(0));
    bill.pointsRedeemed = int(read.optInt64(5).value_or(0));
    bill.sale.id = bill.id;
    bill.sale.grandTotal = bill.grandTotal;
    bill.sale.payments = TransactionJson::decodePayments(read.optText(2), bill.id);
    bill.sale.status = read.optText(3).value_or(QStringLiteral("completed"));
    if (withLines)
        bill.sale.items = TransactionJson::decodeItems(read.optText(6), bill.id);
    bill.settle();
    return bill;
}

// `amount` shared over rows by their weights in whole rupiah, the last row
// of any weight taking what is left so the parts add up to it; none when
// no row weighs anything.
std::optional<QList<double>> takingsSpread(double amount, const QList<double> &weights)
{
    double all = 0;
    qsizetype last = -1;
    for (qsizetype i = 0; i < weights.size(); ++i) {
        if (weights.at(i) > 0) {
            all += weights.at(i);
            last = i;
        }
    }
    if (last < 0)
        return std::nullopt;
    QList<double> parts(weights.size(), 0.0);
    double given = 0;
    for (qsizetype i = 0; i < last; ++i) {
        if (weights.at(i) <= 0)
            continue;
        parts[i] = std::round(amount * weights.at(i) / all);
        given += parts[i];
    }
    parts[last] = amount - given;
    return parts;
}

// The rows of the bill whose goods row is `saleId`, that row first, each
// with what it settled; just that row when it was paid whole, none when it
// is not stored here. Later parts are found as a refund finds them.
Result<QList<BillRow>> takingsBillRows(sql::Database &db, const QString &saleId)
{
    QList<BillRow> rows;
    sql::Statement first = db.prepare(
        "SELECT id, grandTotal, payments, status, pointsEarned, pointsRedeemed FROM transactions WHERE id = ?");
    first.bindAll(saleId);
    const sql::Step found = first.step();
    if (found == sql::Step::Error)
        return Error { first.errorText() };
    if (found == sql::Step::Done)
        return rows;
    rows.append(takingsRowOf(first, false));
    sql::Statement later
        = db.prepare("SELECT t.id, t.grandTotal, t.payments, t.status, t.pointsEarned, t.pointsRedeemed, t.items "
                     "FROM transaction_rest_lines "
                     "AS rest CROSS JOIN transactions AS t ON t.id = rest.transactionId "
                     "WHERE rest.restOfId = ? ORDER BY t.createdAt, t.id LIMIT 1");
    for (int part = 0; part < kTakingsMostParts; ++part) {
        later.reset();
        later.bindAll(rows.last().id);
        const sql::Step step = later.step();
        if (step == sql::Step::Error)
            return Error { later.errorText() };
        if (step == sql::Step::Done)
            break;
        const BillRow row = takingsRowOf(later, true);
        if (std::any_of(rows.cbegin(), rows.cend(), [&row](const BillRow &r) { return r.id == row.id; }))
            break;
        // Each row's rest is the next row: the part settles its own share.
        rows.last().sale.billRest = SaleTakings::restCarried(row.sale.items, rows.last().id);
        rows.last().settle();
        rows.append(row);
    }
    return rows;
}

// The position of each line a refund entry kept ("line"), -1 where it kept
// none; all -1 when the lines cannot be told apart.
QList<int> refundedLinePositions(const std::optional<QString> &text, qsizetype count)
{
    QList<int> positions(count, -1);
    if (!text)
        return positions;
    const Result<OrderedJson> parsed = JsonUtil::parse(text->toUtf8());
    if (!parsed || !parsed->is_array() || qsizetype(parsed->size()) != count)
        return positions;
    for (qsizetype i = 0; i < count; ++i) {
        const OrderedJson &line = (*parsed)[size_t(i)];
        if (!line.is_object())
            continue;
        const auto at = line.find("line");
        if (at != line.end() && at->is_number_integer() && at->get<int64_t>() >= 0)
            positions[i] = int(std::min<int64_t>(at->get<int64_t>(), std::numeric_limits<int>::max()));
    }
    return positions;
}

// What a sale settled, each of its payments read by `tender`: the grand
// total when it kept no payments, or payments without an applied amount on
// a row that is no part of a bill; else what its payments settled
// (PaidSale) of the grand total, or of its own share of the bill once its
// rest is known.
template <typename Payments, typename ReadTender>
double settledBy(const Payments &payments, double grandTotal, const QString &status,
    const std::optional<double> &billRest, ReadTender tender)
{
    if (payments.empty())
        return grandTotal;
    const bool applied = std::all_of(payments.begin(), payments.end(),
        [&tender](const auto &payment) { return tender(payment).applied.has_value(); });
    if (!applied && status != TransactionStatuses::Partial && !billRest)
        return grandTotal;
    double total = 0;
    PaidSale::eachShare(payments, PaidSale::settleBase(grandTotal, billRest, applied), tender,
        [&total](qsizetype, double share) { total += share; });
    return total;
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
    return settledBy(sale.payments, sale.grandTotal, sale.status, sale.billRest, PaidSale::tenderOf);
}

double settled(std::span<const SaleJsonScanner::Tender> tenders, double grandTotal, const QString &status,
    const std::optional<double> &billRest)
{
    return settledBy(
        tenders, grandTotal, status, billRest, [](const SaleJsonScanner::Tender &tender) { return tender; });
}

double settleBase(const Transaction &sale)
{
    const bool applied = std::all_of(sale.payments.cbegin(), sale.payments.cend(),
        [](const Payment &payment) { return payment.appliedAmount.has_value(); });
    return PaidSale::settleBase(sale.grandTotal, sale.billRest, applied);
}

std::optional<double> restCarried(const QList<TransactionItem> &restLines, const QString &partId)
{
    const QString product = QString(kRemainderPrefix) + partId;
    for (const TransactionItem &line : restLines) {
        if (line.productId == product)
            return line.total;
    }
    return std::nullopt;
}

double kept(const Transaction &sale)
{
    if (!keptMoney(sale.status))
        return 0;
    return std::max(0.0, settled(sale) - sale.refundedAmount);
}

GivenByGroup givenByGroup(double cash, double other, double given, double givenCash)
{
    cash = std::max(cash, 0.0);
    other = std::max(other, 0.0);
    given = std::clamp(given, 0.0, cash + other);
    if (given <= 0)
        return {};
    const double fromCash = std::clamp(givenCash, std::max(0.0, given - other), std::min(cash, given));
    return { fromCash, given - fromCash };
}

double keptOf(double share, double group, double given)
{
    if (group <= 0 || given <= 0)
        return share;
    return share == group ? share - given : share - given * (share / group);
}

QList<double> keptShares(const Transaction &sale)
{
    QList<double> shares = PaidSale::settledShares(sale.payments, settleBase(sale));
    if (!keptMoney(sale.status)) {
        std::fill(shares.begin(), shares.end(), 0.0);
        return shares;
    }
    double all = 0;
    double cash = 0;
    for (qsizetype i = 0; i < shares.size(); ++i) {
        all += shares.at(i);
        if (sale.payments.at(i).method == QLatin1String("cash"))
            cash += shares.at(i);
    }
    const double keptAll = kept(sale);
    const double given = all - keptAll;
    if (all > 0 && given > 0 && sale.refundedAmount > 0) {
        const double other = all - cash;
        const GivenByGroup from = givenByGroup(cash, other, given, sale.refundedCash);
        for (qsizetype i = 0; i < shares.size(); ++i) {
            const bool isCash = sale.payments.at(i).method == QLatin1String("cash");
            shares[i] = keptOf(shares.at(i), isCash ? cash : other, isCash ? from.cash : from.other);
        }
        return shares;
    }
    // Nothing given back, or a row whose payments settled less than it kept
    // (stored before payments kept what they applied): in proportion.
    const double ratio = all > 0 ? keptAll / all : 0.0;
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
    const auto takeFrom = [&](const TransactionItem &refunded, double &left, auto matches) {
        for (int i = 0; i < sale.items.size() && left > 0; ++i) {
            if (isRemainderLine(sale.items[i]) || !matches(sale.items[i], refunded) || units[i] <= 0)
                continue;
            const double taken = std::min(units[i], left);
            units[i] -= taken;
            left -= taken;
        }
    };
    for (const TransactionItem &refunded : sale.refundedItems) {
        double left = refunded.quantity;
        takeFrom(refunded, left, sameLine);
        takeFrom(refunded, left, sameProduct);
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
    sql::Statement read = db.prepare("SELECT sale_id, amount, refund_items, type FROM cash_register_entries "
                                     "WHERE type IN ('refund', 'out') AND sale_id IS NOT NULL AND createdAt >= ?");
    read.bindAll(from);
    QHash<QString, Refunded> recorded;
    // The cash the refunds of a sale took from the drawer, by sale id.
    QHash<QString, double> cashOut;
    sql::Step step = read.step();
    for (; step == sql::Step::Row; step = read.step()) {
        const QString saleId = read.text(0);
        if (read.optText(3) == QStringLiteral("out")) {
            cashOut[saleId] += read.optReal(1).value_or(0);
            continue;
        }
        Refunded &refund = recorded[saleId];
        const double amount = read.optReal(1).value_or(0);
        const std::optional<QString> itemsText = read.optText(2);
        const QList<TransactionItem> items = TransactionJson::decodeItems(itemsText, saleId);
        ++refund.recorded;
        refund.recordedTotal += amount;
        refund.amount += amount;
        refund.items += items;
        refund.itemLines += refundedLinePositions(itemsText, items.size());
    }
    if (step == sql::Step::Error)
        return Result<QHash<QString, Refunded>>::failure(read.errorText());
    read.reset();

    QHash<QString, Refunded> refunds;
    for (auto it = recorded.cbegin(); it != recorded.cend(); ++it) {
        Refunded &named = refunds[it.key()];
        const Result<QList<BillRow>> bill = takingsBillRows(db, it.key());
        if (!bill)
            return bill.error();
        double settledByBill = 0;
        for (const BillRow &row : *bill)
            settledByBill += row.settled;
        const Refunded &refund = it.value();
        named.items = refund.items;
        named.itemLines = refund.itemLines;
        named.recorded = refund.recorded;
        named.recordedTotal = refund.recordedTotal;
        const bool parts = bill->size() > 1 && settledByBill > 0;
        double cash = 0;
        if (const auto taken = cashOut.constFind(it.key()); taken != cashOut.constEnd()) {
            cash = std::clamp(*taken, 0.0, std::max(refund.amount, 0.0));
        } else if (!bill->isEmpty()) {
            // As the refund works it out: a bill in parts over what its rows
            // settled, a sale of one row over its grand total.
            double billCash = 0;
            for (const BillRow &row : *bill)
                billCash += row.cash;
            cash = PaidSale::refundCashShare(refund.amount, billCash, parts ? settledByBill : bill->first().grandTotal);
        }
        if (!parts) {
            named.amount += refund.amount;
            named.cash += cash;
            if (!bill->isEmpty()) {
                named.pointsBack = pointsBack(bill->first().pointsEarned, refund.amount, bill->first().grandTotal);
                named.redeemedBack = pointsBack(bill->first().pointsRedeemed, refund.amount, bill->first().grandTotal);
            }
            continue;
        }
        QList<double> cashWeights;
        QList<double> otherWeights;
        QList<double> settledWeights;
        for (const BillRow &row : *bill) {
            cashWeights.append(row.cash);
            otherWeights.append(row.other());
            settledWeights.append(row.settled);
        }
        std::optional<QList<double>> cashParts = takingsSpread(cash, cashWeights);
        std::optional<QList<double>> otherParts = takingsSpread(refund.amount - cash, otherWeights);
        // A bill whose rows took nothing of a group that gave back: by what each settled.
        if (!cashParts)
            cashParts = takingsSpread(cash, settledWeights);
        if (!otherParts)
            otherParts = takingsSpread(refund.amount - cash, settledWeights);
        // The refund took the bill's points back at once; each row gives up
        // its running share, so the rows add up to what the customer lost.
        int earned = 0;
        int taken = 0;
        int redeemed = 0;
        int returned = 0;
        for (qsizetype i = 0; i < bill->size(); ++i) {
            Refunded &row = refunds[bill->at(i).id];
            const double rowCash = cashParts ? cashParts->at(i) : 0.0;
            row.cash += rowCash;
            row.amount += rowCash + (otherParts ? otherParts->at(i) : 0.0);
            earned += bill->at(i).pointsEarned;
            const int upToHere = pointsBack(earned, refund.amount, settledByBill);
            row.pointsBack += upToHere - taken;
            taken = upToHere;
            redeemed += bill->at(i).pointsRedeemed;
            const int returnedUpToHere = pointsBack(redeemed, refund.amount, settledByBill);
            row.redeemedBack += returnedUpToHere - returned;
            returned = returnedUpToHere;
        }
    }
    const Result<QHash<QString, double>> rests = billRestsSince(db, from);
    if (!rests)
        return rests.error();
    for (auto it = rests->cbegin(); it != rests->cend(); ++it)
        refunds[it.key()].billRest = it.value();
    return refunds;
}

Result<QHash<QString, double>> billRestsSince(sql::Database &db, const QString &from)
{
    // Few rows ever carry a rest, so their links are read whole; the first
    // row made for a part is its rest.
    sql::Statement read = db.prepare("SELECT link.restOfId, rest.items FROM transaction_rest_lines AS link "
                                     "CROSS JOIN transactions AS rest ON rest.id = link.transactionId "
                                     "WHERE rest.createdAt >= ? ORDER BY rest.createdAt, rest.id");
    read.bindAll(from);
    QHash<QString, double> rests;
    sql::Step step = read.step();
    for (; step == sql::Step::Row; step = read.step()) {
        const QString part = read.text(0);
        if (rests.contains(part))
            continue;
        const QList<TransactionItem> lines = TransactionJson::decodeItems(read.optText(1), part);
        if (const std::optional<double> carried = restCarried(lines, part))
            rests.insert(part, *carried);
    }
    if (step == sql::Step::Error)
        return Result<QHash<QString, double>>::failure(read.errorText());
    return rests;
}

int pointsBack(int earned, double refunded, double billTotal)
{
    const double part = billTotal > 0 ? std::clamp(refunded / billTotal, 0.0, 1.0) : 1.0;
    return int(std::round(earned * part));
}

void applyRefunds(Transaction &sale, const QHash<QString, Refunded> &refunds)
{
    const auto found = refunds.constFind(sale.id);
    if (found == refunds.constEnd())
        return;
    sale.refundedAmount = found->amount;
    sale.refundedCash = found->cash;
    sale.recordedRefunds = found->recorded;
    sale.recordedRefundTotal = found->recordedTotal;
    sale.pointsTakenBack = found->pointsBack;
    sale.redeemedPointsReturned = found->redeemedBack;
    sale.billRest = found->billRest;
    sale.refundedItems.clear();
    for (qsizetype i = 0; i < found->items.size(); ++i) {
        const TransactionItem &given = found->items.at(i);
        const int at = i < found->itemLines.size() ? found->itemLines.at(i) : -1;
        // The line the entry names, when it is still the line of that name:
        // its options, notes and price come with it.
        if (at >= 0 && at < sale.items.size() && sale.items.at(at).productName == given.productName) {
            TransactionItem line = sale.items.at(at);
            line.total = line.quantity > 0 ? line.total * given.quantity / line.quantity : 0;
            line.quantity = given.quantity;
            sale.refundedItems.append(line);
        } else {
            sale.refundedItems.append(given);
        }
    }
}

RefundCount refundsOf(const Transaction &sale)
{
    if (sale.recordedRefunds > 0)
        return { sale.recordedRefunds, sale.recordedRefundTotal };
    const QString status = PaidSale::normalStatus(sale.status);
    const bool refunded = status == QLatin1String("refunded");
    if ((!refunded && status != QLatin1String("partial_refund")) || carriesBillRemainder(sale))
        return {};
    return { 1, refunded ? settled(sale) : 0.0 };
}

} // namespace SaleTakings
