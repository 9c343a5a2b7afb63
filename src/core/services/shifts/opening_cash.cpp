#include "services/shifts/opening_cash.h"

const QList<qint64> &OpeningCash::quickAmounts()
{
    static const QList<qint64> amounts = { 0, 100000, 200000, 500000, 1000000 };
    return amounts;
}

QString OpeningCash::applyKey(const QString &cashText, const QString &key)
{
    if (key == QString::fromUtf8(kBackspace)) {
        if (cashText.size() <= 1)
            return QStringLiteral("0");
        return cashText.chopped(1);
    }
    // The "0" shown before any key is a placeholder: the first key other
    // than a separator replaces it, and "000" on it is still nothing.
    if (cashText == QLatin1String("0") && !KeypadRules::isSeparator(key))
        return key == KeypadRules::kThousands ? cashText : key;
    return KeypadRules::fits(cashText, key, kMaxDigits) ? cashText + key : cashText;
}

KeypadRules::Reading OpeningCash::amountOf(const QString &cashText)
{
    return KeypadRules::read(cashText);
}

QString OpeningCash::display(const QString &cashText)
{
    return KeypadRules::shown(cashText);
}
