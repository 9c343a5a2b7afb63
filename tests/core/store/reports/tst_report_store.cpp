/*
 * Tests the reads behind the reports: the sales paid within a range of days and the category of
 * each product name. Every test starts from the March sales of ReportSalesSeed with the clock
 * fixed at its kNow. The range test adds sales right at the edges and then holds the result
 * against TransactionDao, which reads the same sales in its general way.
 */
#include "store/database/local_database.h"
#include "store/reports/report_store.h"
#include "store/sales/transaction_dao.h"
#include "support/report_sales_seed.h"
#include "support/scratch_store.h"
#include "support/seed_sql.h"
#include "support/test_registry.h"
#include "support/time_zone_scope.h"
#include "utils/clock.h"

#include <QTest>

namespace {

// The fields the reports read, one line per sale.
QStringList reportStoreLines(const QList<Transaction> &sales)
{
    // Flattens a sale to text, so a difference in any of these fields shows in the failed
    // comparison. Two Kopi for 36000 with one extra become Kopix2=36000+1. A missing list of
    // extras adds nothing, while an empty one adds +0, so the two stay distinct.
    QStringList lines;
    for (const Transaction &sale : sales) {
        QStringList payments;
        for (const Payment &payment : sale.payments)
            payments << payment.methodLabel + "=" + QString::number(payment.amount);
        QStringList items;
        for (const TransactionItem &item : sale.items)
            items << item.productName + "x" + QString::number(item.quantity) + "=" + QString::number(item.total)
                    + (item.extras ? "+" + QString::number(item.extras->size()) : QString());
        lines << QStringList { sale.id, sale.status, sale.orderType, sale.cashierName,
            sale.customerName.value_or("<none>"), sale.createdAt.toString(Qt::ISODateWithMs),
            sale.paidAt ? sale.paidAt->toString(Qt::ISODateWithMs) : "<none>", QString::number(sale.grandTotal),
            QString::number(sale.discount), QString::number(sale.mdrAmount), QString::number(sale.roundingAmount),
            QString::number(sale.pointsEarned), QString::number(sale.pointsRedeemed), items.join(';'),
            payments.join(';') }
                     .join('|');
    }
    return lines;
}

} // namespace

class TestReportStore : public QObject
{
    Q_OBJECT

    ScratchStore m_store;

private Q_SLOTS:
    void init()
    {
        // Clock is set through static calls and so outlives this test object, which is why cleanup
        // resets it for the tests that follow.
        Clock::setFixed(ReportSalesSeed::kNow);
        m_store.open("report-store");
        ReportSalesSeed::seedMarch(*m_store.db());
    }
    void cleanup()
    {
        m_store.close();
        Clock::reset();
    }

    // A sale falls on the local day it was paid (else made), from 00:00 up
    // to the next 00:00 left out, texts with a zone included; the lean read
    // gives the fields the general one does.
    void picksTheSalesPaidOnTheDays()
    {
        // In a POSIX zone text the sign is reversed: WIB-7 is seven hours ahead of UTC. The
        // expected days below hold only in this zone.
        TimeZoneScope wib("WIB-7");
        LocalDatabase &db = *m_store.db();
        // A null paid is written as NULL, and the sale then counts on the day it was made.
        struct Edge
        {
            const char *id;
            const char *created;
            const char *paid;
        };
        // E3 was made in March but paid on 1 April, so it is out, while E4 was made in February
        // but paid on 1 March, so it is in. E2 ends 0.4 seconds before the limit. E6 is paid at
        // 17:00 UTC, which is 00:00 on 1 April in WIB and so just out.
        for (const Edge &edge : {
                 Edge { "E1", "2026-03-01T00:00:00.000", nullptr },
                 Edge { "E2", "2026-03-31T23:50:00.000", "2026-03-31T23:59:59.600" },
                 Edge { "E3", "2026-03-31T23:50:00.000", "2026-04-01T00:10:00.000" },
                 Edge { "E4", "2026-02-28T23:50:00.000", "2026-03-01T00:10:00.000" },
                 // 03-01 03:00 and 04-01 00:00 in WIB
                 Edge { "E5", "2026-02-28T20:00:00Z", nullptr },
                 Edge { "E6", "2026-03-31T16:00:00.000", "2026-03-31T17:00:00.000Z" },
                 // 03-01 04:00 in WIB
                 Edge { "E7", "2026-03-01T05:00:00.000+08:00", nullptr },
             }) {
            // The sale is inserted with plain times first, then the update puts the raw text in
            // place, zone suffix included.
            ReportSalesSeed::insert(
                db, ReportSalesSeed::plainSale(edge.id, "completed", ReportSalesSeed::kNow, {}, 1000));
            SeedSql::exec(db, "UPDATE transactions SET createdAt = ?, paidAt = ? WHERE id = ?",
                { QString::fromLatin1(edge.created), edge.paid ? QVariant(QString::fromLatin1(edge.paid)) : QVariant(),
                    QString::fromLatin1(edge.id) });
        }
        // Items that cannot be parsed must not drop the sale: E1 is still expected in the range,
        // and both reads must give the same line for it.
        SeedSql::exec(db, "UPDATE transactions SET items = 'bukan json' WHERE id = 'E1'");

        const QDate from(2026, 3, 1);
        const QDate to(2026, 3, 31);
        ReportStore store(*db.database());
        QList<Transaction> lean;
        // The store hands over the sales one by one, so the test gathers them itself.
        QVERIFY(store.eachSalePaidBetween(from, to, [&lean](const Transaction &sale) { lean << sale; }));
        QStringList ids;
        for (const Transaction &sale : lean)
            ids << sale.id;
        // The order of the sales is not checked here, only which ones were picked.
        ids.sort();
        QCOMPARE(ids, QStringList({ "E1", "E2", "E4", "E5", "E7", "T1", "T2", "T3", "T4", "T5", "T6" }));

        // Asks for two days more on each side, from 27 February up to 2 April, so that sales made
        // before the range but paid in it, such as E4, are in this list too.
        auto general = TransactionDao(db).getAll(
            20000, { .status = {}, .dateFrom = from.addDays(-2).startOfDay(), .dateTo = to.addDays(2).startOfDay() });
        QVERIFY(general);
        // Collects the general versions in the order of the lean list, so both can be compared
        // line by line. A sale the general read lacks makes this list shorter and the comparison
        // fails.
        QList<Transaction> same;
        for (const Transaction &sale : lean) {
            for (const Transaction &read : *general) {
                if (read.id == sale.id)
                    same << read;
            }
        }
        QCOMPARE(reportStoreLines(lean), reportStoreLines(same));
    }

    void categoriesByProductNameLaterRowWins()
    {
        LocalDatabase &db = *m_store.db();
        // p9 is added after the March seed, and its category c2 decides what Nasi Goreng maps to.
        // Roti points at a category that does not exist and gets a dash instead of being left out.
        // Ayam Bakar is not added here, so its category comes from the seed.
        SeedSql::exec(db,
            "INSERT INTO products (id, categoryId, name, price, createdAt) VALUES ('p9', 'c2', 'Nasi Goreng', 1, ''), "
            "('p10', 'gone', 'Roti', 1, '')");
        ReportStore store(*db.database());
        const auto categories = store.categoryByProductName();
        QVERIFY(categories);
        QCOMPARE(categories->value("Nasi Goreng"), QStringLiteral("Minuman"));
        QCOMPARE(categories->value("Roti"), QStringLiteral("-"));
        QCOMPARE(categories->value("Ayam Bakar"), QStringLiteral("Makanan"));
    }
};

QIV_TEST_CLASS(TestReportStore)
#include "tst_report_store.moc"
