/*
 * Checks the figures that LocalReportService computes from a scratch database file against totals
 * worked out by hand. Rows are written through db(), while the service is built on the path of
 * that same file, so a test inserts first and then asks for a report over an inclusive pair of
 * dates. DayFigures::report turns an answer into a map, and serviceRows flattens its lists for
 * comparison. The slots share one store and Qt Test runs them in declaration order, so tests that
 * add sales use months of their own to keep earlier totals intact.
 */
#include "services/reports/local_report_service.h"
#include "services/reports/report_computations.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/day_figures.h"
#include "support/report_sales_seed.h"
#include "support/scratch_store.h"
#include "support/seed_sql.h"
#include "support/test_registry.h"
#include "utils/clock.h"
#include "utils/iso_time.h"

#include <QTest>

namespace {

using ReportSalesSeed::kFrom;
using ReportSalesSeed::kTo;

// Each row of a result list as "a|b|c" of the given keys, so a whole list
// compares in one QCOMPARE.
QStringList serviceRows(const QVariantMap &result, const QString &listKey, const QStringList &keys)
{
    QStringList lines;
    for (const QVariant &item : result.value(listKey).toList()) {
        const QVariantMap row = item.toMap();
        QStringList cells;
        for (const QString &key : keys) {
            // A key the row lacks gives an invalid QVariant, whose text is empty, so a misspelt
            // key shows up as an empty cell, just like a NULL.
            const QVariant value = row.value(key);
            // Twelve significant digits keep whole amounts such as 146600 free of an exponent and
            // drop the noise of floating-point sums; other types use their own text form.
            cells << (value.typeId() == QMetaType::Double ? QString::number(value.toDouble(), 'g', 12)
                                                          : value.toString());
        }
        lines << cells.join(QLatin1Char('|'));
    }
    return lines;
}

} // namespace

class TestLocalReportService : public QObject
{
    Q_OBJECT

    ScratchStore m_store;
    // Held by pointer because the path it is built with exists only once initTestCase has opened
    // the store.
    std::unique_ptr<LocalReportService> m_reports;
    // Qt Test calls a data-driven slot once per data row on this same object, so the flag keeps
    // the edge sales from being inserted again for each row.
    bool m_edgesSeeded = false;

    // Dereferences the store's pointer, so it may be used only between open and close.
    LocalDatabase &db() { return *m_store.db(); }

private Q_SLOTS:
    // One database for the class: creating one costs more than every report
    // read here. The tests that add rows run last, the one that breaks rows
    // at the very end.
    void initTestCase()
    {
        // The clock is pinned before anything is stored or read. It is set through a static call
        // and would outlast this class, which is why cleanupTestCase resets it.
        Clock::setFixed(ReportSalesSeed::kNow);
        m_store.open(QStringLiteral("reports"));
        ReportSalesSeed::seedMarch(db());
        m_reports = std::make_unique<LocalReportService>(db().filePath());
    }
    void cleanupTestCase()
    {
        // The service goes first, so that nothing still refers to the file when the store closes.
        m_reports.reset();
        m_store.close();
        Clock::reset();
    }

