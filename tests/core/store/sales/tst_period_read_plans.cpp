/*
 * Guards the speed of period reports by looking at how SQLite plans their queries, not at their
 * results. Each case runs a real read from a store while a trace records its SQL, then asks the
 * database for the plan of the statements that read the transactions table. A plan passes only if
 * it uses an index and bounds it by a time. The sales table can stay empty, since the plan is what
 * counts.
 */
#include "store/catalogue/inventory_store.h"
#include "store/database/local_database.h"
#include "store/reports/device_report_store.h"
#include "store/reports/report_store.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/scratch_store.h"
#include "support/statement_trace.h"
#include "support/test_registry.h"

#include <QTest>

// A till never analyses its file, so the planner has no statistics: a read of
// a period must then still be planned on a time index, or it visits every
// sale ever stored (the status index bounds a status alone).
class TestPeriodReadPlans : public QObject
{
    Q_OBJECT

    ScratchStore m_store;

private Q_SLOTS:
    // Opened once for all cases, because the reads leave nothing behind that could affect the next
    // one.
    void initTestCase() { m_store.open(QStringLiteral("plans")); }
    void cleanupTestCase() { m_store.close(); }

    void readsOfAPeriodAreBoundedByTime_data()
    {
        QTest::addColumn<QString>("read");
        QTest::newRow("inventory's period") << "inventory";
        QTest::newRow("device report's day") << "device day";
        QTest::newRow("reports' range") << "reports";
        QTest::newRow("reports' range of some statuses") << "reports by status";
    }
    void readsOfAPeriodAreBoundedByTime()
    {
        QFETCH(QString, read);
        LocalDatabase &local = *m_store.db();
        sql::Database &db = *local.database();
        // SQLite creates this table when ANALYZE runs. Its absence proves the plans are made
        // without statistics, as on a till.
        QCOMPARE(db.prepare("SELECT 1 FROM sqlite_master WHERE name = 'sqlite_stat1'").step(), sql::Step::Done);
        QStringList reads;
        {
            // The trace lasts for this block only, so the plan queries made further down are not
            // recorded among the reads.
            StatementTrace trace(db);
            if (read == QLatin1String("inventory")) {
                QVERIFY(InventoryStore(local).read(QStringLiteral("2026-03-01T00:00:00.000")));
            } else if (read == QLatin1String("device day")) {
                DeviceReportStore store(db);
                QVERIFY(store.salesByPaidTime(QStringLiteral("2026-03-01"), QStringLiteral("2026-03-02"),
                    { QStringLiteral("completed"), QStringLiteral("refunded") }, QStringLiteral("dev-1"),
                    [](const DeviceReportStore::SaleRow &) {}));
                QVERIFY(store.countByCreatedTime(
                    QStringLiteral("2026-03-01"), QStringLiteral("2026-03-02"), QStringLiteral("voided")));
            } else if (read == QLatin1String("reports")) {
                QVERIFY(ReportStore(db).eachSalePaidBetween(
                    QDate(2026, 3, 1), QDate(2026, 3, 31), [](const Transaction &) {}));
            } else {
                QVERIFY(ReportStore(db).eachSalePaidBetween(QDate(2026, 3, 1), QDate(2026, 3, 31),
                    [](const Transaction &) {},
                    { { QStringLiteral("completed"), QStringLiteral("voided") }, false, true }));
            }
            reads = trace.readingFrom(QStringLiteral("transactions"));
        }
        // Without this, a read that recorded no statement would skip the loop and pass with
        // nothing checked.
        QVERIFY(!reads.isEmpty());
        for (const QString &statement : reads) {
            const QString plan = queryPlan(db, statement);
            QVERIFY2(
                plan.contains(QLatin1String("USING INDEX")) || plan.contains(QLatin1String("USING COVERING INDEX")),
                qPrintable(plan));
            // Bounded by a time (createdAt or the paid-or-created
            // expression), not by a status alone.
            QVERIFY2(plan.contains(QLatin1String("createdAt>")) || plan.contains(QLatin1String("<expr>>")),
                qPrintable(plan));
        }
    }
};

QIV_TEST_CLASS(TestPeriodReadPlans)
#include "tst_period_read_plans.moc"
