#pragma once

#include "models/transaction.h"
#include "models/transaction_item.h"
#include "orders/refund_computation.h"
#include "store/sales/refund_store.h"
#include "utils/result.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

// Applies a refund authorised on the spot to this till: the sale's own row
// becomes "refunded" or "partial_refund" under an "R-" number, stock and
// points go back, its commissions are voided and the drawer gets a "refund"
// entry with the whole amount and an "out" entry with the cash share. No new
// sale is made; the refunded quantities live only in those entries.
//
// A bill paid in parts is refunded as a whole from any of its rows: every
// row changes, the money of all its payments counts and the goods are the
// first part's, which holds the bill's lines and grand total (each later
// part holds only the rest of the one before).
class RefundProcessing
{
public:
    struct Collaborators
    {
        RefundStore *store = nullptr;
        // Starts an upload of the pending rows; nobody waits for it.
        std::function<void()> requestPush;
        // This till's device id; stock is given back only for sales this
        // till made, and the drawer entries name the till. None: every sale
        // counts as made here.
        std::function<QCoro::Task<QString>()> deviceId;
        // The signed-in cashier, for the drawer entries when the request
        // names none.
        std::function<QString()> cashierName;
    };

    // What is refunded: the bill as one sale (the goods row's lines and
    // grand total, every row's payments and points) and its stored rows.
    struct Bill
    {
        Transaction sale;
        QList<Transaction> rows; // the goods row first
    };

    struct Request
    {
        Transaction sale; // as loaded in the list, or a Bill's sale
        QString reason;
        QString approver; // who confirmed with a PIN
        QList<TransactionItem> lines; // the refunded quantities as quantity
        double total = 0; // whole rupiah
        // The drawer entries belong to this till and, so the shift's reprint
        // finds them, to the cashier running it (the approver is named in
        // the notes); the approver when no cashier is given.
        QString deviceId;
        QString cashierName;
    };

    struct Done
    {
        QString refundNumber;
        double total = 0;
        // How it went back: the drawer's "out" entry and the rest.
        RefundComputation::PaidBack paidBack;
    };

    explicit RefundProcessing(Collaborators collaborators);

    // The bill `sale` belongs to, as the refund dialog shows it; an error
    // names why it cannot be refunded.
    Result<Bill> billOf(const Transaction &sale) const;

    // Writes the refund in one transaction; on success awaits `reload` (the
    // history list) and then asks for a push. A failure writes nothing,
    // reloads nothing and pushes nothing.
    QCoro::Task<Result<Done>> run(Request request, std::function<QCoro::Task<void>()> reload);

    // --- rules -------------------------------------------------------------
    // The bill of stored rows, the goods row first; an error names why it
    // cannot be refunded (refunded already, the rest not paid yet, voided).
    static Result<Bill> billFrom(const QList<Transaction> &rows);
    // Every row of one refund from one moment; `entryId` makes the drawer
    // entries' ids unique, `thisDevice` is this till's id.
    static RefundStore::Write plan(const Request &request, const Bill &bill, const QDateTime &now,
        const QString &entryId, const QString &thisDevice);
    // Full when the refunded units add up to all units sold (exact).
    static bool isFull(const Transaction &sale, const QList<TransactionItem> &lines);
    // Whether this till took the sale's stock: it made the sale (a sale
    // without a device id is taken as made here).
    static bool stockTakenHere(const Transaction &sale, const QString &thisDevice);
    // "R-" in front, once.
    static QString refundNumber(const QString &orderNumber);
    // Without a leading "R-".
    static QString baseNumber(const QString &orderNumber);
    // The share of the sale refunded, 0..1; all of it when the sale was free.
    static double pointRatio(double refundTotal, double grandTotal);
    // Points times the ratio, halves away from zero.
    static int pointsBack(int points, double ratio);
    // What leaves the drawer: the refund's share of the cash paid in whole
    // rupiah (PaidSale::refundCashShare), the cash counted by what it
    // settled and at most up to the grand total (a tender above it was
    // change).
    static double cashShare(const QList<Payment> &payments, double grandTotal, double refundTotal);
    static bool paidInCash(const QList<Payment> &payments);
    static QString entryNotes(bool full, const QString &refundNumber, const QString &reason, const QString &approver,
        const QList<Payment> &payments);
    // Which sold line each refunded line is, by position in `sold` (-1 when
    // none is): the same product, name, price, notes and options, in the
    // sale's order, each sold line once.
    static QList<int> soldLinePositions(const QList<TransactionItem> &sold, const QList<TransactionItem> &lines);
    // The refunded lines as the "refund" entry keeps them, as JSON text:
    // productName, quantity and price per line, then its productId and
    // options when it had them and the position of the sold line ("line"),
    // so a reader nets the very line given back.
    static QString refundItemsText(const QList<TransactionItem> &lines, const QList<int> &positions = {});

    // The operator's notices.
    static QString successText(const Done &done);
    static QString failureText(const QString &error);

private:
    Collaborators m_with;
};
