#pragma once

#include "utils/result.h"

#include <QList>
#include <QString>

#include <optional>

class LocalDatabase;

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
        std::optional<QString> payments;
        std::optional<QString> items;
    };

    explicit SalesFiguresStore(LocalDatabase &database);

    // Sales of this device, or of none, paid at or after `from` (a sale not
    // yet paid counts by its creation), every status. `from` is compared as
    // the stored ISO-8601 text; the expression is the one the index
    // idx_transactions_paid_or_created is built on, so no full scan runs.
    Result<QList<Row>> closingRows(const QString &from, const QString &deviceId);
    // Sales still waiting for their upload.
    Result<int> pendingUploadCount();

private:
    LocalDatabase &m_database;
};
