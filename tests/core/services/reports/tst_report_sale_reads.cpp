/*
 * Runs every report twice over the same seeded database and requires equal results. One side
 * decodes the full item and payment texts of each sale, applies the refunds and hands the sales to
 * ReportComputations; the other asks LocalReportService for the same days. Both sides return named
 * outcomes in the same order, and the test pairs them by position. Each data row rewrites one
 * extra sale with its own stored texts, status and payment time, so no expected figures are
 * written down: the general side supplies them.
 */
#include "models/transaction_json.h"
#include "services/reports/local_report_service.h"
#include "services/reports/report_computations.h"
#include "store/database/local_database.h"
#include "store/reports/report_store.h"
#include "store/sales/sale_takings.h"
#include "store/sales/transaction_dao.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/refunded_bills_fixture.h"
#include "support/report_sales_seed.h"
#include "support/scratch_store.h"
#include "support/seed_sql.h"
#include "support/test_registry.h"
#include "support/time_zone_scope.h"
#include "utils/clock.h"

#include <QCoroTask>
#include <QTest>

#include <algorithm>

// The reports read each sale as little as their figures need: only the
// lists they count, the bytes of the plain form the till writes, a glance
// for the rest of a bill. Every figure must still be the one the general
// reader gives when it reads every list of every sale, whatever the stored
// text.
namespace salereads {

using Outcome = LocalReportService::Outcome;

// Blocks until the report is done. The inner coroutine fills the optional by reference, which
// holds because waitFor returns only after that coroutine has finished; the optional starts empty,
// so no placeholder Outcome is needed.
Outcome await(QCoro::Task<Outcome> task)
{
    std::optional<Outcome> out;
    QCoro::waitFor([&]() -> QCoro::Task<> { out.emplace(co_await std::move(task)); }());
    return std::move(*out);
}

// Every sale of the file as the general reader gives it, with its refunds,
// in the order the reports read them (newest sale time first).
QList<Transaction> generalSales(LocalDatabase &db, const QDate &from)
{
    // A failed read gives an empty list, as the failed refund read below does, so the comparison
    // then runs against reports without sales.
    auto read = TransactionDao(db).getAll(100000);
    if (!read)
        return {};
    // Fetches the stored texts themselves beside the DAO's sales, so the lists can be decoded in
    // full below. The fourth column is the sort key: the payment time, or the creation time for a
    // sale that has none.
    sql::Statement texts
        = db.database()->prepare("SELECT id, items, payments, COALESCE(paidAt, createdAt) FROM transactions");
    QHash<QString, QStringList> keys;
    QHash<QString, std::pair<std::optional<QString>, std::optional<QString>>> lists;
    while (texts.step() == sql::Step::Row) {
        // Optional texts keep a NULL list apart from an empty one until they are decoded.
        lists.insert(texts.text(0), { texts.optText(1), texts.optText(2) });
        keys.insert(texts.text(0), { texts.text(3) });
    }
    // Refunds are asked for from the first day of the range, written as an ISO date.
    const auto refunds = SaleTakings::refundsSince(*db.database(), from.toString(QStringLiteral("yyyy-MM-dd")));
    if (!refunds)
        return {};
    QList<Transaction> sales = *read;
    for (Transaction &sale : sales) {
        // Replaces whatever lists the DAO gave with those decoded from the stored text. This must
        // come before applyRefunds, which changes the sale and would otherwise have its work
        // overwritten.
        sale.items = TransactionJson::decodeItems(lists.value(sale.id).first, sale.id);
        sale.payments = TransactionJson::decodePayments(lists.value(sale.id).second, sale.id);
        SaleTakings::applyRefunds(sale, *refunds);
    }
    // Compares the stored times as text, newest first, and not as moments:
    // "2025-01-06T15:00:00.000" comes before "2025-01-06T08:30:00Z", though the latter is 15:30 at
    // UTC+7. Being stable, the sort leaves sales with equal texts in the DAO's order, which
    // matters where a report depends on the order of sales.
    std::stable_sort(sales.begin(), sales.end(), [&keys](const Transaction &a, const Transaction &b) {
        return keys.value(a.id).value(0) > keys.value(b.id).value(0);
    });
    return sales;
}

using Reports = std::vector<std::pair<QString, Outcome>>;

// Each report over the general reader's sales, as the service computes it.
Reports generalReports(LocalDatabase &db, const QDate &from, const QDate &to)
{
    const QList<Transaction> all = generalSales(db, from);
    const QStringList paid = SaleTakings::paidStatuses();
    // Filters the full list afresh for each report, by date range and status, and wraps the result
    // for walking. It captures by reference, so it is usable only inside this function.
    const auto of
        = [&](const QStringList &statuses) { return SaleWalk(ReportComputations::inRange(all, from, to, statuses)); };
    ReportStore store(*db.database());
    // If either read fails, the reports go on with no categories or with zero points.
    const QHash<QString, QString> categories = store.categoryByProductName().valueOr({});
    const int64_t points = store.customerPointsTotal().valueOr(0);
    // The names label failures, and their order must match serviceReports. Most reports take the
    // paid statuses; voidRefund takes voided, refunded and partly refunded sales, and summary adds
    // voided and refunded ones to the paid.
    return {
        { "products", ReportComputations::products(of(paid), categories) },
        { "products 1", ReportComputations::products(of(paid), categories, 1) },
        { "category", ReportComputations::category(of(paid), categories) },
        { "extras", ReportComputations::extras(of(paid)) },
        { "perCashier", ReportComputations::perCashier(of(paid)) },
        { "daily", ReportComputations::daily(of(paid)) },
        { "orderType", ReportComputations::orderType(of(paid)) },
        { "payments", ReportComputations::payments(of(paid)) },
        { "voidRefund", ReportComputations::voidRefund(of({ "voided", "refunded", "partial_refund" })) },
        { "rounding", ReportComputations::rounding(of(paid)) },
        { "points", ReportComputations::points(of(paid), points) },
        { "summary", ReportComputations::summary(of(paid + QStringList { "voided", "refunded" })) },
    };
}

// Add, remove or move a report here and in generalReports together, since the outcomes are
// compared by index.
Reports serviceReports(LocalDatabase &db, const QDate &from, const QDate &to)
{
    // The service gets the path and not the open database object, so it works from what is stored
    // in the file.
    const LocalReportService reports(db.filePath());
    return {
        { "products", await(reports.products(from, to)) },
        { "products 1", await(reports.products(from, to, 1)) },
        { "category", await(reports.category(from, to)) },
        { "extras", await(reports.extras(from, to)) },
        { "perCashier", await(reports.perCashier(from, to)) },
        { "daily", await(reports.daily(from, to)) },
        { "orderType", await(reports.orderType(from, to)) },
        { "payments", await(reports.payments(from, to)) },
        { "voidRefund", await(reports.voidRefund(from, to)) },
        { "rounding", await(reports.rounding(from, to)) },
        { "points", await(reports.points(from, to)) },
        { "summary", await(reports.summary(from, to)) },
    };
}

} // namespace salereads

