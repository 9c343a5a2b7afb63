#pragma once

#include "models/transaction.h"
#include "models/transaction_item.h"

#include <QList>

// What a refund of a stored sale gives back, worked out from how many units
// of each line the cashier refunds. Only lines sold with a quantity above 0
// can be refunded; the refund dialog holds one quantity per such line.
class RefundComputation
{
public:
    RefundComputation() = delete;

    // The sale's lines with a quantity above 0, in stored order.
    static QList<TransactionItem> refundableLines(const Transaction &sale);

    // Each line's total less the discounts bound to it: its part of its
    // package's saving (the package's lines share it by their totals) and
    // its part of a product promotion, never below 0.
    // Example: a package of Nasi 10,000 + Teh 5,000 sold as 12,000 gives
    // 8,000 and 4,000; a Kopi 8,000 beside it stays 8,000.
    static QList<double> reducedTotals(const QList<TransactionItem> &lines);

    // The refunded amount in whole rupiah. A line's own discounts stay with
    // it; what is left between the reduced lines and the grand total (the
    // order discount, tax, service, rounding) is spread over the lines by
    // their reduced totals, so refunding everything gives the grand total.
    // Example: lines of 40,000 + 60,000 = 100,000, grand total 110,000 (tax);
    // 1 of the 2 units of the 40,000 line gives 1/2 × 0.4 × 110,000 = 22,000.
    // The package above beside the Kopi, grand total 20,000: the Kopi gives
    // 8,000 and the package 12,000.
    // When the lines sum to 0 or less each line gives back its own total.
    static double total(const QList<TransactionItem> &lines, const QList<double> &quantities, double grandTotal);

    // One line per line refunded above 0, with the refunded quantity as its
    // quantity (product, name, price, notes and extras of the sold line).
    static QList<TransactionItem> refundLines(const QList<TransactionItem> &lines, const QList<double> &quantities);

    // Every line refunded in its whole sold quantity (exact comparison).
    static bool refundsEveryUnit(const QList<TransactionItem> &lines, const QList<double> &quantities);

    // How a refund goes back: `cash` out of the drawer (the refund's share
    // of the cash the sale took, in whole rupiah: PaidSale::refundCashShare)
    // and `other`, the rest, by the sale's other methods, named by
    // `otherLabel` (their labels, "/" between them; "Non-Tunai" without).
    // Example: 46,200 paid 20,000 cash + 26,200 QRIS, 13,200 refunded:
    // 5,714 cash and 7,486 "QRIS".
    struct PaidBack
    {
        double cash = 0;
        double other = 0;
        QString otherLabel;
    };
    static PaidBack paidBack(const Transaction &sale, double refundTotal);
    // The labels of the sale's methods other than cash that took money,
    // "/" between them; "Non-Tunai" without.
    static QString otherMethodsLabel(const Transaction &sale);
    // "Tunai Rp 5.714 + QRIS Rp 7.486"; a part of 0 is left out, and
    // nothing at all gives "Rp 0".
    static QString paidBackText(const PaidBack &back);

    // The − and + of a line: by whole units, − while above 0, + while below
    // what was sold. A fractional line can step below 0 and then is simply
    // not refunded.
    static bool canLower(double quantity) { return quantity > 0; }
    static bool canRaise(double quantity, double sold) { return quantity < sold; }
};
