/*
 * Pins down which sales the transaction history shows and what its header says about the choice.
 * Presets become start and end times, the day picker gets its bounds, and apply narrows a loaded
 * list by type, status, time range and search text. The current time is passed in as a value, so
 * results do not depend on the day the tests run. One test switches the process's time zone to
 * check day arithmetic across a clock change and puts it back before comparing.
 */
#include "services/transactions/history_filters.h"
#include "support/test_registry.h"
#include "utils/date_formatter.h"

#include <QTest>

#include <ctime>

namespace {

// Wednesday 12 Mar 2025, 14:30 local.
const QDateTime kFilterNow(QDate(2025, 3, 12), QTime(14, 30, 0, 250));

// Day and time within March 2025, the month of kFilterNow. filterAt(12, 0) is the midnight that
// starts "today".
QDateTime filterAt(int dayOfMarch, int hour, int minute = 0)
{
    return QDateTime(QDate(2025, 3, dayOfMarch), QTime(hour, minute));
}

// Leaves paidAt unset, so the range is judged by the creation time unless a test sets a paid time.
// The one number fills all three identifying arguments.
Transaction filterSale(const QString &number, const QDateTime &created, const QString &status = "completed",
    const QString &type = "dine_in")
{
    Transaction sale(number, number, number, type, QStringLiteral("Sari"), {}, 0, 0, 10000, {});
    sale.status = status;
    sale.createdAt = created;
    return sale;
}

// Keeps the list's order, so comparing the result checks the order as well as the selection.
QStringList filterNumbers(const QList<Transaction> &sales)
{
    QStringList numbers;
    for (const Transaction &sale : sales)
        numbers << sale.orderNumber;
    return numbers;
}

} // namespace

