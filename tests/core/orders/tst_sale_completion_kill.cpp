#include "config/preferences.h"
#include "services/sync/sync_manager_service.h"
#include "store/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/cloud_fixture.h"
#include "support/test_registry.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/types.h>

using Answer = StandInCloud::Answer;

// A till killed right after "Proses Bayar" returned loses nothing: at the
// next start the sale is in the file, still to be uploaded, and goes up once.
class TestSaleCompletionKill : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
        SyncManagerService sync(local, cloud.api());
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
