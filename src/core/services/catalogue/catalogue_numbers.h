#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// Numbers as the catalogue forms read and show them. Typed numbers use "."
// as the decimal point and no grouping, so "15.000" is fifteen and
// "15,000" is no number at all; the forms store 0 for text that does not
// parse rather than refusing it.
class CatalogueNumbers
{
public:
    // Surrounding white space ignored; nothing for text that is not a
    // finite decimal number ("1e3" is a number, "Infinity" is not).
    static std::optional<double> parseDecimal(const QString &text);
    static double decimalOrZero(const QString &text) { return parseDecimal(text).value_or(0); }
    // A decimal number whose value is whole: "12" and "12.0" are 12, "12.5"
    // and "abc" are nothing.
    static std::optional<qint64> parseWhole(const QString &text);
    // A quantity as typed, with "." or "," as the decimal point and no
    // grouping (a quantity is not money: "1.500" kg is one and a half):
    // "0.02" and "0,02" are 0.02, "20" is 20, "-1" is -1; "abc", "1e3",
    // "1.2.3" and "" are nothing.
    static std::optional<double> parseQuantity(const QString &text);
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
