#include "store/database/local_database.h"
#include "store/reports/report_store.h"
#include "store/sales/transaction_dao.h"
#include "support/report_sales_seed.h"
#include "support/scratch_store.h"
#include "support/seed_sql.h"
#include "support/test_registry.h"
#include "utils/clock.h"

#include <QTest>

namespace {

// The fields the reports read, one line per sale.
QStringList reportStoreLines(const QList<Transaction> &sales)
{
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
        Clock::setFixed(ReportSalesSeed::kNow);
        m_store.open("report-store");
        ReportSalesSeed::seedMarch(*m_store.db());
    }
    void cleanup()
    {
        m_store.close();
        Clock::reset();
    }

    // The lean read gives the rows and fields of the general one, on the
    // edges of the days too: texts with a zone, the first and last moments.
    void readsWhatTheGeneralReadGives()
    {
        LocalDatabase &db = *m_store.db();
        for (const auto &[id, created] :
            { std::pair { "E1", "2026-03-01T00:00:00.000" }, std::pair { "E2", "2026-03-31T23:59:59.999" },
                std::pair { "E3", "2026-04-01T00:00:00.000" }, std::pair { "E4", "2026-03-01T05:00:00.000+08:00" },
                std::pair { "E5", "2026-02-28T20:00:00Z" }, std::pair { "E6", "2026-03-31T23:00:00.000-05:00" } }) {
            ReportSalesSeed::insert(db, ReportSalesSeed::plainSale(id, "completed", ReportSalesSeed::kNow, {}, 1000));
            SeedSql::exec(db, "UPDATE transactions SET createdAt = ? WHERE id = ?", { QString(created), QString(id) });
        }
        SeedSql::exec(db, "UPDATE transactions SET items = 'bukan json' WHERE id = 'E1'");

        const QDate from(2026, 3, 1);
        const QDate to(2026, 3, 31);
        auto general = TransactionDao(db).getAll(
            20000, { .status = {}, .dateFrom = from.startOfDay(), .dateTo = to.startOfDay() });
        QVERIFY(general);
        ReportStore store(*db.database());
        auto lean = store.salesCreatedBetween(from, to, 20000);
        QVERIFY(lean);
        // The six March sales, E1 and E2; the days of E4 and E6 by date() are
        // the UTC ones, outside March.
        QCOMPARE(lean->size(), 8);
        QCOMPARE(reportStoreLines(*lean), reportStoreLines(*general));
        QCOMPARE(store.countSalesCreatedBetween(from, to).valueOr(-1), qint64(general->size()));
        QCOMPARE(store.salesCreatedBetween(from, to, 3)->size(), 3);
    }

    void categoriesByProductNameLaterRowWins()
    {
        LocalDatabase &db = *m_store.db();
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
