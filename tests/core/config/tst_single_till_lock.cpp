#include "config/single_till_lock.h"
#include "support/log_capture.h"
#include "support/test_registry.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// One till per data folder: a second start is refused, and the lock of a
// till that crashed does not keep the next start out.
class TestSingleTillLock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondTillOnOneFolderIsRefused()
    {
        QTemporaryDir dir;
        SingleTillLock first(dir.path());
        QVERIFY(first.tryAcquire());
        {
            SingleTillLock second(dir.path());
            LogCapture log;
            QVERIFY(!second.tryAcquire());
            QVERIFY(log.contains(QStringLiteral("[App] Data folder already in use by process")));
        }
        QVERIFY(first.isHeld()); // the refused start took nothing away
        QCOMPARE(QString::fromUtf8(SingleTillLock::kAlreadyRunningText), QStringLiteral("Aplikasi sudah berjalan."));

        QTemporaryDir other;
        SingleTillLock elsewhere(other.path());
        QVERIFY(elsewhere.tryAcquire());
    }

    void lockOfAKilledTillIsTakenOver()
    {
        QTemporaryDir dir;
        QProcess till;
        till.start(QStringLiteral(QIV_FAULT_CHILD), { QStringLiteral("lock"), dir.path() });
        QVERIFY2(till.waitForStarted(), qPrintable(till.errorString()));
        QVERIFY(till.waitForReadyRead(60000));
        QCOMPARE(till.readLine().trimmed(), QByteArray("locked"));

        SingleTillLock next(dir.path());
        QVERIFY(!next.tryAcquire()); // held by a running till

        QCOMPARE(::kill(pid_t(till.processId()), SIGKILL), 0);
        QVERIFY(till.waitForFinished(60000));
        QVERIFY(QFile::exists(next.filePath())); // left behind by the crash
        QVERIFY(next.tryAcquire());
    }

    // Killed after creating the lock file but before writing its owner.
    void emptyLockOfAKilledStartIsTakenOver()
    {
        QTemporaryDir dir;
        SingleTillLock next(dir.path());
        {
            QFile empty(next.filePath());
            QVERIFY(empty.open(QIODevice::WriteOnly));
        }
        QVERIFY(next.tryAcquire());
        SingleTillLock second(dir.path());
        QVERIFY(!second.tryAcquire());
    }
};

QIV_TEST_CLASS(TestSingleTillLock)
#include "tst_single_till_lock.moc"
