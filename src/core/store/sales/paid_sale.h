#pragma once

#include "models/payment.h"
#include "models/sale_json_scanner.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <optional>

// One definition of the money a stored sale kept, for every figure that
// counts it (closing, drawer, shift detail and its reprint, reports,
// dashboard), so no two of them disagree on a day's takings.
//
// A paid sale is a row whose status keeps money: "completed", "partial"
// (one part of a bill paid in parts; the part stays "partial" for good)
// and "partial_refund" (the sale stays, less what was given back). A
// "refunded" row gave all of it back and counts only where refunds are
// counted. "unpaid"/"hold" and "voided" rows never count.
//
// What a payment settled is its stored applied amount; a payment without
// one (stored before that amount was kept, or uploaded by a till that sends
// only the tender) settled its amount less the change it gave when that is
// known, else its amount, capped at what remains of the grand total, so the
// change on a cash tender never counts:
//   total 20,000, cash tendered 50,000, no applied amount -> 20,000.
//   total 80,000, 50,000 cash + 50,000 QRIS -> 50,000 and 30,000.
// A payment without any amount (a till that sent its method alone) settled
// what the payments with amounts left of the total; of several such, the
// first did, as the history list names the sale by its first payment:
//   EDC of 25,500 with no amount -> 25,500 EDC.
//   45,500 paid 20,000 cash + an EDC payment of no amount -> 20,000, 25,500.
namespace PaidSale {

using Tender = SaleJsonScanner::Tender;

// For a WHERE clause: `status IN ` + kKeptStatuses (or `+status IN ...`
// to keep the planner on a time index).
inline constexpr const char *kKeptStatuses = "('completed', 'partial', 'partial_refund')";
// Kept or given back: the rows a refund figure is read from as well.
inline constexpr const char *kKeptOrRefundedStatuses = "('completed', 'partial', 'partial_refund', 'refunded')";

// Statuses compare case-blind; an absent status reads "completed".
QString normalStatus(const std::optional<QString> &status);
bool keepsMoney(const std::optional<QString> &status);
bool isRefunded(const std::optional<QString> &status);
// "unpaid" or "hold": an order not paid yet.
bool isHeld(const std::optional<QString> &status);

Tender tenderOf(const Payment &payment);
// Neither an applied amount nor an amount (0) to settle with.
bool carriesNoAmount(const Tender &tender);
// One payment's share against what `remaining` of the total is unsettled,
// before what a payment of no amount takes: never below 0, never above
// what remained.
double shareOf(const Tender &tender, double remaining);

// The rule itself, for every reader of a list of payments, however it holds
// them: `take(index, share)` gets each payment's settled share of `total`,
// in stored order; together at most the total. `total` is the grand total,
// or what settleBase() leaves of it for a part of a bill. `readTender`
// reads one element.
template <typename List, typename ReadTender, typename Take>
void eachShare(const List &payments, double total, ReadTender readTender, Take take)
{
    double remaining = total;
    qsizetype unpriced = -1;
    qsizetype index = 0;
    for (const auto &payment : payments) {
        const Tender tender = readTender(payment);
        if (unpriced < 0 && carriesNoAmount(tender))
            unpriced = index;
        remaining -= shareOf(tender, remaining);
        ++index;
    }
    const double left = unpriced >= 0 ? std::max(remaining, 0.0) : 0.0;
    remaining = total;
    index = 0;
    for (const auto &payment : payments) {
        const double share = shareOf(readTender(payment), remaining);
        remaining -= share;
        take(index, index == unpriced ? share + left : share);
        ++index;
    }
}

QList<double> settledShares(const QList<Payment> &payments, double total);
double settledTotal(const QList<Payment> &payments, double total);
// What the payments with the method "cash" settled.
double cashSettled(const QList<Payment> &payments, double total);

// What the payments of a row settle against. A part of a bill paid in parts
// stores the whole bill's grand total; once the row carrying its rest is
// known (`billRest`, what that row carries of it), a part whose payments
// kept no applied amount settles at most the bill less its rest, so a cash
// tender never counts the rest's money twice:
//   35,000 bill, its rest 15,000: a part tendered 50,000 settles 20,000.
// Payments that kept what they applied settle against the grand total.
double settleBase(double grandTotal, const std::optional<double> &billRest, bool allApplied);

// What a refund gives back in cash, out of the drawer, when the sale took
// `cashPaid` of `paidTotal` in cash: the refund's share of the cash in whole
// rupiah, halves up, never below 0 nor above the cash paid or the refund.
// The other methods give back the rest (refund less this), so the two add
// up to the refund. The refund writes this as its "out" entry; a reader of
// a refund whose entry it cannot find works it out the same way.
//   46,200 paid 20,000 cash + 26,200 QRIS, 13,200 refunded:
//   13,200 x 20,000 / 46,200 = 5,714.29 -> 5,714 cash, 7,486 QRIS.
//   30,000 paid 10,000 cash, 1,500 refunded: 500 cash. Nothing paid: 0.
double refundCashShare(double refundTotal, double cashPaid, double paidTotal);

} // namespace PaidSale
