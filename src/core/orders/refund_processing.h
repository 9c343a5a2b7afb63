#pragma once

#include "models/transaction.h"
#include "models/transaction_item.h"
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
class RefundProcessing
{
public:
    struct Collaborators
    {
        RefundStore *store = nullptr;
        // Starts an upload of the pending rows; nobody waits for it.
        std::function<void()> requestPush;
        // This till's id and the signed-in cashier, for the drawer entries
        // when the request names neither.
        std::function<QCoro::Task<QString>()> deviceId;
        std::function<QString()> cashierName;
    };

    struct Request
    {
        Transaction sale; // as loaded in the list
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
    };

    explicit RefundProcessing(Collaborators collaborators);

    // Writes the refund in one transaction; on success awaits `reload` (the
    // history list) and then asks for a push. A failure writes nothing,
    // reloads nothing and pushes nothing.
    QCoro::Task<Result<Done>> run(Request request, std::function<QCoro::Task<void>()> reload);

    // --- rules -------------------------------------------------------------
    // Every row of one refund from one moment.
    static RefundStore::Write plan(const Request &request, const QDateTime &now);
    // Full when the refunded units add up to all units sold (exact).
    static bool isFull(const Transaction &sale, const QList<TransactionItem> &lines);
    // "R-" in front, once.
    static QString refundNumber(const QString &orderNumber);
    // Without a leading "R-".
    static QString baseNumber(const QString &orderNumber);
    // The share of the sale refunded, 0..1; all of it when the sale was free.
    static double pointRatio(double refundTotal, double grandTotal);
    // Points times the ratio, halves away from zero.
    static int pointsBack(int points, double ratio);
    // What leaves the drawer: the refund's share of the cash paid, the cash
    // counted at most up to the grand total (a tender above it was change).
    static double cashShare(const QList<Payment> &payments, double grandTotal, double refundTotal);
    static bool paidInCash(const QList<Payment> &payments);
    static QString entryNotes(bool full, const QString &refundNumber, const QString &reason, const QString &approver,
        const QList<Payment> &payments);
    // The refunded lines as the "refund" entry keeps them: productName,
    // quantity and price per line, as JSON text.
    static QString refundItemsText(const QList<TransactionItem> &lines);

    // The operator's notices.
    static QString successText(const Done &done);
    static QString failureText(const QString &error);

private:
    Collaborators m_with;
};
