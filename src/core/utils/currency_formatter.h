#pragma once

#include <QString>

// Rupiah amounts as every screen, receipt and report shows them. Separators
// are fixed ("." between thousands) rather than taken from the system
// locale, so a till set to another language still prints the same receipt.
class CurrencyFormatter
{
public:
    // "Rp " and the amount rounded to a whole number (halves away from zero),
    // grouped: 1500 gives "Rp 1.500", -1500 gives "Rp -1.500".
    static QString format(double amount);

    // Short form for dashboards: "Rp 2.5M", "Rp 1.3jt", "Rp 15rb"; amounts
    // below 1,000 and negative amounts fall back to format().
    static QString formatCompact(double amount);

    // The digits with "." between groups of three: 1234567 gives "1.234.567".
    static QString formatNumber(qint64 number);
};
