#pragma once

#include "models/drawer_cash.h"
#include "services/shifts/payment_split.h"
#include "store/sales/cash_entry_store.h"
#include "store/sales/sales_figures_store.h"
#include "utils/json_util.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// The figures of a running shift as the closing screen shows them, the
// closing report prints them and the closed-shift row stores them. Nothing
// is rounded here but the drawer's expected cash, which a count is held
// against: money is otherwise rounded only where it is formatted.
struct ClosingFigures
{
    struct Product
    {
        QString name;
        qint64 qty = 0;
        qint64 total = 0;
        // Option names with the quantity sold with them, first seen first.
        QList<std::pair<QString, qint64>> extras;
    };
    struct CashOut
    {
        QString notes;
        double amount = 0;
    };

    // Every selected sale, held and voided ones included; a bill paid in
    // parts counts once (rows paying its rest are no sale of their own).
    int totalTransactions = 0;
    // Paid and not refunded, each bill once.
    int completedCount = 0;
    // "unpaid" or "hold".
    int unpaidCount = 0;
    // Cash and non-cash money of the counted sales (refunded ones included:
    // the money they gave back leaves the drawer through a cash-out entry).
    PaymentSplit::Shares sales;
    // What the shift's refunds gave back, full and partial, cash or not.
    double refundedTotal = 0;
    double totalTax = 0;
    double totalServiceCharge = 0;
    double totalRounding = 0;
    // The discounts the counted sales gave.
    double totalDiscount = 0;
    qint64 itemsSold = 0;
    // Largest quantity first. Sold: every unit of the shift's paid and
    // refunded sales; refunded: the units the shift's refunds gave back.
    QList<Product> productSales;
    QList<Product> refundedProducts;
    double cashIn = 0;
    double cashOut = 0;
    QList<CashOut> cashOutEntries;

    double totalSales() const { return sales.cash + sales.nonCash(); }
    // What the drawer took in during the shift, without the opening cash
    // ("Tunai Laci (Bersih)"). The cash the sales took, change left out, is
    // sales.cash: "Tunai" on the report, "Tunai (Bersih)" on the screen and
    // in the shift detail, the shift row's totalCash.
    double netDrawerCash() const { return sales.cash + cashIn - cashOut; }
    // In whole rupiah (DrawerCash), as every surface states it.
    double expectedCash(double openingCash) const
    {
        return DrawerCash::expected(openingCash, sales.cash, cashIn, cashOut);
    }
    // Counted minus expected; 0 while nothing was counted.
    double cashDifference(double openingCash, const std::optional<double> &counted) const
    {
        return counted ? *counted - expectedCash(openingCash) : 0.0;
    }
};

namespace ClosingFiguresRules {

// The figures of the selected sales and this till's cash entries. A held,
// unpaid or voided sale counts only in the transaction count (and the
// unpaid count); which sales are paid is PaidSale's rule. Products sold
// list every unit the shift's sales sold; the refunds ("refund" entries)
// give the refunded total and units, partial refunds included, so the
// drawer's "refund" records count there and never as cash. Products are
// keyed by name alone; quantities and prices are truncated to whole numbers
// (1.5 @ 12,500.75 counts 1 × 12,500).
// Payment labels read with the outlet's `names` for its methods.
ClosingFigures compute(const QList<SalesFiguresStore::Row> &sales, const QList<CashEntryStore::Entry> &entries,
    const PaymentMethodNames &names = PaymentMethodNames());

// Where the shift's figures start: the shift's start, else today's local
// midnight, as the ISO-8601 text the rows are stored in.
QString periodStart(const std::optional<QDateTime> &shiftStart, const QDateTime &now);

// The options of a sale line: its "extras" list, or a text holding one;
// anything else is none.
OrderedJson lineExtras(const OrderedJson &line);
// The line that carries the rest of a bill paid in parts: its money counts,
// but it is no product (the bill's goods are on its first part).
bool isBillRemainder(const OrderedJson &line);

} // namespace ClosingFiguresRules
