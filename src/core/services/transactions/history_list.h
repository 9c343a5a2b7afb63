#pragma once

#include "models/transaction.h"

#include <QList>
#include <QString>

#include <utility>

// What the history list shows of the filtered sales, computed once per
// (load, filters) rather than on every repaint: the totals strip, the shift
// cards with their split-payment folds, and the texts of a row. The sales
// shown are given as indexes into the loaded list, which is never copied.
namespace HistoryList {

// What the sales shown kept, read as every report reads it (SaleTakings):
// each payment's share of what its sale kept (change left out, refunds
// taken off) goes to the payment's class, so the part of a bill paid in
// parts adds what it took, the bill's rest what it took, and a partly
// refunded sale what it kept.
//   A-1 213,000 cash with 24,000 refunded -> Tunai 189,000
//   A-2 73,700 bill, its part paid 30,000 cash -> Tunai 30,000
//   A-3 the rest of A-2, 43,700 QRIS -> QRIS 43,700
struct Summary
{
    int count = 0; // every status the filters let through; a bill paid in parts once
    double cash = 0;
    QList<std::pair<QString, double>> classes; // non-cash, in first-occurrence order
};

// One order of a shift: a single sale, or the parts of a split payment
// (same orderId within the shift), newest part first.
struct OrderRow
{
    QString orderId;
    QList<int> parts; // indexes into the sales
    bool isSplit() const { return parts.size() > 1; }
};

struct ShiftGroup
{
    QString key; // the sales' shiftId, or "unknown"
    QString title;
    QList<OrderRow> orders;
};

struct View
{
    Summary summary;
    QList<ShiftGroup> shifts;
};

inline constexpr QLatin1StringView kUnknownShift { "unknown" };

// Cash and non-cash class sums of what the sales shown kept, each payment
// classed by the history list's rule (PaymentSplit::historyListClass with
// the payment's method). Refunds count only when filled in on the sales
// (SaleTakings::applyRefunds), as the history's load does.
Summary summarize(const QList<Transaction> &sales, const QList<int> &shown);
Summary summarize(const QList<Transaction> &sales); // every sale shown

// What one sale adds to the sums: whether it counts as a bill, and what it
// kept by class. A load works it out once per sale on its worker, so a tap
// on a preset of thousands of sales only adds.
struct SaleTally
{
    bool bill = true;
    QList<std::pair<QString, double>> kept; // the class's name as summarize() files it
};
SaleTally tallyOf(const Transaction &sale);
QList<SaleTally> talliesOf(const QList<Transaction> &sales);
Summary summarize(const QList<SaleTally> &tallies, const QList<int> &shown);

// Groups the sales shown by shift ("unknown" last, the other keys in
// descending text order), then by orderId in order of first occurrence.
QList<ShiftGroup> group(const QList<Transaction> &sales, const QList<int> &shown);
QList<ShiftGroup> group(const QList<Transaction> &sales); // every sale shown

// The sums from the load's tallies of `sales`, the groups from the sales.
View build(const QList<Transaction> &sales, const QList<SaleTally> &tallies, const QList<int> &shown);

// "Shift Tidak Diketahui", or "Shift | 08:00 | Kasir: Sari" (the key's time
// when it parses, else the key itself).
QString shiftTitle(const QString &key, const QString &newestCashier);

// Row texts.
// The first payment as the till names it elsewhere: the plain keys by their
// names, then the label stored with the payment, then the key's kind
// ("qris_<id>" reads "QRIS"); "-" without a payment.
QString paymentLabel(const Transaction &sale);
// The order type as the selling screen offers it ("dine_in" reads "Meja",
// "lainnya" "Lainnya"); a type it does not know reads with a capital first letter.
QString orderTypeText(const QString &orderType);
QString itemInfo(const Transaction &sale); // "3 item · Meja 5"
QString cashierText(const QString &cashierName); // "Kasir" when empty
QString splitOrderNumber(const QString &orderNumber); // up to the first "-S"
QString splitCountText(int parts); // "Split Payment (2x)"
double splitTotal(const QList<Transaction> &sales, const OrderRow &row);

} // namespace HistoryList
