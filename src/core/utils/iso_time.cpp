#include "utils/iso_time.h"

#include "utils/clock.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <ctime>

QString IsoTime::toLocalIso(const QDateTime &time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

QString IsoTime::toUtcIso(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

QString IsoTime::nowLocalIso()
{
    return toLocalIso(Clock::now());
}

QString IsoTime::nowUtcIso()
{
    return toUtcIso(Clock::nowUtc());
}

namespace {

// The form every row the till writes carries, "2024-08-05T09:05:03.120"
// with or without "Z", read without the regular expression: a year of sales
// is read thousands of rows at a time. False for any other text, which then
// takes the general path.
bool readWrittenForm(const QString &text, QDate &date, QTime &time)
{
    const qsizetype size = text.size();
    if (size != 23 && !(size == 24 && text.at(23) == QLatin1Char('Z')))
        return false;
    const QChar *c = text.constData();
    const auto number = [c](int from, int count, int &value) {
        value = 0;
        for (int i = from; i < from + count; ++i) {
            const char16_t digit = c[i].unicode();
            if (digit < u'0' || digit > u'9')
                return false;
            value = value * 10 + (digit - u'0');
        }
        return true;
    };
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
    if (c[4] != u'-' || c[7] != u'-' || c[10] != u'T' || c[13] != u':' || c[16] != u':' || c[19] != u'.'
        || !number(0, 4, year) || !number(5, 2, month) || !number(8, 2, day) || !number(11, 2, hour)
        || !number(14, 2, minute) || !number(17, 2, second) || !number(20, 3, msec))
        return false;
    date = QDate(year, month, day);
    time = QTime(hour, minute, second, msec);
    return date.isValid() && time.isValid();
}

QRegularExpressionMatch matchIso(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\s*(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d{1,9}))?)?)?\s*(Z|z|[+-]\d{2}(?::?\d{2})?)?\s*$)"));
    return pattern.match(text);
}

// The fourth to sixth fraction digits, "" when the text has none or they are
// all zero; digits past the microsecond are not kept.
QString subMillisecondDigits(const QString &text)
{
    const QRegularExpressionMatch m = matchIso(text);
    if (!m.hasMatch())
        return QString();
    const QString fraction = m.captured(7);
    if (fraction.size() <= 3)
        return QString();
    const QString digits = (fraction.mid(3) + QStringLiteral("00")).left(3);
    return digits == QLatin1String("000") ? QString() : digits;
}

} // namespace

bool IsoTime::hasMicroseconds(const QString &text)
{
    // The written form has milliseconds only.
    QDate date;
    QTime time;
    if (readWrittenForm(text, date, time))
        return false;
    return !subMillisecondDigits(text).isEmpty();
}

int IsoTime::subMillisecondMicroseconds(const QString &text)
{
    return subMillisecondDigits(text).toInt();
}

QString IsoTime::keepMicroseconds(const QString &written, const QDateTime &time, const std::optional<QString> &readFrom)
{
    if (!readFrom)
        return written;
    const QString digits = subMillisecondDigits(*readFrom);
    // A time changed since it was read no longer belongs to those digits.
    if (digits.isEmpty() || parse(*readFrom) != time)
        return written;
    if (written.endsWith(QLatin1Char('Z')))
        return written.chopped(1) + digits + QLatin1Char('Z');
    return written + digits;
}

QDateTime IsoTime::parse(const QString &text)
{
    QDate writtenDate;
    QTime writtenTime;
    if (readWrittenForm(text, writtenDate, writtenTime))
        return QDateTime(writtenDate, writtenTime, text.size() == 24 ? Qt::UTC : Qt::LocalTime);
    const QRegularExpressionMatch m = matchIso(text);
    if (!m.hasMatch())
        return QDateTime();

    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return QDateTime();

    int msec = 0;
    if (const QString fraction = m.captured(7); !fraction.isEmpty())
        msec = (fraction + QStringLiteral("00")).left(3).toInt();
    const QTime time(m.captured(4).isEmpty() ? 0 : m.captured(4).toInt(),
        m.captured(5).isEmpty() ? 0 : m.captured(5).toInt(), m.captured(6).isEmpty() ? 0 : m.captured(6).toInt(), msec);
    if (!time.isValid())
        return QDateTime();

    const QString zone = m.captured(8);
    if (zone.isEmpty())
        return QDateTime(date, time, Qt::LocalTime);
    if (zone.compare(QLatin1String("Z"), Qt::CaseInsensitive) == 0)
        return QDateTime(date, time, Qt::UTC);

    QString digits = zone.mid(1);
    digits.remove(QLatin1Char(':'));
    const int hours = digits.left(2).toInt();
    const int minutes = digits.size() >= 4 ? digits.mid(2, 2).toInt() : 0;
    if (hours > 23 || minutes > 59)
        return QDateTime();
    const int sign = zone.startsWith(QLatin1Char('-')) ? -1 : 1;
    const QDateTime withOffset(date, time, QTimeZone(sign * (hours * 3600 + minutes * 60)));
    return withOffset.toUTC();
}

IsoTime::ManyReader::ManyReader()
{
    // localtime_r() keeps the zone it loaded last; this makes it look again
    // once per read, as QDateTime does on every conversion.
    tzset();
}

QDateTime IsoTime::ManyReader::parse(const QString &text)
{
    QDate date;
    QTime time;
    if (text.size() == 23 && readWrittenForm(text, date, time)) {
        if (std::optional<QDateTime> local = inLocalZone(date, time))
            return *local;
    }
    return IsoTime::parse(text);
}

std::optional<QDateTime> IsoTime::ManyReader::inLocalZone(const QDate &date, const QTime &time)
{
    constexpr qint64 kUnixEpochJulianDay = 2440588;
    constexpr qint64 kDay = 86400;
    // The wall-clock time counted as if it were UTC; the moment it names lies
    // within 14 hours of it.
    const qint64 wall = (date.toJulianDay() - kUnixEpochJulianDay) * kDay + time.msecsSinceStartOfDay() / 1000;
    const auto offsetAt = [](qint64 moment, long &offset) {
        const auto seconds = static_cast<std::time_t>(moment);
        std::tm parts {};
        if (!localtime_r(&seconds, &parts))
            return false;
        offset = parts.tm_gmtoff;
        return true;
    };
    // One offset from a day before to a day after: the wall time names
    // exactly one moment, at that offset.
    long before = 0;
    long after = 0;
    long at = 0;
    if (!offsetAt(wall - kDay, before) || !offsetAt(wall + kDay, after) || before != after
        || !offsetAt(wall - before, at) || at != before)
        return std::nullopt;
    const QTimeZone *zone = zoneWithOffset(int(before));
    if (!zone)
        return std::nullopt;
    return QDateTime(date, time, *zone);
}

const QTimeZone *IsoTime::ManyReader::zoneWithOffset(int seconds)
{
    for (const auto &[offset, zone] : m_zones) {
        if (offset == seconds)
            return &zone;
    }
    QTimeZone zone(seconds);
    if (!zone.isValid())
        return nullptr;
    return &m_zones.emplace_back(seconds, std::move(zone)).second;
}
