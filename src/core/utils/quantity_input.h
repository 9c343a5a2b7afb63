#pragma once

#include <QString>

#include <optional>

// Quantities as an owner or a cashier types them (a stock count, a recipe's
// dose, a line's quantity, a promotion's minimum quantity). A quantity is not
// money: nothing groups its thousands, and "." and "," both mark decimals, so
// a dose of "1.500" kg is one and a half:
//
//   "20"        20
//   "0.02"      0.02
//   "0,02"      0.02
//   " 1.5 "     1.5        blanks around are dropped
//   "-1"        -1         the sign is kept: each field decides what it accepts
//
// Refused (nothing), so that a slip of the keyboard is never stored as some
// other quantity:
//
//   "", "abc", "2O", "1e3", "0x10", "inf", "1.2.3", "15 000", "1,500.5"
//   more than 15 digits before the decimal mark (beyond any stock, and where
//   a double stops telling whole units apart)
class QuantityInput
{
public:
    static std::optional<double> parse(const QString &text);
    // A quantity without a fraction: "12" and "12.0" are 12; "12.5" is
    // nothing, as is whatever parse() refuses.
    static std::optional<qint64> parseWhole(const QString &text);
};
