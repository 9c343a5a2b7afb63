#pragma once

#include "services/shifts/payment_split.h"
#include "store/sales/cash_entry_store.h"
#include "store/sales/sales_figures_store.h"
#include "utils/result.h"

#include <QDateTime>
#include <QList>
#include <QString>

// One cash entry as the drawer page lists it.
struct CashEntry
{
    QString id;
    QDateTime createdAt;
    QString type;
    double amount = 0;
    QString notes;
};

// The drawer page's sales recap of the running shift, counted as the
// closing counts it: every paid or refunded sale with what its payments
// settled (change left out), so a refund's cash leaves the estimate once,
// through the refund's "out" entry, and the estimate equals the closing's.
// What the refunds gave back is shown beside the sales, from their
// "refund" records (refundedTotal()).
//   bill 73,700 paid 30,000 cash (its first part) + 43,700 QRIS (its rest):
//   one sale, 73,700; a sale of 213,000 with 24,000 refunded: one sale,
//   213,000, and 24,000 refunded.
struct DrawerFigures
{
    // Bills, each once: not the rows paying a bill's rest, not refunded ones.
    int count = 0;
    // What the sales' payments settled: split.cash + split.nonCash().
    double sales = 0;
    double discount = 0;
    double tax = 0;
    PaymentSplit::Shares split;
};

namespace DrawerRules {

// The figures of the selected sales, split by the drawer's variant.
DrawerFigures summarize(const QList<SalesFiguresStore::Row> &rows);

// Entries as the page holds them; a row without its id, type, notes, amount
// or a readable time fails the whole list, so the page keeps what it showed.
Result<QList<CashEntry>> entriesFrom(const QList<CashEntryStore::Entry> &rows);

// How an entry counts in the drawer: "in" adds, "out" takes away (a
// refund's cash share among them), anything else ("refund" records, which
// repeat a refund's whole amount beside its "out") counts in neither sum and
// is listed as not counted, so the list adds up to the summary.
enum class EntryEffect { In, Out, NotCounted };
EntryEffect effectOf(const QString &type);

struct CashMovements
{
    double in = 0;
    double out = 0;
};
CashMovements movements(const QList<CashEntry> &entries);
// What the refunds gave back, cash or not: their "refund" records.
double refundedTotal(const QList<CashEntry> &entries);
// Opening cash + cash sales + cash in - cash out, in whole rupiah as the
// closing states it (DrawerCash).
double estimate(double openingCash, double cashSales, const CashMovements &movements);

enum class LowCash { None, Low, Empty };
// Below a minimum above 0 (equal is not below): Low while the estimate is
// above 0, Empty from 0 down.
LowCash lowCash(double estimate, double minimum);
QString lowCashTitle(LowCash level);
// "Estimasi kas Rp 650.000 mendekati batas minimum Rp 700.000"
QString lowCashDetail(double estimate, double minimum);

} // namespace DrawerRules