    void salesReportsGroupSortAndFallBack()
    {
        const QVariantMap products = DayFigures::report(m_reports->products(kFrom, kTo));
        // Ayam Bakar and Nasi Goreng both sold 3, so quantity alone does not settle their order;
        // the one with 95000 is expected ahead of the one with 75000.
        QCOMPARE(serviceRows(products, "products", { "product_name", "category_name", "total_qty", "total_revenue" }),
            QStringList({ "Ayam Bakar|Makanan|3|95000", "Nasi Goreng|Makanan|3|75000", "Es Teh|Minuman|2|10000" }));
        // The average is revenue over units, about 31666.67 here, and is not rounded to whole
        // rupiah.
        QCOMPARE(products["products"].toList()[0].toMap()["avg_price"].toDouble(), 95000.0 / 3);
        // The limit cuts after sorting: with 2, Es Teh, the last of the three, drops out.
        QCOMPARE(serviceRows(DayFigures::report(m_reports->products(kFrom, kTo, 2)), "products", { "product_name" }),
            QStringList({ "Ayam Bakar", "Nasi Goreng" }));

        const QVariantMap category = DayFigures::report(m_reports->category(kFrom, kTo));
        // The same goods as above, summed by category: Makanan is 3 + 3 units and 95000 + 75000.
        QCOMPARE(serviceRows(category, "items", { "category", "qty", "revenue" }),
            QStringList({ "Makanan|6|170000", "Minuman|2|10000" }));

        const QVariantMap cashiers = DayFigures::report(m_reports->perCashier(kFrom, kTo));
        // The average is per sale, 146600 / 2 = 73300, and the total below is 146600 + 35000.
        QCOMPARE(serviceRows(cashiers, "items", { "cashier_name", "tx_count", "total_revenue", "avg_tx" }),
            QStringList({ "Kasir Pagi|2|146600|73300", "Kasir|1|35000|35000" }));
        QCOMPARE(cashiers["total"].toDouble(), 181600.0);

        const QVariantMap daily = DayFigures::report(m_reports->daily(kFrom, kTo));
        // Newest day first, the reverse of the summary's daily_chart.
        QCOMPARE(serviceRows(daily, "items", { "date", "orders", "revenue", "discount" }),
            QStringList({ "2026-03-11|1|35000|0", "2026-03-10|2|146600|5000" }));

        QCOMPARE(serviceRows(
                     DayFigures::report(m_reports->orderType(kFrom, kTo)), "items", { "order_type", "count", "total" }),
            QStringList({ "dine_in|2|101600", "takeaway|1|80000" }));

        const QVariantMap payments = DayFigures::report(m_reports->payments(kFrom, kTo));
        // The counts add up to 4 for 3 sales, because a sale paid by two methods counts under
        // each. The amounts still add up to the 181600 of the other reports, and the fees to 450 +
        // 210 = 660.
        QCOMPARE(serviceRows(payments, "payments", { "method_name", "count", "total", "mdr_amount" }),
            QStringList({ "Tunai|2|116600|0", "EDC|1|35000|450", "QRIS|1|30000|210" }));
        QCOMPARE(payments["total_mdr"].toDouble(), 660.0);

        const QVariantMap extras = DayFigures::report(m_reports->extras(kFrom, kTo));
        QCOMPARE(serviceRows(extras, "items", { "name", "qty", "revenue" }), QStringList({ "Telur|1|5000" }));

        const QVariantMap rounding = DayFigures::report(m_reports->rounding(kFrom, kTo));
        // The empty second cell is the cashier name, which this sale lacks; it is listed all the
        // same.
        QCOMPARE(serviceRows(rounding, "items", { "order_number", "cashier_name", "rounding_amount", "created_at" }),
            QStringList({ "A-T3||200|2026-03-11T19:31:00.000" }));
    }

    void voidsPointsCashAndSummary()
    {
        const QVariantMap voids = DayFigures::report(m_reports->voidRefund(kFrom, kTo));
        // Voids and refunds share one list but are totalled apart: the voided 25000 stays out of
        // refund_total.
        QCOMPARE(serviceRows(voids, "items", { "order_number", "status", "grand_total" }),
            QStringList({ "A-T5|refunded|10000", "A-T4|voided|25000" }));
        QCOMPARE(voids["void_count"].toInt(), 1);
        QCOMPARE(voids["refund_total"].toDouble(), 10000.0);

        const QVariantMap points = DayFigures::report(m_reports->points(kFrom, kTo));
        QCOMPARE(serviceRows(points, "logs", { "customer_name", "type", "points" }),
            QStringList({ "Pelanggan|Ditukar|2", "Member 01|Diperoleh|6" }));
        // Not the balance of the logs above, which would be 6 - 2 = 4: this figure comes from the
        // customers table, as failuresComeBackAsErrors shows by taking that table away.
        QCOMPARE(points["summary"].toMap()["active_points"].toLongLong(), 50);

        const QVariantMap cash = DayFigures::report(m_reports->cashRegister(kFrom, kTo));
        QCOMPARE(serviceRows(cash, "entries", { "type", "cashier_name", "amount" }),
            QStringList({ "refund|-|10000", "out|Kasir Pagi|20000", "in|Kasir Pagi|200000" }));
        QCOMPARE(cash["total_in"].toDouble(), 200000.0);
        // The refund of 10000 is listed among the entries but left out of total_out, which holds
        // just the 20000 of the "out" row.
        QCOMPARE(cash["total_out"].toDouble(), 20000.0);

        const QVariantMap summary = DayFigures::report(m_reports->summary(kFrom, kTo));
        const QVariantMap kpi = summary["kpi"].toMap();
        // The figures must agree with each other: 116600 cash + 65000 non-cash (35000 EDC + 30000
        // QRIS) = 181600, over 3 sales. The voided and the refunded sale are counted apart and are
        // not among the 3.
        QCOMPARE(kpi["revenue"].toDouble(), 181600.0);
        QCOMPARE(kpi["transactions"].toInt(), 3);
        QCOMPARE(kpi["avg_per_tx"].toDouble(), 181600.0 / 3);
        QCOMPARE(kpi["discount"].toDouble(), 5000.0);
        QCOMPARE(kpi["total_cash"].toDouble(), 116600.0);
        QCOMPARE(kpi["total_non_cash"].toDouble(), 65000.0);
        QCOMPARE(kpi["void_count"].toInt(), 1);
        QCOMPARE(kpi["refund_count"].toInt(), 1);
        // Payments in order of first appearance (newest sale first), not sorted.
        QCOMPARE(serviceRows(summary, "payments", { "method_name", "total" }),
            QStringList({ "EDC|35000", "Tunai|116600", "QRIS|30000" }));
        // Only the best seller is compared; first() needs a list that is not empty.
        QCOMPARE(serviceRows(summary, "top_products", { "product_name", "qty", "revenue" }).first(),
            QStringLiteral("Ayam Bakar|3|95000"));
        QCOMPARE(serviceRows(summary, "daily_chart", { "date", "revenue" }),
            QStringList({ "2026-03-10|146600", "2026-03-11|35000" }));
    }

