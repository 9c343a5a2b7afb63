#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// Amounts of rupiah as an owner or a cashier types them into a field (a
// price, a cost, an option's price, a promotion's amount, a cash entry).
// Indonesian writing groups thousands with dots and marks decimals with a
// comma, while the forms show a stored real in plain decimal form
// ("15000.0"); a dot is therefore read by what follows it:
//
//   "15.000"        15000      a dot before exactly three digits groups thousands
//   "1.500.000"     1500000    so does every further dot, each before three digits
//   "15.000,50"     15000.5    after grouping, the comma is the decimal mark
//   "Rp 15.000"     15000      a leading "Rp", "Rp." or "rp" and blanks are dropped
//   "15000"         15000
//   "15000.0"       15000      a dot before one, two, or four and more digits
//   "12.5"          12.5       is a decimal point (the form's own text reads back)
//   "12,5"          12.5       a comma alone is the decimal mark
//   "-5"            -5         the sign is kept: each field decides what it accepts
//
// Refused (nothing), so that no amount is ever stored a thousand times off:
//
//   "15,000"        a comma before exactly three digits: fifteen, or fifteen
//                   thousand written the English way? The cashier retypes it.
//   "1.50.000"      a group that is not three digits
//   "15000.000"     a first group of more than three digits before a group
//   "1,500.50"      a comma before a dot
//   "", "Rp", "abc", "15 000", "1e3", "0x10", "inf"
//   more than 15 digits before the decimal mark (beyond any amount, and
//   where a double stops telling whole rupiah apart), and so 1e15 and
//   above, also when a fraction rounds fifteen nines up to it in whole
//   rupiah as every screen shows it ("999999999999999,5", "…,8"; "…,4"
//   is read): what is accepted, fieldText() writes back in a form that is
//   accepted again
class RupiahInput
{
public:
    // The largest amount a field accepts: a price, cost or entry above it
    // is a slip of the keyboard, not a sale.
    static constexpr double kCeiling = 1'000'000'000.0;

    static std::optional<double> parse(const QString &text);
    // A stored amount as a field shows it, read back by parse() to the same
    // value: "15000.0", "12.5"; a fraction of exactly three digits gets a
    // fourth ("12.1250") so that it never reads as thousands.
    static QString fieldText(double value);
    // A stored column as its field shows it: a real as above, an integer
    // in digits, text as it is, nothing for null.
    static QString fieldText(const QVariant &stored);
};
