/*
 * Edits the opening cash as a string of digits and reads it back as an amount or as grouped text.
 */
#include "features/auth/opening_cash.h"

#include "utils/currency_formatter.h"
#include "utils/rupiah_input.h"

#include <cmath>

const QList<qint64> &OpeningCash::quickAmounts()
{
    static const QList<qint64> amounts = { 0, 100000, 200000, 500000, 1000000 };
    return amounts;
}

QString OpeningCash::applyKey(const QString &cashText, const QString &key)
{
    if (key == QString::fromUtf8(kBackspace)) {
        // Deleting the last digit leaves "0", so the text never becomes empty.
        if (cashText.size() <= 1)
            return QStringLiteral("0");
        return cashText.chopped(1);
    }
    if (cashText == QLatin1String("0"))
        return key == QLatin1String("000") ? QStringLiteral("0") : key;
    const QString longer = cashText + key;
    // "12345678901" with "000" would reach 14 digits, so the old text comes back.
    return longer.size() <= kMaxDigits ? longer : cashText;
}

double OpeningCash::amountOf(const QString &cashText)
{
    return RupiahInput::parse(cashText).value_or(0);
}

QString OpeningCash::display(const QString &cashText)
{
    return CurrencyFormatter::formatNumber(std::llround(amountOf(cashText)));
}
