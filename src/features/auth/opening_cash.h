#pragma once

#include <QList>
#include <QString>

// The opening cash of a shift as typed on the sign-in screen: decimal digits
// without separators or leading zeros, or exactly "0", at most 12 digits.
class OpeningCash
{
public:
    static constexpr int kMaxDigits = 12;
    static constexpr const char *kBackspace = "⌫";

    OpeningCash() = delete;

    // The quick amounts offered as chips, in the order shown.
    static const QList<qint64> &quickAmounts();
    // One keypad key ("0".."9", "000" or "⌫") applied to `cashText`. A key
    // that would pass 12 digits is refused whole.
    static QString applyKey(const QString &cashText, const QString &key);
    // The amount the shift opens with, read as every rupiah field reads it
    // (RupiahInput); 0 when the text is no amount.
    static double amountOf(const QString &cashText);
    // Grouped digits without decimals ("1.500.000"); 0 when not a number.
    static QString display(const QString &cashText);
};
