/*
 * Checks the dashboard's figures at three levels. The rules are called directly: bounds, the tally
 * of today's rows, the week's rows and the hourly chart. Whole loads go through DashboardLoader
 * over a scratch database that dashSale and dashHeldSale fill, and the loader's queueing is tested
 * with promises in place of a database. The clock stands at kDashNow during each test, so 8
 * January 2025 is today and index 2 of the week, which starts on Monday. Tests that depend on the
 * hour of a sale also fix the time zone.
 */
#include "models/sale_json_scanner.h"
#include "models/transaction_json.h"
#include "services/reports/device_sale_lines.h"
#include "services/shifts/dashboard_figures.h"
#include "services/shifts/dashboard_loader.h"
#include "services/shifts/dashboard_screen_rules.h"
#include "store/database/local_database.h"
#include "support/scratch_store.h"
#include "support/seed_sql.h"
#include "support/test_registry.h"
#include "support/time_zone_scope.h"
#include "utils/clock.h"

#include <QPromise>
#include <QSignalSpy>
#include <QTest>

namespace {

// Wednesday 2025-01-08 14:30 local.
const QDateTime kDashNow(QDate(2025, 1, 8), QTime(14, 30));

// The id also serves as order id and number. No paidAt is stored, so such a sale can only be
// placed by createdAt. Null payments or items become the text "[]", which means a NULL column
// cannot be seeded here; todayPayments covers that case with a row built in memory. The total is a
// QVariant so that a test can store text in its place.
void dashSale(LocalDatabase &db, const QString &id, const QString &createdAt, const QVariant &total,
    const QVariant &payments = QVariant(), const QVariant &items = QVariant(),
    const QString &status = QStringLiteral("completed"))
{
    SeedSql::exec(db,
        "INSERT INTO transactions (id, orderId, orderNumber, cashierName, status, grandTotal, payments, items, "
        "createdAt) VALUES (?, ?, ?, 'Sari', ?, ?, ?, ?, ?)",
        { id, id, id, status, total, payments.isNull() ? QVariant("[]") : payments,
            items.isNull() ? QVariant("[]") : items, createdAt });
}

// A bill held at `createdAt` and paid at `paidAt`, 25,000 in cash.
void dashHeldSale(LocalDatabase &db, const QString &id, const QString &createdAt, const QString &paidAt)
{
    // Both times are stored and they fall on different days, so a load that went by createdAt
    // would put the 25,000 on the wrong day.
    SeedSql::exec(db,
        "INSERT INTO transactions (id, orderId, orderNumber, cashierName, status, grandTotal, payments, items, "
        "createdAt, paidAt) VALUES (?, ?, ?, 'Sari', 'completed', 25000, ?, '[]', ?, ?)",
        { id, id, id, QStringLiteral(R"([{"method":"cash","amount":25000,"methodLabel":"Tunai"}])"), createdAt,
            paidAt });
}

// Amounts are rounded to whole rupiah, so 14285.7143 shows as 14286. The order of the list is kept
// and is part of what the tests compare.
QString dashLabels(const QList<std::pair<QString, double>> &labels)
{
    QStringList out;
    for (const auto &[label, amount] : labels)
        out << QStringLiteral("%1=%2").arg(label, QString::number(amount, 'f', 0));
    return out.join(QLatin1Char(' '));
}

// Every figure a tally holds, to the rupiah and beyond.
QString dashTallyText(const DashboardFiguresRules::TodayTally &tally)
{
    // Six decimals make a difference of a fraction of a rupiah visible, and one string lets a
    // single comparison cover the whole tally, including the order of labels and products.
    QStringList out { QStringLiteral("total=%1 count=%2 cash=%3 nonCash=%4")
                          .arg(tally.total, 0, 'f', 6)
                          .arg(tally.count)
                          .arg(tally.cash, 0, 'f', 6)
                          .arg(tally.nonCash, 0, 'f', 6) };
    for (const auto &[label, amount] : tally.labels)
        out << QStringLiteral("label %1=%2").arg(label).arg(amount, 0, 'f', 6);
    for (auto it = tally.hourly.cbegin(); it != tally.hourly.cend(); ++it)
        out << QStringLiteral("hour %1=%2").arg(it.key()).arg(it.value(), 0, 'f', 6);
    for (const DashboardTopProduct &p : tally.topProducts())
        out << QStringLiteral("product %1 x%2 %3").arg(p.name).arg(p.qty).arg(p.revenue, 0, 'f', 6);
    return out.join(QLatin1Char('\n'));
}

// One load through the real worker read, awaited.
std::optional<DashboardFigures> dashLoad(LocalDatabase &db, QString *error = nullptr)
{
    // The loader gets the path of the file and not the open database, so the rows have to be
    // stored before this call.
    DashboardLoader loader(db.filePath());
    // Both spies are set up before the request, so that neither outcome can be missed.
    QSignalSpy loaded(&loader, &DashboardLoader::loaded);
    QSignalSpy failed(&loader, &DashboardLoader::failed);
    loader.requestLoad();
    // A load that takes more than ten seconds gives no figures and leaves the error text
    // untouched, unlike a load that reports a failure.
    if (!QTest::qWaitFor([&] { return !loader.isRunning(); }, 10000))
        return std::nullopt;
    // The load has ended without figures; the first argument of failed carries the reason.
    if (loaded.isEmpty()) {
        if (error && !failed.isEmpty())
            *error = failed.first().first().toString();
        return std::nullopt;
    }
    return loaded.first().first().value<DashboardFigures>();
}

} // namespace

