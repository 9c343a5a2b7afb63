/*
 * Derives a payment's label from its method key when none is given, and compares payments by
 * value. Whole keys are tried first, then the kind before the first underscore. So "transfer"
 * reads "Transfer Bank", while "transfer_4" reads "Transfer".
 */
#include "models/payment.h"

#include <utility>

Payment::Payment(QString method, double amount, std::optional<QString> reference, std::optional<QString> methodLabel)
    : method(std::move(method)), amount(amount), reference(std::move(reference))
{
    // Reads the member, since the parameter was already moved from. An empty text passed as label
    // still counts as given.
    this->methodLabel = methodLabel ? *methodLabel : labelFor(this->method);
    labelFromMethod = !methodLabel;
}

QString Payment::labelFor(const QString &method)
{
    if (method == QLatin1String("cash"))
        return QStringLiteral("Tunai");
    if (method == QLatin1String("card"))
        return QStringLiteral("Kartu Debit/Kredit");
    if (method == QLatin1String("transfer"))
        return QStringLiteral("Transfer Bank");
    if (method == QLatin1String("qris"))
        return QStringLiteral("QRIS");
    if (method == QLatin1String("ewallet"))
        return QStringLiteral("E-Wallet");
    if (method == QLatin1String("compliment"))
        return QStringLiteral("Compliment");

    const qsizetype separator = method.indexOf(QLatin1Char('_'));
    if (separator < 0)
        return method;
    const QString kind = method.left(separator);
    // Whole keys match in exact case, kinds in any case: "EDC_9" reads "EDC".
    const QString lowerKind = kind.toLower();
    if (lowerKind == QLatin1String("qris"))
        return QStringLiteral("QRIS");
    if (lowerKind == QLatin1String("edc"))
        return QStringLiteral("EDC");
    if (lowerKind == QLatin1String("transfer"))
        return QStringLiteral("Transfer");
    if (lowerKind == QLatin1String("ewallet"))
        return QStringLiteral("E-Wallet");
    return kind.toUpper();
}

bool Payment::operator==(const Payment &other) const
{
    // labelFromMethod is left out, so a derived "Tunai" equals a given one.
    return method == other.method && amount == other.amount && reference == other.reference
        && methodLabel == other.methodLabel && appliedAmount == other.appliedAmount
        && changeAmount == other.changeAmount;
}
