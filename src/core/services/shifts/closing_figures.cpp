#include "services/shifts/closing_figures.h"

#include "services/shifts/bill_rest.h"
#include "services/shifts/closing_lines.h"
#include "services/shifts/product_tally.h"
#include "store/sales/paid_sale.h"
#include "store/sales/sale_takings.h"
#include "utils/iso_time.h"
#include "utils/json_util.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using ClosingTally = ProductTally<ClosingFigures::Product>;

// A stored quantity or price as the whole number the figures count, held
// to the int range as the catalogue loader holds stock: a corrupt row
// (1e308, infinity) must not make the conversion undefined.
qint64 closingWhole(double value)
{
    if (std::isnan(value))
        return 0;
    return qint64(std::clamp(
        std::trunc(value), double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

void addExtra(ClosingFigures::Product &product, const QString &name, qint64 qty)
{
    for (auto &[extra, sum] : product.extras) {
        if (extra == name) {
            sum += qty;
            return;
        }
    }
    product.extras.append({ name, qty });
}

// `countSold`: the units also count in itemsSold (a sale not refunded in
// full); `refund`: the lines are given back, so no extras are kept.
void tallyItems(const QByteArray &itemsJson, bool refund, bool countSold, ClosingFigures &figures, ClosingTally &tally)
{
    const std::optional<QList<ClosingLines::Line>> lines = ClosingLines::read(itemsJson);
    if (!lines)
        return;
    for (const ClosingLines::Line &line : *lines) {
        const qint64 qty = closingWhole(line.quantity);
        const qint64 price = closingWhole(line.price);
        ClosingFigures::Product &product = tally.entry(line.name);
        product.qty += qty;
        // Within the range one line fits; a sum of such lines stops at the
        // end of the range rather than wrapping.
        if (__builtin_add_overflow(product.total, qty * price, &product.total))
            product.total = qty * price > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
        if (refund)
            continue;
        if (countSold)
            figures.itemsSold += qty;
        for (const QString &extra : line.extras)
            addExtra(product, extra, qty);
    }
}

} // namespace

namespace ClosingFiguresRules {

bool isBillRemainder(const OrderedJson &line)
{
    for (const char *key : { "productId", "product_id" }) {
        const auto id = line.find(key);
        if (id != line.end() && id->is_string())
            return QString::fromStdString(id->get<std::string>()).startsWith(SaleTakings::kRemainderPrefix);
    }
    return false;
}

OrderedJson lineExtras(const OrderedJson &line)
{
    const auto found = line.find("extras");
    if (found == line.end())
        return OrderedJson::array();
    if (found->is_array())
        return *found;
    if (found->is_string()) {
        const Result<OrderedJson> parsed = JsonUtil::parse(QByteArray::fromStdString(found->get<std::string>()));
        if (parsed && parsed->is_array())
            return *parsed;
    }
    return OrderedJson::array();
}

ClosingFigures compute(const QList<SalesFiguresStore::Row> &sales, const QList<CashEntryStore::Entry> &entries,
    const PaymentMethodNames &names)
{
    ClosingFigures figures;
    figures.totalTransactions = int(sales.size());
    ClosingTally sold;
    ClosingTally refunded;
    for (const SalesFiguresStore::Row &row : sales) {
        // A row paying a bill's rest, paid or still owed, adds money, not a
        // sale: its bill was counted by its first part.
        const bool rest = BillRest::isRestRow(row.items);
        if (rest)
            --figures.totalTransactions;
        if (PaidSale::isHeld(row.status)) {
            ++figures.unpaidCount;
            continue;
        }
        const bool isRefund = PaidSale::isRefunded(row.status);
        if (!isRefund && !PaidSale::keepsMoney(row.status))
            continue;
        if (!rest && !isRefund)
            ++figures.completedCount;
        figures.totalTax += row.tax.value_or(0);
        figures.totalServiceCharge += row.serviceCharge.value_or(0);
        figures.totalRounding += row.roundingAmount.value_or(0);
        figures.totalDiscount += row.discount.value_or(0);
        PaymentSplit::closing(PaymentSplit::saleOf(row, isRefund, &names), figures.sales);
        // Every unit sold in the shift, refunded later or not; what went
        // back is listed from the refunds themselves.
        tallyItems(row.items.value_or(QByteArray("[]")), false, !isRefund, figures, sold);
    }

    // The refunds' own entries carry every refund, full or partial, cash or
    // not, with the units it gave back.
    for (const CashEntryStore::Entry &entry : entries) {
        const double amount = entry.amount.value_or(0);
        if (entry.type == QLatin1String("in")) {
            figures.cashIn += amount;
        } else if (entry.type == QLatin1String("out")) {
            figures.cashOut += amount;
            figures.cashOutEntries.append({ entry.notes.value_or(QString()), amount });
        } else if (entry.type == QLatin1String("refund")) {
            figures.refundedTotal += amount;
            if (entry.refundItems)
                tallyItems(entry.refundItems->toUtf8(), true, false, figures, refunded);
        }
    }
    figures.productSales = std::move(sold).sorted();
    figures.refundedProducts = std::move(refunded).sorted();
    return figures;
}

QString periodStart(const std::optional<QDateTime> &shiftStart, const QDateTime &now)
{
    if (shiftStart)
        return IsoTime::toLocalIso(*shiftStart);
    return IsoTime::toLocalIso(QDateTime(now.date(), QTime(0, 0), Qt::LocalTime));
}

} // namespace ClosingFiguresRules
