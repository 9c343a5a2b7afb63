#pragma once

#include "utils/result.h"

#include <QList>
#include <QString>

#include <optional>

class LocalDatabase;

// The commission rows a sale earns (commission_records), written when the
// sale is paid and uploaded later by the sync engine.
class CommissionRecordStore
{
public:
    struct Record
    {
        qint64 groupId = 0;
        qint64 userId = 0;
        std::optional<QString> productId; // none on the per-transaction row
        std::optional<QString> productName;
        QString employeeName;
        double baseAmount = 0;
        QString valueType;
        double value = 0;
        double amount = 0;
    };

    explicit CommissionRecordStore(LocalDatabase &database);

    // All rows of one sale in one unit (inside the caller's transaction when
    // one is open), stamped with one time. A sale whose order already has
    // rows keeps them and gets none added: paying it again must not pay the
    // commission twice. Rows are known by the order's id; its number may
    // repeat when the local counter follows a cloud sequence that is behind.
    // Answers how many rows were written.
    Result<int> writeForSale(const QString &orderId, const QString &orderNumber, const QList<Record> &records);

    // A refund changes the active rows of a sale, found by its order number
    // without the refund's "R-": the rows of one product keep `keptShare` of
    // their base and amount (the units the sale keeps) and are voided when
    // it keeps none; the rows on the whole sale (no product) are voided.
    // Marked for upload; inside the caller's transaction when one is open.
    Result<void> keepProductShare(const QString &orderNumber, const QString &productId, double keptShare);
    Result<void> voidSaleRows(const QString &orderNumber);

private:
    LocalDatabase &m_database;
};
