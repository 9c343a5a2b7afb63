/*
 * Recomputes a stored shift's sales from its rows and cash entries, once as a short breakdown and
 * once as a full closing report. Both walks sort rows alike: held rows are counted as unpaid and
 * skipped, rows neither refunded nor keeping money are dropped, and the rest feed one
 * PaymentSplit::Shares that is copied out at the end. Refund totals come from the cash entries,
 * not from the sale rows. A change to the row rules must be made in both functions, or the detail
 * and the reprint disagree.
 */
#include "services/shifts/shift_history_rules.h"

#include "models/user.h"
#include "services/shifts/bill_rest.h"
#include "services/shifts/closing_figures.h"
#include "services/shifts/payment_split.h"
#include "services/shifts/product_tally.h"
#include "store/sales/paid_sale.h"
#include "utils/iso_time.h"
#include "utils/json_util.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace {

// A refund's "refund" records: what it gave back, never drawer cash.
double refundsIn(const QList<CashEntryStore::Entry> &entries)
{
    double total = 0;
    for (const CashEntryStore::Entry &entry : entries) {
        if (entry.type == QLatin1String("refund"))
            total += entry.amount.value_or(0);
    }
    return total;
}

struct ReprintProduct
{
    QString name;
    double qty = 0;
    qint64 total = 0;
    QList<std::pair<QString, double>> extras;
};

using ReprintTally = ProductTally<ReprintProduct>;

// A line whose name, quantity or price has the wrong type ends the sale's
// lines (those before it stay); absent ones take "Unknown", 1 and 0.
void tallyReprintItems(const QByteArray &itemsText, bool refunded, ReprintTally &tally)
{
    // Text that does not parse, or parses to something other than a list, adds nothing to the
    // tally.
    const Result<OrderedJson> items = JsonUtil::parse(itemsText);
    if (!items || !items->is_array())
        return;
    for (const OrderedJson &line : *items) {
        if (!line.is_object())
            return;
        // A bill remainder is not a product, so it is passed over without ending the walk.
        if (ClosingFiguresRules::isBillRemainder(line))
            continue;
        QString name = QStringLiteral("Unknown");
        const auto nameField = line.find("productName");
        // A name of another type is kept as its JSON text, so the number 12 is listed as "12".
        if (nameField != line.end() && !nameField->is_null())
            name = nameField->is_string() ? QString::fromStdString(nameField->get<std::string>())
                                          : QString::fromStdString(nameField->dump());
        double qty = 1;
        double price = 0;
        for (const auto &[key, value] : { std::pair { "quantity", &qty }, std::pair { "price", &price } }) {
            const auto field = line.find(key);
            if (field == line.end() || field->is_null())
                continue;
            if (!field->is_number())
                return;
            *value = field->get<double>();
        }
        // Reached only after both numbers were accepted, so a line with a wrong type leaves no
        // empty product behind.
        ReprintProduct &product = tally.entry(name);
        product.qty += qty;
        // Truncation is per line, not on the sum: two lines of 1.5 @ 7 add 10 each and give 20,
        // not 21.
        product.total += qint64(std::trunc(qty * price));
        if (refunded)
            continue;
        for (const OrderedJson &extra : ClosingFiguresRules::lineExtras(line)) {
            if (!extra.is_object())
                continue;
            const auto extraName = extra.find("name");
            if (extraName == extra.end() || !extraName->is_string() || extraName->get<std::string>().empty())
                continue;
            const QString text = QString::fromStdString(extraName->get<std::string>());
            auto known = std::find_if(product.extras.begin(), product.extras.end(),
                [&text](const std::pair<QString, double> &e) { return e.first == text; });
            // An extra counts once per unit of its line: a line of 2 and a later line of 3 with
            // the same extra give 5.
            if (known == product.extras.end())
                product.extras.append({ text, qty });
            else
                known->second += qty;
        }
    }
}

} // namespace