class TestDashboardFigures : public QObject
{
    Q_OBJECT

    ScratchStore m_store;

    // Only the tests that read a database pay for making one. Start-up opens
    // the till's file before any page reads it.
    LocalDatabase &dashStore()
    {
        m_store.open(QStringLiteral("dash"));
        // The returned handle is not needed, the opening is: dashLoad hands over just a path, and
        // a path without a file makes a load fail, as missingFileFails shows.
        m_store.db()->database();
        return *m_store.db();
    }

private Q_SLOTS:
    // QSignalSpy keeps signal arguments as QVariant, and dashLoad takes the figures back out of
    // one, so the type is registered before the first load.
    void initTestCase() { qRegisterMetaType<DashboardFigures>(); }
    // Qt Test calls init and cleanup around each test and each data row. That gives every row a
    // fixed clock and a store of its own, so sales seeded for one row cannot add to the next.
    void init() { Clock::setFixed(kDashNow); }
    void cleanup()
    {
        m_store.close();
        Clock::reset();
    }

    void bounds()
    {
        const auto b = DashboardFiguresRules::bounds(kDashNow);
        // The bounds are text of one fixed width, so comparing them as strings orders them by
        // time. The end is the first moment outside: loadOverDatabase counts a sale at
        // 23:59:59.999 and leaves out one at the next midnight.
        QCOMPARE(b.dayStart, QStringLiteral("2025-01-08T00:00:00.000"));
        QCOMPARE(b.dayEnd, QStringLiteral("2025-01-09T00:00:00.000"));
        QCOMPARE(b.weekStart, QStringLiteral("2025-01-06T00:00:00.000"));
        QCOMPARE(b.weekEnd, QStringLiteral("2025-01-13T00:00:00.000"));
        // On a Sunday the week began six days before.
        const auto sunday = DashboardFiguresRules::bounds(QDateTime(QDate(2025, 1, 12), QTime(9, 0)));
        QCOMPARE(sunday.weekStart, QStringLiteral("2025-01-06T00:00:00.000"));
        // A day that loses an hour to summer time still ends at the next
        // midnight, and its week at the next Monday's.
        const TimeZoneScope summerTime("America/Los_Angeles");
        // 9 March 2025 is a Sunday of 23 hours in this zone. Adding 24 hours to its midnight would
        // give 01:00 on the 10th, so the end has to come from the date. Being a Sunday, its day
        // and its week end at the same moment.
        const auto shortDay = DashboardFiguresRules::bounds(QDateTime(QDate(2025, 3, 9), QTime(9, 0)));
        QCOMPARE(shortDay.dayEnd, QStringLiteral("2025-03-10T00:00:00.000"));
        QCOMPARE(shortDay.weekEnd, QStringLiteral("2025-03-10T00:00:00.000"));
    }

    // A bill held before midnight and paid after it is takings of the day it
    // was paid: in that day's figures and hour, and on that day of the week.
    void heldOvernightCountsOnTheDayPaid_data()
    {
        QTest::addColumn<QString>("createdAt");
        QTest::addColumn<QString>("paidAt");
        QTest::addColumn<double>("today");
        QTest::addColumn<QStringList>("hours");
        // Monday 0 to Sunday 6 of this week; -1: another week.
        QTest::addColumn<int>("weekday");

        // Held on Tuesday at 23:50 and paid on Wednesday at 00:10: the 25,000 belongs to today, to
        // hour 00:00 and to weekday 2.
        QTest::newRow("held yesterday, paid today")
            << "2025-01-07T23:50:00.000"
            << "2025-01-08T00:10:00.000" << 25000.0 << QStringList { "00:00" } << 2;
        QTest::newRow("held today, paid tomorrow") << "2025-01-08T23:50:00.000"
                                                   << "2025-01-09T00:10:00.000" << 0.0 << QStringList() << 3;
        QTest::newRow("held last Sunday, paid on Monday") << "2025-01-05T23:50:00.000"
                                                          << "2025-01-06T00:10:00.000" << 0.0 << QStringList() << 0;
        QTest::newRow("held on Sunday, paid the next week") << "2025-01-12T23:50:00.000"
                                                            << "2025-01-13T00:10:00.000" << 0.0 << QStringList() << -1;
    }
    void heldOvernightCountsOnTheDayPaid()
    {
        QFETCH(QString, createdAt);
        QFETCH(QString, paidAt);
        QFETCH(double, today);
        QFETCH(int, weekday);
        // In this POSIX form the sign is reversed, so WIB-7 means UTC+7. The till then keeps the
        // outlet's clock, and the hour of a stored time is not shifted.
        const TimeZoneScope outletClock("WIB-7");
        LocalDatabase &db = dashStore();
        dashHeldSale(db, QStringLiteral("held"), createdAt, paidAt);

        const std::optional<DashboardFigures> f = dashLoad(db);
        QVERIFY(f);
        QCOMPARE(f->todayTotal, today);
        QCOMPARE(f->todayCount, today > 0 ? 1 : 0);
        QCOMPARE(f->cashTotal, today);
        QTEST(f->hourlySales.keys(), "hours");
        // All seven days are checked, so a sale counted on both the day held and the day paid
        // would fail. A weekday of -1 matches no index and asks for zero throughout.
        for (int day = 0; day < 7; ++day)
            QCOMPARE(f->weeklySales[size_t(day)], day == weekday ? 25000.0 : 0.0);
    }

