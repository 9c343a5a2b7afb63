/*
 * Splits the typed text by a pattern into sign, whole digits and fraction, then converts a rebuilt
 * "whole.fraction" in the C locale, so the machine's own decimal mark plays no part.
 */
#include "utils/quantity_input.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace {

constexpr qsizetype kMaxQuantityWholeDigits = 15;

} // namespace

std::optional<double> QuantityInput::parse(const QString &text)
{
    static const QRegularExpression shape(QStringLiteral("^([+-]?)(\\d*)(?:[.,](\\d*))?$"));
    const QRegularExpressionMatch match = shape.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const QString whole = match.captured(2);
    const QString fraction = match.captured(3);
    if ((whole.isEmpty() && fraction.isEmpty()) || whole.size() > kMaxQuantityWholeDigits)
        return std::nullopt;
    bool ok = false;
    // An empty side becomes 0: ".5" converts as "0.5" and "5," as "5.0".
    const double value = QLocale::c().toDouble((whole.isEmpty() ? QStringLiteral("0") : whole) + QLatin1Char('.')
            + (fraction.isEmpty() ? QStringLiteral("0") : fraction),
        &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    // "-0" gives plain 0, not a negative zero.
    return match.captured(1) == QLatin1String("-") && value != 0 ? -value : value;
}

std::optional<qint64> QuantityInput::parseWhole(const QString &text)
{
    const std::optional<double> value = parse(text);
    if (!value || std::trunc(*value) != *value)
        return std::nullopt;
    // parse() allows at most 15 whole digits, so the cast cannot overflow.
    return static_cast<qint64>(*value);
}
