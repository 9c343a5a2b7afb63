/*
 * Checks the Indonesian display text for amounts of money, dates and ages. Each formatter has a
 * table of inputs with the exact text expected, chosen mostly around the points where rounding,
 * grouping or the unit changes. The two tests of relative ages measure against Clock, so they fix
 * it before calling the formatter, and cleanup() releases it after each row.
 */
#include "support/test_registry.h"
#include "utils/clock.h"
#include "utils/currency_formatter.h"
#include "utils/date_formatter.h"

#include <QTest>

#include <cmath>
#include <limits>

class TestFormatters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { Clock::reset(); }

    void formatNumber_data()
    {
        // Qt Test checks that a value's type matches its column exactly, so plain int literals in
        // the rows are wrapped in qint64.
        QTest::addColumn<qint64>("number");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << qint64(0) << QStringLiteral("0");
        QTest::newRow("below a thousand") << qint64(999) << QStringLiteral("999");
        QTest::newRow("a thousand") << qint64(1'000) << QStringLiteral("1.000");
        QTest::newRow("six digits") << qint64(123'456) << QStringLiteral("123.456");
        QTest::newRow("seven digits") << qint64(1'234'567) << QStringLiteral("1.234.567");
        QTest::newRow("negative") << qint64(-1'500) << QStringLiteral("-1.500");
        // The minus sign must not count as a digit: grouping by text length alone would give
        // "-.999".
        QTest::newRow("negative below a thousand") << qint64(-999) << QStringLiteral("-999");
        QTest::newRow("largest") << std::numeric_limits<qint64>::max() << QStringLiteral("9.223.372.036.854.775.807");
        // This value has no positive counterpart in 64 bits, so negating it before grouping the
        // digits would overflow.
        QTest::newRow("most negative") << std::numeric_limits<qint64>::min()
                                       << QStringLiteral("-9.223.372.036.854.775.808");
    }

    void formatNumber()
    {
        QFETCH(qint64, number);
        QFETCH(QString, expected);
        QCOMPARE(CurrencyFormatter::formatNumber(number), expected);
    }

    // Amounts are shown in whole units, with halves rounded away from zero, and the digits are
    // grouped after rounding.
    void format_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero") << 0.0 << QStringLiteral("Rp 0");
        QTest::newRow("half rounds up") << 2.5 << QStringLiteral("Rp 3");
        QTest::newRow("negative half rounds away from zero") << -2.5 << QStringLiteral("Rp -3");
        // 999.5 has three whole digits but becomes 1000, so the separator appears only if grouping
        // follows rounding.
        QTest::newRow("half to the next thousand") << 999.5 << QStringLiteral("Rp 1.000");
        QTest::newRow("a thousand") << 1'000.0 << QStringLiteral("Rp 1.000");
        QTest::newRow("below half drops") << 1'234'567.49 << QStringLiteral("Rp 1.234.567");
        // floor(x + 0.5) would give 1 here: the sum rounds up in binary.
        QTest::newRow("largest double below a half") << 0.49999999999999994 << QStringLiteral("Rp 0");
        QTest::newRow("negative") << -1'500.0 << QStringLiteral("Rp -1.500");
        // Rounding -0.4 gives negative zero, whose sign must not reach the text as "Rp -0".
        QTest::newRow("small negative shows no minus") << -0.4 << QStringLiteral("Rp 0");
        // A qint64 ends near 9.2e18, so this amount cannot pass through the integer formatter and
        // needs its digits made another way.
        QTest::newRow("beyond 64 bits") << 1e20 << QStringLiteral("Rp 100.000.000.000.000.000.000");
        QTest::newRow("not a number") << std::nan("") << QStringLiteral("Rp 0");
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << QStringLiteral("Rp 0");
    }

    void format()
    {
        QFETCH(double, amount);
        QFETCH(QString, expected);
        QCOMPARE(CurrencyFormatter::format(amount), expected);
    }

    // The unit follows the unrounded amount: M from a billion, jt from a million, rb from a
    // thousand. M and jt show one decimal, rb none.
    void formatCompact_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected");
        QTest::newRow("billions, tie") << 2'450'000'000.0 << QStringLiteral("Rp 2.5M");
        QTest::newRow("exactly a billion") << 1'000'000'000.0 << QStringLiteral("Rp 1.0M");
        // 1.15 is stored as 1.1499999...: the stored quotient decides.
        QTest::newRow("billions, tie stored below in binary") << 1'150'000'000.0 << QStringLiteral("Rp 1.1M");
        // 1.25 is exact in binary, so this is a true tie and goes up to 1.3. The next two
        // quotients only look like ties: 1.15 is stored slightly below and 1.35 slightly above,
        // and each goes to its nearer side.
        QTest::newRow("millions, tie") << 1'250'000.0 << QStringLiteral("Rp 1.3jt");
        QTest::newRow("millions, tie stored below in binary") << 1'150'000.0 << QStringLiteral("Rp 1.1jt");
        QTest::newRow("millions, tie stored above in binary") << 1'350'000.0 << QStringLiteral("Rp 1.4jt");
        // The closest double under 1,250,000 must fall to 1.2, which fails if anything nudges the
        // value upwards before rounding.
        QTest::newRow("just below a tie") << std::nextafter(1'250'000.0, 0.0) << QStringLiteral("Rp 1.2jt");
        QTest::newRow("exactly a million") << 1'000'000.0 << QStringLiteral("Rp 1.0jt");
        // 999,999,999 is under a billion, so jt is chosen; 999.999999 then rounds to 1000.0 and
        // the unit is not chosen again.
        QTest::newRow("unit chosen before rounding, jt") << 999'999'999.0 << QStringLiteral("Rp 1000.0jt");
        QTest::newRow("thousands, below half") << 15'400.0 << QStringLiteral("Rp 15rb");
        QTest::newRow("thousands, tie") << 15'500.0 << QStringLiteral("Rp 16rb");
        QTest::newRow("exactly a thousand") << 1'000.0 << QStringLiteral("Rp 1rb");
        QTest::newRow("unit chosen before rounding, rb") << 999'999.0 << QStringLiteral("Rp 1000rb");
        QTest::newRow("below a thousand") << 950.0 << QStringLiteral("Rp 950");
        QTest::newRow("just below a thousand") << 999.0 << QStringLiteral("Rp 999");
        // 999.5 is below the rb limit, so it takes the full form, and rounding there gives "1.000"
        // instead of "1rb".
        QTest::newRow("rounds to a thousand below the rb unit") << 999.5 << QStringLiteral("Rp 1.000");
        // A negative amount lies below all the unit limits, so whatever its size it is written out
        // in full.
        QTest::newRow("negative millions are not shortened") << -5'000'000.0 << QStringLiteral("Rp -5.000.000");
        QTest::newRow("not a number") << std::nan("") << QStringLiteral("Rp 0");
    }

    void formatCompact()
    {
        QFETCH(double, amount);
        QFETCH(QString, expected);
        QCOMPARE(CurrencyFormatter::formatCompact(amount), expected);
    }

    // The four text columns are, in order, what formatTime(), formatDate(), formatShort() and
    // formatDateTime() must return for the same time.
    void dateAndTime_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("clock");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("dayMonth");
        QTest::addColumn<QString>("dateTime");
        QTest::newRow("leading zeros") << QDateTime(QDate(2024, 8, 5), QTime(9, 5)) << QStringLiteral("09:05")
                                       << QStringLiteral("05 Agu 2024") << QStringLiteral("05 Agu")
                                       << QStringLiteral("05 Agu 2024, 09:05");
        QTest::newRow("first of January, midnight")
            << QDateTime(QDate(2025, 1, 1), QTime(0, 0)) << QStringLiteral("00:00") << QStringLiteral("01 Jan 2025")
            << QStringLiteral("01 Jan") << QStringLiteral("01 Jan 2025, 00:00");
        // Seconds are cut off, not rounded: 23:59:59 rounded to the minute would show 00:00 and
        // belong to the next year.
        QTest::newRow("last minute of the year")
            << QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59)) << QStringLiteral("23:59")
            << QStringLiteral("31 Des 2023") << QStringLiteral("31 Des") << QStringLiteral("31 Des 2023, 23:59");
        // The time is shown in the zone it carries. Converted to UTC it would read 14:30, and on
        // another machine something else again.
        QTest::newRow("own time zone is kept")
            << QDateTime(QDate(2024, 5, 17), QTime(21, 30), Qt::OffsetFromUTC, 7 * 3600) << QStringLiteral("21:30")
            << QStringLiteral("17 Mei 2024") << QStringLiteral("17 Mei") << QStringLiteral("17 Mei 2024, 21:30");
        // An invalid time gives empty text from all four formatters, not a placeholder.
        QTest::newRow("invalid") << QDateTime() << QString() << QString() << QString() << QString();
    }

    void dateAndTime()
    {
        QFETCH(QDateTime, time);
        QFETCH(QString, clock);
        QFETCH(QString, date);
        QFETCH(QString, dayMonth);
        QFETCH(QString, dateTime);
        QCOMPARE(DateFormatter::formatTime(time), clock);
        QCOMPARE(DateFormatter::formatDate(time), date);
        QCOMPARE(DateFormatter::formatShort(time), dayMonth);
        QCOMPARE(DateFormatter::formatDateTime(time), dateTime);
    }

    void monthNames()
    {
        // Listed in calendar order, so month 1 sits at index 0. The names are spelled out here
        // because several differ from the English ones, such as Mei, Agu, Okt and Des.
        const QStringList expected { "Jan", "Feb", "Mar", "Apr", "Mei", "Jun", "Jul", "Agu", "Sep", "Okt", "Nov",
            "Des" };
        for (int month = 1; month <= 12; ++month) {
            const QDateTime time(QDate(2024, month, 1), QTime(12, 0));
            QCOMPARE(DateFormatter::formatShort(time), QStringLiteral("01 ") + expected.at(month - 1));
        }
    }

    void formatRelative_data()
    {
        // These are 64-bit because the largest age, 28 days, is 2,419,200,000 ms and does not fit
        // in a 32-bit int.
        constexpr qint64 second = 1000;
        constexpr qint64 minute = 60 * second;
        constexpr qint64 hour = 60 * minute;
        constexpr qint64 day = 24 * hour;
        QTest::addColumn<qint64>("ago");
        QTest::addColumn<QString>("expected");
        QTest::newRow("now") << qint64(0) << QStringLiteral("Baru saja");
        QTest::newRow("59 seconds") << 59 * second << QStringLiteral("Baru saja");
        // A negative age is a time ahead of the clock; it reads as just now, not as a negative
        // count.
        QTest::newRow("in the future") << -3 * hour << QStringLiteral("Baru saja");
        QTest::newRow("one minute") << minute << QStringLiteral("1 menit lalu");
        // Ages are rounded down to whole units: 359 seconds are 5 minutes with 59 seconds left
        // over, so the text stays at 5.
        QTest::newRow("5 minutes 59 seconds") << 5 * minute + 59 * second << QStringLiteral("5 menit lalu");
        QTest::newRow("59 minutes 59 seconds") << hour - second << QStringLiteral("59 menit lalu");
        QTest::newRow("60 minutes") << hour << QStringLiteral("1 jam lalu");
        QTest::newRow("23 hours 59 minutes") << 23 * hour + 59 * minute << QStringLiteral("23 jam lalu");
        QTest::newRow("24 hours") << day << QStringLiteral("1 hari lalu");
        QTest::newRow("6 days 23 hours") << 6 * day + 23 * hour << QStringLiteral("6 hari lalu");
        // From seven days on the age gives way to the date: 12 August less 7 days is 5 August, and
        // less 28 days is 15 July.
        QTest::newRow("exactly 7 days") << 7 * day << QStringLiteral("05 Agu 2024");
        QTest::newRow("weeks") << 28 * day << QStringLiteral("15 Jul 2024");
    }

    void formatRelative()
    {
        QFETCH(qint64, ago);
        QFETCH(QString, expected);
        // The dates in the rows are the outlet's, so the clock is set in its
        // zone: midday in the machine's zone can be another day there.
        const QDateTime now(
            QDate(2024, 8, 12), QTime(12, 0), Qt::OffsetFromUTC, DateFormatter::kOutletUtcOffsetSeconds);
        Clock::setFixed(now);
        // Subtracting the age from the fixed time makes positive rows lie in the past and the -3
        // hour row in the future.
        QCOMPARE(DateFormatter::formatRelative(now.addMSecs(-ago)), expected);
    }

    // A stored text is judged with its microseconds, which a parsed time
    // no longer holds.
    void formatRelativeOfStoredText_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        // The age is 3599.9995 seconds, so 59 minutes. Cut to milliseconds, the stored time would
        // be exactly 11:00 and wrongly count as a full hour.
        QTest::newRow("half a millisecond short of an hour") << "2024-08-12T11:00:00.000500"
                                                             << "59 menit lalu";
        QTest::newRow("an hour") << "2024-08-12T11:00:00.000"
                                 << "1 jam lalu";
        QTest::newRow("a microsecond short of a minute") << "2024-08-12T11:59:00.000001"
                                                         << "Baru saja";
        QTest::newRow("a day, to the microsecond") << "2024-08-11T12:00:00.000000"
                                                   << "1 hari lalu";
        // Text that cannot be read as a time gives empty text.
        QTest::newRow("not a time") << "kemarin"
                                    << "";
    }

    void formatRelativeOfStoredText()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        // The stored texts carry no offset, so the clock is set in local time as well, to keep the
        // ages independent of the machine's zone.
        Clock::setFixed(QDateTime(QDate(2024, 8, 12), QTime(12, 0)));
        QCOMPARE(DateFormatter::formatRelative(stored), expected);
    }
};

QIV_TEST_CLASS(TestFormatters)
#include "tst_formatters.moc"