    // Today's rows one at a time through the tally: cash, non-cash and labels.
    void todayPayments_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<QVariant>("payments");
        QTest::addColumn<double>("cash");
        QTest::addColumn<double>("nonCash");
        QTest::addColumn<QString>("labels");

        // The customer hands over 100,000 for a bill of 50,000, and only the bill's total counts
        // as cash.
        QTest::newRow("change is not counted")
            << 50000.0 << QVariant(R"([{"method":"cash","amount":100000,"methodLabel":"Tunai"}])") << 50000.0 << 0.0
            << "Tunai=50000";
        QTest::newRow("qris then cash") << 50000.0
                                        << QVariant(R"([{"method":"qris_1","amount":30000,"methodLabel":"QRIS"},)"
                                                    R"({"method":"cash","amount":20000,"methodLabel":"Tunai"}])")
                                        << 20000.0 << 30000.0 << "QRIS=30000 Tunai=20000";
        // Entries settle the bill in their stored order: QRIS takes 40,000 of the 50,000, which
        // leaves 10,000 for an entry that claims 40,000.
        QTest::newRow("later entries cut to what remains")
            << 50000.0
            << QVariant(R"([{"method":"qris_1","amount":40000,"methodLabel":"QRIS"},)"
                        R"({"method":"cash","amount":40000,"methodLabel":"Tunai"}])")
            << 10000.0 << 40000.0 << "QRIS=40000 Tunai=10000";
        // An entry without a method counts as cash, under the label TUNAI.
        QTest::newRow("no method and no label")
            << 20000.0 << QVariant(R"([{"amount":20000}])") << 20000.0 << 0.0 << "TUNAI=20000";
        // Without a label the method in capitals stands in for it. Cash is recognised whatever its
        // case, but the next row shows that the whole method must match.
        QTest::newRow("cash in capitals")
            << 20000.0 << QVariant(R"([{"method":"CASH","amount":20000}])") << 20000.0 << 0.0 << "CASH=20000";
        QTest::newRow("cash among other letters is non-cash")
            << 20000.0 << QVariant(R"([{"method":"cash_box","amount":20000}])") << 0.0 << 20000.0 << "CASH_BOX=20000";
        // No value at all means the whole total was cash, under the label Tunai.
        QTest::newRow("no payments value") << 30000.0 << QVariant() << 30000.0 << 0.0 << "Tunai=30000";
        // An empty list differs from no value: neither cash nor non-cash grows, so the two need
        // not add up to the sale's total.
        QTest::newRow("empty list adds nothing") << 30000.0 << QVariant("[]") << 0.0 << 0.0 << "";
        QTest::newRow("zero total keeps its label")
            << 0.0 << QVariant(R"([{"method":"qris_1","amount":0,"methodLabel":"QRIS"}])") << 0.0 << 0.0 << "QRIS=0";
        QTest::newRow("unreadable text: whole amount cash, no label")
            << 30000.0 << QVariant("not json") << 30000.0 << 0.0 << "";
        // Only what the QRIS entry left unsettled goes to cash, never the whole amount again.
        QTest::newRow("bad entry after a good one")
            << 30000.0 << QVariant(R"([{"method":"qris_1","amount":10000,"methodLabel":"QRIS"},{"amount":"x"}])")
            << 20000.0 << 10000.0 << "QRIS=10000";
    }
    void todayPayments()
    {
        QFETCH(double, total);
        QFETCH(QVariant, payments);
        SalesFiguresStore::DayRow row;
        row.paidAt = QStringLiteral("2025-01-08T10:00:00.000");
        row.grandTotal = total;
        // A null value leaves row.payments unset, which the tally treats differently from a list
        // without entries.
        if (!payments.isNull())
            row.payments = payments.toString().toUtf8();
        DashboardFiguresRules::TodayTally tally;
        // The row is accepted even when its payments cannot be read; such text changes only how
        // the total is shared out.
        QVERIFY(tally.add(row));
        QTEST(tally.cash, "cash");
        QTEST(tally.nonCash, "nonCash");
        QTEST(dashLabels(tally.labels), "labels");
    }

    // A refund takes its cash part (what its drawer entry gave back, here an
    // older release's unrounded 5,714.2857 rather than the 5,714 the rule
    // works out now) from the cash and the rest from the other payments.
    void todayRefundOfABillPaidPartlyInCash()
    {
        SalesFiguresStore::DayRow row;
        row.paidAt = QStringLiteral("2025-01-08T10:00:00.000");
        row.status = QStringLiteral("partial_refund");
        row.grandTotal = 46200;
        // The customer gave 50,000 in cash, but 20,000 of it was applied to the bill, and 20,000 +
        // 26,200 makes the total of 46,200.
        row.payments = QByteArray(R"([{"method":"cash","amount":50000,"methodLabel":"Tunai","applied_amount":20000},)"
                                  R"({"method":"qris_1","amount":26200,"methodLabel":"QRIS","applied_amount":26200}])");
        row.refundedAmount = 13200;
        row.refundedCash = 5714.2857;
        DashboardFiguresRules::TodayTally tally;
        QVERIFY(tally.add(row));
        // The total is 46,200 - 13,200 = 33,000. Cash is 20,000 - 5,714.2857 = 14,285.7143. The
        // other 7,485.7143 of the refund comes off QRIS: 26,200 - 7,485.7143 = 18,714.2857. Cash
        // and non-cash add up to the total again.
        QCOMPARE(tally.total, 33000.0);
        QCOMPARE(tally.cash, 14285.7143);
        QCOMPARE(tally.nonCash, 18714.2857);
        QCOMPARE(dashLabels(tally.labels), QStringLiteral("Tunai=14286 QRIS=18714"));
    }

    void items_data()
    {
        QTest::addColumn<QString>("items");
        QTest::addColumn<QString>("expected");

        // The quantity is cut to 1 before it is multiplied, so the revenue is 10,000 and not
        // 15,000.
        QTest::newRow("quantity truncated") << R"([{"productName":"Kopi","quantity":1.5,"price":10000}])"
                                            << "Kopi x1 10000";
        // Each line keeps its own price: 2 x 10,000 + 1 x 12,000 = 32,000.
        QTest::newRow("same name counts once")
            << R"([{"productName":"Kopi","quantity":2,"price":10000},{"productName":"Kopi","quantity":1,"price":12000}])"
            << "Kopi x3 32000";
        QTest::newRow("no name, no quantity") << R"([{"price":5000}])"
                                              << "Unknown x1 5000";
        // What was read before the bad entry stays counted, while the Kopi after it is lost.
        QTest::newRow("reading stops at the first bad entry")
            << R"([{"productName":"Teh","quantity":2,"price":5000},{"productName":7},{"productName":"Kopi"}])"
            << "Teh x2 10000";
        QTest::newRow("not an array") << R"({"productName":"Teh"})"
                                      << "";
        QTest::newRow("ranked by units, not revenue")
            << R"([{"productName":"Steak","quantity":1,"price":150000},{"productName":"Es","quantity":4,"price":3000}])"
            << "Es x4 12000 | Steak x1 150000";
    }
    void items()
    {
        QFETCH(QString, items);
        SalesFiguresStore::DayRow row;
        // The total plays no part in the product figures, and the row has no paidAt: add still
        // accepts it and counts its products.
        row.grandTotal = 1000;
        row.items = items.toUtf8();
        DashboardFiguresRules::TodayTally tally;
        QVERIFY(tally.add(row));
        QStringList out;
        for (const DashboardTopProduct &p : tally.topProducts()) {
            QCOMPARE(p.emoji, DashboardFiguresRules::plateEmoji());
            out << QStringLiteral("%1 x%2 %3").arg(p.name).arg(p.qty).arg(QString::number(p.revenue, 'f', 0));
        }
        QTEST(out.join(QStringLiteral(" | ")), "expected");
    }

    // A product every unit of which a partial refund gave back sold nothing,
    // so it is no best seller.
    void productsGivenBackWholeAreNotListed()
    {
        SalesFiguresStore::DayRow row;
        row.grandTotal = 20000;
        row.status = QStringLiteral("partial_refund");
        row.items
            = R"([{"productName":"Kopi","quantity":1,"price":10000},{"productName":"Teh","quantity":2,"price":5000}])";
        row.refundedAmount = 10000;
        // The sold lines carry no id while this one has p-kopi, so the two can only be matched by
        // name. Kopi then has 1 - 1 = 0 units left, and Teh keeps its 2.
        row.refundedItems = { TransactionItem(QStringLiteral("p-kopi"), QStringLiteral("Kopi"), 1, 10000, 10000) };
        DashboardFiguresRules::TodayTally tally;
        QVERIFY(tally.add(row));
        QStringList out;
        for (const DashboardTopProduct &p : tally.topProducts())
            out << QStringLiteral("%1 x%2").arg(p.name).arg(p.qty);
        QCOMPARE(out, QStringList { "Teh x2" });
    }

    // The byte readers count each row exactly as the general reader does:
    // every figure of the day and the week, one tricky row at a time after
    // an ordinary sale (whose products a later row adds to or gives back).
    // `plain` rows are in the form the byte readers take, so the two paths
    // really differ; the others fall back to the general reader.
    void byteReadersAgreeWithTheGeneralReader_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<double>("total");
        QTest::addColumn<QVariant>("payments");
        QTest::addColumn<QVariant>("items");
        QTest::addColumn<double>("refunded");
        QTest::addColumn<QString>("refundedItems");
        QTest::addColumn<bool>("plain");

        // The lines add up to 2 x 10,000 + 5,000 = 25,000. The options and the null notes are
        // there as nested and empty values that a byte reader has to pass over.
        const QString nasi = R"([{"productId":"p1","productName":"Nasi","quantity":2,"price":10000,"total":20000,)"
                             R"("extras":[{"id":"x1","name":"Keju","price":2000}],"notes":null},)"
                             R"({"productId":"p2","productName":"Es Teh","quantity":1,"price":5000}])";
        // The split-sisa- id marks a line that stands for the rest of a split bill and not for a
        // product.
        const QString rest = R"([{"productId":"split-sisa-o1","productName":"Sisa","quantity":1,"price":15000}])";
        QTest::newRow("cash with change") << "completed" << 25000.0
                                          << QVariant(R"([{"method":"cash","amount":50000,"methodLabel":"Tunai",)"
                                                      R"("applied_amount":25000,"change_amount":25000}])")
                                          << QVariant(nasi) << 0.0 << "" << true;
        // Without applied amounts the entries settle the bill in order: the 50,000 in cash covers
        // all 25,000, and nothing is left for the QRIS entry.
        QTest::newRow("payments before applied amounts")
            << "completed" << 25000.0
            << QVariant(R"([{"method":"cash","amount":50000},{"method":"qris_1","amount":1}])") << QVariant(nasi) << 0.0
            << "" << true;
        // 20,000 of the 35,000 is settled here; the 15,000 that remains is the sale in the next
        // row.
        QTest::newRow("first part of a split bill")
            << "partial" << 35000.0 << QVariant(R"([{"method":"cash","amount":20000,"applied_amount":20000}])")
            << QVariant(nasi) << 0.0 << "" << true;
        QTest::newRow("rest of a split bill")
            << "completed" << 15000.0
            << QVariant(R"([{"method":"qris_1","amount":15000,"methodLabel":"QRIS","applied_amount":15000}])")
            << QVariant(rest) << 0.0 << "" << true;
        QTest::newRow("rest under the other id key")
            << "completed" << 15000.0 << QVariant(R"([{"method":"qris_1","amount":15000}])")
            << QVariant(R"([{"product_id":"split-sisa-o1","productName":"Sisa","price":15000}])") << 0.0 << "" << true;
        QTest::newRow("rest under the other id key, the first null")
            << "completed" << 15000.0 << QVariant(R"([{"method":"qris_1","amount":15000}])")
            << QVariant(R"([{"productId":null,"product_id":"split-sisa-o1","price":15000}])") << 0.0 << "" << true;
        // A null productId, as in the row before, and one holding a number are separate cases, and
        // both readers have to resolve each of them alike.
        QTest::newRow("an id of another type hides the other key")
            << "completed" << 15000.0 << QVariant(R"([{"method":"qris_1","amount":15000}])")
            << QVariant(R"([{"productId":7,"product_id":"split-sisa-o1","productName":"Sisa","price":15000}])") << 0.0
            << "" << true;
        // The 14,286 here and the 10,714 of the next row make 25,000, shared 20 to 15 like the two
        // parts of the bill.
        QTest::newRow("refund of a split bill's first part")
            << "partial" << 35000.0 << QVariant(R"([{"method":"cash","amount":20000,"applied_amount":20000}])")
            << QVariant(nasi) << 14286.0 << R"([{"productName":"Nasi","quantity":1,"price":10000}])" << true;
        QTest::newRow("refund of a split bill's rest")
            << "partial_refund" << 15000.0 << QVariant(R"([{"method":"qris_1","amount":15000,"applied_amount":15000}])")
            << QVariant(rest) << 10714.0 << "" << true;
        QTest::newRow("refunded in part")
            << "partial_refund" << 25000.0
            << QVariant(R"([{"method":"cash","amount":10000,"applied_amount":10000},)"
                        R"({"method":"qris_1","amount":15000,"methodLabel":"QRIS BCA","applied_amount":15000}])")
            << QVariant(nasi) << 10000.0 << R"([{"productName":"Es Teh","quantity":1,"price":5000}])" << true;
        QTest::newRow("refunded whole") << "refunded" << 25000.0 << QVariant(R"([{"method":"cash","amount":25000}])")
                                        << QVariant(nasi) << 25000.0 << "" << true;
        // Covers an empty name, a null name and a name given twice in one list, with a null
        // quantity and one of 3.9 that has to become a whole number.
        QTest::newRow("names empty, null or twice")
            << "completed" << 8000.0 << QVariant(R"([{"method":"cash","amount":8000}])")
            << QVariant(R"([{"productName":"","price":1000},{"productName":null,"quantity":null,"price":null},)"
                        R"({"productName":"A","productName":"Nasi","quantity":3.9,"price":2000}])")
            << 0.0 << "" << true;
        // Casting a double this far outside the int range is undefined in C++, so both readers
        // need the same defined result at the positive and at the negative end.
        QTest::newRow("quantities beyond the int range")
            << "completed" << 1000.0 << QVariant(R"([{"method":"cash","amount":1000}])")
            << QVariant(R"([{"productName":"Kopi","quantity":999999999999999,"price":1},)"
                        R"({"productName":"Teh","quantity":-999999999999999,"price":1}])")
            << 0.0 << "" << true;
        QTest::newRow("no payments value, no lines")
            << "completed" << 12000.0 << QVariant() << QVariant() << 0.0 << "" << true;
        QTest::newRow("empty lists") << "completed" << 12000.0 << QVariant("[]") << QVariant("[]") << 0.0 << "" << true;
        // The text breaks off inside the second line. A byte reader that had already counted the
        // Nasi before it met the break could end up with other figures than the general reader.
        QTest::newRow("corrupt lines") << "completed" << 12000.0 << QVariant(R"([{"method":"cash","amount":12000}])")
                                       << QVariant("[{\"productName\":\"Nasi\",\"quantity\":2},{\"productNa") << 0.0
                                       << "" << false;
        QTest::newRow("corrupt payments")
            << "completed" << 12000.0 << QVariant("not json") << QVariant(nasi) << 0.0 << "" << false;
        QTest::newRow("a payment of the wrong type")
            << "completed" << 12000.0 << QVariant(R"([{"method":"cash","amount":"12000"}])") << QVariant(nasi) << 0.0
            << "" << false;
        // The bad quantity comes after a good line, so falling back must not leave the first line
        // counted twice.
        QTest::newRow("a quantity as text")
            << "completed" << 12000.0 << QVariant(R"([{"method":"cash","amount":12000}])")
            << QVariant(R"([{"productName":"Nasi","quantity":1,"price":10000},{"productName":"Teh","quantity":"2"}])")
            << 0.0 << "" << false;
        QTest::newRow("a name beyond ASCII")
            << "completed" << 18000.0 << QVariant(R"([{"method":"cash","amount":18000}])")
            << QVariant(QString::fromUtf8(R"([{"productName":"Kopi Susu ☕","quantity":1,"price":18000}])")) << 0.0 << ""
            << false;
        // These values are byte arrays because a QString cannot carry the lone byte E9 unchanged.
        QTest::newRow("bytes that are not UTF-8")
            << "completed" << 18000.0 << QVariant(QByteArray("[{\"method\":\"cash\",\"amount\":18000}]"))
            << QVariant(QByteArray("[{\"productName\":\"Caf\xe9\",\"quantity\":1,\"price\":18000}]")) << 0.0 << ""
            << false;
    }
    void byteReadersAgreeWithTheGeneralReader()
    {
        QFETCH(QString, status);
        QFETCH(double, total);
        QFETCH(QVariant, payments);
        QFETCH(QVariant, items);
        QFETCH(double, refunded);
        QFETCH(QString, refundedItems);
        QFETCH(bool, plain);

        // Its lines match its total, 10,000 + 4 x 5,000 = 30,000, and its names are those of the
        // usual lines below, so that later rows change products already in the tally.
        SalesFiguresStore::DayRow ordinary;
        ordinary.paidAt = QStringLiteral("2025-01-08T09:00:00.000");
        ordinary.grandTotal = 30000;
        ordinary.payments = QByteArray(R"([{"method":"cash","amount":30000}])");
        ordinary.items = QByteArray(R"([{"productName":"Nasi","quantity":1,"price":10000},)"
                                    R"({"productName":"Es Teh","quantity":4,"price":5000}])");
        SalesFiguresStore::DayRow row;
        row.paidAt = QStringLiteral("2025-01-08T13:00:00.000");
        row.status = status;
        row.grandTotal = total;
        // Byte arrays pass through as they are and the rest becomes UTF-8, so invalid bytes reach
        // the reader intact.
        const auto bytes = [](const QVariant &value) {
            return value.typeId() == QMetaType::QByteArray ? value.toByteArray() : value.toString().toUtf8();
        };
        // The detour through QString replaces invalid bytes, so payments are always valid UTF-8
        // here, while items keep the bytes they were given.
        if (!payments.isNull())
            row.payments = QString::fromUtf8(bytes(payments)).toUtf8();
        if (!items.isNull())
            row.items = bytes(items);
        row.refundedAmount = refunded;
        if (!refundedItems.isEmpty())
            row.refundedItems = TransactionJson::decodeItems(refundedItems, QStringLiteral("test"));

        if (plain) {
            // Else the case would compare the general reader with itself.
            std::vector<DeviceSaleLines::Line> lines;
            // A row without lines has nothing to read, so it counts as plain; the same holds for
            // payments below.
            QVERIFY(!row.items
                || DeviceSaleLines::read(std::string_view(row.items->constData(), row.items->size()), lines));
            QVERIFY(!row.payments
                || SaleJsonScanner::payments(std::string_view(row.payments->constData(), row.payments->size())));
        }

        using Readers = DashboardSaleReader::Readers;
        // Each path keeps its own tally, week and reader through both rows, so something left over
        // from the first row would show up in the figures of the second.
        DashboardFiguresRules::TodayTally bytesTally(Readers::Bytes);
        DashboardFiguresRules::TodayTally generalTally(Readers::General);
        std::array<double, 7> bytesWeek {};
        std::array<double, 7> generalWeek {};
        DashboardSaleReader bytesReader(Readers::Bytes);
        DashboardSaleReader generalReader(Readers::General);
        for (const SalesFiguresStore::DayRow *each : { &ordinary, &row }) {
            QVERIFY(bytesTally.add(*each));
            QVERIFY(generalTally.add(*each));
            DashboardFiguresRules::addWeekRow(*each, bytesWeek, bytesReader);
            DashboardFiguresRules::addWeekRow(*each, generalWeek, generalReader);
        }
        // The tallies are compared as text because QCOMPARE allows two doubles a small relative
        // difference. The arrays on the next line are compared with ==, which allows none.
        QCOMPARE(dashTallyText(bytesTally), dashTallyText(generalTally));
        QCOMPARE(bytesWeek, generalWeek);
        // The week counts what today counts.
        QCOMPARE(bytesWeek[2], bytesTally.total);
    }

    // On a till set to UTC the day's sales still fall into the outlet's
    // hours (UTC+7): a sale stored at 09:19 on the till's clock was made at
    // 16:19, as was one the cloud sent as 09:05Z at 16:05; the bar of the
    // outlet's current hour is the red one.
    void hoursOnTheOutletClock()
    {
        const TimeZoneScope utc("UTC");
        DashboardFiguresRules::TodayTally tally;
        // The first time names no zone and is read on the till's clock; the Z marks the second as
        // UTC. Here both mean UTC, so both sales land in the same hour of the outlet.
        for (const char *createdAt : { "2026-12-16T09:19:00.000", "2026-12-16T09:05:00.000Z" }) {
            SalesFiguresStore::DayRow row;
            row.paidAt = QString::fromLatin1(createdAt);
            row.grandTotal = 10000;
            QVERIFY(tally.add(row));
        }
        QCOMPARE(tally.hourly.keys(), QStringList { "16:00" });
        QCOMPARE(tally.hourly.value("16:00"), 20000.0);

        // The chart's current time has to be shifted as well: 09:30 UTC is 16:30 at the outlet, so
        // the bar for 16 is highlighted and not the one for 9.
        const DashboardScreenRules::ChartModel chart
            = DashboardScreenRules::hourlyChart(tally.hourly, QDateTime(QDate(2026, 12, 16), QTime(9, 30), Qt::UTC));
        QStringList red;
        for (const DashboardScreenRules::Bar &bar : chart.bars) {
            if (bar.highlighted)
                red << bar.label;
        }
        QCOMPARE(red, QStringList { "16" });
        // The bars start at hour 6 with one for each hour, so hour 16 is at index 10.
        QCOMPARE(chart.bars.at(16 - 6).value, 20000.0);
    }

    // The whole load over a day's rows: bounds as text, statuses, week, hours, top five.
    void loadOverDatabase()
    {
        // A till that keeps the outlet's clock: stored times are the outlet's.
        const TimeZoneScope outletClock("WIB-7");
        LocalDatabase &db = dashStore();
        const QString cash = QStringLiteral(R"([{"method":"cash","amount":100000,"methodLabel":"Tunai"}])");
        // The sales sit on the edges: one in the last millisecond before the week, two in the
        // first and the last millisecond of today, and one at the midnight that starts tomorrow.
        dashSale(db, "mon", "2025-01-06T09:00:00.000", 40000.0, cash);
        dashSale(db, "sun-before", "2025-01-05T23:59:59.999", 999.0, cash);
        dashSale(db, "t-first", "2025-01-08T00:00:00.000", 10000.0, cash,
            R"([{"productName":"A","quantity":1,"price":10000}])");
        dashSale(db, "t-last", "2025-01-08T23:59:59.999", 20000.0, cash,
            R"([{"productName":"B","quantity":2,"price":10000}])");
        dashSale(db, "t-noon", "2025-01-08T14:05:00.000", 30000.0,
            R"([{"method":"qris_1","amount":30000,"methodLabel":"QRIS"}])",
            R"([{"productName":"C","quantity":3,"price":1},{"productName":"D","quantity":4,"price":1},)"
            R"({"productName":"E","quantity":5,"price":1},{"productName":"F","quantity":6,"price":1}])");
        dashSale(db, "next-day", "2025-01-09T00:00:00.000", 70000.0, cash);
        dashSale(db, "void", "2025-01-08T11:00:00.000", 55000.0, cash, QVariant(), QStringLiteral("voided"));
        dashSale(db, "held", "2025-01-08T12:00:00.000", 15000.0, cash, QVariant(), QStringLiteral("unpaid"));
        dashSale(db, "refunded", "2025-01-08T12:30:00.000", 5000.0, cash, QVariant(), QStringLiteral("refunded"));
        // Inside the day as text but no time: counted, but in no hour and no weekday.
        dashSale(db, "bad-time", "2025-01-08Tx", 123.0, cash);

        const std::optional<DashboardFigures> f = dashLoad(db);
        QVERIFY(f);
        // Ten sales are stored and all ten are listed, so the recent list is not narrowed by
        // status or by day.
        QCOMPARE(f->recentTransactions.size(), 10);
        // Today's rows only: tomorrow's sale is not today's takings.
        QCOMPARE(f->todayTotal, 60123.0);
        QCOMPARE(f->todayCount, 4);
        QCOMPARE(f->weeklySales[0], 40000.0);
        // Today without the 123, because a sale whose time cannot be read has no weekday.
        QCOMPARE(f->weeklySales[2], 60000.0);
        QCOMPARE(f->weeklySales[3], 70000.0);
        // Thursday is still ahead of the fixed clock, yet it counts in the week and sets the
        // maximum.
        QCOMPARE(f->maxWeekly, 70000.0);
        // Each cash entry claims 100,000 but is cut to its sale's total: 10,000 + 20,000 + 123.
        QCOMPARE(f->cashTotal, 30123.0);
        QCOMPARE(f->nonCashTotal, 30000.0);
        QCOMPARE(dashLabels(f->paymentBreakdown), QStringLiteral("Tunai=30123 QRIS=30000"));
        // Only the voided sale is counted here, not the unpaid or the refunded one.
        QCOMPARE(f->voidCount, 1);
        QCOMPARE(f->hourlySales.keys(), (QStringList { "00:00", "14:00", "23:00" }));
        QCOMPARE(f->hourlySales.value("14:00"), 30000.0);
        // Six products were sold, F with 6 units down to A with 1, so A is the one left out and B
        // comes last.
        QCOMPARE(f->topProducts.size(), 5);
        QCOMPARE(f->topProducts.first().name, QStringLiteral("F"));
        QCOMPARE(f->topProducts.last().name, QStringLiteral("B"));
    }

    void emptyDatabase()
    {
        const std::optional<DashboardFigures> f = dashLoad(dashStore());
        QVERIFY(f);
        QCOMPARE(f->todayTotal, 0.0);
        QCOMPARE(f->todayCount, 0);
        // With no sales the maximum is 1 and not 0, so a day's share of it can be worked out
        // without dividing by zero.
        QCOMPARE(f->maxWeekly, 1.0);
        QVERIFY(f->hourlySales.isEmpty() && f->paymentBreakdown.isEmpty() && f->topProducts.isEmpty());
    }

    // A total that is no number ends today's load; in the week it is only skipped.
    void textTotalEndsTheLoad()
    {
        // The column takes the text as it is, so the load meets a total it cannot read as a
        // number, and dashLoad returns nothing but the reason.
        dashSale(dashStore(), "odd", "2025-01-08T10:00:00.000", QStringLiteral("banyak"));
        QString error;
        QVERIFY(!dashLoad(*m_store.db(), &error));
        QVERIFY(!error.isEmpty());

        std::array<double, 7> weekly {};
        SalesFiguresStore::DayRow row;
        row.paidAt = QStringLiteral("2025-01-08T10:00:00.000");
        // The week's half of the rule is checked on a row built by hand, with the flag that marks
        // such a total. The Wednesday it falls on stays at 0.
        row.grandTotalNotNumber = true;
        DashboardSaleReader reader;
        DashboardFiguresRules::addWeekRow(row, weekly, reader);
        QCOMPARE(weekly[2], 0.0);
    }

    void missingFileFails()
    {
        DashboardLoader loader(dashStore().filePath() + QStringLiteral(".none"));
        QSignalSpy failed(&loader, &DashboardLoader::failed);
        loader.requestLoad();
        // wait returns true only for a signal that arrives after it is called, so the failure has
        // to come through the event loop and not from inside requestLoad.
        QVERIFY(failed.wait(5000));
    }

    // Ten requests while one load runs start one more load, not ten.
    void requestsAreCoalesced()
    {
        // Declared before the loader because the start function below refers to it, so the list
        // outlives the loader.
        QList<QPromise<DashboardLoader::Outcome> *> running;
        // This function takes the place of the database read. The future it returns stays open
        // until finishLast ends it, so the test decides how long a load runs.
        DashboardLoader loader([&running](const DashboardFiguresRules::Bounds &) {
            auto *promise = new QPromise<DashboardLoader::Outcome>;
            promise->start();
            running.append(promise);
            return promise->future();
        });
        QSignalSpy loaded(&loader, &DashboardLoader::loaded);
        for (int i = 0; i < 10; ++i)
            loader.requestLoad();
        // The first request starts a load at once; the other nine find it running and start
        // nothing.
        QCOMPARE(loader.loadsStarted(), 1);
        const auto finishLast = [&running] {
            // The last promise belongs to the load now running. Its result has to be added before
            // finish, since a finished promise takes no more results.
            QPromise<DashboardLoader::Outcome> *promise = running.last();
            promise->addResult(DashboardLoader::Outcome { DashboardFigures {}, QString() });
            promise->finish();
        };
        finishLast();
        // The loader learns of the end through the event loop, which qWaitFor keeps turning. Only
        // then does the one follow-up load start, and its promise becomes the last in the list.
        QVERIFY(QTest::qWaitFor([&] { return loader.loadsStarted() == 2; }, 5000));
        finishLast();
        QVERIFY(QTest::qWaitFor([&] { return !loader.isRunning(); }, 5000));
        // The nine waiting requests were used up by the second load, so no third one starts, and
        // loaded was sent once for each of the two.
        QCOMPARE(loader.loadsStarted(), 2);
        QCOMPARE(loaded.size(), 2);
        // Both loads have ended by now, so nothing is still waiting on these promises.
        qDeleteAll(running);
    }
};

QIV_TEST_CLASS(TestDashboardFigures)
#include "tst_dashboard_figures.moc"
