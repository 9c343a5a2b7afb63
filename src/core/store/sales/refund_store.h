#pragma once

#include "models/transaction.h"
#include "store/sales/cash_entry_store.h"
#include "utils/result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class LocalDatabase;

namespace sql {
class Database;
}

// Writes a refund into the sale's own row and the rows around it: the
// sale's status and number, the stock given back, the customer's points and
// spending, the commissions voided or cut and the drawer's entries, all in
// one transaction. A failed statement leaves every row as it was.
class RefundStore
{
public:
    struct Line
    {
        std::optional<QString> productId; // missing, empty or "unknown": found by name
        QString productName;
        double quantity = 0; // the units given back
        QStringList extraIds; // empty ids already left out
        // False when this till never took the line's stock.
        bool restoreStock = true;
        // The share of its product's units the sale keeps: its commission
        // rows keep this share of their amounts, and are voided at 0.
        double keptShare = 0;
    };

    // One stored row of the refunded bill: a sale, or each part of a bill
    // paid in parts.
    struct Row
    {
        QString saleId;
        QString paidStatus; // the status it must still have: "completed" or "partial"
        QString orderNumber; // the refund's "R-" number
    };

    struct Write
    {
        QList<Row> rows; // the row with the bill's goods first
        QString status; // "refunded" or "partial_refund", on every row
        QString voidReason;
        QString approvedBy;
        QList<Line> lines;
        // The customer is written only with an id: earned points taken
        // back, redeemed points returned, the spending and the visit the
        // sale credited taken back.
        std::optional<QString> pointsCustomerId;
        int earnedBack = 0;
        int redeemedBack = 0;
        double spentBack = 0;
        bool visitBack = false;
        // The goods row's number without "R-", which its product commission
        // rows carry.
        QString commissionOrderNumber;
        // A full refund also voids the commissions on the whole sale: the
        // numbers (without "R-") of every row of the bill.
        QStringList saleCommissionOrderNumbers;
        CashEntryStore::NewEntry refundEntry;
        std::optional<CashEntryStore::NewEntry> cashOutEntry;
    };

    static constexpr const char *kAlreadyRefunded = "transaksi sudah direfund";

    explicit RefundStore(LocalDatabase &database);

    // The stored sale of an id, and the first sale (by createdAt, then id)
    // with a line paying the rest of sale `saleId`: how the parts of a bill
    // paid in parts are found.
    Result<std::optional<Transaction>> sale(const QString &id);
    Result<std::optional<Transaction>> laterPartOf(const QString &saleId);

    // Only rows still in their paid status are refunded: a second refund of
    // the same sale (a detail view loaded before the first) fails with
    // kAlreadyRefunded and changes nothing.
    Result<void> write(const Write &refund);

private:
    // The line's own product id, else the first product of its name; none
    // when neither gives one.
    static Result<std::optional<QString>> productIdOf(sql::Database &db, const Line &line);

    LocalDatabase &m_database;
};
