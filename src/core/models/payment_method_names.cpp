#include "models/payment_method_names.h"

#include <optional>
#include <utility>

PaymentMethodNames::PaymentMethodNames(QHash<QString, QString> namesById) : m_namesById(std::move(namesById))
{ }

bool PaymentMethodNames::rawKey(const QString &label)
{
    // A kind in lower case, "_" and digits: how a key looks, never a name.
    // A final line break is allowed, as the stored sales' readers always did.
    qsizetype end = label.size();
    if (end > 0 && label.at(end - 1) == QLatin1Char('\n'))
        --end;
    qsizetype i = 0;
    while (i < end && label.at(i) >= QLatin1Char('a') && label.at(i) <= QLatin1Char('z'))
        ++i;
    if (i == 0 || i == end || label.at(i) != QLatin1Char('_'))
        return false;
    const qsizetype digits = ++i;
    while (i < end && label.at(i) >= QLatin1Char('0') && label.at(i) <= QLatin1Char('9'))
        ++i;
    return i == end && i > digits;
}

bool PaymentMethodNames::namesNothing(const QString &method, const QString &label)
{
    const QString trimmed = label.trimmed();
    return trimmed.isEmpty() || trimmed == method || rawKey(trimmed);
}

QString PaymentMethodNames::labelOf(const QString &method, const QString &label) const
{
    if (!namesNothing(method, label))
        return label;
    if (const std::optional<QString> name = nameOf(method))
        return *name;
    // Without a name, as this till labels its own payments: a plain key by
    // its own label ("cash" -> "Tunai"), a raw key as the decoders read it;
    // a key of a method the outlet has no name for stays the key.
    if (rawKey(label.trimmed()) || !method.contains(QLatin1Char('_')))
        return Payment::labelFor(method);
    return label;
}

void PaymentMethodNames::name(Payment &payment) const
{
    if (payment.labelFromMethod) {
        if (const std::optional<QString> name = nameOf(payment.method))
            payment.methodLabel = *name;
        return;
    }
    payment.methodLabel = labelOf(payment.method, payment.methodLabel);
}

std::optional<QString> PaymentMethodNames::nameOf(const QString &method) const
{
    const qsizetype separator = method.indexOf(QLatin1Char('_'));
    if (separator < 0)
        return std::nullopt;
    const QString name = m_namesById.value(method.mid(separator + 1)).trimmed();
    return name.isEmpty() ? std::nullopt : std::optional<QString>(name);
}
