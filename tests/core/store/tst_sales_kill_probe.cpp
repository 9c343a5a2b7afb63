#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/test_registry.h"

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
};

QIV_TEST_CLASS(TestSalesKillProbe)
#include "tst_sales_kill_probe.moc"
