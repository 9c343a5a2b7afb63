#include "support/test_probe.h"
#include "support/test_registry.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <cstdlib>
#include <thread>

// Started only by TestProcessGuards, in a child process: each function but
// the last does what a faulty screen did, and must fail its test.
class ThreadWarningProbe : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A filter whose object lives on another thread, then an event for the
    // object it watches (warned on this thread).
    void filterOnAnotherThread()
    {
        QThread elsewhere;
        QObject watched;
        QObject filter;
        watched.installEventFilter(&filter);
        filter.moveToThread(&elsewhere);
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(&watched, &event);
        watched.removeEventFilter(&filter);
    }

    // The rest are warned on a worker thread.
    void childMadeOnAWorker()
    {
        QObject parent;
        std::thread([&parent] { delete new QObject(&parent); }).join();
    }

    void timerStartedOnAWorker()
    {
        QTimer timer;
        std::thread([&timer] { timer.start(60000); }).join();
    }

    // Qt warns of these two only where it checks (a platform without
    // pixmaps on threads; an owners' count that something overwrote), so the
    // probe writes what Qt would.
    void pixmapMadeOnAWorker()
    {
        std::thread([] { qWarning("QPixmap: It is not safe to use pixmaps outside the GUI thread"); }).join();
    }

    void sharedObjectDeletedDirectly()
    {
        std::thread([] {
            qWarning("QObject: shared QObject was deleted directly. The program is malformed and may crash.");
        }).join();
    }

    void otherWarningsPass()
    {
        std::thread([] { qWarning("an ordinary warning from a worker"); }).join();
    }
};

// Crashes as the release build's screen tests did: glibc finds the heap
// corrupted and aborts while it holds its allocator's lock.
class CrashProbe : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void corruptsTheHeap()
    {
        // Larger than the per-thread cache and the fast bins hold, so the
        // second free is checked under the arena's lock. (The sanitizer build
        // reports the double free itself and aborts.)
        void *volatile block = std::malloc(0x500);
        void *volatile after = std::malloc(0x500);
        std::free(block);
        std::free(block);
        std::free(after);
        QFAIL("the corrupted heap went unnoticed");
    }

    void segmentationFault()
    {
        std::raise(SIGSEGV);
        QFAIL("the fault did not end the process");
    }
};

QIV_TEST_PROBE(ThreadWarningProbe)
QIV_TEST_PROBE(CrashProbe)

namespace test_process_guards {

struct ProbeRun
{
    bool finished = false;
    QProcess::ExitStatus status = QProcess::NormalExit;
    int exitCode = 0;
    QString output;
};

ProbeRun runProbe(const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    ProbeRun run;
    // Far above the second a probe needs: only a hang reaches it.
    run.finished = child.waitForStarted() && child.waitForFinished(60000);
    if (!run.finished) {
        child.kill();
        child.waitForFinished();
    }
    run.status = child.exitStatus();
    run.exitCode = child.exitCode();
    run.output = QString::fromLocal8Bit(child.readAll());
    return run;
}

} // namespace test_process_guards

// The test processes themselves: a test during which Qt warns of an object
// used from the wrong thread fails, on whichever thread the warning came, and
// a test that crashes, even on a corrupted heap, ends at once saying where
// instead of hanging until CTest's time-out.
class TestProcessGuards : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One child runs every thread probe (a child takes seconds to start in
    // the sanitizer build); each row reads its function's result.
    void initTestCase()
    {
        m_threadProbes = test_process_guards::runProbe({ QStringLiteral("ThreadWarningProbe") });
        QVERIFY2(m_threadProbes.finished, qPrintable(m_threadProbes.output));
        QCOMPARE(m_threadProbes.status, QProcess::NormalExit);
        QCOMPARE(m_threadProbes.exitCode, 1);
    }

    void threadWarningsFailTheTest_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<bool>("fails");
        QTest::newRow("event filter") << "filterOnAnotherThread"
                                      << "Object event filter cannot be in a different thread" << true;
        QTest::newRow("child on a worker")
            << "childMadeOnAWorker"
            << "Cannot create children for a parent that is in a different thread" << true;
        QTest::newRow("timer on a worker")
            << "timerStartedOnAWorker"
            << "QObject::startTimer: Timers cannot be started from another thread" << true;
        QTest::newRow("pixmap on a worker") << "pixmapMadeOnAWorker"
                                            << "QPixmap: It is not safe to use pixmaps outside the GUI thread" << true;
        QTest::newRow("shared object deleted") << "sharedObjectDeletedDirectly"
                                               << "QObject: shared QObject was deleted directly" << true;
        QTest::newRow("other warning") << "otherWarningsPass"
                                       << "an ordinary warning from a worker" << false;
    }
    void threadWarningsFailTheTest()
    {
        QFETCH(QString, function);
        QFETCH(QString, warning);
        QFETCH(bool, fails);
        const QString &output = m_threadProbes.output;
        QVERIFY2(output.contains(warning), qPrintable(output));
        const qsizetype fail = output.indexOf(QStringLiteral("FAIL!  : ThreadWarningProbe::%1() ").arg(function));
        QVERIFY2((fail >= 0) == fails, qPrintable(output));
        if (fails) {
            const QString failLine = output.mid(fail, output.indexOf(QLatin1Char('\n'), fail) - fail);
            QVERIFY2(failLine.contains(warning), qPrintable(output));
        } else {
            QVERIFY2(
                output.contains(QStringLiteral("PASS   : ThreadWarningProbe::%1()").arg(function)), qPrintable(output));
        }
    }

    void crashesEndTheRunAtOnce_data()
    {
        QTest::addColumn<QString>("function");
        QTest::newRow("corrupted heap") << "corruptsTheHeap";
        QTest::newRow("segmentation fault") << "segmentationFault";
    }
    void crashesEndTheRunAtOnce()
    {
        QFETCH(QString, function);
        const auto run = test_process_guards::runProbe({ QStringLiteral("CrashProbe"), function });
        QVERIFY2(run.finished, qPrintable(run.output));
        QVERIFY2(run.status == QProcess::CrashExit || run.exitCode != 0, qPrintable(run.output));
        QVERIFY2(!run.output.contains(QStringLiteral("went unnoticed")), qPrintable(run.output));
        // QtTest's own report forks a debugger, which on a heap glibc found
        // corrupted waits for the allocator's lock for ever (the sanitizer
        // build's allocator has no such lock, so there it only ends late).
        QVERIFY2(!run.output.contains(QStringLiteral("Received signal")), qPrintable(run.output));
        QVERIFY2(run.output.contains(QStringLiteral("CrashReport: signal")), qPrintable(run.output));
        QVERIFY2(run.output.contains(QStringLiteral(") in %1\n").arg(function)), qPrintable(run.output));
    }

private:
    test_process_guards::ProbeRun m_threadProbes;
};

QIV_TEST_CLASS(TestProcessGuards)
#include "tst_test_process_guards.moc"
