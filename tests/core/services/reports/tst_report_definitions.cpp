/*
 * Checks what the report screens and exports are defined to show: the date range behind a preset,
 * the text of the cells, and the summary line above a report. Preset tests fix the clock or pass
 * in a time, then compare both ends of the range. Cell and summary tests hand made-up maps to the
 * functions held in ReportConfigs, so no report has to be read. The class runs with its time zone
 * set to UTC while expected times are at UTC+7, and the tests that need summer time switch the
 * zone for themselves.
 */
#include "services/reports/local_report_service.h"
#include "services/reports/report_configs.h"
#include "services/reports/report_format.h"
#include "services/reports/report_preset.h"
#include "support/test_registry.h"
#include "support/time_zone_scope.h"
#include "utils/clock.h"

#include <QTest>

#include <ctime>

// Lets QVariant hold the enum, which a test data column of this type and QFETCH rely on.
Q_DECLARE_METATYPE(ReportPreset)

namespace {

// Joins a row's cells in column order, so one comparison covers the order of the columns as well
// as their text.
QString definitionCells(const ReportConfig &config, const QVariantMap &row)
{
    QStringList cells;
    for (const ReportColumn &column : config.columns)
        cells << column.value(row);
    return cells.join(QLatin1Char('|'));
}

} // namespace

class TestReportDefinitions : public QObject
{
    Q_OBJECT

    LocalReportService m_reports { QStringLiteral("unused.db") };
    // Takes m_reports in its constructor, so the order of these two members matters.
    ReportConfigs m_configs { m_reports };
    // Optional, so that the zone is changed when initTestCase runs and put back in
    // cleanupTestCase, not for as long as the object exists.
    std::optional<TimeZoneScope> m_zone;

private Q_SLOTS:
    // A till whose clock is not the outlet's, as many are.
    void initTestCase() { m_zone.emplace("UTC"); }
    void cleanupTestCase() { m_zone.reset(); }
    // Runs after each test function and data row, even a failed one, so a fixed time does not
    // reach the next test.
    void cleanup() { Clock::reset(); }

