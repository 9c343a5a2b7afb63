#include "support/test_registry.h"
#include "support/till_process.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The till run by hand, outside the test environment's sanitizer settings.
class TestTillExit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A sanitizer build of the till ends without a leak report of its own:
    // Qt and the keychain's D-Bus probe keep allocations until the process ends.
    void sanitizerBuildEndsWithoutALeakReport()
    {
#if !defined(__SANITIZE_ADDRESS__)
        QSKIP("not a sanitizer build");
#endif
        const QString binary = QCoreApplication::applicationDirPath() + "/../bin/qivpos";
        if (!QFileInfo::exists(binary))
            QSKIP("qivpos is not built in this folder");
        QTemporaryDir home;
        TillProcess run(home.path());
        // Only the sanitizer's list of its settings, to see what the till itself chose.
        run.environment().insert("ASAN_OPTIONS", "help=1");
        run.environment().remove("LSAN_OPTIONS");
        run.environment().insert("QT_LOGGING_RULES", "qiv.debug=true");
        QVERIFY(run.start(binary));
        QByteArray output;
        QVERIFY2(run.terminateOnceStarted(output), output.constData());
        const QProcess &till = run.process();
        const QByteArray leakFlag = output.mid(output.indexOf("\tdetect_leaks\n"), 120);
        QVERIFY2(leakFlag.contains("(Current Value: false)"), leakFlag.constData());
        QVERIFY2(!output.contains("LeakSanitizer"), output.constData());
        QCOMPARE(till.exitStatus(), QProcess::NormalExit);
        QVERIFY2(till.exitCode() == 0, output.constData());
    }
};

QIV_TEST_CLASS(TestTillExit)
#include "tst_till_exit.moc"
