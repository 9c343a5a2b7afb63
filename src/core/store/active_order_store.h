#pragma once

#include "utils/result.h"

#include <QList>
#include <QString>

#include <optional>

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

    explicit ActiveOrderStore(sql::Database &db);

    // nullopt when the order is not mirrored.
    Result<std::optional<Revision>> revisionOf(const QString &id);
    Result<std::optional<Entry>> entryOf(const QString &id);
    // The unpaid ones; a read error ends the list where it happened.
    QList<Entry> unpaidEntries();

    Result<void> mirror(const Row &row);
    // The order as an already synced unpaid sale; an existing sale stays.
    Result<void> listAsHeldSale(const Row &row);
    // The mirror row and the unpaid sale of the order, together.
    Result<void> remove(const QString &id);
    // A missing row is not an error.
    Result<void> setSplitPaymentPending(const QString &id, bool pending);
    // Lets the cloud's answer to a void request remove this till's own order
    // from the mirror. A missing row is not an error.
    Result<void> setVoidApprovalPending(const QString &id, bool pending);

private:
    sql::Database &m_db;
};
