#pragma once

#include "models/payment.h"

#include <QHash>
#include <QString>

#include <optional>

// The outlet's own names of its payment methods (payment_methods, by id),
// for reading a payment whose label says no more than its method key. This
// till labels a payment with the name of the method it was paid by ("QRIS
// BCA"); another till's upload sends no label, so the history pull keeps the
// key ("qris_3", "cash") and the same method would show as two rows wherever
// payments are grouped by label. Read with these names, it shows as one.
class PaymentMethodNames
{
public:
    PaymentMethodNames() = default;
    explicit PaymentMethodNames(QHash<QString, QString> namesById);

    // A stored label that names nothing (blank, the method key itself, or a
    // raw key such as "qris_3": what a pull keeps when the cloud sent no
    // label) reads as the outlet's name for the method's id ("qris_pm-qris"
    // -> the name of "pm-qris"). Without a name it reads as this till's own
    // payments do: a plain key by its label ("cash" -> "Tunai"), a raw key
    // by its kind ("edc_9" -> "EDC"), any other key, or a blank, as it is.
    // Any other label stands.
    QString labelOf(const QString &method, const QString &label) const;
    static bool namesNothing(const QString &method, const QString &label);
    // A decoded payment: its label as labelOf() reads it; a label the
    // decoder made from the method takes the outlet's name when it has one.
    void name(Payment &payment) const;

    bool operator==(const PaymentMethodNames &other) const = default;

    // A raw method key ("qris_3", a final line break allowed) stored where
    // a label belongs: never a name.
    static bool rawKey(const QString &label);

private:
    // The outlet's name for the id after the method's kind.
    std::optional<QString> nameOf(const QString &method) const;

    QHash<QString, QString> m_namesById;
};
