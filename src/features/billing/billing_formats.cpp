/*
 * Turns durations, times and amounts into short display texts, with no state of its own.
 */
#include "features/billing/billing_formats.h"

#include "utils/date_formatter.h"

#include <algorithm>
#include <cmath>

QString BillingFormats::duration(qint64 seconds)
{
    // A negative span counts as zero and shows "0m 0d". From an hour on the seconds are dropped,
    // not rounded: 3599 gives "59m 59d" and 3719 gives "1j 1m".
    seconds = std::max<qint64>(0, seconds);
    if (seconds < 3600)
        return QStringLiteral("%1m %2d").arg(seconds / 60).arg(seconds % 60);
    return QStringLiteral("%1j %2m").arg(seconds / 3600).arg((seconds % 3600) / 60);
}

QString BillingFormats::time(const QDateTime &when)
{
    return DateFormatter::formatOutletTime(when);
}

QString BillingFormats::minutes(int minutes)
{
    if (minutes < 60)
        return QStringLiteral("%1 Menit").arg(minutes);
    if (minutes % 60 == 0)
        return QStringLiteral("%1 Jam").arg(minutes / 60);
    return QStringLiteral("%1j %2m").arg(minutes / 60).arg(minutes % 60);
}

QString BillingFormats::money(double amount)
{
    return QStringLiteral("Rp%1").arg(qint64(std::round(amount)));
}
