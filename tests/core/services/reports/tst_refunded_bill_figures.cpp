/*
 * Checks the figures that the reports, the device report and the dashboard give for one seeded day
 * with three refunds. The work is done once, in initTestCase: it fixes the clock, opens and seeds
 * a scratch database, then lets readReports and readDashboard store their results as text in
 * m_figures. The data rows of figure() only look up a name in that map and compare its text, so a
 * wrong figure fails its own row and the others still run. A name used in figure_data has to match
 * a key inserted by one of the two readers.
 */
#include "services/reports/local_report_service.h"
#include "services/shifts/dashboard_loader.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "support/day_figures.h"
#include "support/refunded_bills_fixture.h"
#include "support/scratch_store.h"
#include "support/test_registry.h"
#include "utils/clock.h"

#include <QCoroTask>
#include <QTest>

// Every report figure of a day whose refunds touch bills paid in parts and a
// line with options, against what the day kept (RefundedBillsFixture): a
// bill's refund comes off all its rows by what each settled, each refund
// counts once, and the line given back is the one netted.
class TestRefundedBillFigures : public QObject
{
    Q_OBJECT

    ScratchStore m_store;
    // Figure name to its printed text. Filled before the first data row runs and only read
    // afterwards, so the rows do not depend on one another.
    QHash<QString, QString> m_figures;

    // List reports are flattened to one text, with spaces between the fields and " | " between the
    // rows, so a changed row order fails as well as a changed amount.
    void readReports()
    {
        LocalReportService reports(m_store.db()->filePath());
        const QDate day = RefundedBillsFixture::kDay;
        const QVariantMap summary = DayFigures::report(reports.summary(day, day));
        const QVariantMap kpi = summary.value("kpi").toMap();
        // The counts go through the money formatter too. It writes plain whole numbers here, such
        // as 17714 or 2, so both kinds can be compared as text.
        for (const char *key : { "revenue", "transactions", "total_cash", "total_non_cash", "refund_count" })
            m_figures.insert(QStringLiteral("summary ") + key, DayFigures::money(kpi.value(key).toDouble()));
        // The prefix keeps this list apart from the payments report's own, which is stored below
        // as "payments" and has a count in its rows.
        m_figures.insert("summary payments", DayFigures::rows(summary, "payments", { "method_name", "total" }));
        m_figures.insert(
            "summary top products", DayFigures::rows(summary, "top_products", { "product_name", "qty", "revenue" }));
        m_figures.insert("daily",
            DayFigures::rows(DayFigures::report(reports.daily(day, day)), "items", { "date", "orders", "revenue" }));
        m_figures.insert("per cashier",
            DayFigures::rows(DayFigures::report(reports.perCashier(day, day)), "items",
                { "cashier_name", "tx_count", "total_revenue" }));
        m_figures.insert("order type",
            DayFigures::rows(
                DayFigures::report(reports.orderType(day, day)), "items", { "order_type", "count", "total" }));
        m_figures.insert("payments",
            DayFigures::rows(
                DayFigures::report(reports.payments(day, day)), "payments", { "method_name", "count", "total" }));
        m_figures.insert("products",
            DayFigures::rows(DayFigures::report(reports.products(day, day)), "products",
                { "product_name", "total_qty", "total_revenue" }));
        m_figures.insert("extras",
            DayFigures::rows(DayFigures::report(reports.extras(day, day)), "items", { "name", "qty", "revenue" }));
        const QVariantMap refunds = DayFigures::report(reports.voidRefund(day, day));
        m_figures.insert(
            "refund rows", DayFigures::rows(refunds, "items", { "order_number", "status", "grand_total" }));
        m_figures.insert("refund totals",
            refunds.value("refund_count").toString() + QLatin1Char(' ')
                + DayFigures::money(refunds.value("refund_total").toDouble()));

        // Revenue and the count cover every till; no shift of this till runs here.
        const Result<DeviceSalesReport::Daily> device
            = DayFigures::await(reports.deviceDaily(day, DeviceSalesReport::Till {}));
        // A failure returns from this helper only: the two figures below stay out of the map, the
        // empty result is not dereferenced, and readDashboard still runs.
        QVERIFY2(device, qPrintable(device.errorMessage()));
        m_figures.insert("device revenue", DayFigures::money(device->totalRevenue));
        m_figures.insert("device transactions", QString::number(device->totalTx));
    }

