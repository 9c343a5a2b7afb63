#pragma once

#include "models/sale_json_scanner.h"
#include "models/transaction.h"
#include "utils/result.h"

#include <QHash>

#include <QLatin1StringView>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <span>

// What a stored sale kept for the outlet, read the same way by every report,
// the dashboard and the device report, over PaidSale's definition of a paid
// sale and of what a payment settled:
//  - money: what its payments settled (a cash tender's change never counts),
//    less what refunds gave back;
//  - goods: its lines less the units given back; the line that carries the
//    rest of a bill paid in parts is money, never a product;
//  - a bill paid in parts is one sale: its first part carries the goods and
//    counts as the sale, each part adds the money it took.
//   35,000 paid 20,000 cash ("partial", all goods) + 15,000 QRIS (the rest's
//   row, one "Sisa" line): one sale, 35,000, the goods once.
//   25,000 with 10,000 refunded: one sale, 15,000, the units left.
namespace sql {
class Database;
}

namespace SaleTakings {

// Product ids of the line that carries the rest of a bill paid in parts
// start with this, followed by the id of the part that left it.
inline constexpr QLatin1StringView kRemainderPrefix { "split-sisa-" };

// The statuses PaidSale keeps money for, as the till stores them, for
// reads that pick rows by status.
const QStringList &paidStatuses();
bool keptMoney(const QString &status);

bool isRemainderLine(const TransactionItem &line);
// The row is the rest of a bill (or a part of that rest): its money counts,
// but the bill was counted as a sale by its first part.
bool carriesBillRemainder(const Transaction &sale);

// What the sale's payments settled (PaidSale) when each payment kept what it
// applied, or the row is a part of a bill (which may be marked settled once
// its rest is paid, so its status alone cannot tell; a known rest tells).
// A row whose payments predate the applied amount settled its whole grand
// total, as it was completed: their amount may leave out a fee the customer
// paid.
double settled(const Transaction &sale);
// The same of a sale whose payments were read as their amounts alone
// (SaleJsonScanner::tenders), with its grand total, status and bill's rest.
double settled(std::span<const SaleJsonScanner::Tender> tenders, double grandTotal, const QString &status,
    const std::optional<double> &billRest = std::nullopt);
// What the sale's payments settle against (PaidSale::settleBase).
double settleBase(const Transaction &sale);
// What a row carrying the rest of a bill carries of the part `partId`: its
// line for that part, none when it has none.
std::optional<double> restCarried(const QList<TransactionItem> &restLines, const QString &partId);
// Settled less refunded, never below 0; 0 for a status that kept nothing.
double kept(const Transaction &sale);
// Each payment's share of what was kept, so the shares add up to kept():
// the refund's cash part (refundedCash, what left the drawer) is taken from
// the payments with the method "cash", the rest of it from the others, each
// group in proportion to what its payments settled (PaidSale).
//   20,000 cash + 26,200 QRIS, 13,200 refunded of which 5,714 in cash:
//   14,286 cash and 18,714 QRIS kept.
QList<double> keptShares(const Transaction &sale);

// What a refund that took `given` from a sale's payments took from its
// `cash` and from its `other` money: `givenCash` from the cash as far as
// the cash holds it; what the cash cannot give comes from the others and
// the other way round.
struct GivenByGroup
{
    double cash = 0;
    double other = 0;
};
GivenByGroup givenByGroup(double cash, double other, double given, double givenCash);
// What a payment of `share` keeps when its group of `group` gave `given`
// back, in proportion; a payment alone in its group keeps exactly the rest.
double keptOf(double share, double group, double given);

// One line as it counts: its units and money less what was given back.
struct KeptLine
{
    const TransactionItem *line = nullptr;
    double quantity = 0;
    double total = 0;
};
// The goods lines of a sale that kept money, refunded units netted from the
// very line given back (applyRefunds knows it), else from a line of the
// same product (by id, else by name, first lines first); remainder lines
// and lines given back whole are left out.
//   Nasi + Keju 12,000 and a plain Nasi 10,000, the plain one given back:
//   Nasi 1 unit, 12,000, its Keju kept.
QList<KeptLine> keptLines(const Transaction &sale);

// What the refunds of a sale gave back, from their "refund" drawer entries
// (each carries the sale's id, the amount and the lines).
struct Refunded
{
    // This row's share of the money given back, and of it the part given
    // back in cash.
    double amount = 0;
    double cash = 0;
    // The lines given back, and for each the position of the sold line in
    // the sale's items (-1 where the entry did not keep it); only on the row
    // the entries name.
    QList<TransactionItem> items;
    QList<int> itemLines;
    // The entries naming this row, and all they gave back.
    int recorded = 0;
    double recordedTotal = 0;
    // The points the refund took back from what this row earned, and gave
    // back of what it redeemed.
    int pointsBack = 0;
    int redeemedBack = 0;
    // Not given back, but read with it: what the row carrying the rest of
    // this row's bill carries (billRestsSince), when this row is a part.
    std::optional<double> billRest;
};
// The refunds recorded at or after `from` (a stored time text), by sale id:
// the one function every reader of takings nets refunds through. A refund
// comes after its sale, so a read of sales paid from `from` on finds every
// refund of theirs here.
//
// The part given back in cash is what the refund's "out" entries naming the
// sale took from the drawer; a refund without one (written elsewhere) gave
// back the cash share PaidSale::refundCashShare works out.
//
// A bill paid in parts is refunded whole, and its entry names the row with
// its goods; the cash it gave back is shared over the bill's rows by the
// cash each took, the rest by what each took otherwise, in whole rupiah, so
// each row keeps its part and no row goes below 0:
//   35,000 paid 20,000 cash (the goods row) + 15,000 QRIS (the rest's row),
//   25,000 refunded, 14,286 of it in cash: the goods row 14,286 (kept 5,714,
//   all cash), the rest's row 10,714 (kept 4,286 QRIS); 10,000 kept in all,
//   and the refund recorded once, 25,000, on the goods row.
//
// A part of a bill paid in parts among them carries what its rest carries
// (billRest), since a reader of its money needs it too.
Result<QHash<QString, Refunded>> refundsSince(sql::Database &db, const QString &from);
// What the rows carrying the rest of a bill carry, by the id of the part
// that left it, of rests made at or after `from` (a stored time text): a
// rest is made when its part is paid, so a read of sales paid from `from`
// on finds each of their rests here.
Result<QHash<QString, double>> billRestsSince(sql::Database &db, const QString &from);
// The points a refund takes back of `earned`, in the part of the bill it
// gave back (all of it when the bill had no total):
//   3 points on 35,000, 17,500 given back: 2 (1.5 rounded half away from 0).
int pointsBack(int earned, double refunded, double billTotal);

// The sale with what its refunds gave back filled in (refundedAmount,
// refundedCash, refundedItems as copies of the lines given back,
// recordedRefunds, pointsTakenBack, redeemedPointsReturned), and its bill's
// rest (billRest).
void applyRefunds(Transaction &sale, const QHash<QString, Refunded> &refunds);

// How a count of refunds counts one stored row.
struct RefundCount
{
    int count = 0;
    double amount = 0;
};
// The refunds its entries record (all they gave back, of the whole bill);
// else, for a refunded row no entry here names (refunded on another till),
// one refund of what it settled, or of an unknown amount (0) when only
// partly refunded. The rest of a bill counts none: the row with its goods
// counts the bill's refund, once.
RefundCount refundsOf(const Transaction &sale);

} // namespace SaleTakings
