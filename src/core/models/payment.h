#pragma once

#include <QString>

#include <optional>

// One payment received for a sale. `method` is a payment method key ("cash",
// or a kind and a payment-method id joined by "_"); `methodLabel` is what
// screens and receipts show.
class Payment
{
public:
    // Without a label the label is derived from the method; a given label is
    // kept as it is, even when it differs from the derived one.
    Payment(QString method, double amount, std::optional<QString> reference = std::nullopt,
        std::optional<QString> methodLabel = std::nullopt);

    QString method;
    // Cash: the money tendered. Other methods: the amount due, without the
    // MDR fee.
    double amount = 0;
    std::optional<QString> reference; // card, transfer or QR reference
    QString methodLabel;
    // What this payment settled of the sale (fee and rounding included) and
    // the change handed back, so a tender can be told from a charge. None on
    // payments stored before they were kept.
    std::optional<double> appliedAmount;
    std::optional<double> changeAmount;
    // The label was made from the method (none was stored, or only a raw
    // key), so the outlet's own name for the method may stand in for it
    // (PaymentMethodNames). Not part of the payment's value.
    bool labelFromMethod = false;

    // The label people see for a method key: the known keys by name, then the
    // kind before the first "_" (so every "qris_<id>" reads "QRIS").
    static QString labelFor(const QString &method);

    bool operator==(const Payment &other) const;
};
