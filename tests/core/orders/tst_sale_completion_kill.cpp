#include "config/preferences.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/cloud_fixture.h"
#include "support/sale_uploads.h"
#include "support/test_registry.h"
#include "sync/sync_manager_service.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/types.h>

using Answer = StandInCloud::Answer;

namespace {

// What a held order's payment has written, read from the till's file.
struct KilledPayment
{
    QString status;
    int commissions = 0;
    double points = 0;
    double stock = 0;
    int remainders = 0;
    bool operator==(const KilledPayment &) const = default;
};

KilledPayment killedPaymentIn(const QString &folder, const QString &orderId)
{
    LocalDatabase local(folder + QStringLiteral("/qiv_pos.db"));
    KilledPayment seen;
    sql::Database *db = local.database();
    if (!db)
        return seen;
    const auto one = [db](const char *text, const QString &bound) -> sql::Statement {
        sql::Statement row = db->prepare(text);
        row.bindAll(bound);
        return row;
    };
    if (sql::Statement row = one("SELECT status FROM transactions WHERE id = ?", orderId); row.step() == sql::Step::Row)
        seen.status = row.text(0);
    if (sql::Statement row = one("SELECT count(*) FROM commission_records WHERE order_id = ?", orderId);
        row.step() == sql::Step::Row)
        seen.commissions = int(row.integer(0));
    if (sql::Statement row = one("SELECT points FROM customers WHERE id = ?", QStringLiteral("cust_1"));
        row.step() == sql::Step::Row)
        seen.points = row.real(0);
    if (sql::Statement row = one("SELECT stock FROM products WHERE id = ?", QStringLiteral("nasi"));
        row.step() == sql::Step::Row)
        seen.stock = row.real(0);
    if (sql::Statement row = one("SELECT count(*) FROM transactions t, json_each(t.items) line WHERE t.status = "
                                 "'unpaid' AND json_extract(line.value, '$.productId') = ?",
            QStringLiteral("split-sisa-") + orderId);
        row.step() == sql::Step::Row)
        seen.remainders = int(row.integer(0));
    return seen;
}

// Starts the child on a held order's payment; answers its first line.
QByteArray runHeldPaymentChild(QProcess &child, const QString &folder, int stopAt, double payNow)
{
    child.setProgram(QStringLiteral(QIV_FAULT_CHILD));
    child.setArguments({ QStringLiteral("payat"), folder, QStringLiteral("h1"), QString::number(stopAt),
        QString::number(payNow, 'f', 0) });
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start();
    if (!child.waitForStarted())
        return QByteArray("not started: ") + child.errorString().toUtf8();
    while (!child.canReadLine()) {
        if (!child.waitForReadyRead(60000))
            return QByteArray("no answer: ") + child.readAllStandardError();
    }
    return child.readLine().trimmed();
}

} // namespace

