#pragma once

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
// sale's status and number, the stock given back, the customer's points,
// the commissions voided and the drawer's entries, all in one transaction.
// A failed statement leaves every row as it was.
class RefundStore
{
public:
    struct Line
    {
        std::optional<QString> productId; // missing, empty or "unknown": found by name
        QString productName;
        double quantity = 0; // the units given back
        QStringList extraIds; // empty ids already left out
    };

    struct Write
    {
        QString saleId;
        QString status; // "refunded" or "partial_refund"
        QString orderNumber; // the refund's "R-" number
        QString voidReason;
        QString approvedBy;
        QList<Line> lines;
        // Points are written only with a customer: earned points taken back,
        // redeemed points returned.
        std::optional<QString> pointsCustomerId;
        int earnedBack = 0;
        int redeemedBack = 0;
        // The sale's number without "R-", which its commission rows carry.
        QString commissionOrderNumber;
        // A full refund also voids the commission on the whole sale.
        bool voidSaleCommission = false;
        CashEntryStore::NewEntry refundEntry;
        std::optional<CashEntryStore::NewEntry> cashOutEntry;
    };

    static constexpr const char *kAlreadyRefunded = "transaksi sudah direfund";

    explicit RefundStore(LocalDatabase &database);

    // Only a sale still "completed" is refunded: a second refund of the same
    // sale (a detail view loaded before the first) fails with
    // kAlreadyRefunded and changes nothing.
    Result<void> write(const Write &refund);

private:
    // The line's own product id, else the first product of its name; none
    // when neither gives one.
    static Result<std::optional<QString>> productIdOf(sql::Database &db, const Line &line);

    LocalDatabase &m_database;
};