// Qt Test calls init and cleanup around each data row, so every stored form gets its own run of
// opening, seeding and closing the store.
class TestReportSaleReads : public QObject
{
    Q_OBJECT

    ScratchStore m_store;

private Q_SLOTS:
    // Fixes the time before anything is seeded, so no row depends on the day the tests run.
    void init() { Clock::setFixed(RefundedBillsFixture::at(20)); }
    void cleanup()
    {
        // Done here and not at the end of the test, because a failing check returns early and
        // cleanup still runs.
        m_store.close();
        Clock::reset();
    }

    // A day of bills paid in parts with change, their rest rows, refunds of
    // split bills, a partial and a whole refund and a line with options,
    // written as the till writes them, beside one more sale stored as each
    // row gives it: its lists' texts (stored as text, bytes as they are),
    // status and times.
    void everyFigureIsTheGeneralReadersOne_data()
    {
        // The lists are bytes and not strings, because some rows hold sequences that no QString
        // conversion would keep.
        QTest::addColumn<QByteArray>("items");
        QTest::addColumn<QByteArray>("payments");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("paid");

        // Two lines of 2 x 20000 and 2 x 5000, 50000 in all, which the single cash payment below
        // matches.
        const QByteArray lines
            = "[{\"productId\":\"ayam\",\"productName\":\"Ayam Bakar\",\"quantity\":2,\"price\":20000,"
              "\"total\":40000},{\"productId\":\"teh\",\"productName\":\"Es Teh\",\"quantity\":2,"
              "\"price\":5000,\"total\":10000}]";
        const QByteArray cash = "[{\"method\":\"cash\",\"amount\":50000,\"methodLabel\":\"Tunai\"}]";
        const QString at = QStringLiteral("2025-01-06T15:00:00.000");
        QTest::newRow("plain") << lines << cash << "completed" << at;
        // Here 100000 is handed over, 50000 applied and 50000 given back, so reading amount alone
        // would double the takings.
        QTest::newRow("change of a tender, no label")
            << lines
            << QByteArray("[{\"method\":\"cash\",\"amount\":100000,\"appliedAmount\":50000,\"changeAmount\":50000}]")
            << "completed" << at;
        QTest::newRow("split over a card and cash")
            << lines
            << QByteArray("[{\"method\":\"cash\",\"amount\":30000,\"methodLabel\":\"Tunai\"},"
                          "{\"method\":\"edc_2\",\"amount\":20000,\"methodLabel\":\"EDC\"}]")
            << "completed" << at;
        QTest::newRow("a part of a bill") << lines << cash << "partial" << at;
        // The product id starts with "split-sisa-", the mark of a rest row; the next three rows
        // vary where and how that mark is written.
        QTest::newRow("rest of a bill") << QByteArray(
            "[{\"productId\":\"split-sisa-b09\",\"productName\":\"Sisa Pembayaran\",\"quantity\":1,"
            "\"price\":50000,\"total\":50000}]")
                                        << cash << "completed" << at;
        // The hyphen is stored as a JSON escape, so the mark is there once decoded but a plain
        // search of the bytes doesn't find it.
        QTest::newRow("rest of a bill, its id escaped")
            << QByteArray("[{\"productId\":\"split\\u002dsisa-b09\",\"productName\":\"Sisa\",\"quantity\":1,"
                          "\"price\":50000,\"total\":50000}]")
            << cash << "completed" << at;
        // The same mark under the key product_id, which a search for productId alone would pass
        // over.
        QTest::newRow("rest of a bill, snake-case id") << QByteArray(
            "[{\"product_id\":\"split-sisa-b09\",\"productName\":\"Sisa\",\"quantity\":1,\"total\":50000}]")
                                                       << cash << "completed" << at;
        // The opposite case: the bytes hold the mark, but in the name of an ordinary product, so
        // finding it anywhere in the text is not enough.
        QTest::newRow("a name naming the rest's prefix")
            << QByteArray("[{\"productId\":\"p\",\"productName\":\"split-sisa-\",\"quantity\":1,\"total\":50000}]")
            << cash << "completed" << at;
        // One option has no quantity and the other has a word for it, so both readers must fall
        // back alike.
        QTest::newRow("options, one not a number")
            << QByteArray("[{\"productName\":\"Nasi\",\"quantity\":3,\"total\":45000,\"extras\":[{\"name\":\"Keju\","
                          "\"price\":2000},{\"name\":\"Telur\",\"quantity\":\"dua\",\"price\":3000}]}]")
            << cash << "completed" << at;
        // Among the options are one without a name, one that is a plain string and one whose name
        // is null.
        QTest::newRow("options of every form")
            << QByteArray("[{\"productName\":\"Nasi\",\"quantity\":3,\"total\":45000,\"extras\":[{\"name\":\"Keju\","
                          "\"price\":2000},{\"quantity\":1,\"price\":3000},\"bukan peta\",{\"name\":null}]}]")
            << cash << "completed" << at;
        // Escaped quotes and backslashes, an escaped dash, raw two-byte and four-byte characters,
        // an empty name and no name at all. Products are grouped by name, so a reader that copies
        // the bytes must arrive at the same text as one that decodes them.
        QTest::newRow("odd names")
            << QByteArray("[{\"productName\":\"Es \\\"Jeruk\\\" \\\\ Nipis\",\"quantity\":1,\"total\":20000},"
                          "{\"productName\":\"Kopi \\u2014 Susu\",\"quantity\":1,\"total\":15000},"
                          "{\"productName\":\"Caf\xc3\xa9 \xf0\x9f\x8d\x9c\",\"quantity\":1,\"total\":15000},"
                          "{\"productName\":\"\",\"quantity\":1,\"total\":0},{\"quantity\":2,\"total\":0}]")
            << QByteArray("[{\"method\":\"qris_1\",\"amount\":50000,\"methodLabel\":\"QRIS \\\"Bank\\\"\"}]")
            << "completed" << at;
        // The bytes ff and fe never occur in UTF-8, so the two readers must treat broken text in
        // the same way.
        QTest::newRow("lines not UTF-8") << QByteArray(
            "[{\"productName\":\"Nasi \xff\xfe\",\"quantity\":1,\"total\":50000}]")
                                         << cash << "completed" << at;
        // c3 opens a two-byte character, but the closing quote follows it.
        QTest::newRow("payments not UTF-8")
            << lines << QByteArray("[{\"method\":\"cash\xc3\",\"amount\":50000}]") << "completed" << at;
        // One text is no JSON at all, the other stops in the middle of a list.
        QTest::newRow("lists not JSON") << QByteArray("bukan json") << QByteArray("[{\"method\":") << "completed" << at;
        // Both are valid JSON, a number and an object, where a list is expected.
        QTest::newRow("lists of other types")
            << QByteArray("42") << QByteArray("{\"method\":\"cash\"}") << "completed" << at;
        QTest::newRow("numbers as text") << QByteArray(
            "[{\"productName\":\"Nasi\",\"quantity\":\"2\",\"total\":\"50000\"}]")
                                         << QByteArray("[{\"method\":\"cash\",\"amount\":\"50000\"}]") << "completed"
                                         << at;
        QTest::newRow("voided") << lines << cash << "voided" << at;
        // Only the status tells of the refund: the test adds no refund record for this sale. The
        // partial one below is the same.
        QTest::newRow("refunded on another till") << lines << cash << "refunded" << at;
        QTest::newRow("partly refunded on another till") << lines << cash << "partial_refund" << at;
        // The empty time is stored as NULL, so the sale is placed by its creation time.
        QTest::newRow("held, unpaid") << lines << QByteArray("[]") << "unpaid" << QString();
        // The test doesn't say whether this status counts as completed, only that both sides must
        // agree on it.
        QTest::newRow("a status in capitals") << lines << cash << "Completed" << at;
        // 08:30 UTC is 15:30 at UTC+7, still the same day, though the stored text reads seven
        // hours earlier.
        QTest::newRow("paid at a UTC time") << lines << cash << "completed"
                                            << "2025-01-06T08:30:00Z";
        // Ten minutes past midnight, just over the edge of the day before.
        QTest::newRow("paid the next day") << lines << cash << "completed"
                                           << "2025-01-07T00:10:00.000";
    }
    void everyFigureIsTheGeneralReadersOne()
    {
        QFETCH(QByteArray, items);
        QFETCH(QByteArray, payments);
        QFETCH(QString, status);
        QFETCH(QString, paid);
        // POSIX zone strings count west as positive, so "WIB-7" is seven hours ahead of UTC. It is
        // set before seeding, so that stored and reported times share one zone.
        TimeZoneScope wib("WIB-7");
        m_store.open(QStringLiteral("sale-reads"));
        LocalDatabase &db = *m_store.db();
        RefundedBillsFixture::seed(db);
        SeedSql::exec(db, "INSERT INTO categories (id, name, createdAt) VALUES ('c1', 'Makanan', '')");
        SeedSql::exec(db,
            "INSERT INTO products (id, categoryId, name, price, createdAt) VALUES ('p1', 'c1', 'Nasi', 1, ''), "
            "('p2', 'c1', 'Ayam Bakar', 1, '')");
        SeedSql::exec(db, "INSERT INTO customers (id, name, points) VALUES ('m1', 'Ani', 12)");
        // Puts in a regular sale first; the update below then replaces its lists with the row's
        // bytes, which may be text that no list of items could be encoded to.
        ReportSalesSeed::insert(
            db, ReportSalesSeed::plainSale("x1", "completed", RefundedBillsFixture::at(14, 50), {}, 50000));
        // Casting to TEXT gives the column its usual type. The missing cashier and order type make
        // both sides use their fallback names, and the non-zero rounding, points, fee and discount
        // change the totals if one side loses the sale.
        SeedSql::exec(db,
            "UPDATE transactions SET items = CAST(? AS TEXT), payments = CAST(? AS TEXT), status = ?, paidAt = ?, "
            "cashierName = NULL, customerName = 'Ani', orderType = NULL, roundingAmount = -200, pointsEarned = 5, "
            "pointsRedeemed = 2, mdrAmount = 350, discount = 1000 WHERE id = 'x1'",
            { items, payments, status, paid.isEmpty() ? QVariant() : QVariant(paid) });

        const QDate day = RefundedBillsFixture::kDay;
        const salereads::Reports general = salereads::generalReports(db, day, day);
        const salereads::Reports read = salereads::serviceReports(db, day, day);
        // Guards the indexing into read in the loop below.
        QCOMPARE(read.size(), general.size());
        for (size_t i = 0; i < general.size(); ++i) {
            const QString &report = general[i].first;
            const salereads::Outcome &expected = general[i].second;
            const salereads::Outcome &actual = read[i].second;
            // Success must agree first; two failures are then compared by message and skipped, as
            // they hold no value to dereference.
            QVERIFY2(bool(actual) == bool(expected), qPrintable(report));
            if (!expected) {
                QCOMPARE(actual.errorMessage(), expected.errorMessage());
                continue;
            }
            // Prints both results before the check fails, since the check itself names only the
            // report.
            if (*actual != *expected)
                qWarning() << report << "\nread:   " << *actual << "\ngeneral:" << *expected;
            QVERIFY2(*actual == *expected, qPrintable(report));
        }
    }
};

QIV_TEST_CLASS(TestReportSaleReads)
#include "tst_report_sale_reads.moc"