class TestHistoryFilters : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void presets_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<bool>("withShift");
        QTest::addColumn<QDateTime>("start");
        QTest::newRow("today without shift") << "today" << false << filterAt(12, 0);
        // A shift opened at 22:00 yesterday pulls the start of "today" back to its opening, so a
        // shift that runs past midnight stays whole.
        QTest::newRow("today from yesterday's shift") << "today" << true << filterAt(11, 22);
        // Today is one of the seven days: 6 to 12 March.
        QTest::newRow("7d") << "7d" << false << filterAt(6, 0);
        // Thirty days including today: 18 in February from the 11th, plus 12 in March.
        QTest::newRow("1m") << "1m" << false << QDateTime(QDate(2025, 2, 11), QTime(0, 0));
        // Ninety days including today: 19 + 31 + 28 + 12. A shift is passed in here too and
        // changes nothing, as only "today" looks at it.
        QTest::newRow("3m") << "3m" << true << QDateTime(QDate(2024, 12, 13), QTime(0, 0));
    }
    void presets()
    {
        QFETCH(QString, preset);
        QFETCH(bool, withShift);
        QFETCH(QDateTime, start);
        const std::optional<HistoryFilters::Range> range = HistoryFilters::presetRange(
            preset, kFilterNow, withShift ? std::optional(filterAt(11, 22)) : std::nullopt);
        // Checked before the range is dereferenced below.
        QVERIFY(range);
        QCOMPARE(*range->start, start);
        // The end keeps the fraction of "now".
        QCOMPARE(*range->end, QDateTime(QDate(2025, 3, 12), QTime(23, 59, 59, 250)));
        // "custom" has no range of its own; the dates come from the picker.
        QVERIFY(!HistoryFilters::presetRange(QStringLiteral("custom"), kFilterNow, std::nullopt));
    }

    void customPicker()
    {
        // The same day on which the "3m" preset starts, 89 days before today. The last day offered
        // is tomorrow.
        QCOMPARE(HistoryFilters::firstPickerDay(kFilterNow), QDate(2024, 12, 13));
        QCOMPARE(HistoryFilters::lastPickerDay(kFilterNow), QDate(2025, 3, 13));
        // The earliest day on offer is itself refused as a start; the day after it is the first
        // one accepted.
        QVERIFY(HistoryFilters::startTooEarly(QDate(2024, 12, 13), kFilterNow));
        QVERIFY(!HistoryFilters::startTooEarly(QDate(2024, 12, 14), kFilterNow));
    }

    // One table over one loaded list: each row a filter set and what shows.
    void filters_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("shown");
        const QDateTime dayStart = filterAt(12, 0);
        const QDateTime dayEnd = filterAt(12, 0); // a custom range's end at 00:00 covers the day
        // An invalid time means "no bound"; filters() then leaves the optional empty.
        const QDateTime noEnd;
        // Reaching back to 22:00 brings in N1, created at 22:30. PAIDIN was created earlier, at
        // 20:00, and shows because it was paid on the 12th.
        QTest::newRow("shift since 22:00 yesterday")
            << "all"
            << "all" << filterAt(11, 22) << dayEnd << ""
            << QStringList { "A01-002", "R1", "PR1", "L1", "LATE", "P1", "PAIDIN", "N1" };
        QTest::newRow("today from midnight") << "all"
                                             << "all" << dayStart << dayEnd << ""
                                             << QStringList { "A01-002", "R1", "PR1", "L1", "LATE", "P1", "PAIDIN" };
        QTest::newRow("refunded excludes partial_refund")
            << "all"
            << "refunded" << dayStart << dayEnd << "" << QStringList { "R1" };
        // L1 has the type "lainnya" and drops out as soon as one type is chosen.
        QTest::newRow("lainnya only under all")
            << "dine_in"
            << "all" << dayStart << dayEnd << "" << QStringList { "A01-002", "R1", "PR1", "LATE", "P1", "PAIDIN" };
        QTest::newRow("search ignores case") << "all"
                                             << "all" << dayStart << dayEnd << "a01" << QStringList { "A01-002" };
        QTest::newRow("search by table") << "all"
                                         << "all" << dayStart << dayEnd << "meja 7" << QStringList { "PR1" };
        // The search text is not trimmed: "a01" alone finds A01-002, but with a line break after
        // it nothing matches.
        QTest::newRow("two-line search matches nothing") << "all"
                                                         << "all" << dayStart << dayEnd << "a01\n"
                                                         << QStringList {};
        // Without a start the list is empty even though an end is given, unlike a missing end,
        // which is filled in.
        QTest::newRow("no start: nothing") << "all"
                                           << "all" << QDateTime() << dayEnd << "" << QStringList {};
        // LATE at 23:59 is still in, while PAIDLATE, paid at 00:05 on the 13th, is out.
        QTest::newRow("no end: up to the end of today")
            << "all"
            << "all" << dayStart << noEnd << "" << QStringList { "A01-002", "R1", "PR1", "L1", "LATE", "P1", "PAIDIN" };
        // Both bounds are midnight of the 11th and the end stretches over that day. PAIDIN was
        // created then but paid on the 12th, so the paid time decides and only N1 is left.
        QTest::newRow("yesterday only: paid later is out")
            << "all"
            << "all" << filterAt(11, 0) << filterAt(11, 0) << "" << QStringList { "N1" };
    }
    void filters()
    {
        QFETCH(QString, type);
        QFETCH(QString, status);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(QString, search);
        QFETCH(QStringList, shown);

        // The order here is the order the expected lists use. It is not sorted by time (LATE at
        // 23:59 follows L1 at 10:00), so apply must keep the order it is given.
        QList<Transaction> sales;
        sales << filterSale("A01-002", filterAt(12, 13));
        sales << filterSale("R1", filterAt(12, 12), "refunded");
        Transaction partlyRefunded = filterSale("PR1", filterAt(12, 11), "partial_refund");
        partlyRefunded.tableName = QStringLiteral("Meja 7");
        sales << partlyRefunded;
        sales << filterSale("L1", filterAt(12, 10), "completed", "lainnya");
        sales << filterSale("LATE", filterAt(12, 23, 59));
        sales << filterSale("H1", filterAt(12, 9), "unpaid");
        // The paid part of a bill paid in parts shows; held and pending orders do not.
        sales << filterSale("P1", filterAt(12, 9), "partial");
        sales << filterSale("PE1", filterAt(12, 9), "pending");
        // Created before the range, paid inside it.
        Transaction paidIn = filterSale("PAIDIN", filterAt(11, 20));
        paidIn.paidAt = filterAt(12, 8);
        sales << paidIn;
        sales << filterSale("N1", filterAt(11, 22, 30));
        // Created inside, paid after the end bound: out whatever its createdAt.
        Transaction paidLate = filterSale("PAIDLATE", filterAt(12, 7));
        paidLate.paidAt = filterAt(13, 0, 5);
        sales << paidLate;

        HistoryFilters::Filters filters;
        filters.orderType = type;
        filters.status = status;
        // Only valid times are copied. An invalid one stored in the optional would count as a
        // bound that is present.
        if (start.isValid())
            filters.range.start = start;
        if (end.isValid())
            filters.range.end = end;
        filters.search = search;
        QCOMPARE(filterNumbers(HistoryFilters::apply(sales, filters, kFilterNow)), shown);
    }

    void headerTexts()
    {
        QCOMPARE(HistoryFilters::presetBadge("today"), QString());
        QCOMPARE(HistoryFilters::presetBadge("7d"), QStringLiteral("7H"));
        QCOMPARE(HistoryFilters::presetBadge("1m"), QStringLiteral("1B"));
        QCOMPARE(HistoryFilters::presetBadge("3m"), QStringLiteral("3B"));
        QCOMPARE(HistoryFilters::presetBadge("custom"), QStringLiteral("Cstm"));
        QCOMPARE(HistoryFilters::searchToggleText(""), QStringLiteral("Cari transaksi..."));
        // A single space already counts as an active search, in line with the search text not
        // being trimmed.
        QCOMPARE(HistoryFilters::searchToggleText(" "), QStringLiteral("Pencarian aktif"));
        // A start without an end is not yet an active range; both are needed.
        QCOMPARE(HistoryFilters::dateButtonText({ filterAt(12, 0), std::nullopt }), QStringLiteral("Pilih Tanggal"));
        QCOMPARE(HistoryFilters::dateButtonText({ filterAt(12, 0), filterAt(12, 0) }), QStringLiteral("Filter Aktif"));
        // A cleared range asks for today only.
        QCOMPARE(HistoryFilters::downloadDays({}, kFilterNow),
            std::make_pair(QStringLiteral("2025-03-12"), QStringLiteral("2025-03-12")));
        // Only the calendar days are kept: 23:00 on the 12th becomes 2025-03-12.
        QCOMPARE(HistoryFilters::downloadDays({ filterAt(6, 0), filterAt(12, 23) }, kFilterNow),
            std::make_pair(QStringLiteral("2025-03-06"), QStringLiteral("2025-03-12")));
        QCOMPARE(HistoryFilters::downloadNotice(3), QStringLiteral("3 transaksi baru diunduh & disimpan"));
        QCOMPARE(HistoryFilters::downloadNotice(0), QStringLiteral("Data sudah lengkap, tidak ada transaksi baru"));
    }

    void banner_data()
    {
        QTest::addColumn<int>("minutesAgo");
        QTest::addColumn<double>("cash");
        QTest::addColumn<QString>("tail");
        // 125 minutes are 2 x 60 + 5.
        QTest::newRow("2h 5m with opening cash") << 125 << 500000.0 << " · Berjalan 2j 5m · Modal: Rp 500.000";
        // An opening cash of 0 drops the "Modal" part altogether instead of showing Rp 0.
        QTest::newRow("no opening cash") << 125 << 0.0 << " · Berjalan 2j 5m";
        // A start that lies ahead of now shows the distance without a sign.
        QTest::newRow("30 min ahead") << -30 << 0.0 << " · Berjalan 0j 30m";
        // 1,441 minutes give 24 hours and 1 minute; hours are not folded into days.
        QTest::newRow("a day") << 24 * 60 + 1 << 0.0 << " · Berjalan 24j 1m";
    }
    void banner()
    {
        QFETCH(int, minutesAgo);
        QFETCH(double, cash);
        QFETCH(QString, tail);
        // A negative minutesAgo moves the start forward: -60 x -30 adds 1,800 seconds.
        const QDateTime start = kFilterNow.addSecs(-60 * minutesAgo);
        QCOMPARE(HistoryFilters::bannerLine(start, cash, kFilterNow),
            QStringLiteral("Mulai: ") + DateFormatter::formatOutletTime(start) + tail);
    }

    // In a zone with summer time a day is 23 or 25 hours long; the presets
    // and the picker's bounds still step whole calendar days.
    void daysStepOnTheCalendarAcrossSummerTime()
    {
        // The old value alone cannot tell an unset variable from an empty one, so whether it was
        // set is remembered separately for the restore.
        const QByteArray previous = qgetenv("TZ");
        const bool hadZone = qEnvironmentVariableIsSet("TZ");
        qputenv("TZ", "Europe/Berlin");
        // Makes the C library take up the changed variable; the same call is needed again after
        // the restore.
        tzset();
        // Local times read while the zone is in force.
        const QDateTime afterSpringForward(QDate(2026, 3, 30), QTime(0, 30));
        // Clocks went forward on 29 March 2026. Going back 6 x 24 hours from 00:30 on the 30th
        // would land at 23:30 on the 23rd, while six calendar days give the 24th.
        const std::optional<HistoryFilters::Range> week
            = HistoryFilters::presetRange(QStringLiteral("7d"), afterSpringForward, std::nullopt);
        // An absent range becomes an invalid time, so the comparison fails at the end, after the
        // zone has been put back, instead of an empty optional being read here.
        const QDateTime weekStart = week ? *week->start : QDateTime();
        const QDate firstDay = HistoryFilters::firstPickerDay(afterSpringForward);
        // 24 hours after 23:30 on the 28th is already 00:30 on the 30th, because the 29th has only
        // 23 hours. The next calendar day is the 29th.
        const QDate lastDay = HistoryFilters::lastPickerDay(QDateTime(QDate(2026, 3, 28), QTime(23, 30)));
        // Taken out as plain date and time while the zone is in force, since a local QDateTime may
        // read differently after the switch back.
        const QDate weekDay = weekStart.date();
        const QTime weekTime = weekStart.time();
        // Restored before the comparisons: a failing QCOMPARE returns at once and would leave
        // Berlin time set for the tests that follow.
        if (hadZone)
            qputenv("TZ", previous);
        else
            qunsetenv("TZ");
        tzset();
        QCOMPARE(weekDay, QDate(2026, 3, 24));
        QCOMPARE(weekTime, QTime(0, 0));
        // 89 calendar days before 30 March 2026. Counted as 89 x 24 hours it would come out as 30
        // December.
        QCOMPARE(firstDay, QDate(2025, 12, 31));
        QCOMPARE(lastDay, QDate(2026, 3, 29));
    }
};

QIV_TEST_CLASS(TestHistoryFilters)
#include "tst_history_filters.moc"
