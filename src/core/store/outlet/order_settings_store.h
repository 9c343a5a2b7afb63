#pragma once

#include "utils/result.h"

#include <QString>

#include <optional>

class LocalDatabase;

// The outlet's values the order engine prices with: the tax defaults of the
// outlet_settings row and the fees of a payment method.
class OrderSettingsStore
{
public:
    // Missing columns and nulls read as 0 and empty text; texts are trimmed.
    struct TaxDefaults
    {
        double taxPercentage = 0;
        double serviceCharge = 0;
        double roundingCash = 0;
        double roundingNoncash = 0;
        QString taxName;
        QString taxMode;
        QString taxOrderTypes;
    };

    struct PaymentFees
    {
        std::optional<double> mdrPercentage;
        std::optional<double> mdrFeePercentage;
        std::optional<QString> type;
    };

    explicit OrderSettingsStore(LocalDatabase &database);

    // nullopt when the outlet has no settings row yet.
    Result<std::optional<TaxDefaults>> taxDefaults();
    // nullopt for an unknown payment method.
    Result<std::optional<PaymentFees>> paymentFees(const QString &paymentMethodId);

private:
    LocalDatabase &m_database;
};
