#pragma once

#include "printing/print_formatter.h"
#include "store/sales/cash_entry_store.h"
#include "store/sales/sales_figures_store.h"
#include "store/sales/shift_store.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

class User;

// What the shift history shows of a stored shift, and how it recomputes a
// shift's sales for its detail and for the reprint of its closing report.
namespace ShiftHistoryRules {

// Owners and managers (exactly these roles) see every cashier's shifts;
// anybody else only those under his own name, "" without a user or name.
std::optional<QString> cashierFilter(const std::optional<User> &user);
// "2025-01-05", the stored start's day part the list matches.
QString dayFilter(const QDate &day);
bool isActive(const ShiftRecord &shift);
// Whole hours, then the minutes left: "2j 5m", "0j 59m"; truncated.
QString durationText(const QDateTime &start, const QDateTime &end);
QString emptyText(bool daySelected);

// The sales of a shift as the detail counts them.
struct Breakdown
{
    double cash = 0;
    double debit = 0;
    double kredit = 0;
    double transfer = 0;
    double qris = 0;
    double other = 0;
    double refund = 0;
    int completed = 0;
    int unpaid = 0;

    double nonCash() const { return debit + kredit + transfer + qris + other; }
};
// Held orders count only as unpaid, voided sales not at all (PaidSale's
// rule); a refunded sale adds its payments to the classes, but is no
// completed sale, nor is a row paying a bill's rest (its bill counts once).
// `cash` is what the cash payments took, change left out ("Tunai Bersih",
// the closing's "Tunai (Bersih)" and the report's "Tunai"). `refund` is
// what the shift's refunds gave back, full and partial, from their "refund"
// entries. Payments split by the shift detail's variant.
Breakdown breakdown(const QList<SalesFiguresStore::Row> &rows, const QList<CashEntryStore::Entry> &entries);

// The end the shift's sales are read up to: its end, else now.
QString upperBound(const ShiftRecord &shift, const QDateTime &now);

struct ReprintOptions
{
    bool cashOutDetails = true;
    bool extras = false;
    bool products = true;
};
// The closing report of a stored shift, recomputed, marked as a copy and
// without a counted amount. Products keep their real quantities (1.5 @ 7
// counts 1.5 and 10) where the closing itself truncated them. Cash entries
// are those under the shift's cashier name, a refund's among them (they are
// recorded under the cashier running the till, the approver in the notes);
// the refunds' "refund" entries give the refund total and refunded units.
// Payment labels read with the outlet's `names` for its methods.
ClosingReportInput reprintInput(const ShiftRecord &shift, const QList<SalesFiguresStore::Row> &rows,
    const QList<CashEntryStore::Entry> &entries, const ReprintOptions &options, const QDateTime &now,
    const PaymentMethodNames &names = PaymentMethodNames());

} // namespace ShiftHistoryRules
