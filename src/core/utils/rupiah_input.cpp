#include "utils/rupiah_input.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace {

constexpr qsizetype kMaxWholeDigits = 15;
// The first amount of sixteen digits: fieldText() would write it with a
// sixteenth digit that parse() refuses.
constexpr double kFirstUnshown = 1e15;

// The number once the currency and the sign are taken off: grouped thousands
// with an optional comma fraction, or plain digits with an optional fraction
// after one "." or ",".
struct RupiahParts
{
    QString whole;
    QString fraction;
};

std::optional<RupiahParts> rupiahParts(const QString &body)
{
    static const QRegularExpression grouped(QStringLiteral("^(\\d{1,3}(?:\\.\\d{3})+)(?:,(\\d+))?$"));
    static const QRegularExpression plain(QStringLiteral("^(\\d+)(?:([.,])(\\d+))?$"));
    if (const QRegularExpressionMatch match = grouped.match(body); match.hasMatch())
        return RupiahParts { match.captured(1).remove(QLatin1Char('.')), match.captured(2) };
    const QRegularExpressionMatch match = plain.match(body);
    if (!match.hasMatch())
        return std::nullopt;
    // Three digits after a lone separator are thousands by Indonesian
    // habit and decimals by the comma's meaning: a dot before three digits
    // that did not group above, or a comma before three, is refused.
    if (match.captured(3).size() == 3)
        return std::nullopt;
    return RupiahParts { match.captured(1), match.captured(3) };
}

} // namespace

std::optional<double> RupiahInput::parse(const QString &text)
{
    static const QRegularExpression shape(
        QStringLiteral("^(-)?\\s*(?:rp\\.?\\s*)?(-)?([0-9.,]+)$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = shape.match(text.trimmed());
    if (!match.hasMatch() || (match.hasCaptured(1) && match.hasCaptured(2)))
        return std::nullopt;
    const std::optional<RupiahParts> parts = rupiahParts(match.captured(3));
    if (!parts || parts->whole.size() > kMaxWholeDigits)
        return std::nullopt;
    const QString number = parts->fraction.isEmpty() ? parts->whole : parts->whole + QLatin1Char('.') + parts->fraction;
    bool ok = false;
    const double value = QLocale::c().toDouble(number, &ok);
    // Fifteen whole digits with a fraction can still round up to 1e15
    // ("999999999999999,8"): every screen and print shows the amount in
    // whole rupiah, so it would read a sixteen-digit amount nobody typed.
    if (!ok || !std::isfinite(value) || std::round(value) >= kFirstUnshown)
        return std::nullopt;
    const bool negative = match.hasCaptured(1) || match.hasCaptured(2);
    return negative && value != 0 ? -value : value;
}

QString RupiahInput::fieldText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0.0");
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point < 0)
        return text + QStringLiteral(".0");
    if (text.size() - point - 1 == 3)
        text += QLatin1Char('0');
    return text;
}

QString RupiahInput::fieldText(const QVariant &stored)
{
    if (!stored.isValid() || stored.isNull())
        return {};
    switch (stored.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return fieldText(stored.toDouble());
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
        return QString::number(stored.toLongLong());
    default:
        return stored.toString();
    }
}
