#pragma once

#include "models/payment.h"

#include <QList>
#include <QString>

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
// What a payment settled is its stored applied amount; a payment stored
// before that amount was kept settled its amount capped at what remains of
// the grand total, so the change on a cash tender never counts:
//   total 20,000, cash tendered 50,000, no applied amount -> 20,000.
//   total 80,000, 50,000 cash + 50,000 QRIS -> 50,000 and 30,000.
namespace PaidSale {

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

// One payment's settled share against what `remaining` of the grand total
// is still unsettled; takes the share from `remaining`. Never below 0 and
// never above what remained.
double settle(const std::optional<double> &applied, double amount, double &remaining);

// Each payment's settled share, in stored order; together at most the
// grand total.
QList<double> settledShares(const QList<Payment> &payments, double grandTotal);
double settledTotal(const QList<Payment> &payments, double grandTotal);
// What the payments with the method "cash" settled.
double cashSettled(const QList<Payment> &payments, double grandTotal);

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
