#pragma once

#include "utils/result.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace sql {
class Database;
}

// The rows the history pulls bring from the cloud: other tills' sales,
// shifts, cash entries and attendance. Each call runs on the connection
// the caller holds, inside the caller's transaction.
class HistoryPullStore
{
public:
    struct LocalSale
    {
        QString id;
        QString items;
        QString status;
        // Empty when NULL; anything but "synced" is not uploaded yet.
        QString syncStatus;
    };

    // A sale row as the pull writes it; null QVariants stay NULL.
    struct SaleRow
    {
        QString id;
        QString orderId;
        QString orderNumber;
        QString orderType;
        QVariant tableName;
        QVariant customerName;
        QVariant customerId;
        QString cashierName;
        QString items;
        QString payments;
        double subtotal = 0;
        double discount = 0;
        double tax = 0;
        double serviceCharge = 0;
        double grandTotal = 0;
        double mdrAmount = 0;
        double mdrFeeAmount = 0;
        double roundingAmount = 0;
        QVariant paymentMethodType;
        qint64 pointsRedeemed = 0;
        QVariant promoId;
        QVariant promoName;
        QVariant promoType;
        QString status;
        QVariant voidReason;
        QVariant voidApprovedBy;
        QVariant deviceId;
        QString createdAt;
    };

    struct ShiftRow
    {
        QString id;
        QString cashierName;
        QString startTime;
        // None while the shift is still open.
        std::optional<QString> endTime;
        double startingCash = 0;
        double endingCash = 0;
        double expectedCash = 0;
        double actualCash = 0;
        double difference = 0;
        double totalSales = 0;
        double totalDiscount = 0;
        qint64 totalTransactions = 0;
        QString status;
        QString serverId;
        double totalCash = 0;
        double totalNonCash = 0;
        QVariant deviceId;
    };

    struct CashEntryRow
    {
        // The entry's key: the sync id of the till that wrote it, else the
        // cloud's id as a local one.
        QString id;
        QString type;
        double amount = 0;
        QString notes;
        QString cashierName;
        QString createdAt;
        // The cloud's id as a local one, where the key is the sync id: an
        // earlier pull may have stored the entry under it.
        std::optional<QString> cloudId;
        // The refunded sale and the lines given back, when known; none
        // keeps what the local row holds, and so does an entry this till
        // wrote that holds them already.
        std::optional<QString> saleId;
        std::optional<QString> refundItems;
    };

    struct AttendanceRow
    {
        QString id;
        QString userId;
        QString userName;
        QString type;
        QString timestamp;
        QVariant photoPath;
        QVariant note;
        QVariant outletId;
        QString serverId;
    };

    HistoryPullStore() = delete;

    // The first sale whose sync id or id is `key`.
    static Result<std::optional<LocalSale>> findSale(sql::Database &db, const QString &key);
    // An unpaid sale the cloud reports finished: the new status, marked synced.
    static Result<void> settleSale(sql::Database &db, const QString &localId, const QString &status);
    // A paid sale another till refunded since it was stored here: the
    // refund's status, its "R-" number (kept when empty) and its reason.
    static Result<void> takeRefund(sql::Database &db, const QString &localId, const QString &status,
        const QString &orderNumber, const QVariant &voidReason, const QVariant &voidApprovedBy);
    // A stored sale without lines gets the cloud's lines, payments and status.
    static Result<void> fillSale(sql::Database &db, const QString &localId, const QString &items,
        const QString &payments, const QString &status);
    // False when a row with that id was already there (it is left alone).
    static Result<bool> insertSale(sql::Database &db, const SaleRow &sale);
    // The local product a cloud product id names: exact id, exact sync id,
    // then "srv_" + id. Never a part of an id: "15" is inside "1150".
    static Result<std::optional<QString>> productIdFor(sql::Database &db, const QString &cloudId);

    // Each writes the cloud's row over the local one with that id; false,
    // with nothing written, while the local row waits for its upload (any
    // sync status but "synced"): the cloud's copy of it is older.
    static Result<bool> replaceShift(sql::Database &db, const ShiftRow &shift);
    // The local row is the one whose sync id or id is the entry's key (this
    // till's own entry coming back), else the one stored under the cloud's
    // id; a copy left under the cloud's id beside the till's own row goes.
    static Result<bool> replaceCashEntry(sql::Database &db, const CashEntryRow &entry);
    static Result<bool> replaceAttendance(sql::Database &db, const AttendanceRow &row);
    // Removes the outlet's cloud rows ("srv_" ids) whose ids are not kept;
    // answers how many went.
    static Result<int> removeVanishedAttendance(sql::Database &db, const QString &outletId, const QStringList &keptIds);
};
