#include "config/preferences.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/cloud_fixture.h"
#include "support/test_registry.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>

namespace {

// Kills per run: a handful in CI; QIV_KILL_PROBE_ROUNDS asks for more.
int rounds()
{
    const int asked = qEnvironmentVariableIntValue("QIV_KILL_PROBE_ROUNDS");
    return asked > 0 ? asked : 5;
}

QStringList committedIds(const QByteArray &output)
{
    // A line without its newline was cut by the kill: not reported.
    const QByteArray whole = output.left(output.lastIndexOf('\n') + 1);
    QStringList ids;
    for (const QByteArray &line : whole.split('\n')) {
        if (!line.isEmpty())
            ids.append(QString::fromLatin1(line));
    }
    return ids;
}

constexpr int kPulledSales = 60;

// The cloud's history: sales "p000" .. "p119", each of two teas.
QByteArray pulledSalesPage()
{
    QByteArray sales;
    for (int n = 0; n < kPulledSales; ++n)
        sales += (n ? "," : "")
            + QStringLiteral(R"({"id": "p%1", "status": "completed", "grand_total": 10000,
                "items": [{"product_id": "teh", "quantity": 2, "unit_price": 5000, "total": 10000}]})")
                  .arg(n, 3, 10, QLatin1Char('0'))
                  .toUtf8();
    return "{\"data\": [" + sales + "], \"last_page\": 1}";
}

// What a pull left in a till's file: the sales stored, how often the most
// stored one is there, and the tea's stock.
struct PulledState
{
    int sales = 0;
    int mostCopies = 0;
    double stock = 0;
};

PulledState pulledStateIn(LocalDatabase &local)
{
    PulledState seen;
    sql::Database *db = local.database();
    if (!db)
        return seen;
    sql::Statement sales = db->prepare("SELECT count(*), coalesce(max(n), 0) FROM "
                                       "(SELECT count(*) AS n FROM transactions GROUP BY sync_id)");
    if (sales.step() == sql::Step::Row) {
        seen.sales = sales.integer(0);
        seen.mostCopies = sales.integer(1);
    }
    sql::Statement stock = db->prepare("SELECT stock FROM products WHERE id = 'teh'");
    if (stock.step() == sql::Step::Row)
        seen.stock = stock.real(0);
    return seen;
}

// Starts the child on the history pull; answers its first line while the
// stand-in, on this thread, answers it.
QByteArray runPullChild(QProcess &child, const QString &folder, const QString &cloud, int stopAt)
{
    child.setProgram(QStringLiteral(QIV_FAULT_CHILD));
    child.setArguments({ QStringLiteral("pullat"), folder, cloud, QString::number(stopAt) });
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start();
    if (!child.waitForStarted())
        return QByteArray("not started: ") + child.errorString().toUtf8();
    QElapsedTimer waited;
    waited.start();
    while (!child.canReadLine() && waited.elapsed() < 60000 && child.state() == QProcess::Running)
        QTest::qWait(20);
    if (!child.canReadLine())
        return QByteArray("no answer: ") + child.readAllStandardError();
    return child.readLine().trimmed();
}

} // namespace