    void emptyRangeAndAttendance()
    {
        const QDate day(2026, 2, 1);
        QVERIFY(DayFigures::report(m_reports->products(day, day))["products"].toList().isEmpty());
        const QVariantMap kpi = DayFigures::report(m_reports->summary(day, day))["kpi"].toMap();
        // With no sales the average must be 0; an unguarded 0 / 0 would give NaN, which does not
        // equal 0.0.
        QCOMPARE(kpi["avg_per_tx"].toDouble(), 0.0);
        QCOMPARE(kpi["transactions"].toInt(), 0);

        // One row on the first instant of March, one in its last second and one on the first
        // instant of April: the first two belong to the range, the third does not. The NULL note
        // becomes the empty last cell.
        SeedSql::exec(db(),
            "INSERT INTO attendance (id, userId, userName, type, timestamp, note) VALUES "
            "('a1', 'u1', 'Sari', 'check_in', '2026-03-01T00:00:00.000', NULL), "
            "('a2', 'u1', 'Sari', 'check_out', '2026-03-31T23:59:59.000', 'pulang'), "
            "('a3', 'u1', 'Sari', 'in', '2026-04-01T00:00:00.000', NULL)");
        QCOMPARE(serviceRows(
                     DayFigures::report(m_reports->attendance(kFrom, kTo)), "items", { "user_name", "type", "note" }),
            QStringList({ "Sari|check_out|pulang", "Sari|check_in|" }));
    }

    // A range of more sales than a report once read (the newest 20,000):
    // every one counts, the oldest day as fully as the newest.
    void everySaleOfALongRangeCounts()
    {
        const QDate first(2025, 10, 1);
        const int days = 61;
        // 61 x 330 = 20130 sales, just 130 more than 20,000.
        const int perDay = 330;
        ReportSalesSeed::seedDays(db(), first, days, perDay);
        // Both ends of a report range count, so 61 days from 1 October end on 30 November.
        const QDate last = first.addDays(days - 1);
        // An independent sum to compare with. The bounds are bare dates compared as text:
        // "2025-12-01" sorts before any time on that day, so a strict upper bound at the day after
        // the last keeps the whole last day and nothing later.
        sql::Statement plain = db().database()->prepare(
            "SELECT SUM(grandTotal), COUNT(*) FROM transactions WHERE paidAt >= ? AND paidAt < ?");
        plain.bindAll(first.toString(Qt::ISODate), last.addDays(1).toString(Qt::ISODate));
        QCOMPARE(plain.step(), sql::Step::Row);
        // Proves that the seed is complete and that no other sale falls in the window; the query
        // has no status filter, so a stray row would spoil the expected sum.
        QCOMPARE(plain.int64(1), qint64(days * perDay));

        const QVariantMap daily = DayFigures::report(m_reports->daily(first, last));
        QCOMPARE(daily["total"].toDouble(), plain.real(0));
        const QVariantList rows = daily["items"].toList();
        QCOMPARE(rows.size(), days);
        QCOMPARE(rows.last().toMap()["date"].toString(), first.toString(Qt::ISODate));
        // The oldest day is last in the list and the first to suffer from a cap: the 60 newer days
        // hold 19800 sales, so reading only 20,000 would leave it 200 instead of 330.
        QCOMPARE(rows.last().toMap()["orders"].toInt(), perDay);
        const QVariantMap kpi = DayFigures::report(m_reports->summary(first, last))["kpi"].toMap();
        QCOMPARE(kpi["transactions"].toInt(), days * perDay);
        QCOMPARE(kpi["revenue"].toDouble(), plain.real(0));
    }

