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

    // The refunded amount in whole rupiah. Each refunded line gets its share
    // of the grand total by its line total, so discount, tax and service are
    // spread over the lines: refunding everything gives the grand total.
    // Example: lines of 40,000 + 60,000 = 100,000, grand total 110,000 (tax);
    // 1 of the 2 units of the 40,000 line gives 1/2 × 0.4 × 110,000 = 22,000.
    // When the lines sum to 0 or less each line gives back its own total.
    static double total(const QList<TransactionItem> &lines, const QList<double> &quantities, double grandTotal);

    // One line per line refunded above 0, with the refunded quantity as its
    // quantity (product, name, price, notes and extras of the sold line).
    static QList<TransactionItem> refundLines(const QList<TransactionItem> &lines, const QList<double> &quantities);

    // Every line refunded in its whole sold quantity (exact comparison).
    static bool refundsEveryUnit(const QList<TransactionItem> &lines, const QList<double> &quantities);

    // The − and + of a line: by whole units, − while above 0, + while below
    // what was sold. A fractional line can step below 0 and then is simply
    // not refunded.
    static bool canLower(double quantity) { return quantity > 0; }
    static bool canRaise(double quantity, double sold) { return quantity < sold; }
};
