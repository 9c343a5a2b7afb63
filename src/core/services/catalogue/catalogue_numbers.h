#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// Numbers as the catalogue forms read and show them. Typed amounts read as
// RupiahInput reads them and typed quantities as QuantityInput does; a
// percentage is a plain decimal with "." as the point and no grouping, so
// "15.000" is fifteen and "15,000" is no number at all.
class CatalogueNumbers
{
public:
    // Surrounding white space ignored; nothing for text that is not a
    // finite decimal number ("1e3" is a number, "Infinity" is not).
    static std::optional<double> parseDecimal(const QString &text);
    static double decimalOrZero(const QString &text) { return parseDecimal(text).value_or(0); }
    // Why a rupiah amount typed into a catalogue form (a price, a cost, an
    // option's price) cannot be stored, in the words every form uses, with
    // `label` naming the field: text that is no amount (RupiahInput), below
    // 0, or above RupiahInput::kCeiling. Blank text is no refusal: it stores 0.
    static std::optional<QString> amountRefusal(const QString &text, const QString &label);
    // The shortest text of a number, without a fraction when it is whole:
    // 20 reads "20", 0.02 "0.02".
    static QString shortText(double value);
    // The plain decimal form, always with a fractional part: 15000 reads
    // "15000.0", 12.5 "12.5".
    static QString plainText(double value);
    // A stored value as a form shows it: a real in plain decimal form, an
    // integer without a fraction, text as it is, `fallback` for null.
    static QString storedText(const QVariant &value, const QString &fallback);
};
