#pragma once

#include "services/pos/keypad_rules.h"

#include <QList>
#include <QString>

// The opening cash of a shift as typed on the sign-in screen: at most 12
// digits, "0" while nothing is typed, with "." and "," as a rupiah field
// reads them (KeypadRules).
class OpeningCash
{
public:
    static constexpr int kMaxDigits = 12;

    OpeningCash() = delete;

    // The quick amounts offered as chips, in the order shown.
    static const QList<qint64> &quickAmounts();
    // One keypad key ("0".."9", "000", "⌫", or a character typed on a
    // keyboard) applied to `cashText`. A key that would pass 12 digits is
    // refused whole.
    static QString applyKey(const QString &cashText, const QString &key);
    // The amount the shift opens with, or why "Buka Kasir" refuses the
    // text (KeypadRules::read): no shift opens with a figure other than the
    // one the card shows.
    static KeypadRules::Reading amountOf(const QString &cashText);
    // The card's and the sheet's amount (KeypadRules::shown): grouped digits
    // ("1.500.000"), or the text as typed while it reads as no whole amount.
    static QString display(const QString &cashText);
};