    // Every paid sale earned its points and rounded its amount, as every other report counts paid sales:
    // a part of a bill paid in parts and a partly refunded sale too. One day of April each.
    void pointsAndRoundingOfPaidSales_data()
    {
        QTest::addColumn<int>("dayOfApril");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("counted");
        // Each status has its own day because the sales stay in the shared database; on a common
        // day, one row's sale would show up in the next row's report.
        QTest::newRow("completed") << 1 << "completed" << true;
        QTest::newRow("part of a bill") << 2 << "partial" << true;
        QTest::newRow("partly refunded") << 3 << "partial_refund" << true;
        QTest::newRow("refunded") << 4 << "refunded" << false;
        QTest::newRow("voided") << 5 << "voided" << false;
        QTest::newRow("held") << 6 << "unpaid" << false;
    }
    void pointsAndRoundingOfPaidSales()
    {
        QFETCH(int, dayOfApril);
        QFETCH(QString, status);
        QFETCH(bool, counted);
        const QDate day(2026, 4, dayOfApril);
        const QDateTime at(day, QTime(12, 0));
        // The two times are when the sale was made and when it was paid; a held sale has no paid
        // time.
        Transaction sale = ReportSalesSeed::plainSale(QStringLiteral("P-") + status, status, at,
            status == QLatin1String("unpaid") ? std::nullopt : std::optional(at), 100000);
        sale.customerName = QStringLiteral("Member 02");
        // Points and rounding are the same for each status, so only the status can decide whether
        // they count.
        sale.pointsEarned = 21;
        sale.roundingAmount = 300;
        ReportSalesSeed::insert(db(), sale);

        const QVariantMap points = DayFigures::report(m_reports->points(day, day));
        QCOMPARE(points["summary"].toMap()["total_earned"].toLongLong(), counted ? 21 : 0);
        QCOMPARE(serviceRows(points, "logs", { "customer_name", "type", "points" }),
            counted ? QStringList { "Member 02|Diperoleh|21" } : QStringList {});
        const QVariantMap rounding = DayFigures::report(m_reports->rounding(day, day));
        QCOMPARE(rounding["total"].toDouble(), counted ? 300.0 : 0.0);
        QCOMPARE(rounding["items"].toList().size(), counted ? 1 : 0);
    }

