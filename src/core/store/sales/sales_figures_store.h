#pragma once

#include "models/payment_method_names.h"
#include "models/transaction_item.h"
#include "store/database/store_connection.h"
#include "utils/result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class LocalDatabase;

namespace sql {
class Database;
}

// The sale columns the shift figures are made of, as stored: the payment
// and item lists stay JSON text, so a reader can tell an empty list ("[]")
// from an unreadable one, and a NULL stays none.
class SalesFiguresStore
{
public:
    struct Row
    {
        std::optional<QString> status;
        std::optional<double> grandTotal;
        std::optional<double> tax;
        std::optional<double> serviceCharge;
        std::optional<double> roundingAmount;
        std::optional<QString> paymentMethodType;
        // The lists' UTF-8 bytes as stored (a sequence that is not UTF-8
        // reads as U+FFFD, as in a QString): their readers scan bytes, and a
        // shift's worth of lists through UTF-16 and back costs more than
        // reading them.
        std::optional<QByteArray> payments;
        std::optional<QByteArray> items;
        std::optional<double> discount;
        // A part of a bill: what the row carrying its rest carries (SaleTakings::billRestsSince).
        std::optional<double> billRest;
    };

    // A paid sale's paid time (its creation time when it carries none) and total, its payment and item lists and
    // what refunds gave back of it, as stored. A grand total that is no
    // number (text in the REAL column) stays a text here, so the reader
    // decides what that means.
    struct DayRow
    {
        std::optional<QString> paidAt;
        std::optional<double> grandTotal;
        bool grandTotalNotNumber = false;
        // UTF-8 as stored, a sequence that is not UTF-8 read as U+FFFD.
        std::optional<QByteArray> payments;
        // The stored bytes unchanged: thousands of lines a day are read
        // straight from them, and a reader of a text outside the plain form
        // takes it as a QString would (U+FFFD for a sequence not UTF-8).
        // None when the read left the lines out.
        std::optional<QByteArray> items;
        QString status = QStringLiteral("completed");
        // What its refunds gave back (their drawer entries), and of it in cash.
        double refundedAmount = 0;
        double refundedCash = 0;
        QList<TransactionItem> refundedItems;
        // A part of a bill: what the row carrying its rest carries (SaleTakings::billRestsSince).
        std::optional<double> billRest;
    };

    explicit SalesFiguresStore(LocalDatabase &database);
    // Over a connection the caller opened (a read-only one on a worker).
    explicit SalesFiguresStore(sql::Database &connection);

    // Sales of this device, or of none, paid at or after `from` (a sale not
    // yet paid counts by its creation), every status. `from` is compared as
    // the stored ISO-8601 text; the expression is the one the index
    // idx_transactions_paid_or_created is built on, so no full scan runs.
    Result<QList<Row>> closingRows(const QString &from, const QString &deviceId);
    // The drawer page's sales: paid or refunded ones (PaidSale) of this
    // device or of none, paid at or after `from` (by creation when unpaid),
    // with their item lists. A grand total, discount or tax stored as
    // something other than a number fails the read, so a damaged row never
    // shows as a smaller figure.
    Result<QList<Row>> drawerRows(const QString &from, const QString &deviceId);
    // A closed or running shift's sales: every status, recorded under
    // `cashierName` on any till, paid (else created) between `from` and `to`,
    // both included. Served by idx_transactions_cashier_paid_or_created.
    // Money columns that are not numbers fail the read as above.
    Result<QList<Row>> shiftRows(const QString &cashierName, const QString &from, const QString &to);
    // Sales still waiting for their upload.
    Result<int> pendingUploadCount();
    // The outlet's names of its payment methods, for reading the labels of
    // the payments these rows hold.
    Result<PaymentMethodNames> paymentMethodNames();

    // Whether a read of paid rows brings their lines: what a sale kept is
    // read from its payments alone, and the lines are most of its bytes.
    enum class Lines { Read, Skip };
    // Sales of one of `statuses` paid (else created) in [from, to), bounds
    // compared as stored ISO-8601 texts (idx_transactions_paid_or_created
    // picks the rows).
    Result<QList<DayRow>> paidBetweenRows(
        const QString &from, const QString &to, const QStringList &statuses, Lines lines = Lines::Read);
    Result<int> countCreatedBetween(const QString &from, const QString &to, const QString &status);

private:
    StoreConnection m_connection;
};