    void presetsCountFromToday_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<ReportPreset>("preset");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        const QDate mid(2026, 3, 15);
        QTest::newRow("today") << mid << ReportPreset::Today << mid << mid;
        QTest::newRow("yesterday") << mid << ReportPreset::Yesterday << QDate(2026, 3, 14) << QDate(2026, 3, 14);
        // Today is one of the seven days, so the start is six days back: 9 to 15 March.
        QTest::newRow("seven days") << mid << ReportPreset::Last7 << QDate(2026, 3, 9) << mid;
        // 15 days from 14 to 28 February and 15 in March make the 30.
        QTest::newRow("thirty days") << mid << ReportPreset::Last30 << QDate(2026, 2, 14) << mid;
        // The month in progress ends today and not on its last day, unlike last month, which is
        // taken whole.
        QTest::newRow("this month") << mid << ReportPreset::ThisMonth << QDate(2026, 3, 1) << mid;
        QTest::newRow("last month") << mid << ReportPreset::LastMonth << QDate(2026, 2, 1) << QDate(2026, 2, 28);
        QTest::newRow("first of the month")
            << QDate(2026, 3, 1) << ReportPreset::ThisMonth << QDate(2026, 3, 1) << QDate(2026, 3, 1);
        // Going back a month from January has to change the year too.
        QTest::newRow("new year") << QDate(2026, 1, 1) << ReportPreset::LastMonth << QDate(2025, 12, 1)
                                  << QDate(2025, 12, 31);
        QTest::newRow("leap February") << QDate(2024, 3, 1) << ReportPreset::LastMonth << QDate(2024, 2, 1)
                                       << QDate(2024, 2, 29);
    }
    void presetsCountFromToday()
    {
        QFETCH(QDate, today);
        QFETCH(ReportPreset, preset);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        // Noon keeps the fixed time clear of midnight, so a range that kept the time of day would
        // fail the comparisons below.
        Clock::setFixed(QDateTime(today, QTime(12, 0)));
        const ReportRange range = ReportPresets::range(preset);
        QCOMPARE(range.start, QDateTime(start, QTime(0, 0)));
        // The end is the midnight that opens the last day, not the one that closes it; code using
        // the range has to count that whole day in.
        QCOMPARE(range.end, QDateTime(end, QTime(0, 0)));
    }

    // In a zone with summer time (it began on 8 March there) the 30 days
    // hold a 23-hour day; the range still starts at midnight of its first
    // day. Pinned here so that the count fails on every machine, not only
    // on those in such a zone.
    void presetsCountDaysNotHoursOverASummerTimeChange()
    {
        // The zone has to be in force before the local times below are built. Counting 29 x 24
        // hours back from midnight on 15 March would land at 23:00 on 13 February, one day too
        // early.
        const TimeZoneScope inZone("America/Los_Angeles");
        Clock::setFixed(QDateTime(QDate(2026, 3, 15), QTime(12, 0)));
        const ReportRange range = ReportPresets::range(ReportPreset::Last30);
        QCOMPARE(range.start, QDateTime(QDate(2026, 2, 14), QTime(0, 0)));
        QCOMPARE(range.end, QDateTime(QDate(2026, 3, 15), QTime(0, 0)));
    }

    void formattersWriteTheCells_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("rp null") << "rp" << QVariant() << "Rp 0";
        // Amounts are rounded to whole rupiah before the thousands are grouped: 999,5 becomes
        // 1.000.
        QTest::newRow("rp half up") << "rp" << QVariant(999.5) << "Rp 1.000";
        QTest::newRow("rp negative") << "rp" << QVariant(-1500) << "Rp -1.500";
        QTest::newRow("n null") << "n" << QVariant() << "0";
        QTest::newRow("n whole double") << "n" << QVariant(3.0) << "3";
        QTest::newRow("n fraction") << "n" << QVariant(2.5) << "2.5";
        // Unlike rp, n does not group thousands, and it keeps a fraction with a point.
        QTest::newRow("n large") << "n" << QVariant(1234) << "1234";
        QTest::newRow("dt null") << "dt" << QVariant() << "-";
        QTest::newRow("dt empty") << "dt" << QVariant(QString()) << "-";
        // Text that cannot be read as a time gives the same mark as no value at all.
        QTest::newRow("dt no date") << "dt" << QVariant("kemarin") << "-";
        // On a till set to UTC: every time on the outlet's clock (UTC+7).
        QTest::newRow("dt local text") << "dt" << QVariant("2026-01-05T08:03:00") << "05 Jan 2026 15:03";
        QTest::newRow("dt UTC text") << "dt" << QVariant("2026-05-05T14:07:00.000Z") << "05 Mei 2026 21:07";
        // Seven hours on from 20:30 is 03:30, so the date moves to 6 May as well.
        QTest::newRow("dt UTC text past midnight")
            << "dt" << QVariant("2026-05-05T20:30:00.000Z") << "06 Mei 2026 03:30";
        // The offset in the text is respected: 21:07 at +07:00 is already the outlet's time and is
        // not shifted again.
        QTest::newRow("dt offset text") << "dt" << QVariant("2026-05-05T21:07:00+07:00") << "05 Mei 2026 21:07";
    }
    void formattersWriteTheCells()
    {
        QFETCH(QString, kind);
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        // A kind other than "rp" and "n" is taken as "dt".
        const QString got = kind == "rp" ? ReportFormat::rp(value)
            : kind == "n"                ? ReportFormat::n(value)
                                         : ReportFormat::dt(value);
        QCOMPARE(got, text);
    }

    void columnsFallBackOnlyWhenMissing()
    {
        // The row has no notes, so that cell becomes "-". 09:01 is the till's UTC time and is
        // shown as 16:01.
        QCOMPARE(definitionCells(m_configs.cashRegister(),
                     { { "created_at", "2026-03-12T09:01:00.000" }, { "cashier_name", "-" }, { "type", "refund" },
                         { "amount", 10000.0 } }),
            QStringLiteral("12 Mar 2026 16:01|-|Refund (tidak dihitung)|-|Rp 10.000"));
        // Each type as the drawer counts it, so the rows of "Masuk" and "Keluar" add up to the header.
        const auto cashType = [this](const char *type) {
            // Picked by position: the type has to stay the third column of this report.
            return m_configs.cashRegister().columns[2].value({ { "type", type } });
        };
        QCOMPARE(cashType("in"), QStringLiteral("Masuk"));
        QCOMPARE(cashType("out"), QStringLiteral("Keluar"));
        // An unknown type keeps a visible row, but its label says that it is not counted.
        QCOMPARE(cashType("koreksi"), QStringLiteral("Lainnya (tidak dihitung)"));
        // The cashier is present but empty, and the cell stays empty: "-" is for a missing value
        // only. 19:31 on 11 March becomes 02:31 on the 12th.
        QCOMPARE(definitionCells(m_configs.rounding(),
                     { { "order_number", "A-3" }, { "created_at", "2026-03-11T19:31:00.000" }, { "cashier_name", "" },
                         { "grand_total", 35000.0 }, { "rounding_amount", 200.0 } }),
            QStringLiteral("A-3|12 Mar 2026 02:31||Rp 35.000|Rp 200"));
        const auto attendanceType = [this](const char *type) {
            return m_configs.attendance().columns[1].value({ { "type", type } });
        };
        QCOMPARE(attendanceType("in"), QStringLiteral("Masuk"));
        // Attendance rows come with two spellings for each direction, and both have to give the
        // same label.
        QCOMPARE(attendanceType("check_in"), QStringLiteral("Masuk"));
        QCOMPARE(attendanceType("out"), QStringLiteral("Keluar"));
        QCOMPARE(attendanceType("check_out"), QStringLiteral("Keluar"));
        QCOMPARE(definitionCells(m_configs.products(),
                     { { "product_name", "Ayam Bakar" }, { "category_name", "Makanan" }, { "total_qty", 3.0 },
                         { "total_revenue", 95000.0 }, { "avg_price", 95000.0 / 3 } }),
            QStringLiteral("Ayam Bakar|Makanan|3|Rp 31.667|Rp 95.000"));
    }

    // In a zone with summer time a day is 23 or 25 hours long; the presets
    // still step whole calendar days and start at midnight.
    void presetsStepCalendarDaysAcrossSummerTime_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<ReportPreset>("preset");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        // 29 March has 23 hours here, so 24 hours before 00:30 on the 30th is 23:30 on the 28th,
        // which would skip yesterday altogether.
        QTest::newRow("yesterday after spring forward")
            << QByteArray("Europe/Berlin") << QDateTime(QDate(2026, 3, 30), QTime(0, 30)) << ReportPreset::Yesterday
            << QDate(2026, 3, 29) << QDate(2026, 3, 29);
        // 25 October has 25 hours, so 24 hours back from midnight on the 26th is 01:00 on the
        // 25th: the right day but not its start. The time checks catch that.
        QTest::newRow("yesterday after fall back")
            << QByteArray("Europe/Berlin") << QDateTime(QDate(2026, 10, 26), QTime(9, 0)) << ReportPreset::Yesterday
            << QDate(2026, 10, 25) << QDate(2026, 10, 25);
        // A quarter past midnight leaves no slack: six times 24 hours back would be 23:15 on 26
        // March.
        QTest::newRow("seven days over the change")
            << QByteArray("Europe/Berlin") << QDateTime(QDate(2026, 4, 2), QTime(0, 15)) << ReportPreset::Last7
            << QDate(2026, 3, 27) << QDate(2026, 4, 2);
        QTest::newRow("thirty days over the change")
            << QByteArray("America/Los_Angeles") << QDateTime(QDate(2026, 3, 15), QTime(12, 0)) << ReportPreset::Last30
            << QDate(2026, 2, 14) << QDate(2026, 3, 15);
    }
    void presetsStepCalendarDaysAcrossSummerTime()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDateTime, now);
        QFETCH(ReportPreset, preset);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        const QByteArray previous = qgetenv("TZ");
        // An unset TZ and an empty one both read as empty text, so which of the two it was is kept
        // apart for putting it back.
        const bool hadZone = qEnvironmentVariableIsSet("TZ");
        qputenv("TZ", zone);
        // Makes the C library read TZ again; changing the variable alone may leave the old zone in
        // force.
        tzset();
        // A local time's fields follow the zone in force: read them before
        // the zone is put back.
        const QDateTime inZone(now.date(), now.time());
        // The moment is passed in, so the fixed clock is not needed here.
        const ReportRange range = ReportPresets::range(preset, inZone);
        const QDate startDay = range.start.date();
        const QDate endDay = range.end.date();
        const QTime startTime = range.start.time();
        const QTime endTime = range.end.time();
        if (hadZone)
            qputenv("TZ", previous);
        else
            qunsetenv("TZ");
        // The zone is back before the first QCOMPARE, because a failed comparison returns at once
        // and would leave the other zone set for later tests.
        tzset();
        QCOMPARE(startDay, start);
        QCOMPARE(endDay, end);
        QCOMPARE(startTime, QTime(0, 0));
        QCOMPARE(endTime, QTime(0, 0));
    }

    void summaryLines()
    {
        QCOMPARE(m_configs.voidRefund().summaryBuilder({ { "void_count", 1 }, { "void_total", 25000.0 },
                     { "refund_count", 1 }, { "refund_total", 10000.0 } }),
            QStringLiteral("Void: 1 (Rp 25.000) \u00B7 Refund: 1 (Rp 10.000)"));
        // With no summary in the report, the three figures fall back to 0 instead of leaving gaps.
        QCOMPARE(
            m_configs.points().summaryBuilder({}), QStringLiteral("Diperoleh: 0 \u00B7 Ditukar: 0 \u00B7 Aktif: 0"));
        // A partly filled summary falls back field by field. Points are written without grouping,
        // 1200, while money in the lines below has it.
        QCOMPARE(m_configs.points().summaryBuilder(
                     { { "summary", QVariantMap { { "total_earned", 1200 }, { "active_points", 50 } } } }),
            QStringLiteral("Diperoleh: 1200 \u00B7 Ditukar: 0 \u00B7 Aktif: 50"));
        QCOMPARE(m_configs.payments().summaryBuilder({ { "total", 181600.0 }, { "total_mdr", 660.0 } }),
            QStringLiteral("Total: Rp 181.600 (MDR: Rp 660)"));
        QCOMPARE(m_configs.cashRegister().summaryBuilder({ { "total_in", 200000.0 }, { "total_out", 20000.0 } }),
            QStringLiteral("Masuk: Rp 200.000 \u00B7 Keluar: Rp 20.000"));
        // Products has neither a summary line nor a chart, so both questions have to be answered
        // with no.
        QVERIFY(!m_configs.products().hasSummary());
        QVERIFY(!m_configs.products().hasChart());
        QVERIFY(m_configs.daily().hasChart());
        QCOMPARE(m_configs.daily().chartType, ReportChartType::Bar);
    }
};

QIV_TEST_CLASS(TestReportDefinitions)
#include "tst_report_definitions.moc"