    // "Diperoleh" and "Ditukar" count what each sale kept: a partial refund
    // took back (or gave back) its share of the bill's points at once (rounded half away
    // from 0), a full refund all of them. One day of July each.
    void pointsKeptAfterARefund_data()
    {
        QTest::addColumn<int>("dayOfJuly");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("twoParts"); // 20,000 cash, the rest 15,000 QRIS, a point each
        QTest::addColumn<double>("refunded"); // of 35,000
        QTest::addColumn<int>("kept");
        // Of 4 points redeemed on the sale (2 on the first part of a bill in
        // two), what the refund did not give back.
        QTest::addColumn<int>("keptRedeemed");
        // Half of 35,000 came back: of 3 earned points 1.5 rounds to 2 taken back, leaving 1; of 4
        // redeemed, 2 are given back, leaving 2.
        QTest::newRow("half given back") << 1 << "partial_refund" << false << 17500.0 << 1 << 2;
        // One seventh came back: 3/7 rounds to 0, so all 3 earned points stay; 4/7 rounds to 1, so
        // 3 of the 4 redeemed stay.
        QTest::newRow("a little given back") << 2 << "partial_refund" << false << 5000.0 << 3 << 3;
        QTest::newRow("given back whole") << 3 << "refunded" << false << 35000.0 << 0 << 0;
        // The points of both parts are taken together: half of 1 + 1 earned leaves 1, and half of
        // the 2 redeemed leaves 1.
        QTest::newRow("bill in two parts, half given back") << 4 << "partial_refund" << true << 17500.0 << 1 << 1;
    }
    void pointsKeptAfterARefund()
    {
        QFETCH(int, dayOfJuly);
        QFETCH(QString, status);
        QFETCH(bool, twoParts);
        QFETCH(double, refunded);
        QFETCH(int, kept);
        QFETCH(int, keptRedeemed);
        const QDate day(2026, 7, dayOfJuly);
        const QDateTime at(day, QTime(12, 0));
        const QString id = QStringLiteral("K-%1").arg(dayOfJuly);
        Transaction sale = ReportSalesSeed::plainSale(id, status, at, at, 35000);
        sale.customerName = QStringLiteral("Member 03");
        sale.pointsEarned = 3;
        sale.pointsRedeemed = twoParts ? 2 : 4;
        // The first part keeps the whole bill of 35000 as its total but a payment of only 20000;
        // the remaining 15000 is a sale of its own, paid a minute later. Its single line carries
        // the first part's id after "split-sisa-".
        if (twoParts) {
            Payment part(QStringLiteral("cash"), 20000);
            part.appliedAmount = 20000;
            sale.payments = { part };
            sale.pointsEarned = 1;
            Transaction rest = ReportSalesSeed::plainSale(id + QStringLiteral("-R"), status, at, at.addSecs(60), 15000);
            rest.items = { TransactionItem(
                QStringLiteral("split-sisa-") + id, QStringLiteral("Sisa Pembayaran"), 1, 15000, 15000) };
            Payment qris(QStringLiteral("qris_1"), 15000);
            qris.appliedAmount = 15000;
            rest.payments = { qris };
            rest.customerName = sale.customerName;
            rest.pointsEarned = 1;
            ReportSalesSeed::insert(db(), rest);
        }
        ReportSalesSeed::insert(db(), sale);
        // The status does not say how much was refunded; the amount is in this cash entry, tied to
        // the sale by sale_id. For a bill in two parts it names the first part only, yet the share
        // is reckoned on the full 35,000.
        SeedSql::exec(db(),
            "INSERT INTO cash_register_entries (id, type, amount, notes, createdAt, sale_id) "
            "VALUES (?, 'refund', ?, 'REFUND', ?, ?)",
            { QStringLiteral("ref-") + id, refunded, IsoTime::toLocalIso(at.addSecs(600)), id });

        const QVariantMap points = DayFigures::report(m_reports->points(day, day));
        QCOMPARE(points["summary"].toMap()["total_earned"].toLongLong(), qint64(kept));
        QCOMPARE(points["summary"].toMap()["total_redeemed"].toLongLong(), qint64(keptRedeemed));
        int listed = 0;
        int listedRedeemed = 0;
        // The rows are summed, since a bill in two parts may list its points in more than one, and
        // the sums must match the summary. Any row that is not "Ditukar" is taken as earned.
        for (const QString &row : serviceRows(points, "logs", { "type", "points" })) {
            const int shown = row.section(QLatin1Char('|'), 1).toInt();
            (row.startsWith(QLatin1String("Ditukar|")) ? listedRedeemed : listed) += shown;
        }
        QCOMPARE(listed, kept);
        QCOMPARE(listedRedeemed, keptRedeemed);
    }

