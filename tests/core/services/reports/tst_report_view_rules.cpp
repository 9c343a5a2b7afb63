/*
 * Pins down the rules that turn report rows and dates into what the report screens show: range
 * labels, picker limits, chart entries, table pages, bar layout and summary figures. The tests
 * call the functions of ReportViewRules and ReportSummaryRules directly with small hand-made rows,
 * so no database or window is involved. Small helpers build local dates in 2026, a chart
 * configuration and a "label=value" form that lets a whole chart be compared as one list, order
 * included.
 */
#include "services/reports/report_config.h"
#include "services/reports/report_summary_rules.h"
#include "services/reports/report_view_rules.h"
#include "support/test_registry.h"
#include "support/time_zone_scope.h"

#include <QTest>

namespace {

// Gives local time, so under a TimeZoneScope it must be called after the scope is set.
QDateTime viewRulesAt(int month, int day, int hour = 0)
{
    return QDateTime(QDate(2026, month, day), QTime(hour, 0));
}

// The label and value keys set here are the ones the chart tests use in their rows; a row without
// one of them exercises the fallback.
ReportConfig viewRulesChartConfig(ReportChartType type)
{
    ReportConfig config;
    config.title = QStringLiteral("Uji");
    config.dataKey = QStringLiteral("items");
    config.chartType = type;
    config.chartLabelKey = QStringLiteral("name");
    config.chartValueKey = QStringLiteral("total");
    return config;
}

// For a double, QString::number keeps six significant digits: 146600 reads in full, but 1000000
// would read "1e+06", so test values should stay below that.
QStringList viewRulesLabels(const QList<ReportChartEntry> &entries)
{
    QStringList labels;
    for (const ReportChartEntry &entry : entries)
        labels << entry.label + QLatin1Char('=') + QString::number(entry.value);
    return labels;
}

} // namespace

class TestReportViewRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Several presets can fit the same dates, so the order in which they are tried is part of the
    // rule.
    void labelIsFirstMatchingPresetElseCustom_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<QString>("label");
        const QDateTime noon = viewRulesAt(3, 15, 12);
        // Both ends are the same moment at noon, not the bounds of a day.
        QTest::newRow("first open: both ends now") << noon << noon << noon << "Hari Ini";
        QTest::newRow("times ignored") << noon << viewRulesAt(3, 15) << viewRulesAt(3, 15, 23) << "Hari Ini";
        QTest::newRow("yesterday") << noon << viewRulesAt(3, 14) << viewRulesAt(3, 14) << "Kemarin";
        // Both ends count: 9 to 15 March is seven days.
        QTest::newRow("7 days") << noon << viewRulesAt(3, 9) << viewRulesAt(3, 15) << "7 Hari Lalu";
        // 14 to 28 February is 15 days and 1 to 15 March another 15, so the start lies 29 days
        // back.
        QTest::newRow("30 days start 29 days back")
            << noon << viewRulesAt(2, 14) << viewRulesAt(3, 15) << "30 Hari Lalu";
        QTest::newRow("this month") << noon << viewRulesAt(3, 1) << viewRulesAt(3, 15) << "Bulan Ini";
        // The range has to reach the last day of the month, the 28th in 2026.
        QTest::newRow("last month") << noon << viewRulesAt(2, 1) << viewRulesAt(2, 28) << "Bulan Lalu";
        // On the 1st, today and this month are the same range, and today wins.
        QTest::newRow("this month on the 1st reads today")
            << viewRulesAt(3, 1, 9) << viewRulesAt(3, 1) << viewRulesAt(3, 1) << "Hari Ini";
        QTest::newRow("custom") << noon << viewRulesAt(3, 3) << viewRulesAt(3, 9)
                                << QString::fromUtf8("Kustom (2026-03-03 \u2014 2026-03-09)");
    }
    void labelIsFirstMatchingPresetElseCustom()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QFETCH(QString, label);
        QCOMPARE(ReportViewRules::activePresetLabel(from, to, now), label);
    }

    // In a zone with summer time (it began on 8 March there) the 30 days
    // hold a 23-hour day and are still "30 Hari Lalu". Pinned here so that
    // the label fails on every machine, not only on those in such a zone.
    void labelOverASummerTimeChange()
    {
        // From midnight on 14 February to midnight on 15 March is 29 x 24 - 1 = 695 hours here.
        // Dividing by 24 gives 28 whole days, so the label only fits if calendar days are counted.
        const TimeZoneScope inZone("America/Los_Angeles");
        QCOMPARE(ReportViewRules::activePresetLabel(viewRulesAt(2, 14), viewRulesAt(3, 15), viewRulesAt(3, 15, 12)),
            QStringLiteral("30 Hari Lalu"));
    }

    void pickerNeverOpensPastToday()
    {
        const QDateTime now = viewRulesAt(3, 15, 12);
        using Range = std::pair<QDate, QDate>;
        // A range wholly in the past is kept as it is.
        QCOMPARE(ReportViewRules::pickerInitialRange(viewRulesAt(3, 1), viewRulesAt(3, 9), now),
            Range(QDate(2026, 3, 1), QDate(2026, 3, 9)));
        // Only the end lies ahead, so it alone is pulled back to today.
        QCOMPARE(ReportViewRules::pickerInitialRange(viewRulesAt(3, 1), viewRulesAt(4, 30), now),
            Range(QDate(2026, 3, 1), QDate(2026, 3, 15)));
        // With both ends ahead, the range shrinks to today alone and never runs backwards.
        QCOMPARE(ReportViewRules::pickerInitialRange(viewRulesAt(4, 1), viewRulesAt(4, 30), now),
            Range(QDate(2026, 3, 15), QDate(2026, 3, 15)));
    }

    void donutKeepsTheEightLargest()
    {
        QVariantList rows;
        // Every fifth value becomes 100, so G5 and G10 tie for the largest and show whether equal
        // values keep their order.
        for (int i = 1; i <= 12; ++i)
            rows << QVariantMap { { "name", QStringLiteral("G%1").arg(i) }, { "total", double(i % 5 == 0 ? 100 : i) } };
        // The 13th row has no name. Its 50 puts it third, and the five smallest, 1 to 4 and 6,
        // fall away.
        rows << QVariantMap { { "total", 50.0 } };
        const QList<ReportChartEntry> entries
            = ReportViewRules::chartEntries(viewRulesChartConfig(ReportChartType::Donut), rows);
        // Equal values keep their order; no remainder section; a missing label reads "-".
        QCOMPARE(viewRulesLabels(entries),
            QStringList({ "G5=100", "G10=100", "-=50", "G12=12", "G11=11", "G9=9", "G8=8", "G7=7" }));
    }

    void barsRunByLabelWithDatesAsDayMonth()
    {
        // The rows come out of order, and the last has a label that is no date and no value at
        // all.
        const QVariantList rows { QVariantMap { { "name", "2026-03-11" }, { "total", 35000.0 } },
            QVariantMap { { "name", "2026-03-10" }, { "total", 146600.0 } }, QVariantMap { { "name", "Lainnya" } } };
        // ISO dates are shortened to day and month, other labels stay as they are, and a missing
        // value counts as 0.
        QCOMPARE(viewRulesLabels(ReportViewRules::chartEntries(viewRulesChartConfig(ReportChartType::Bar), rows)),
            QStringList({ "10/03=146600", "11/03=35000", "Lainnya=0" }));

        // Without a value key there is nothing to plot, so the result is empty even though the
        // rows have data; the same goes for the chart type None.
        ReportConfig without = viewRulesChartConfig(ReportChartType::Bar);
        without.chartValueKey.clear();
        QVERIFY(ReportViewRules::chartEntries(without, rows).isEmpty());
        QVERIFY(ReportViewRules::chartEntries(viewRulesChartConfig(ReportChartType::None), rows).isEmpty());
    }

    void tablePages_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("perPage");
        QTest::addColumn<int>("pages");
        // No rows still give one page with room for one row, so neither number is ever zero here.
        QTest::newRow("none") << 0 << 1 << 1;
        QTest::newRow("four") << 4 << 4 << 1;
        QTest::newRow("ten") << 10 << 10 << 1;
        // Beyond ten rows the page size stays at ten and the page count rounds up: 15 rows need
        // two pages, 21 need three.
        QTest::newRow("fifteen") << 15 << 10 << 2;
        QTest::newRow("twenty-one") << 21 << 10 << 3;
    }
    void tablePages()
    {
        QFETCH(int, rows);
        QFETCH(int, perPage);
        QFETCH(int, pages);
        QCOMPARE(ReportViewRules::rowsPerPage(rows), perPage);
        QCOMPARE(ReportViewRules::pageCount(rows), pages);
    }

    void barSizesAndLabelSteps_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("step");
        // Ten bars are the last count with the wide size; the eleventh makes them narrow.
        QTest::newRow("10 days") << 10 << 14 << 1;
        QTest::newRow("11 days") << 11 << 4 << 1;
        QTest::newRow("16 days") << 16 << 4 << 2;
        QTest::newRow("30 days") << 30 << 4 << 3;
        // Shows the upper limit of the step; 9000 bars are far more than the other rows use.
        QTest::newRow("step capped") << 9000 << 4 << 999;
    }
    void barSizesAndLabelSteps()
    {
        QFETCH(int, count);
        QFETCH(int, width);
        QFETCH(int, step);
        QCOMPARE(ReportViewRules::barWidth(count), width);
        QCOMPARE(ReportViewRules::barLabelStep(count), step);
        // The first bar is labelled at any count.
        QVERIFY(ReportViewRules::barLabelShown(0, count));
        QCOMPARE(ReportViewRules::barLabelShown(step, count), true);
        // Labels sit on multiples of the step: with 30 bars the step is 3, so bars 0 and 3 are
        // labelled and bar 1 is not. Bar 1 has a label only when the step is 1.
        QCOMPARE(ReportViewRules::barLabelShown(1, count), step == 1);
    }

    void barAxisAndDonutCaptions()
    {
        // With no positive value the axis still ends at 1, so it keeps a height to scale bars
        // against.
        QCOMPARE(ReportViewRules::barAxisMax({ { "a", 0 }, { "b", 0 } }), 1.0);
        // The axis leaves a fifth above the tallest bar: 100 gives 120.
        QCOMPARE(ReportViewRules::barAxisMax({ { "a", 100 }, { "b", 40 } }), 120.0);
        QCOMPARE(ReportViewRules::barAxisMax({}), 1.0);

        QCOMPARE(ReportViewRules::donutCaption(5, 100), QString());
        // The limit of 8% is applied before rounding: 7.99 would round to 8 but still gets no
        // caption.
        QCOMPARE(ReportViewRules::donutCaption(7.99, 100), QString());
        QCOMPARE(ReportViewRules::donutCaption(8, 100), QStringLiteral("8%"));
        QCOMPARE(ReportViewRules::donutCaption(37.4, 100), QStringLiteral("37%"));
        // A total of zero gives no caption instead of a division by zero.
        QCOMPARE(ReportViewRules::donutCaption(1, 0), QString());
        QVERIFY(!ReportViewRules::donutDrawable({}));
        // Entries alone are not enough to draw a ring; one of them needs a value above zero.
        QVERIFY(!ReportViewRules::donutDrawable({ { "a", 0 }, { "b", 0 } }));
        QVERIFY(ReportViewRules::donutDrawable({ { "a", 0 }, { "b", 1 } }));
    }

    void summaryFiguresReadAnyNumber()
    {
        // The figures mix whole numbers, fractions and a number held as text, and each must still
        // be read as a number.
        const QVariantMap kpi { { "revenue", 181600.0 }, { "transactions", 3 }, { "avg_per_tx", 181600.0 / 3 },
            { "discount", QStringLiteral("5000") }, { "total_cash", 116600 }, { "total_non_cash", 65000.0 },
            { "void_count", 1.9 }, { "refund_count", -2.5 } };
        QStringList shown;
        for (const ReportSummaryRules::Kpi &figure : ReportSummaryRules::kpis(kpi))
            shown << figure.label + QLatin1Char('=') + figure.value;
        // Money is rounded, so 181600 / 3 = 60533.33 reads 60.533, while counts lose their
        // fraction towards zero: 1.9 becomes 1 and -2.5 becomes -2.
        QCOMPARE(shown,
            QStringList({ "Omzet=Rp 181.600", "Transaksi=3", "Rata2/Tx=Rp 60.533", "Diskon=Rp 5.000",
                "Tunai=Rp 116.600", "Non-Tunai=Rp 65.000", "Void=1", "Refund=-2" }));
        // A missing key and a text that is no number both read as zero.
        QCOMPARE(ReportSummaryRules::kpiI({}, "revenue"), 0);
        QCOMPARE(ReportSummaryRules::kpiD({ { "revenue", "tidak" } }, "revenue"), 0.0);
    }

    void summaryChartsAndBestSellers()
    {
        // Unlike the bar chart above, the daily data keeps the order of its rows, and a date that
        // can't be read becomes "-" instead of staying as written.
        const QVariantList daily { QVariantMap { { "date", "2026-03-10" }, { "revenue", 146600.0 } },
            QVariantMap { { "date", "10 Maret" }, { "revenue", 5.0 } }, QVariantMap { { "date", "2026-03-11" } } };
        QCOMPARE(viewRulesLabels(ReportSummaryRules::dailyBarData(daily)),
            QStringList({ "10/03=146600", "-=5", "11/03=0" }));

        // Payments are sorted by total, largest first, whatever order they come in.
        const QVariantList payments { QVariantMap { { "method_name", "Tunai" }, { "total", 75500.0 } },
            QVariantMap { { "method_name", "QRIS" }, { "total", 120500.0 } }, QVariantMap { { "total", 1.0 } } };
        QCOMPARE(viewRulesLabels(ReportSummaryRules::paymentsDonutData(payments)),
            QStringList({ "QRIS=120500", "Tunai=75500", "-=1" }));

        const QList<ReportSummaryRules::BestSeller> sellers = ReportSummaryRules::bestSellers(
            { QVariantMap { { "product_name", "Ayam Bakar" }, { "qty", 3.0 }, { "revenue", 95000.0 } },
                QVariantMap { { "qty", 2.5 }, { "revenue", 999.5 } } });
        QCOMPARE(sellers.size(), 2);
        QCOMPARE(sellers[0].name + ' ' + sellers[0].quantity + ' ' + sellers[0].revenue,
            QStringLiteral("Ayam Bakar 3x Rp 95.000"));
        // The two figures are cut differently: a quantity of 2.5 drops to 2, while revenue of
        // 999.5 rounds up to 1.000.
        QCOMPARE(
            sellers[1].name + ' ' + sellers[1].quantity + ' ' + sellers[1].revenue, QStringLiteral("- 2x Rp 1.000"));

        // A width of 600 still belongs to the narrower layout; one more adds a column.
        QCOMPARE(ReportSummaryRules::kpiColumns(600), 3);
        QCOMPARE(ReportSummaryRules::kpiColumns(601), 4);
    }

    void summaryShapes_data()
    {
        QTest::addColumn<QVariantMap>("result");
        QTest::addColumn<bool>("ok");
        // Missing parts are allowed, so an empty result passes; only a part of the wrong type is
        // refused.
        QTest::newRow("empty result") << QVariantMap() << true;
        QTest::newRow("all parts") << QVariantMap { { "kpi", QVariantMap() }, { "payments", QVariantList() },
            { "top_products", QVariantList() }, { "daily_chart", QVariantList() } }
                                   << true;
        QTest::newRow("figures no map") << QVariantMap { { "kpi", QVariantList() } } << false;
        QTest::newRow("payments no list") << QVariantMap { { "payments", QVariantMap() } } << false;
        // The list itself is fine here, but its element is a number, so the entries inside the
        // list are checked too.
        QTest::newRow("a day no map") << QVariantMap { { "daily_chart", QVariantList { 3 } } } << false;
    }
    void summaryShapes()
    {
        QFETCH(QVariantMap, result);
        QFETCH(bool, ok);
        QCOMPARE(ReportSummaryRules::parts(result).isOk(), ok);
    }
};

QIV_TEST_CLASS(TestReportViewRules)
#include "tst_report_view_rules.moc"
