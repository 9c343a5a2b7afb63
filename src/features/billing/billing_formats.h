#pragma once

#include <QDateTime>
#include <QString>

// The short texts of the billing screens: running times, clock times,
// package lengths and amounts.
class BillingFormats
{
public:
    // "5m 7d" under an hour, "1j 2m" from an hour; no leading zeros.
    static QString duration(qint64 seconds);
    // Local "HH:mm".
    static QString time(const QDateTime &when);
    // A length in minutes: "45 Menit", "2 Jam", "1j 30m".
    static QString minutes(int minutes);
    // "Rp18000": whole rupiah, halves away from zero, no separators.
    static QString money(double amount);
};
