#pragma once

#include "store/database/store_connection.h"
#include "utils/result.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class LocalDatabase;
namespace sql {
class Database;
}

// active_orders: this till's mirror of the open orders of every till. An
// order of another till is also listed as an unpaid sale so that it shows in
// the held orders; removing it from the mirror removes that sale too.
class ActiveOrderStore
{
public:
    struct Row
    {
        QString id;
        std::optional<QString> orderNumber;
        std::optional<QString> orderType;
        std::optional<QString> tableId;
        std::optional<QString> tableName;
        std::optional<QString> customerName;
        std::optional<QString> cashierName;
        QString items;
        double subtotal = 0;
        double discount = 0;
        double tax = 0;
        double serviceCharge = 0;
        double grandTotal = 0;
        int64_t revisionNumber = 1;
        std::optional<QString> deviceId;
        QString status;
        bool voidApprovalPending = false;
        bool splitPaymentPending = false;
        std::optional<QString> createdAt;
        std::optional<QString> updatedAt;
    };

    struct Revision
    {
        std::optional<QString> deviceId;
        qint64 revisionNumber = 0;
    };

    struct Entry
    {
        QString id;
        std::optional<QString> deviceId;
        bool voidApprovalPending = false;
    };

    // Over the till's database, whose connection is looked up at each call
    // (a wipe or an outlet switch replaces it).
    explicit ActiveOrderStore(LocalDatabase &database);
    // Over one connection: a transaction's own, so its writes go through it.
    explicit ActiveOrderStore(sql::Database &connection);

    // nullopt when the order is not mirrored.
    Result<std::optional<Revision>> revisionOf(const QString &id);
    Result<std::optional<Entry>> entryOf(const QString &id);
    // The unpaid ones; a read error ends the list where it happened.
    QList<Entry> unpaidEntries();

    // The two locks of the held-orders list.
    struct Locks
    {
        bool voidApprovalPending = false;
        bool splitPaymentPending = false;
        bool operator==(const Locks &) const = default;
    };
    // The locks of the mirrored orders among `ids`; a flag counts only when
    // it holds 1, and an order without a row is not in the answer.
    Result<QHash<QString, Locks>> locksOf(const QStringList &ids);

    Result<void> mirror(const Row &row);
    // The order as an already synced unpaid sale; an existing sale stays.
    Result<void> listAsHeldSale(const Row &row);
    // The mirror row and the unpaid sale of the order, together.
    Result<void> remove(const QString &id);
    // A missing row is not an error.
    Result<void> setSplitPaymentPending(const QString &id, bool pending);
    // Lifts the split locks of the orders made on `deviceId`, in one
    // transaction, and answers the ids of the orders it unlocked.
    Result<QStringList> liftSplitLocksOf(const QString &deviceId);
    // Lets the cloud's answer to a void request remove this till's own order
    // from the mirror. A missing row is not an error.
    Result<void> setVoidApprovalPending(const QString &id, bool pending);

private:
    StoreConnection m_connection;
};
