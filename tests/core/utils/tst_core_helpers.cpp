/*
 * Checks the small helpers for ISO time text, the replaceable clock, the glibc heap setting and
 * JSON. Table-driven cases come in pairs: a `_data` slot lists the rows, and Qt Test runs the slot
 * of the same name once for each row. Two pieces of state outlive a test body and have to be put
 * back: the fixed clock, which cleanup() resets, and the process's TZ variable, which
 * manyReaderMatchesParse() restores itself.
 */
#include "support/test_registry.h"
#include "utils/clock.h"
#include "utils/heap_policy.h"
#include "utils/iso_time.h"
#include "utils/json_util.h"

#include <QTest>
#include <QTimeZone>

#include <ctime>

class TestCoreHelpers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test function and each data row, also when a failed QCOMPARE
    // has returned early, so a fixed clock cannot reach the next test.
    void cleanup() { Clock::reset(); }

    void isoWriters()
    {
        const QDateTime utc(QDate(2024, 8, 5), QTime(2, 5, 3, 120), Qt::UTC);
        QCOMPARE(IsoTime::toUtcIso(utc), QStringLiteral("2024-08-05T02:05:03.120Z"));
        // A local time is written without any zone suffix, and 7 ms must be padded to ".007",
        // since ".7" would mean 700 ms.
        const QDateTime local(QDate(2024, 8, 5), QTime(9, 5, 3, 7), Qt::LocalTime);
        QCOMPARE(IsoTime::toLocalIso(local), QStringLiteral("2024-08-05T09:05:03.007"));
        Clock::setFixed(local);
        QCOMPARE(IsoTime::nowLocalIso(), QStringLiteral("2024-08-05T09:05:03.007"));
        // The clock was fixed to a local time, so its UTC text depends on the machine's zone. The
        // expected text is therefore computed instead of written out.
        QCOMPARE(IsoTime::nowUtcIso(), IsoTime::toUtcIso(local));
    }

    // Text without a zone is expected as local time, text with Z or an offset as UTC. An invalid
    // QDateTime marks text that must be refused.
    void tolerantParser_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        const QDate d(2024, 8, 5);
        QTest::newRow("local with ms") << "2024-08-05T09:05:03.120" << QDateTime(d, QTime(9, 5, 3, 120), Qt::LocalTime);
        QTest::newRow("space separator") << "2024-08-05 09:05:03" << QDateTime(d, QTime(9, 5, 3), Qt::LocalTime);
        QTest::newRow("microseconds") << "2024-08-05T09:05:03.123456"
                                      << QDateTime(d, QTime(9, 5, 3, 123), Qt::LocalTime);
        QTest::newRow("no seconds") << "2024-08-05 09:05" << QDateTime(d, QTime(9, 5), Qt::LocalTime);
        QTest::newRow("date only") << "2024-08-05" << QDateTime(d, QTime(0, 0), Qt::LocalTime);
        QTest::newRow("utc Z") << "2024-08-05T02:05:03.000000Z" << QDateTime(d, QTime(2, 5, 3), Qt::UTC);
        QTest::newRow("offset colon") << "2024-08-05T09:05:03+07:00" << QDateTime(d, QTime(2, 5, 3), Qt::UTC);
        QTest::newRow("offset compact") << "2024-08-05T09:05:03+0700" << QDateTime(d, QTime(2, 5, 3), Qt::UTC);
        // The offset is subtracted: 21:05:03 on the 4th plus five hours is 02:05:03 on the 5th, so
        // the date has to roll over too.
        QTest::newRow("negative offset") << "2024-08-04T21:05:03-05" << QDateTime(d, QTime(2, 5, 3), Qt::UTC);
        QTest::newRow("garbage") << "kemarin" << QDateTime();
        QTest::newRow("empty") << "" << QDateTime();
        // Even in a leap year February ends on the 29th; the text must be refused, not carried
        // over into March.
        QTest::newRow("impossible date") << "2024-02-30T10:00:00" << QDateTime();
        QTest::newRow("impossible hour") << "2024-08-05T25:00:00" << QDateTime();
    }

    void tolerantParser()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const QDateTime parsed = IsoTime::parse(text);
        QCOMPARE(parsed.isValid(), expected.isValid());
        if (expected.isValid()) {
            QCOMPARE(parsed.toMSecsSinceEpoch(), expected.toMSecsSinceEpoch());
            // The moment alone does not tell the two kinds apart: on a machine running in UTC, a
            // local and a UTC reading of one text have equal milliseconds.
            QCOMPARE(parsed.timeSpec(), expected.timeSpec());
        }
    }

    // A read of many rows gives the same moment, the same wall-clock time
    // and the same written text as parse(), in a zone without summer time
    // and around the changes of one with it.
    void manyReaderMatchesParse_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("text");
        // POSIX zone strings count hours west of Greenwich as positive, so "WIB-7" is seven hours
        // ahead of UTC.
        QTest::newRow("utc") << QByteArray("UTC0") << "2026-12-14T18:00:00.000";
        QTest::newRow("jakarta") << QByteArray("WIB-7") << "2026-12-14T18:00:00.120";
        QTest::newRow("jakarta Z") << QByteArray("WIB-7") << "2026-12-14T11:00:00.120Z";
        QTest::newRow("jakarta other form") << QByteArray("WIB-7") << "2026-12-14 18:00:00.123456";
        QTest::newRow("jakarta garbage") << QByteArray("WIB-7") << "2026-12-14T25:00:00.000";
        // One hour ahead of UTC, with summer time from the last Sunday of March at 02:00, the
        // default hour, to the last Sunday of October at 03:00.
        const QByteArray berlin("CET-1CEST,M3.5.0,M10.5.0/3");
        QTest::newRow("winter") << berlin << "2024-01-15T08:30:00.000";
        QTest::newRow("summer") << berlin << "2024-07-15T08:30:00.000";
        // On this date clocks jump from 02:00 to 03:00, so 02:30 never occurs. In the next row it
        // occurs twice, so the two readers must also settle on the same one of two moments.
        QTest::newRow("skipped hour") << berlin << "2024-03-31T02:30:00.000";
        QTest::newRow("repeated hour") << berlin << "2024-10-27T02:30:00.000";
        QTest::newRow("day before the change") << berlin << "2024-03-30T02:30:00.000";
    }
    void manyReaderMatchesParse()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, text);
        const QByteArray previous = qgetenv("TZ");
        // qgetenv() returns an empty value both for an unset and for an empty TZ, and these mean
        // different zones, so whether it was set is kept apart.
        const bool hadZone = qEnvironmentVariableIsSet("TZ");
        qputenv("TZ", zone);
        // The C library caches the zone; tzset() makes it read the changed variable.
        tzset();
        // A local time's moment follows the zone in force when it is asked
        // for, so everything is compared before the zone is put back.
        const QDateTime plain = IsoTime::parse(text);
        IsoTime::ManyReader reader;
        const QDateTime many = reader.parse(text);
        const auto written = [](const QDateTime &time) {
            return time.timeSpec() == Qt::UTC ? IsoTime::toUtcIso(time) : IsoTime::toLocalIso(time);
        };
        // Results are kept in plain values because a failing QVERIFY returns at once, which here
        // would leave the test's zone in force for the tests that follow.
        const bool sameValidity = many.isValid() == plain.isValid();
        const bool sameMoment = many.toMSecsSinceEpoch() == plain.toMSecsSinceEpoch();
        const bool sameWall = many.date() == plain.date() && many.time() == plain.time();
        const bool sameUtc = (many.timeSpec() == Qt::UTC) == (plain.timeSpec() == Qt::UTC);
        const QString manyWritten = written(many);
        const QString plainWritten = written(plain);
        if (hadZone)
            qputenv("TZ", previous);
        else
            qunsetenv("TZ");
        tzset();
        QVERIFY(sameValidity);
        // Two refused texts already agree; an invalid time has no moment or written form worth
        // comparing.
        if (!plain.isValid())
            return;
        QVERIFY(sameMoment);
        QVERIFY(sameWall);
        QVERIFY(sameUtc);
        QCOMPARE(manyWritten, plainWritten);
    }

    // The heap setting must reach glibc however its file is compiled: alone,
    // or first in a batch, where nothing has defined __GLIBC__ yet.
    void heapPolicyReachesGlibc()
    {
#if defined(__GLIBC__)
        QVERIFY(HeapPolicy::keepFreedMemory());
#else
        QSKIP("the heap setting exists only in glibc");
#endif
    }

    void orderedJsonKeepsKeyOrderAndDoubleForm()
    {
        // Keys must come out as inserted: sorted output would begin with "batch". A double keeps
        // its ".0" even when whole, so 2.0 and the integer 1 stay distinguishable in the text.
        OrderedJson item;
        item["productId"] = "p_1";
        item["quantity"] = 2.0;
        item["price"] = 15000.0;
        item["batch"] = 1;
        QCOMPARE(JsonUtil::dump(item), QByteArray(R"({"productId":"p_1","quantity":2.0,"price":15000.0,"batch":1})"));
    }

    // A list of ids bound as one parameter reads back as the same texts
    // whichever way it was written: plain ids straight, the rest by the JSON
    // writer, with their escapes.
    void textListAgreesWithTheJsonWriter_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("none") << QStringList();
        QTest::newRow("plain ids") << QStringList({ "o1", "sale-2", "" });
        QTest::newRow("quote") << QStringList({ "o1", "say \"hi\"" });
        QTest::newRow("backslash") << QStringList({ "a\\b" });
        QTest::newRow("line break") << QStringList({ "a\nb", "o1" });
        QTest::newRow("beyond ASCII") << QStringList(
            { "o1", QStringLiteral("caf\u00E9"), QStringLiteral("\U0001F600") });
    }
    void textListAgreesWithTheJsonWriter()
    {
        QFETCH(QStringList, texts);
        // Started as an array explicitly: a default JSON value is null, so the row with no texts
        // would give "null" instead of "[]".
        OrderedJson written = OrderedJson::array();
        for (const QString &text : texts)
            written.push_back(text.toStdString());
        // Both writers must agree character for character; reading the text back then shows that
        // the escapes restore the original texts.
        QCOMPARE(JsonUtil::textList(texts), JsonUtil::dumpString(written));
        const Result<OrderedJson> read = JsonUtil::parse(JsonUtil::textList(texts).toUtf8());
        QVERIFY(read.isOk());
        QStringList back;
        for (const OrderedJson &text : *read)
            back.append(QString::fromStdString(text.get<std::string>()));
        QCOMPARE(back, texts);
    }

    void malformedJsonIsAnErrorValue()
    {
        QVERIFY(!JsonUtil::parse(QByteArray("{\"a\": ")).isOk());
        QVERIFY(!JsonUtil::parse(QByteArray("")).isOk());
        // Key order also survives a round trip: "b" stays ahead of "a".
        auto ok = JsonUtil::parse(QByteArray(R"({"b":1,"a":2})"));
        QVERIFY(ok.isOk());
        QCOMPARE(JsonUtil::dump(*ok), QByteArray(R"({"b":1,"a":2})"));
    }

    // Where a has-column is false, the zero beside it is only a filler that the test never
    // compares.
    void lenientReaders_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("hasNumber");
        QTest::addColumn<double>("number");
        QTest::addColumn<bool>("hasInteger");
        QTest::addColumn<qint64>("integer");
        QTest::newRow("integer") << QByteArray(R"({"v":15000})") << true << 15000.0 << true << qint64(15000);
        QTest::newRow("double") << QByteArray(R"({"v":12.5})") << true << 12.5 << true << qint64(12);
        // Numbers held as text count too, with blanks around them ignored; the integer reader
        // gives 15000 for 15000.50 and does not refuse the fraction.
        QTest::newRow("text number") << QByteArray(R"({"v":" 15000.50 "})") << true << 15000.5 << true << qint64(15000);
        QTest::newRow("text word") << QByteArray(R"({"v":"abc"})") << false << 0.0 << false << qint64(0);
        QTest::newRow("null") << QByteArray(R"({"v":null})") << false << 0.0 << false << qint64(0);
        QTest::newRow("missing") << QByteArray(R"({"w":1})") << false << 0.0 << false << qint64(0);
        QTest::newRow("not an object") << QByteArray(R"([1,2])") << false << 0.0 << false << qint64(0);
        QTest::newRow("boolean") << QByteArray(R"({"v":true})") << false << 0.0 << false << qint64(0);
    }

    void lenientReaders()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, hasNumber);
        QFETCH(double, number);
        QFETCH(bool, hasInteger);
        QFETCH(qint64, integer);
        // The result is dereferenced unchecked, so each row must hold well-formed JSON; malformed
        // text is covered by malformedJsonIsAnErrorValue().
        const OrderedJson value = *JsonUtil::parse(json);
        const auto n = JsonUtil::number(value, "v");
        QCOMPARE(n.has_value(), hasNumber);
        if (hasNumber)
            QCOMPARE(*n, number);
        const auto i = JsonUtil::integer(value, "v");
        QCOMPARE(i.has_value(), hasInteger);
        if (hasInteger)
            QCOMPARE(*i, integer);
    }

    void fixedClockMoves()
    {
        // One second before February, so advancing by 1000 ms has to carry through minute, hour,
        // day and month.
        const QDateTime start(QDate(2026, 1, 31), QTime(23, 59, 59), Qt::LocalTime);
        Clock::setFixed(start);
        QCOMPARE(Clock::now(), start);
        Clock::advance(1000);
        QCOMPARE(Clock::now(), start.addSecs(1));
        Clock::reset();
        // The two clocks are read one after the other, so they may differ slightly; a minute
        // leaves room for a slow machine.
        QVERIFY(qAbs(Clock::currentMSecsSinceEpoch() - QDateTime::currentMSecsSinceEpoch()) < 60000);
    }
};

QIV_TEST_CLASS(TestCoreHelpers)
#include "tst_core_helpers.moc"