namespace ShiftHistoryRules {

std::optional<QString> cashierFilter(const std::optional<User> &user)
{
    if (user && (user->role == UserRoles::Owner || user->role == UserRoles::Manager))
        return std::nullopt;
    // Without a user the result still holds a value, so a missing sign-in is not mistaken for the
    // unfiltered list of owners and managers.
    return user ? user->name : QString();
}

QString dayFilter(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

bool isActive(const ShiftRecord &shift)
{
    return shift.status == QStringLiteral("open");
}

QString durationText(const QDateTime &start, const QDateTime &end)
{
    // The division drops the odd seconds: 7530 seconds give 125 minutes, shown as "2j 5m".
    const qint64 minutes = start.secsTo(end) / 60;
    return QStringLiteral("%1j %2m").arg(minutes / 60).arg(minutes % 60);
}

QString emptyText(bool daySelected)
{
    return daySelected ? QStringLiteral("Belum ada data shift untuk tanggal ini")
                       : QStringLiteral("Belum ada data shift");
}

Breakdown breakdown(const QList<SalesFiguresStore::Row> &rows, const QList<CashEntryStore::Entry> &entries)
{
    Breakdown result;
    PaymentSplit::Shares split;
    // Reported beside the payment classes and not subtracted from them, because refunded sales
    // still add their payments below.
    result.refund = refundsIn(entries);
    for (const SalesFiguresStore::Row &row : rows) {
        if (PaidSale::isHeld(row.status)) {
            ++result.unpaid;
            continue;
        }
        const bool refunded = PaidSale::isRefunded(row.status);
        // The refund test comes first so that a refunded row stays in whatever keepsMoney() says
        // of its status.
        if (!refunded && !PaidSale::keepsMoney(row.status))
            continue;
        // Only the count leaves out refunded and rest rows; their payments are still split below.
        if (!refunded && !BillRest::isRestRow(row.items))
            ++result.completed;
        PaymentSplit::shiftDetail(PaymentSplit::saleOf(row, refunded), split);
    }
    result.cash = split.cash;
    result.debit = split.debit;
    result.kredit = split.credit;
    result.transfer = split.transfer;
    result.qris = split.qris;
    result.other = split.other;
    return result;
}

QString upperBound(const ShiftRecord &shift, const QDateTime &now)
{
    // A running shift has no end yet, so its range grows with each call.
    return shift.endTime.value_or(IsoTime::toLocalIso(now));
}

ClosingReportInput reprintInput(const ShiftRecord &shift, const QList<SalesFiguresStore::Row> &rows,
    const QList<CashEntryStore::Entry> &entries, const ReprintOptions &options, const QDateTime &now,
    const PaymentMethodNames &names)
{
    ClosingReportInput in;
    PaymentSplit::Shares split;
    ReprintTally sold;
    ReprintTally refundedProducts;
    for (const SalesFiguresStore::Row &row : rows) {
        if (PaidSale::isHeld(row.status)) {
            ++in.unpaidCount;
            continue;
        }
        const bool refunded = PaidSale::isRefunded(row.status);
        if (!refunded && !PaidSale::keepsMoney(row.status))
            continue;
        // Refunded sales are included in these sums, as they are in the payments and the sold
        // products; what went back is reported separately.
        in.tax += row.tax.value_or(0);
        in.service += row.serviceCharge.value_or(0);
        in.rounding += row.roundingAmount.value_or(0);
        PaymentSplit::shiftDetail(PaymentSplit::saleOf(row, refunded, &names), split);
        // Every unit the shift sold; the refunds list what went back.
        if (options.products)
            tallyReprintItems(row.items.value_or(QByteArray("[]")), false, sold);
        // Of five paid rows, one refunded and one paying a bill's rest, three are counted, though
        // all five added their payments above.
        if (!refunded && !BillRest::isRestRow(row.items))
            ++in.transactionCount;
    }
    // Sums the refund amounts in a walk of its own; the loop below takes only the refunded units
    // from those entries, so no amount is added twice.
    in.refundTotal = refundsIn(entries);
    for (const CashEntryStore::Entry &entry : entries) {
        const double amount = entry.amount.value_or(0);
        if (entry.type == QLatin1String("in")) {
            in.cashIn += amount;
        } else if (entry.type == QLatin1String("out")) {
            in.cashOut += amount;
            in.cashOutEntries.append(
                { { QStringLiteral("notes"), entry.notes.value_or(QString()) }, { QStringLiteral("amount"), amount } });
        } else if (entry.type == QLatin1String("refund") && entry.refundItems && options.products) {
            tallyReprintItems(entry.refundItems->toUtf8(), true, refundedProducts);
        }
    }
    in.cashierName = shift.cashierName.value_or(QString());
    // Uses the same `now` the caller passed to upperBound(), so a running shift's report closes
    // where its sales were cut off.
    in.closingTime = shift.endTime ? IsoTime::parse(*shift.endTime) : now;
    in.openingTime = IsoTime::parse(shift.startTime);
    in.amountsByPaymentLabel = split.byLabel;
    in.openingCash = shift.startingCash;
    in.cashSales = split.cash;
    in.debit = split.debit;
    in.credit = split.credit;
    in.transfer = split.transfer;
    in.qris = split.qris;
    in.other = split.other;
    in.showCashOutDetails = options.cashOutDetails;
    in.showExtras = options.extras;
    // With products off both tallies are empty and both fields keep their defaults. With products
    // on, a field is set only when its list has something in it. The tallies are moved from here
    // and must not be used afterwards.
    if (options.products) {
        QList<QVariantMap> soldMaps = ReprintTally::maps(std::move(sold).sorted(), true);
        if (!soldMaps.isEmpty())
            in.soldProducts = std::move(soldMaps);
        QList<QVariantMap> refundedMaps = ReprintTally::maps(std::move(refundedProducts).sorted(), false);
        if (!refundedMaps.isEmpty())
            in.refundedProducts = std::move(refundedMaps);
    }
    in.isCopy = true;
    return in;
}

} // namespace ShiftHistoryRules
