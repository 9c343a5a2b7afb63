/*
 * Works out what a refund is worth, which lines it holds and how the money goes back. Discount
 * shares are first taken off the line totals, and the grand total is then spread over the reduced
 * lines in proportion to the units refunded. Lines and quantities are separate lists matched by
 * index, so both must keep the same order. The resulting amount is split into cash and other
 * methods, then put into words.
 */
#include "orders/refund_computation.h"

#include "store/sales/paid_sale.h"
#include "utils/currency_formatter.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <cmath>

QList<TransactionItem> RefundComputation::refundableLines(const Transaction &sale)
{
    QList<TransactionItem> lines;
    for (const TransactionItem &item : sale.items) {
        if (item.quantity > 0)
            lines.append(item);
    }
    return lines;
}

QList<double> RefundComputation::reducedTotals(const QList<TransactionItem> &lines)
{
    // Package totals are summed in a first pass, because a line's part of the saving depends on
    // all lines of its package.
    QHash<QString, double> packageLines;
    for (const TransactionItem &line : lines) {
        if (line.packageInstanceId && line.packageDiscountShare)
            packageLines[*line.packageInstanceId] += line.total;
    }
    QList<double> reduced;
    reduced.reserve(lines.size());
    for (const TransactionItem &line : lines) {
        double own = line.promoDiscountShare.value_or(0);
        if (line.packageInstanceId && line.packageDiscountShare) {
            // Every line of a package carries the package's whole saving.
            const double packageTotal = packageLines.value(*line.packageInstanceId);
            // With lines of 30000 and 10000 and a saving of 8000, they carry 6000 and 2000. The
            // check avoids dividing by zero.
            if (packageTotal > 0)
                own += *line.packageDiscountShare * line.total / packageTotal;
        }
        // The inner max keeps the clamp's upper bound from falling below its lower one when a line
        // total is negative.
        reduced.append(line.total - std::clamp(own, 0.0, std::max(line.total, 0.0)));
    }
    return reduced;
}

double RefundComputation::total(const QList<TransactionItem> &lines, const QList<double> &quantities, double grandTotal)
{
    const QList<double> reduced = reducedTotals(lines);
    double lineSum = 0;
    for (const double line : reduced)
        lineSum += line;
    double shares = 0;
    for (qsizetype i = 0; i < lines.size() && i < quantities.size(); ++i) {
        const double refunded = quantities.at(i);
        const double sold = lines.at(i).quantity;
        if (refunded <= 0 || sold <= 0)
            continue;
        const double part = refunded / sold;
        // With reduced lines of 24000 and 8000 and a grand total of 35200, refunding 1 of 2 units
        // of the first gives 0.5 * 0.75 * 35200 = 13200. Without a positive line sum there is no
        // proportion to use, so the reduced total counts directly.
        shares += lineSum > 0 ? part * (reduced.at(i) / lineSum) * grandTotal : part * reduced.at(i);
    }
    // Rounded once, after summing: shares of 10.4 and 10.4 give 21, not 20.
    return std::round(shares);
}

QList<TransactionItem> RefundComputation::refundLines(
    const QList<TransactionItem> &lines, const QList<double> &quantities)
{
    QList<TransactionItem> refunded;
    for (qsizetype i = 0; i < lines.size() && i < quantities.size(); ++i) {
        if (quantities.at(i) <= 0)
            continue;
        const TransactionItem &sold = lines.at(i);
        // The line total follows the refunded share of the units.
        const double total = sold.quantity > 0 ? sold.total * quantities.at(i) / sold.quantity : 0;
        TransactionItem line(sold.productId, sold.productName, quantities.at(i), sold.price, total);
        line.notes = sold.notes;
        line.extras = sold.extras;
        refunded.append(line);
    }
    return refunded;
}

bool RefundComputation::refundsEveryUnit(const QList<TransactionItem> &lines, const QList<double> &quantities)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // A line without a quantity counts as not refunded. An empty list of lines gives true.
        if (i >= quantities.size() || quantities.at(i) != lines.at(i).quantity)
            return false;
    }
    return true;
}

RefundComputation::PaidBack RefundComputation::paidBack(const Transaction &sale, double refundTotal)
{
    const double cash = PaidSale::refundCashShare(
        refundTotal, PaidSale::cashSettled(sale.payments, sale.grandTotal), sale.grandTotal);
    // The other methods get what cash leaves over, never below 0.
    return { cash, std::max(0.0, refundTotal - cash), otherMethodsLabel(sale) };
}

QString RefundComputation::otherMethodsLabel(const Transaction &sale)
{
    const QList<double> shares = PaidSale::settledShares(sale.payments, sale.grandTotal);
    QStringList labels;
    for (qsizetype i = 0; i < sale.payments.size(); ++i) {
        const Payment &payment = sale.payments.at(i);
        // Payments that settled nothing are not named.
        if (payment.method == QLatin1String("cash") || shares.at(i) <= 0)
            continue;
        QString label = payment.methodLabel.trimmed();
        if (label.isEmpty())
            label = payment.method.toUpper();
        // Two payments with the same label are named once.
        if (!label.isEmpty() && !labels.contains(label))
            labels.append(label);
    }
    return labels.isEmpty() ? QStringLiteral("Non-Tunai") : labels.join(QLatin1Char('/'));
}

QString RefundComputation::paidBackText(const PaidBack &back)
{
    QStringList parts;
    if (back.cash > 0)
        parts.append(QStringLiteral("Tunai ") + CurrencyFormatter::format(back.cash));
    if (back.other > 0)
        parts.append(back.otherLabel + QLatin1Char(' ') + CurrencyFormatter::format(back.other));
    // A refund of nothing still shows a formatted zero.
    return parts.isEmpty() ? CurrencyFormatter::format(0) : parts.join(QStringLiteral(" + "));
}
