/*
 * Converts between typed text, stored values and numbers for the catalogue forms. Reading checks
 * the shape of the text first and then converts it in the C locale, so the machine's regional
 * settings have no say. Writing uses the fewest digits that read back as the same number, without
 * an exponent, and gives a fixed zero text for a value that is not finite.
 */
#include "services/catalogue/catalogue_numbers.h"

#include "utils/currency_formatter.h"
#include "utils/rupiah_input.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace {

// Digits with an optional point and exponent; what the C locale parses
// beyond that (hex, "inf", "nan") is not a price.
bool looksDecimal(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    return pattern.match(text).hasMatch();
}

} // namespace

std::optional<double> CatalogueNumbers::parseDecimal(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (!looksDecimal(trimmed))
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(trimmed, &ok);
    // The pattern sets no limit on size: "1e999" passes it but overflows a double and is refused
    // here.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<QString> CatalogueNumbers::amountRefusal(const QString &text, const QString &label)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<double> amount = RupiahInput::parse(text);
    if (!amount)
        return QStringLiteral("\u26A0\uFE0F %1 harus berupa angka, misalnya 15.000!").arg(label);
    if (*amount < 0)
        return QStringLiteral("\u26A0\uFE0F %1 tidak boleh negatif!").arg(label);
    // The ceiling itself is accepted; only a larger amount is refused.
    if (*amount > RupiahInput::kCeiling)
        return QStringLiteral("\u26A0\uFE0F %1 maksimal %2!")
            .arg(label, CurrencyFormatter::format(RupiahInput::kCeiling));
    return std::nullopt;
}

QString CatalogueNumbers::shortText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

QString CatalogueNumbers::plainText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0.0");
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

QString CatalogueNumbers::storedText(const QVariant &value, const QString &fallback)
{
    if (!value.isValid() || value.isNull())
        return fallback;
    // The stored type decides the form, not the value: a real 15000 reads "15000.0", an integer
    // 15000 reads "15000".
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return plainText(value.toDouble());
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
        return QString::number(value.toLongLong());
    default:
        return value.toString();
    }
}
