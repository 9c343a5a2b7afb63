#include "services/transactions/history_loads.h"
#include "store/database/local_database.h"
#include "store/sales/transaction_dao.h"
#include "support/scratch_store.h"
#include "support/test_registry.h"
#include "utils/clock.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QTest>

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
        HistoryLoads loads([&](QDateTime) -> QCoro::Task<Result<QList<Transaction>>> {
            const int n = ++reads;
            co_await qCoro(&gate, &LoadsGate::opened);
            if (n == 2 && failSecond)
                co_return Result<QList<Transaction>>::failure(QStringLiteral("disk"));
            co_return QList<Transaction>(n, loadsSale(QStringLiteral("t"), Clock::now()));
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
        HistoryLoads loads(HistoryLoads::onWorker(store.db()->filePath()));
        QVERIFY(QCoro::waitFor(loads.load()).isOk());
        QCOMPARE(loads.sales().size(), 2);
        QCOMPARE(loads.sales().at(0).id, QStringLiteral("new"));
        QCOMPARE(loads.sales().at(1).id, QStringLiteral("edge"));
        // A second read returns the same sales (decoded once, kept).
        QVERIFY(QCoro::waitFor(loads.load()).isOk());
        QCOMPARE(loads.sales().size(), 2);
        QCOMPARE(loads.generation(), quint64(2));
    }
};

QIV_TEST_CLASS(TestHistoryLoads)
#include "tst_history_loads.moc"
