#include "services/transactions/history_loads.h"
#include "store/database/local_database.h"
#include "store/sales/transaction_dao.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/scratch_store.h"
#include "support/test_registry.h"
#include "utils/clock.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

// Holds each read until the test lets it finish.
class LoadsGate : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void opened();
};

Transaction loadsSale(const QString &id, const QDateTime &created)
{
    Transaction sale(id, id, id, QStringLiteral("dine_in"), QStringLiteral("Sari"), {}, 0, 0, 1000, {});
    sale.createdAt = created;
    return sale;
}

// Resumptions after a signal are queued, one turn of the loop each.
void loadsSettle()
{
    for (int turn = 0; turn < 10; ++turn)
        QCoreApplication::processEvents();
}

QCoro::Task<> loadsRecord(HistoryLoads *loads, int *done, bool *ok)
{
    const Result<void> outcome = co_await loads->load();
    *ok = outcome.isOk();
    ++*done;
}

} // namespace

class TestHistoryLoads : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { Clock::reset(); }

    // Requests made while a load runs are answered by one more load after
    // it, and each caller waits for a load that began after its request.
    void requestsWhileRunningShareOneLoad()
    {
        LoadsGate gate;
        int reads = 0;
        bool failSecond = true;
        HistoryLoads loads([&](QDateTime) -> QCoro::Task<Result<HistoryLoads::Window>> {
            const int n = ++reads;
            co_await qCoro(&gate, &LoadsGate::opened);
            if (n == 2 && failSecond)
                co_return Result<HistoryLoads::Window>::failure(QStringLiteral("disk"));
            co_return HistoryLoads::Window::of(QList<Transaction>(n, loadsSale(QStringLiteral("t"), Clock::now())));
        });
        int firstDone = 0;
        int laterDone = 0;
        bool firstOk = false;
        bool laterOk = true;
        loadsRecord(&loads, &firstDone, &firstOk);
        loadsRecord(&loads, &laterDone, &laterOk);
        loadsRecord(&loads, &laterDone, &laterOk);
        QCOMPARE(reads, 1);

        Q_EMIT gate.opened();
        loadsSettle();
        QCOMPARE(firstDone, 1);
        QVERIFY(firstOk);
        QCOMPARE(laterDone, 0);
        QCOMPARE(reads, 2);
        QCOMPARE(loads.sales().size(), 1);

        Q_EMIT gate.opened();
        loadsSettle();
        QCOMPARE(laterDone, 2);
        QVERIFY(!laterOk);
        QCOMPARE(reads, 2);
        // The failed load left the last good sales in place.
        QCOMPARE(loads.sales().size(), 1);
        QCOMPARE(loads.generation(), quint64(1));
        QVERIFY(!loads.isRunning());

        failSecond = false;
        loadsRecord(&loads, &laterDone, &laterOk);
        Q_EMIT gate.opened();
        loadsSettle();
        QVERIFY(laterOk);
        QCOMPARE(loads.sales().size(), 3);
    }

    // The worker's own read-only connection sees what the till committed,
    // only the last 90 days of it, newest first.
    void workerReadsTheWindow()
    {
        ScratchStore store;
        store.open(QStringLiteral("loads"));
        Clock::setFixed(QDateTime(QDate(2025, 3, 12), QTime(14, 0)));
        TransactionDao dao(*store.db());
        QVERIFY(dao.insert(loadsSale(QStringLiteral("old"), QDateTime(QDate(2024, 12, 11), QTime(9, 0)))).isOk());
        QVERIFY(dao.insert(loadsSale(QStringLiteral("edge"), QDateTime(QDate(2024, 12, 12), QTime(0, 1)))).isOk());
        QVERIFY(dao.insert(loadsSale(QStringLiteral("new"), QDateTime(QDate(2025, 3, 12), QTime(9, 0)))).isOk());
        const HistoryLoads::Read read = HistoryLoads::onWorker(store.db()->filePath());
        HistoryLoads loads(read);
        QVERIFY(QCoro::waitFor(loads.load()).isOk());
        QCOMPARE(loads.sales().size(), 2);
        QCOMPARE(loads.sales().at(0).id, QStringLiteral("new"));
        QCOMPARE(loads.sales().at(1).id, QStringLiteral("edge"));
        QCOMPARE(loads.generation(), quint64(1));
        QSignalSpy changed(&loads, &HistoryLoads::salesChanged);
        // A second read of the same rows stores nothing and says nothing.
        QVERIFY(QCoro::waitFor(loads.load()).isOk());
        QCOMPARE(loads.sales().size(), 2);
        QCOMPARE(loads.generation(), quint64(1));
        QCOMPARE(changed.count(), 0);

        // A changed row, a new one, and a row gone are each news.
        const auto reloadsWith = [&](const std::function<void()> &change, int size) {
            change();
            QVERIFY(QCoro::waitFor(loads.load()).isOk());
            QCOMPARE(loads.sales().size(), size);
        };
        sql::Database &raw = *store.db()->database();
        reloadsWith(
            [&] { QVERIFY(raw.execScript("UPDATE transactions SET cashierName = 'Budi' WHERE id = 'edge'")); }, 2);
        QCOMPARE(loads.sales().at(1).cashierName, QStringLiteral("Budi"));
        QCOMPARE(loads.keys().at(1).cashier, QStringLiteral("budi"));
        reloadsWith(
            [&] {
                QVERIFY(
                    dao.insert(loadsSale(QStringLiteral("newer"), QDateTime(QDate(2025, 3, 12), QTime(10, 0)))).isOk());
            },
            3);
        reloadsWith([&] { QVERIFY(raw.execScript("DELETE FROM transactions WHERE id = 'edge'")); }, 2);
        QCOMPARE(changed.count(), 3);
        QCOMPARE(loads.generation(), quint64(4));

        // Another page over the same reader still gets the sales on its first load.
        HistoryLoads again(read);
        QVERIFY(QCoro::waitFor(again.load()).isOk());
        QCOMPARE(again.sales().size(), 2);
        QCOMPARE(again.generation(), quint64(1));
    }

    // The list sums what each sale kept: a refund's own drawer entry fills in
    // what went back, and a refund that left the sale's row as it was (a
    // second partial one) is news too.
    void workerFillsInTheRefunds()
    {
        ScratchStore store;
        store.open(QStringLiteral("loads-refunds"));
        Clock::setFixed(QDateTime(QDate(2025, 3, 12), QTime(14, 0)));
        TransactionDao dao(*store.db());
        Transaction sale = loadsSale(QStringLiteral("s1"), QDateTime(QDate(2025, 3, 12), QTime(9, 0)));
        sale.status = QStringLiteral("partial_refund");
        QVERIFY(dao.insert(sale).isOk());
        sql::Database &raw = *store.db()->database();
        const auto refund = [&raw](const char *id, double amount) {
            sql::Statement insert = raw.prepare(
                "INSERT INTO cash_register_entries (id, type, amount, notes, createdAt, sale_id, refund_items) "
                "VALUES (?, 'refund', ?, 'Refund', '2025-03-12T10:00:00.000', 's1', "
                "'[{\"productName\":\"Kopi\",\"quantity\":1,\"price\":100}]')");
            insert.bindAll(QString::fromLatin1(id), amount);
            QVERIFY(insert.exec().isOk());
        };
        refund("r1", 300);
        HistoryLoads loads(HistoryLoads::onWorker(store.db()->filePath()));
        QVERIFY(QCoro::waitFor(loads.load()).isOk());
        QCOMPARE(loads.sales().at(0).refundedAmount, 300.0);
        QCOMPARE(loads.sales().at(0).refundedItems.size(), 1);

        refund("r2", 200);
        QSignalSpy changed(&loads, &HistoryLoads::salesChanged);
        QVERIFY(QCoro::waitFor(loads.load()).isOk());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(loads.sales().at(0).refundedAmount, 500.0);
        QCOMPARE(loads.sales().at(0).refundedItems.size(), 2);
    }
};

QIV_TEST_CLASS(TestHistoryLoads)
#include "tst_history_loads.moc"
