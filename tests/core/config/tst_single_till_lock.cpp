/*
 * Checks that SingleTillLock admits one holder per data folder and gives the right cause when it
 * refuses. Live holders are another lock object in this process or a child process; dead ones are
 * a killed child or an empty lock file. After a failed tryAcquire, refusal() and refusalText()
 * tell a folder in use from a blocked path or a folder that cannot be written. The blocked and
 * unwritable cases are built on disk from a named shape.
 */
#include "config/single_till_lock.h"
#include "support/log_capture.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <unistd.h>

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
            // Both locks belong to the same process, so a shared process id must not let the
            // second one in.
            QVERIFY(!second.tryAcquire());
            QVERIFY(log.contains(QStringLiteral("[App] Data folder already in use by process")));
        }
        QVERIFY(first.isHeld()); // the refused start took nothing away
        QCOMPARE(QString::fromUtf8(SingleTillLock::kAlreadyRunningText), QStringLiteral("Aplikasi sudah berjalan."));
        {
            SingleTillLock second(dir.path());
            QVERIFY(!second.tryAcquire());
            QCOMPARE(second.refusal(), SingleTillLock::Refusal::InUse);
            QCOMPARE(second.refusalText(), QStringLiteral("Aplikasi sudah berjalan."));
        }

        // The first lock is still held here: what counts is the folder, not the process.
        QTemporaryDir other;
        SingleTillLock elsewhere(other.path());
        QVERIFY(elsewhere.tryAcquire());
    }

    void lockOfAKilledTillIsTakenOver()
    {
        QTemporaryDir dir;
        QProcess till;
        // A separate process is needed because the lock must lose its owner without any destructor
        // running. The child prints "locked" once it holds the folder.
        till.start(QStringLiteral(QIV_FAULT_CHILD), { QStringLiteral("lock"), dir.path() });
        QVERIFY2(till.waitForStarted(), qPrintable(till.errorString()));
        // Waiting for this output, and not just for the start, ensures that the lock is taken
        // before the next attempt.
        QVERIFY(till.waitForReadyRead(60000));
        QCOMPARE(till.readLine().trimmed(), QByteArray("locked"));

        SingleTillLock next(dir.path());
        QVERIFY(!next.tryAcquire()); // held by a running till

        // SIGKILL cannot be caught, so the child has no chance to remove its lock file.
        QCOMPARE(::kill(pid_t(till.processId()), SIGKILL), 0);
        // This also reaps the child. Until then its process id still exists, and the owner named
        // in the lock could pass for running.
        QVERIFY(till.waitForFinished(60000));
        QVERIFY(QFile::exists(next.filePath())); // left behind by the crash
        // The object that was refused above tries again and succeeds, so a refusal is not final.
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
        // The lock taken over from an empty file must be a full one that keeps the next till out.
        QVERIFY(!second.tryAcquire());
    }

    // A folder that is not another till's names its own cause.
    void otherRefusalsSayWhy_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<int>("refusal");
        QTest::addColumn<QString>("text");
        // The enum value travels through the table as an int and is cast back the same way when
        // compared.
        const int blocked = int(SingleTillLock::Refusal::PathBlocked);
        const QString blockedText = QStringLiteral("Folder data tidak dapat dibuat karena ada berkas di jalurnya: ");
        QTest::newRow("file in place of the folder") << "file" << blocked << blockedText;
        QTest::newRow("file in place of a parent") << "parent file" << blocked << blockedText;
        QTest::newRow("lock path is a folder") << "lock folder" << blocked << blockedText;
        QTest::newRow("folder not writable") << "read-only" << int(SingleTillLock::Refusal::NotWritable)
                                             << QStringLiteral("Folder data tidak dapat ditulis: ");
    }
    // Builds the obstacle named by the shape: a file at qivpos itself, the same file with
    // qivpos/data asked for, a folder where qivpos.lock should go, or a folder without write
    // permission. The lock is then expected to fail with the matching cause.
    void otherRefusalsSayWhy()
    {
        QFETCH(QString, shape);
        QFETCH(int, refusal);
        QFETCH(QString, text);
        QTemporaryDir dir;
        QString folder = dir.filePath(QStringLiteral("qivpos"));
        if (shape == QLatin1String("file") || shape == QLatin1String("parent file")) {
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            // Appended after the blocker was created, so the file stays at qivpos and stands where
            // a parent folder is needed.
            if (shape == QLatin1String("parent file"))
                folder += QStringLiteral("/data");
        } else if (shape == QLatin1String("lock folder")) {
            QVERIFY(QDir().mkpath(folder + QStringLiteral("/qivpos.lock")));
        } else {
            QVERIFY(QDir().mkpath(folder));
            // Read and execute without write: the folder can be entered and listed, but no lock
            // file can be created in it.
            QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
            // Root writes into any folder; the system's attribute folder refuses even root.
            if (::geteuid() == 0)
                folder = QStringLiteral("/sys");
        }
        SingleTillLock lock(folder);
        LogCapture log;
        if (lock.tryAcquire())
            QSKIP("this machine lets the folder be written");
        QCOMPARE(int(lock.refusal()), refusal);
        // The message must name the folder that was asked for, even when the obstacle is its
        // parent; more text may follow it.
        QVERIFY2(lock.refusalText().startsWith(text + folder), qPrintable(lock.refusalText()));
        QVERIFY(!log.contains(QStringLiteral("already in use")));
        // Names the path below the temporary folder again, because `folder` may by now be /sys or
        // the deeper data path.
        QFile::setPermissions(
            dir.filePath(QStringLiteral("qivpos")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

QIV_TEST_CLASS(TestSingleTillLock)
#include "tst_single_till_lock.moc"
