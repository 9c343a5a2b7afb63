#pragma once

#include "models/payment_method_names.h"
#include "store/sales/sale_takings.h"
#include "store/sales/sales_figures_store.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// How the payments of a stored sale split into cash and the non-cash
// classes. Five screens count money this way and each has its own variant:
// they differ on purpose (the case of the cash test, where the class text
// comes from, the cap at what remains of the total, and what an empty or
// unreadable payment list counts as), because each one has to agree with
// the figures the cloud and the printed reports already show for it. Every
// variant takes the sale as stored, so an empty list ("[]") and an
// unreadable one stay distinguishable.
namespace PaymentSplit {

// One sale as its row stores it.
struct Sale
{
    double grandTotal = 0;
    // The sale-wide class override, as stored; none when NULL.
    std::optional<QString> paymentMethodType;
    // The stored JSON text (UTF-8) of the payment list; none when NULL.
    std::optional<QByteArray> payments;
    bool refunded = false;
    // The dashboard only: what a refund gave back of the sale's cash and of
    // its other money, and what each of them came to before.
    SaleTakings::GivenByGroup given;
    double cashPaid = 0;
    double otherPaid = 0;
    // A part of a bill: what the row carrying its rest carries
    // (SaleTakings::billRestsSince), when that row is stored.
    std::optional<double> billRest;
    // The outlet's names of its methods, for a label that names nothing
    // ("qris_3"); none reads such a label by its method alone.
    const PaymentMethodNames *names = nullptr;
};

// A shift figure's stored row as a sale to split; `refunded` as its reader
// tells, `names` as the read gave them.
Sale saleOf(const SalesFiguresStore::Row &row, bool refunded, const PaymentMethodNames *names = nullptr);

// Sums a variant adds to; several sales add to one instance.
struct Shares
{
    double cash = 0;
    double debit = 0;
    double credit = 0;
    double transfer = 0;
    double qris = 0;
    // The dashboard does not class non-cash money: all of it lands here.
    double other = 0;
    // Non-cash money by the payment's label, in the order labels were first met.
    QList<std::pair<QString, double>> byLabel;

    double nonCash() const { return debit + credit + transfer + qris + other; }
    // 0 for a label never met.
    double label(const QString &name) const;
    void addToLabel(const QString &name, double amount);
};

// Every variant counts what a payment settled (PaidSale::eachShare): its
// kept applied amount, else its tender less its change, capped at what
// remains of the total (of a part's own share once its bill's rest is
// known); a payment of no amount settles what the others left.
//
// Shift closing. Each payment counts what it settled (change given on a cash
// tender never counts); "cash"/"tunai" in any case is cash; the class text
// is the lower-cased paymentMethodType, else the payment's method; a trimmed
// label (a key read by the outlet's name for it) takes the non-cash share.
// An empty or unreadable list (including an element of the wrong shape)
// counts the whole total as cash, so no money of a damaged row drops out of
// the drawer.
//   80,000 paid 50,000 cash + 50,000 "qris_3" -> cash 50,000, qris 30,000.
void closing(const Sale &sale, Shares &into);

// Drawer page. Capped like closing; only "cash" or "tunai" exactly (not
// lower-cased) is cash; the class text is paymentMethodType (lower-cased)
// when set, else the method. No list, an empty list or a text that is not a
// JSON array of objects: the whole total is cash. A payment whose method is
// not text or whose amount is not a number adds what the payments before it
// left unsettled to cash and ends the sale, so no money counts twice.
void drawer(const Sale &sale, Shares &into);

// Shift detail and its reprint. Capped like closing; the method is
// lower-cased for the cash test, but paymentMethodType is tested as stored,
// so "QRIS" in capitals matches no class and counts as other. An empty list
// counts nowhere. An unreadable list or element adds what is still unsettled
// to cash unless the sale was refunded (shares counted before it stay).
// Labels are filled for the reprint.
void shiftDetail(const Sale &sale, Shares &into);

// History list: a completed sale is classed as a whole, by its
// paymentMethodType or its first payment's method key. Returns "Tunai" for
// cash, else "QRIS", "Transfer", "Debit", "Kredit", "EDC" or "Lainnya".
QString historyListClass(
    const std::optional<QString> &paymentMethodType, const std::optional<QString> &firstPaymentMethod);

// Dashboard: cash or non-cash only (non-cash in `other`), every payment
// labelled (its methodLabel, a key read by the outlet's name for it, else
// its method in capitals) even when it adds 0. A payment is cut to what
// remains but never skipped. No payments value:
// the whole total is cash under "Tunai"; "[]": nothing at all; an unreadable
// list or element adds what is still unsettled to cash without a label and
// ends the sale (what came before it stays). What the sale's refund gave
// back comes off each group's payments in proportion (SaleTakings::keptOf).
void dashboard(const Sale &sale, Shares &into);

} // namespace PaymentSplit