// A till killed right after "Proses Bayar" returned loses nothing: at the
// next start the sale is in the file, still to be uploaded, and goes up once.
class TestSaleCompletionKill : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Killed while the cloud has the sale's upload but has not answered yet:
    // after the restart the sale goes up again under the same sync id, so the
    // cloud stores it once, and it is marked sent.
    void uploadKilledBeforeTheAnswerGoesUpAgainOnce()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        StandInCloud first;
        QVERIFY(first.start());
        first.setAnswer(
            "POST", "/sync/upload", Answer::heldBack(200, R"({"results":[{"sync_id":"u1","status":"success"}]})"));
        first.setAnswer("POST", "/commissions/sync-records", Answer::json(200, R"({"results":[]})"));
        QProcess child;
        child.setProgram(QStringLiteral(QIV_FAULT_CHILD));
        child.setArguments({ QStringLiteral("upload"), folder.path(), QStringLiteral("u1"), first.baseUrl() });
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start();
        QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
        // The stand-in answers on this thread: wait with its event loop running.
        QTRY_VERIFY_WITH_TIMEOUT(child.canReadLine(), 60000);
        QCOMPARE(child.readLine().trimmed(), QByteArray("paid"));
        QTRY_COMPARE_WITH_TIMEOUT(SaleUploads::count(first, QStringLiteral("u1")), 1, 30000);
        QTRY_COMPARE(first.heldAnswerCount(), 1);
        QCOMPARE(::kill(pid_t(child.processId()), SIGKILL), 0);
        QVERIFY(child.waitForFinished(60000));

        Preferences preferences(folder.filePath(QStringLiteral("prefs.ini")));
        LocalDatabase local(folder.filePath(QStringLiteral("qiv_pos.db")));
        QVERIFY2(local.database(), qPrintable(local.lastError()));
        {
            sql::Statement row = local.database()->prepare("SELECT sync_status FROM transactions WHERE id = 'u1'");
            QCOMPARE(row.step(), sql::Step::Row);
            QVERIFY(row.text(0) != QStringLiteral("synced"));
        }
        CloudFixture cloud(CloudFixture::over(&preferences, &local));
        QVERIFY(cloud.isReady());
        cloud.signIn(QStringLiteral("tok"));
        cloud.cloud().setAnswer(
            "POST", "/sync/upload", Answer::json(200, R"({"results":[{"sync_id":"u1","status":"success"}]})"));
        cloud.cloud().setAnswer("POST", "/commissions/sync-records", Answer::json(200, R"({"results":[]})"));
        SyncManagerService sync(local, cloud.stores().sync(), cloud.api());
        QCoro::waitFor(sync.triggerPushNow());
        QCoro::waitFor(sync.triggerPushNow());
        // Sent once more, under the sync id the cloud already has.
        QCOMPARE(SaleUploads::count(cloud.cloud(), QStringLiteral("u1")), 1);
        sql::Statement synced = local.database()->prepare("SELECT sync_status FROM transactions WHERE id = 'u1'");
        QCOMPARE(synced.step(), sql::Step::Row);
        QCOMPARE(synced.text(0), QStringLiteral("synced"));
    }

    // Killed at statements spread over a held order's payment, the till has
    // the sale, its commission rows, the customer's points, the stock and a
    // part payment's remainder all there once, or none of them: then the
    // order is still held and paying it again pays it exactly once.
    void killInsideThePaymentLeavesAllOrNothing_data()
    {
        QTest::addColumn<double>("payNow");
        QTest::newRow("whole payment") << 0.0;
        QTest::newRow("part payment") << 12000.0;
    }
    void killInsideThePaymentLeavesAllOrNothing()
    {
        QFETCH(double, payNow);
        const bool part = payNow > 0;
        QTemporaryDir counting;
        QVERIFY(counting.isValid());
        QProcess throughRun;
        const QByteArray paid = runHeldPaymentChild(throughRun, counting.path(), -1, payNow);
        QVERIFY2(paid.startsWith("paid "), paid.constData());
        QVERIFY(throughRun.waitForFinished(60000));
        const int statements = paid.mid(5).toInt();
        QVERIFY(statements > 10);
        // The hold took 2 (stock 18); the payment takes the line added after it.
        const KilledPayment held { QStringLiteral("unpaid"), 0, 100, 18, 0 };
        const KilledPayment done { part ? QStringLiteral("partial") : QStringLiteral("completed"), 2, 105, 17,
            part ? 1 : 0 };
        QCOMPARE(killedPaymentIn(counting.path(), QStringLiteral("h1")), done);

        int nothing = 0;
        int whole = 0;
        for (int share = 1; share <= 5; ++share) {
            const int stopAt = statements * share / 6;
            QTemporaryDir folder;
            QVERIFY(folder.isValid());
            QProcess child;
            const QByteArray line = runHeldPaymentChild(child, folder.path(), stopAt, payNow);
            // The background push cycle reads at its own pace, so a run may
            // finish in fewer statements than the counting run: then the kill
            // came after the payment, which must be whole.
            if (line.startsWith("paid ")) {
                QVERIFY(child.waitForFinished(60000));
            } else {
                QCOMPARE(line, QByteArray("at ") + QByteArray::number(stopAt));
                QCOMPARE(::kill(pid_t(child.processId()), SIGKILL), 0);
                QVERIFY(child.waitForFinished(60000));
            }

            const KilledPayment seen = killedPaymentIn(folder.path(), QStringLiteral("h1"));
            if (seen == done) {
                ++whole;
                continue;
            }
            QCOMPARE(seen, held);
            ++nothing;
            QProcess retry;
            const QByteArray again = runHeldPaymentChild(retry, folder.path(), -1, payNow);
            QVERIFY2(again.startsWith("paid "), again.constData());
            QVERIFY(retry.waitForFinished(60000));
            QCOMPARE(killedPaymentIn(folder.path(), QStringLiteral("h1")), done);
        }
        // The kills landed inside the payment's writes as well as after them.
        QVERIFY(nothing > 0);
        QVERIFY(whole + nothing == 5);
    }

    void paidSaleSurvivesSigkillAndIsUploadedOnce()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QProcess child;
        child.setProgram(QStringLiteral(QIV_FAULT_CHILD));
        child.setArguments({ QStringLiteral("pay"), folder.path(), QStringLiteral("k1") });
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start();
        QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
        QVERIFY2(child.waitForReadyRead(60000), child.readAllStandardError().constData());
        QCOMPARE(child.readAllStandardOutput().trimmed(), QByteArray("paid"));
        QCOMPARE(::kill(pid_t(child.processId()), SIGKILL), 0);
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        Preferences preferences(folder.filePath(QStringLiteral("prefs.ini")));
        LocalDatabase local(folder.filePath(QStringLiteral("qiv_pos.db")));
        QVERIFY2(local.database(), qPrintable(local.lastError()));
        {
            sql::Statement row
                = local.database()->prepare("SELECT status, grandTotal, sync_status FROM transactions WHERE id = 'k1'");
            QCOMPARE(row.step(), sql::Step::Row);
            QCOMPARE(row.text(0), QStringLiteral("completed"));
            QCOMPARE(row.real(1), 12400.0);
            QCOMPARE(row.text(2), QStringLiteral("pending"));
        }
        CloudFixture cloud(CloudFixture::over(&preferences, &local));
        QVERIFY(cloud.isReady());
        cloud.signIn(QStringLiteral("tok"));
        cloud.cloud().setAnswer(
            "POST", "/sync/upload", Answer::json(200, R"({"results":[{"sync_id":"k1","status":"success"}]})"));
        cloud.cloud().setAnswer("POST", "/commissions/sync-records", Answer::json(200, R"({"results":[]})"));
        SyncManagerService sync(local, cloud.stores().sync(), cloud.api());
        QCoro::waitFor(sync.triggerPushNow());
        QCoro::waitFor(sync.triggerPushNow());
        int uploads = 0;
        for (const StandInCloud::Request &sent : cloud.cloud().requests("POST", "/sync/upload"))
            uploads += sent.body.contains("\"k1\"") ? 1 : 0;
        QCOMPARE(uploads, 1);
        sql::Statement synced = local.database()->prepare("SELECT sync_status FROM transactions WHERE id = 'k1'");
        QCOMPARE(synced.step(), sql::Step::Row);
        QCOMPARE(synced.text(0), QStringLiteral("synced"));
    }
};

QIV_TEST_CLASS(TestSaleCompletionKill)
#include "tst_sale_completion_kill.moc"