    // Reads the same file through a second, read-only connection, with bounds taken from the same
    // moment the clock is fixed at.
    void readDashboard()
    {
        sql::Database connection;
        QVERIFY(connection.openReadOnly(m_store.db()->filePath()));
        const Result<DashboardFigures> dash
            = DashboardLoader::read(connection, DashboardFiguresRules::bounds(RefundedBillsFixture::at(18)));
        QVERIFY2(dash, qPrintable(dash.errorMessage()));
        m_figures.insert("dashboard total", DayFigures::money(dash->todayTotal));
        m_figures.insert("dashboard count", QString::number(dash->todayCount));
        m_figures.insert("dashboard cash", DayFigures::money(dash->cashTotal));
        m_figures.insert("dashboard non-cash", DayFigures::money(dash->nonCashTotal));
    }

private Q_SLOTS:
    // The order matters: seeding needs the open store and both readers need the seeded rows. The
    // clock comes first, so that code asking it for the time gets the fixture's moment.
    void initTestCase()
    {
        Clock::setFixed(RefundedBillsFixture::at(18));
        m_store.open(QStringLiteral("refunded-bills"));
        RefundedBillsFixture::seed(*m_store.db());
        readReports();
        readDashboard();
    }
    // The fixed time is set on Clock itself and not on this object, so it would outlast the class
    // without the reset.
    void cleanupTestCase()
    {
        m_store.close();
        Clock::reset();
    }

    // The expected texts also agree with each other: cash and non-cash, 17.714 + 4.286, make the
    // revenue of 22.000, and so do the products, 12.000 + 10.000.
    void figure_data()
    {
        QTest::addColumn<QString>("figure");
        QTest::addColumn<QString>("expected");
        // B-01 35.000 - 25.000, B-02 given back whole, S-03 22.000 - 10.000
        QTest::newRow("summary revenue") << "summary revenue"
                                         << "22000";
        // B-02 went back whole and leaves the count; B-01 and S-03 still hold money and stay.
        QTest::newRow("summary transactions") << "summary transactions"
                                              << "2";
        // B-01 10.000 x 20/35 + S-03 12.000
        QTest::newRow("summary cash") << "summary total_cash"
                                      << "17714";
        // B-01's rest 10.000 x 15/35
        QTest::newRow("summary non-cash") << "summary total_non_cash"
                                          << "4286";
        // Refunds are counted apart from the sales that are left: three bills had one, though only
        // two of them still count as transactions.
        QTest::newRow("summary refunds") << "summary refund_count"
                                         << "3";
        QTest::newRow("summary payments") << "summary payments"
                                          << "Tunai 17714 | QRIS 4286";
        // The plain Nasi went back: the Nasi with Keju stays, at 12.000.
        QTest::newRow("summary top products") << "summary top products"
                                              << "Nasi 1 12000 | Es Teh 2 10000";
        QTest::newRow("daily") << "daily"
                               << "2025-01-06 2 22000";
        QTest::newRow("per cashier") << "per cashier"
                                     << "Budi 2 22000";
        // S-03 is the takeaway bill with 12.000 left, B-01 the dine_in one with 10.000.
        QTest::newRow("order type") << "order type"
                                    << "takeaway 1 12000 | dine_in 1 10000";
        // B-01's cash and S-03's; B-01's rest by QRIS
        QTest::newRow("payments") << "payments"
                                  << "Tunai 2 17714 | QRIS 1 4286";
        QTest::newRow("products") << "products"
                                  << "Nasi 1 12000 | Es Teh 2 10000";
        // Only the Keju on the Nasi that stayed; its 2.000 is already part of that line's 12.000.
        QTest::newRow("extras") << "extras"
                                << "Keju 1 2000";
        // One row per refund, newest first, with what it gave back: B-02 all
        // its rows took (15.000 + 16.000), not its goods row's 30.600.
        QTest::newRow("refund rows") << "refund rows"
                                     << "R-S-03 partial_refund 10000 | R-B-02 refunded 31000 | "
                                        "R-B-01 partial_refund 25000";
        QTest::newRow("refund totals") << "refund totals"
                                       << "3 66000";
        QTest::newRow("device revenue") << "device revenue"
                                        << "22000";
        QTest::newRow("device transactions") << "device transactions"
                                             << "2";
        // The dashboard is read by other code than the summary, yet has to reach the same amounts
        // and count.
        QTest::newRow("dashboard total") << "dashboard total"
                                         << "22000";
        QTest::newRow("dashboard count") << "dashboard count"
                                         << "2";
        QTest::newRow("dashboard cash") << "dashboard cash"
                                        << "17714";
        QTest::newRow("dashboard non-cash") << "dashboard non-cash"
                                            << "4286";
    }
    void figure()
    {
        QFETCH(QString, figure);
        // value() would give an empty text for an unknown name; this check reports the name itself
        // instead of a puzzling mismatch.
        QVERIFY2(m_figures.contains(figure), qPrintable(figure));
        QTEST(m_figures.value(figure), "expected");
    }
};

// The class is declared in a .cpp file, so the moc output has to be included at the end for its
// meta-object code to be built.
QIV_TEST_CLASS(TestRefundedBillFigures)
#include "tst_refunded_bill_figures.moc"
