/*
 * Starts a till on a broken database file and on a data folder that another till holds. The first
 * runs AppStartup inside the test process, once with a damaged file and once with none as the
 * counter-check. The second needs two processes, because the test itself holds the folder's lock
 * while the real program is launched against it.
 */
#include "app/app_context.h"
#include "app/app_startup.h"
#include "app/error_hooks.h"
#include "config/single_till_lock.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/damaged_database.h"
#include "support/log_capture.h"
#include "support/memory_secret_store.h"
#include "support/test_registry.h"
#include "support/till_process.h"
#include "ui/system_ui_mode.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Gives the first column of the first row, or an empty string when the step yields no row. A count
// query yields a row even when nothing matches, so "0" stays distinct from a failed read.
QString firstText(sql::Database &db, const QByteArray &sqlText)
{
    sql::Statement statement = db.prepare(sqlText);
    return statement.step() == sql::Step::Row ? statement.text(0) : QString();
}

} // namespace

// A damaged database file does not stop the till, nor does it start in
// silence: the operator is told once and the error log keeps the finding.
// A second till on a data folder in use does not start at all.
class TestAppStartupFaults : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    AppContext::Options tillOptions(const QString &name)
    {
        QDir(m_dir.path()).mkpath(name);
        AppContext::Options options;
        options.dataFolder = m_dir.filePath(name);
        options.preferencesFile = m_dir.filePath(name + QStringLiteral(".ini"));
        options.secrets = std::make_unique<MemorySecretStore>();
        return options;
    }

private Q_SLOTS:
    void damagedDatabaseIsToldAndLogged_data()
    {
        QTest::addColumn<bool>("damaged");
        QTest::newRow("damaged file") << true;
        QTest::newRow("sound file") << false;
    }
    void damagedDatabaseIsToldAndLogged()
    {
        QFETCH(bool, damaged);
        const QString name = damaged ? QStringLiteral("damaged") : QStringLiteral("sound");
        // tillOptions() also makes this folder but runs later, and the damaged file must be
        // written before the context can open it.
        QDir(m_dir.path()).mkpath(name);
        if (damaged)
            QVERIFY(DamagedDatabase::write(m_dir.filePath(name + QStringLiteral("/qiv_pos.db"))));
        AppContext context(tillOptions(name));
        context.uiMode().setEnabled(false);
        AppStartup startup(context);
        const Result<void> started = QCoro::waitFor(startup.run());
        ErrorHooks::uninstallMessageHandler();
        QVERIFY2(started, qPrintable(started.errorMessage()));
        sql::Database *db = context.database().database();
        QVERIFY(db);
        // A sound file must produce no notice, and the run for it ends here.
        if (!damaged) {
            QVERIFY(startup.notice().isEmpty());
            return;
        }
        QCOMPARE(startup.notice(), QString::fromUtf8(LocalDatabase::kDamagedFileNotice));
        // Start-up may return before the log entry is written, so the count is polled. It must be
        // exactly 1: one finding, logged once.
        QTRY_COMPARE(firstText(*db, "SELECT count(*) FROM error_logs WHERE error_type = 'DatabaseIntegrity'"),
            QStringLiteral("1"));
        QVERIFY(!firstText(*db, "SELECT message FROM error_logs WHERE error_type = 'DatabaseIntegrity'").isEmpty());
    }

    void secondStartOnAFolderInUseExitsWithCode1()
    {
        QTemporaryDir home;
        // The data folder the application derives from XDG_DATA_HOME.
        const QString dataFolder = home.filePath(QStringLiteral("share/qiv/qivpos"));
        QVERIFY(QDir().mkpath(dataFolder));
        // Held by the test process itself, so the launched program meets a lock whose owner is
        // alive.
        SingleTillLock running(dataFolder);
        QVERIFY(running.tryAcquire());

        TillProcess run(home.path());
        // Keeps the error output apart, because the reason is looked for in readAllStandardError()
        // below.
        run.process().setProcessChannelMode(QProcess::SeparateChannels);
        QProcess &second = run.process();
        QVERIFY2(run.start(QStringLiteral(QIV_APP_EXE)), qPrintable(second.errorString()));
        QVERIFY(second.waitForFinished(120000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 1);
        QVERIFY(second.readAllStandardError().contains("[App] Data folder already in use by process"));
        QVERIFY(!QFile::exists(dataFolder + QStringLiteral("/qiv_pos.db"))); // it touched nothing
        // The refused start must not have taken the lock away from its holder.
        QVERIFY(running.isHeld());
    }
};

QIV_TEST_CLASS(TestAppStartupFaults)
#include "tst_app_startup_faults.moc"
