#pragma once

#include <QDateTime>
#include <QString>

// Dates and times with fixed Indonesian month names. No locale service is
// used, so every till prints the same text whatever the system language.
// Times are shown in the time zone they carry; callers pass local times.
// An invalid date-time gives an empty text.
class DateFormatter
{
public:
    static QString formatTime(const QDateTime &time); // "09:05"
    static QString formatDate(const QDateTime &time); // "05 Agu 2024"
    static QString formatShort(const QDateTime &time); // "05 Agu"
    static QString formatDateTime(const QDateTime &time); // "05 Agu 2024, 09:05"
    // How long ago, against Clock::now(): "Baru saja", "5 menit lalu",
    // "3 jam lalu", "2 hari lalu", and the date from 7 days on.
    static QString formatRelative(const QDateTime &time);
    // The same for a stored ISO-8601 text, judged on the text itself: the
    // microseconds that a parsed time no longer holds still count, so a sale
    // 59 minutes 59.9995 seconds old is not yet "1 jam lalu".
    static QString formatRelative(const QString &storedText);

    // The outlet's zone is fixed at UTC+7 whatever the device is set to, so
    // the header's clock, shift times and attendance times never disagree.
    static constexpr int kOutletUtcOffsetSeconds = 7 * 3600;
    static QDateTime inOutletZone(const QDateTime &time);
    // formatTime of the moment as the outlet's clock shows it.
    static QString formatOutletTime(const QDateTime &time);

private:
    static QString relativeText(const QDateTime &time, qint64 elapsedMicroseconds);
};
