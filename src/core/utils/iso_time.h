#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <optional>
#include <utility>
#include <vector>

// The ISO-8601 texts that rows and cloud payloads carry.
class IsoTime
{
public:
    // Local wall-clock time without a zone suffix, with milliseconds:
    // "2024-08-05T09:05:03.120". This is how local rows store times.
    static QString toLocalIso(const QDateTime &time);
    // UTC with a "Z" suffix, with milliseconds: "2024-08-05T02:05:03.120Z".
    static QString toUtcIso(const QDateTime &time);
    // The current time in the two forms, from the injectable clock.
    static QString nowLocalIso();
    static QString nowUtcIso();

    // Tolerant reader of times from rows and from the cloud: "T" or a space
    // between date and time, no to six fraction digits, an optional "Z" or
    // offset ("+07:00", "+0700", "+07"), or a date alone. Texts with a zone
    // come back in UTC, texts without one as local time; anything else gives
    // an invalid QDateTime.
    static QDateTime parse(const QString &text);

    // QDateTime holds milliseconds only, so parse() drops the microseconds
    // below the millisecond that rows and the cloud may carry. This puts them
    // back into `written` (a toLocalIso or toUtcIso text of `time`) when
    // `readFrom` is the text `time` was read from and they are not zero, so a
    // time read and written again keeps its text; otherwise `written` is
    // returned as it is.
    static QString keepMicroseconds(
        const QString &written, const QDateTime &time, const std::optional<QString> &readFrom);
    // Whether `text` carries microseconds below the millisecond that are not
    // zero, i.e. whether parse() loses something of it.
    static bool hasMicroseconds(const QString &text);
    // The microseconds below the millisecond that parse() drops (0 to 999).
    static int subMillisecondMicroseconds(const QString &text);

    // parse() for a read of many stored times (a history window of sales).
    // A local time through QDateTime's Qt::LocalTime costs a call into the C
    // library that, with TZ unset, looks at the zone file again on every
    // conversion; thousands of rows spend more on that than on the query.
    // This asks the C library for the local offset of each moment (cheap
    // once the zone is loaded) and gives the time in a fixed-offset zone
    // instead: the same moment, the same wall-clock date and time, and the
    // same text when written back (timeSpec() is Qt::TimeZone, not
    // Qt::LocalTime). A time within a day of an offset change (summer time)
    // goes through parse() as it is, so a skipped or repeated hour reads
    // exactly as before. Build one per read: it takes in a changed system
    // zone when it is made.
    class ManyReader
    {
    public:
        ManyReader();
        QDateTime parse(const QString &text);

    private:
        std::optional<QDateTime> inLocalZone(const QDate &date, const QTime &time);
        // Null for an offset no zone can have.
        const QTimeZone *zoneWithOffset(int seconds);

        // Usually one offset; a short list beats a map.
        std::vector<std::pair<int, QTimeZone>> m_zones;
    };
};
