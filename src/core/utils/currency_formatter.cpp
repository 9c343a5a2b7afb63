#include "utils/currency_formatter.h"

#include <cmath>

namespace {

const QString kPrefix = QStringLiteral("Rp ");

QString groupDigits(const QString &digits)
{
    QString grouped;
    grouped.reserve(digits.size() + digits.size() / 3);
    for (qsizetype i = 0; i < digits.size(); ++i) {
        const qsizetype fromRight = digits.size() - i;
        if (i > 0 && fromRight % 3 == 0)
            grouped += QLatin1Char('.');
        grouped += digits.at(i);
    }
    return grouped;
}

// Decimal digits of a whole-valued double. 'f' with no decimals is exact for
// such values, so no rounding question arises here.
QString wholeDigits(double wholeValue)
{
    return QString::number(wholeValue, 'f', 0);
}

// The quotient amount / divisor as stored in a double, times `scale`,
// rounded to a whole number, halves away from zero, for a non-negative
// amount. The tie is judged on the stored quotient, not on the decimal
// amount: 1,150,000 / 1,000,000 is stored as 1.1499999..., which rounds to
// 1.1. fma evaluates quotient * scale - k with a single rounding, which keeps
// its sign exact where the product itself would round onto the tie.
double roundedQuotient(double amount, double divisor, double scale = 1)
{
    const double quotient = amount / divisor;
    double whole = std::floor(quotient * scale);
    // Past 2^52 every double is whole: nothing is left to round, and the
    // steps of one below would no longer move.
    if (whole >= 4503599627370496.0)
        return whole;
    while (whole > 0 && std::fma(quotient, scale, -whole) < 0)
        whole -= 1;
    while (std::fma(quotient, scale, -(whole + 1)) >= 0)
        whole += 1;
    return std::fma(quotient, scale, -(whole + 0.5)) >= 0 ? whole + 1 : whole;
}

// tenths = 25 gives "2.5"
QString withOneDecimal(double tenths)
{
    QString digits = wholeDigits(tenths);
    if (digits.size() < 2)
        digits.prepend(QLatin1Char('0'));
    digits.insert(digits.size() - 1, QLatin1Char('.'));
    return digits;
}

} // namespace

QString CurrencyFormatter::format(double amount)
{
    // Callers never pass these; show nothing alarming on a receipt if one does.
    if (!std::isfinite(amount))
        return kPrefix + QLatin1Char('0');

    const double rounded = std::round(amount); // halves away from zero
    // Within this bound the conversion is exact; far beyond any real amount
    // the digits come from the double directly.
    constexpr double kExactInt64 = 9007199254740992.0; // 2^53
    if (std::fabs(rounded) <= kExactInt64)
        return kPrefix + formatNumber(static_cast<qint64>(rounded));
    const QString sign = rounded < 0 ? QStringLiteral("-") : QString();
    return kPrefix + sign + groupDigits(wholeDigits(std::fabs(rounded)));
}

QString CurrencyFormatter::formatCompact(double amount)
{
    if (!std::isfinite(amount))
        return format(amount);
    // The unit is chosen on the unrounded amount: 999,999 is "Rp 1000rb", not "Rp 1.0jt".
    if (amount >= 1'000'000'000)
        return kPrefix + withOneDecimal(roundedQuotient(amount, 1'000'000'000, 10)) + QLatin1Char('M');
    if (amount >= 1'000'000)
        return kPrefix + withOneDecimal(roundedQuotient(amount, 1'000'000, 10)) + QStringLiteral("jt");
    if (amount >= 1'000)
        return kPrefix + wholeDigits(roundedQuotient(amount, 1'000)) + QStringLiteral("rb");
    return format(amount);
}

QString CurrencyFormatter::formatNumber(qint64 number)
{
    // Through the unsigned magnitude, so the most negative value has one too.
    const quint64 magnitude = number < 0 ? 0 - static_cast<quint64>(number) : static_cast<quint64>(number);
    const QString digits = groupDigits(QString::number(magnitude));
    return number < 0 ? QLatin1Char('-') + digits : digits;
}
