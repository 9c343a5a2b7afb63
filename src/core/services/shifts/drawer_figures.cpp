/*
 * Sums the drawer page's sales and cash entries and judges whether the estimated cash is low.
 * summarize() folds sale rows into one running split, while entriesFrom() checks stored entries
 * before movements() and refundedTotal() add them up. effectOf() is the single place that decides
 * which entry types move cash. The resulting sums feed estimate(), whose value lowCash() compares
 * with the minimum.
 */
#include "services/shifts/drawer_figures.h"

#include "models/drawer_cash.h"
#include "services/shifts/bill_rest.h"
#include "store/sales/paid_sale.h"
#include "utils/currency_formatter.h"
#include "utils/iso_time.h"

namespace DrawerRules {

DrawerFigures summarize(const QList<SalesFiguresStore::Row> &rows)
{
    DrawerFigures figures;
    for (const SalesFiguresStore::Row &row : rows) {
        const bool refunded = PaidSale::isRefunded(row.status);
        // The part of a bill holds the whole bill's total while its payments
        // settled only what it took: the sale adds what the split counted.
        const double before = figures.split.cash + figures.split.nonCash();
        // drawer() adds the row's shares to the running split, so the growth since `before` is
        // this sale's part: a split going from 100,000 to 130,000 adds 30,000 to sales.
        PaymentSplit::drawer(PaymentSplit::saleOf(row, refunded), figures.split);
        figures.sales += figures.split.cash + figures.split.nonCash() - before;
        // Discount and tax are added for refunded and rest rows too; the count below is what
        // leaves those out. An absent value adds 0.
        figures.discount += row.discount.value_or(0);
        figures.tax += row.tax.value_or(0);
        if (!refunded && !BillRest::isRestRow(row.items))
            ++figures.count;
    }
    return figures;
}

Result<QList<CashEntry>> entriesFrom(const QList<CashEntryStore::Entry> &rows)
{
    QList<CashEntry> entries;
    entries.reserve(rows.size());
    for (const CashEntryStore::Entry &row : rows) {
        // Checked before the dereferences below. Returning the error here discards the entries
        // already gathered, so a caller never gets a partial list.
        if (!row.type || !row.notes || !row.amount)
            return Error { QStringLiteral("cash entry %1 has a missing field").arg(row.id) };
        const QDateTime createdAt = IsoTime::parse(row.createdAt);
        if (!createdAt.isValid())
            return Error { QStringLiteral("cash entry %1 has an unreadable time: %2").arg(row.id, row.createdAt) };
        entries.append({ row.id, createdAt, *row.type, *row.amount, *row.notes });
    }
    return entries;
}

EntryEffect effectOf(const QString &type)
{
    if (type == QLatin1String("in"))
        return EntryEffect::In;
    if (type == QLatin1String("out"))
        return EntryEffect::Out;
    // The match is exact and case-sensitive, so "In" or an unknown type moves no cash.
    return EntryEffect::NotCounted;
}

CashMovements movements(const QList<CashEntry> &entries)
{
    CashMovements sums;
    for (const CashEntry &entry : entries) {
        switch (effectOf(entry.type)) {
        case EntryEffect::In:
            sums.in += entry.amount;
            break;
        case EntryEffect::Out:
            sums.out += entry.amount;
            break;
        case EntryEffect::NotCounted:
            break;
        }
    }
    return sums;
}

double refundedTotal(const QList<CashEntry> &entries)
{
    double total = 0;
    for (const CashEntry &entry : entries) {
        // These entries fall under NotCounted in movements(), so their amounts appear here without
        // also entering the cash sums.
        if (entry.type == QLatin1String("refund"))
            total += entry.amount;
    }
    return total;
}

double estimate(double openingCash, double cashSales, const CashMovements &movements)
{
    return DrawerCash::expected(openingCash, cashSales, movements.in, movements.out);
}

LowCash lowCash(double estimate, double minimum)
{
    // A minimum of 0 or less switches the warning off, even for a negative estimate. With a
    // minimum of 100,000, an estimate of 100,000 gives None, 40,000 gives Low, and 0 or -5,000
    // gives Empty.
    if (minimum <= 0 || estimate >= minimum)
        return LowCash::None;
    return estimate > 0 ? LowCash::Low : LowCash::Empty;
}

QString lowCashTitle(LowCash level)
{
    switch (level) {
    case LowCash::Low:
        return QStringLiteral("Saldo Kas Rendah");
    case LowCash::Empty:
        return QStringLiteral("Saldo Kas Habis!");
    case LowCash::None:
        break;
    }
    return {};
}

QString lowCashDetail(double estimate, double minimum)
{
    // Passing both texts to one arg() call fills the places in a single pass, so nothing inside
    // the first amount can be taken for a place marker.
    return QStringLiteral("Estimasi kas %1 mendekati batas minimum %2")
        .arg(CurrencyFormatter::format(estimate), CurrencyFormatter::format(minimum));
}

} // namespace DrawerRules