    // A sale counts on the day it was paid, from 00:00 up to the next 00:00:
    // an order held over midnight on the day it was paid, one paid in the
    // last second's second half on that day; so the days of a month add up
    // to the month. Cash entries keep the same days.
    void aSaleAtADaysEdgeCountsOnOneDay_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<double>("revenue");
        QTest::addColumn<double>("cashIn");
        QTest::newRow("the day before") << QDate(2026, 5, 30) << QDate(2026, 5, 30) << 0.0 << 0.0;
        // held-over 20000 + last-second 10000; next-day was made on this date but paid after
        // midnight, so its 5000 falls on 1 June.
        QTest::newRow("the day") << QDate(2026, 5, 31) << QDate(2026, 5, 31) << 30000.0 << 7000.0;
        QTest::newRow("the day after") << QDate(2026, 6, 1) << QDate(2026, 6, 1) << 5000.0 << 0.0;
        QTest::newRow("the month") << QDate(2026, 5, 1) << QDate(2026, 5, 31) << 30000.0 << 7000.0;
        QTest::newRow("three days") << QDate(2026, 5, 30) << QDate(2026, 6, 1) << 35000.0 << 7000.0;
    }
    void aSaleAtADaysEdgeCountsOnOneDay()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(double, revenue);
        QFETCH(double, cashIn);
        if (!m_edgesSeeded) {
            m_edgesSeeded = true;
            const auto at = [](int day, int hour, int minute, int second = 0, int ms = 0) {
                return QDateTime(QDate(2026, 5, day), QTime(hour, minute, second, ms));
            };
            ReportSalesSeed::insert(
                db(), ReportSalesSeed::plainSale("held-over", "completed", at(30, 23, 50), at(31, 0, 10), 20000));
            // Paid 600 ms into the last second: a range ending at 23:59:59 would lose this sale
            // from both the day and the month.
            ReportSalesSeed::insert(db(),
                ReportSalesSeed::plainSale("last-second", "completed", at(31, 23, 0), at(31, 23, 59, 59, 600), 10000));
            ReportSalesSeed::insert(db(),
                ReportSalesSeed::plainSale(
                    "next-day", "completed", at(31, 23, 50), QDateTime(QDate(2026, 6, 1), QTime(0, 10)), 5000));
            SeedSql::exec(db(),
                "INSERT INTO cash_register_entries (id, type, amount, notes, createdAt) "
                "VALUES ('late-in', 'in', 7000, 'Modal', '2026-05-31T23:59:59.600')");
        }
        QCOMPARE(DayFigures::report(m_reports->daily(from, to))["total"].toDouble(), revenue);
        QCOMPARE(DayFigures::report(m_reports->summary(from, to))["kpi"].toMap()["revenue"].toDouble(), revenue);
        QCOMPARE(DayFigures::report(m_reports->cashRegister(from, to))["total_in"].toDouble(), cashIn);
        // True only for the row "the month", which runs from the 1st to the last day. Its 31 daily
        // totals are added up, so a sale counted on two days or on none would show.
        if (from.day() == 1 && to.day() == to.daysInMonth()) {
            double days = 0;
            for (QDate day = from; day <= to; day = day.addDays(1))
                days += DayFigures::report(m_reports->daily(day, day))["total"].toDouble();
            QCOMPARE(days, revenue);
        }
    }

    void failuresComeBackAsErrors()
    {
        // A cash amount stored as text is a broken row, not a zero.
        SeedSql::exec(db(),
            "INSERT INTO cash_register_entries (id, type, amount, notes, createdAt) "
            "VALUES ('bad', 'in', 'seratus', '', '2026-03-05T10:00:00.000')");
        // await is used here because it hands back the outcome itself, which tests false on
        // failure. The broken row lies within March and stays there, so cashRegister for that
        // range cannot be read afterwards.
        QVERIFY(!DayFigures::await(m_reports->cashRegister(kFrom, kTo)));

        // A customers table that cannot be read leaves the point logs whole.
        SeedSql::exec(db(), "ALTER TABLE customers RENAME TO customers_gone");
        const QVariantMap points = DayFigures::report(m_reports->points(kFrom, kTo));
        QCOMPARE(points["logs"].toList().size(), 2);
        // The balance, 50 in the earlier test, falls to 0 without its table, while both log rows
        // still come from the sales.
        QCOMPARE(points["summary"].toMap()["active_points"].toLongLong(), 0);

        LocalReportService missing(m_store.filePath(QStringLiteral("nothing-here.db")));
        const LocalReportService::Outcome none = DayFigures::await(missing.daily(kFrom, kTo));
        QVERIFY(!none);
        // Asking for a report must not leave a new, empty database at a path where there was none.
        QVERIFY(!QFile::exists(m_store.filePath(QStringLiteral("nothing-here.db"))));
    }
};

QIV_TEST_CLASS(TestLocalReportService)
#include "tst_local_report_service.moc"
