/*
 * Builds date and time texts from small zero-padded pieces, leaving the time in the zone it
 * carries unless an outlet conversion is asked for. Both formatRelative() forms reduce the age to
 * microseconds and hand it to relativeText(), which picks the wording.
 */
#include "utils/date_formatter.h"

#include "utils/clock.h"
#include "utils/iso_time.h"

#include <array>

namespace {

constexpr std::array<const char *, 12> kMonths
    = { "Jan", "Feb", "Mar", "Apr", "Mei", "Jun", "Jul", "Agu", "Sep", "Okt", "Nov", "Des" };

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString dayAndMonth(const QDate &date)
{
    // Months count from 1, the array from 0. An invalid date has month 0 and would make at()
    // throw, so callers check validity first.
    return twoDigits(date.day()) + QLatin1Char(' ') + QLatin1StringView(kMonths.at(date.month() - 1));
}

} // namespace

QString DateFormatter::formatTime(const QDateTime &time)
{
    if (!time.isValid())
        return {};
    const QTime clock = time.time();
    return twoDigits(clock.hour()) + QLatin1Char(':') + twoDigits(clock.minute());
}

QDateTime DateFormatter::inOutletZone(const QDateTime &time)
{
    if (!time.isValid())
        return {};
    // The moment stays the same and only its wall clock changes: 20:30 UTC reads 03:30 on the next
    // day.
    return time.toOffsetFromUtc(kOutletUtcOffsetSeconds);
}

QString DateFormatter::formatOutletTime(const QDateTime &time)
{
    return formatTime(inOutletZone(time));
}

QString DateFormatter::formatDate(const QDateTime &time)
{
    if (!time.isValid())
        return {};
    return dayAndMonth(time.date()) + QLatin1Char(' ') + QString::number(time.date().year());
}

QString DateFormatter::formatShort(const QDateTime &time)
{
    if (!time.isValid())
        return {};
    return dayAndMonth(time.date());
}

QString DateFormatter::formatDateTime(const QDateTime &time)
{
    if (!time.isValid())
        return {};
    return formatDate(time) + QStringLiteral(", ") + formatTime(time);
}

QString DateFormatter::formatRelative(const QDateTime &time)
{
    if (!time.isValid())
        return {};
    return relativeText(time, time.msecsTo(Clock::now()) * 1000);
}

QString DateFormatter::formatRelative(const QString &storedText)
{
    const QDateTime time = IsoTime::parse(storedText);
    if (!time.isValid())
        return {};
    // Parsing drops the digits past the millisecond, which makes the time too early and the age
    // too large. For a text ending in .000500, read one hour after .000, 3,600,000,000 - 500 stays
    // below kHour and gives "59 menit lalu".
    return relativeText(time, time.msecsTo(Clock::now()) * 1000 - IsoTime::subMillisecondMicroseconds(storedText));
}

QString DateFormatter::relativeText(const QDateTime &time, qint64 elapsedMicroseconds)
{
    constexpr qint64 kMinute = 60 * 1000 * 1000;
    constexpr qint64 kHour = 60 * kMinute;
    constexpr qint64 kDay = 24 * kHour;

    // Elapsed real time, not calendar days; integer division truncates toward
    // zero, and anything in the future counts as just now.
    const qint64 elapsed = elapsedMicroseconds;
    if (elapsed < kMinute)
        return QStringLiteral("Baru saja");
    if (elapsed < kHour)
        return QString::number(elapsed / kMinute) + QStringLiteral(" menit lalu");
    if (elapsed < kDay)
        return QString::number(elapsed / kHour) + QStringLiteral(" jam lalu");
    // Exactly seven days already shows the date; one microsecond less divides down to "6 hari
    // lalu".
    if (elapsed >= 7 * kDay)
        return formatDate(inOutletZone(time));
    return QString::number(elapsed / kDay) + QStringLiteral(" hari lalu");
}