// A till killed at any moment (power cut, OOM killer) loses no sale it
// confirmed and duplicates none, and its file stays sound.
class TestSalesKillProbe : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyReportedSaleSurvivesSigkill()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("qiv_pos.db"));
        const quint32 seed = qEnvironmentVariableIsSet("QIV_KILL_PROBE_SEED")
            ? quint32(qEnvironmentVariableIntValue("QIV_KILL_PROBE_SEED"))
            : QRandomGenerator::global()->generate();
        qInfo("kill probe seed %u (QIV_KILL_PROBE_SEED repeats a run)", seed);
        QRandomGenerator random(seed);

        QStringList reported;
        for (int round = 0; round < rounds(); ++round) {
            QProcess child;
            child.setProgram(QStringLiteral(QIV_FAULT_CHILD));
            child.setArguments({ QStringLiteral("sales"), file, QStringLiteral("r%1-").arg(round) });
            child.setProcessChannelMode(QProcess::SeparateChannels);
            child.start();
            QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
            // The kill lands among the writes: after the first commit, at a
            // random moment of the next tens of milliseconds.
            QVERIFY2(child.waitForReadyRead(60000), child.readAllStandardError().constData());
            QThread::usleep(random.bounded(200000u));
            QCOMPARE(::kill(pid_t(child.processId()), SIGKILL), 0);
            QVERIFY(child.waitForFinished(60000));
            QCOMPARE(child.exitStatus(), QProcess::CrashExit);
            const QStringList ids = committedIds(child.readAllStandardOutput());
            QVERIFY(!ids.isEmpty());
            reported += ids;

            sql::Database db;
            QVERIFY(db.open(file));
            sql::Statement check = db.prepare("PRAGMA integrity_check");
            QCOMPARE(check.step(), sql::Step::Row);
            QCOMPARE(check.text(0), QStringLiteral("ok"));
            sql::Statement count = db.prepare("SELECT count(*) FROM transactions WHERE id = ?");
            for (const QString &id : std::as_const(reported)) {
                count.reset();
                count.bindAll(id);
                QCOMPARE(count.step(), sql::Step::Row);
                QVERIFY2(
                    count.int64(0) == 1, qPrintable(QStringLiteral("%1 stored %2 times").arg(id).arg(count.int64(0))));
            }
            // Beyond what was reported at most the one commit the kill cut
            // off from its report.
            sql::Statement all = db.prepare("SELECT count(*) FROM transactions");
            QCOMPARE(all.step(), sql::Step::Row);
            QVERIFY(all.int64(0) - reported.size() <= round + 1);
        }
        QCOMPARE(QSet<QString>(reported.begin(), reported.end()).size(), reported.size());
    }

    // Killed at statements spread over the pull of a page of the cloud's
    // sales, the till keeps each sale it stored once, with its stock taken
    // once; the next pull stores the rest, and the stock has then been
    // lowered exactly once for every sale.
    void killedMidPullEverySaleIsStoredAndTakenOnce()
    {
        StandInCloud cloud;
        QVERIFY(cloud.start());
        cloud.setAnswer("GET", "/transactions", StandInCloud::Answer::json(200, pulledSalesPage()));
        const auto newTill = [](const QString &folder) {
            LocalDatabase local(folder + QStringLiteral("/qiv_pos.db"));
            QVERIFY(local.database());
            QVERIFY(local.database()
                        ->execScript("INSERT INTO products (id, categoryId, name, price, stock, trackingMode, "
                                     "createdAt) VALUES ('teh', 'c', 'Es Teh', 5000, 1000, 'product', 'x')")
                        .isOk());
        };
        QTemporaryDir counting;
        newTill(counting.path());
        QProcess throughRun;
        const QByteArray pulled = runPullChild(throughRun, counting.path(), cloud.baseUrl(), -1);
        QVERIFY2(pulled.startsWith("pulled "), pulled.constData());
        QVERIFY(throughRun.waitForFinished(60000));
        QCOMPARE(pulled.split(' ').value(2), QByteArray::number(kPulledSales));
        const int statements = pulled.split(' ').value(1).toInt();

        int partly = 0;
        for (int share = 1; share <= 2; ++share) {
            QTemporaryDir folder;
            newTill(folder.path());
            QProcess child;
            const QByteArray line = runPullChild(child, folder.path(), cloud.baseUrl(), statements * share / 3);
            if (!line.startsWith("pulled ")) {
                QCOMPARE(line, QByteArray("at ") + QByteArray::number(statements * share / 3));
                QCOMPARE(::kill(pid_t(child.processId()), SIGKILL), 0);
            }
            QVERIFY(child.waitForFinished(60000));

            Preferences preferences(folder.filePath(QStringLiteral("prefs.ini")));
            LocalDatabase local(folder.filePath(QStringLiteral("qiv_pos.db")));
            const PulledState killed = pulledStateIn(local);
            QVERIFY(killed.mostCopies <= 1);
            QCOMPARE(killed.stock, 1000.0 - 2 * killed.sales);
            partly += killed.sales > 0 && killed.sales < kPulledSales ? 1 : 0;

            CloudFixture again(CloudFixture::over(&preferences, &local));
            QVERIFY(again.isReady());
            again.signIn(QStringLiteral("tok"));
            again.cloud().setAnswer("GET", "/transactions", StandInCloud::Answer::json(200, pulledSalesPage()));
            QCOMPARE(QCoro::waitFor(again.api().syncTransactionsFromServer()), kPulledSales - killed.sales);
            const PulledState whole = pulledStateIn(local);
            QCOMPARE(whole.sales, kPulledSales);
            QCOMPARE(whole.mostCopies, 1);
            QCOMPARE(whole.stock, 1000.0 - 2 * kPulledSales);
        }
        // The kills cut pages that were partly written.
        QVERIFY(partly > 0);
    }
};

QIV_TEST_CLASS(TestSalesKillProbe)
#include "tst_sales_kill_probe.moc"
