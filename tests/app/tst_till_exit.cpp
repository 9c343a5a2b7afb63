#include "support/test_registry.h"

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
        QProcess till;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Only the sanitizer's list of its settings, to see what the till itself chose.
        env.insert("ASAN_OPTIONS", "help=1");
        env.remove("LSAN_OPTIONS");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("HOME", home.path());
        env.insert("XDG_DATA_HOME", home.filePath("data"));
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        env.insert("QT_LOGGING_RULES", "qiv.debug=true");
        till.setProcessEnvironment(env);
        till.setProcessChannelMode(QProcess::MergedChannels);
        till.start(binary, { "--windowed" });
        QVERIFY(till.waitForStarted());
        QByteArray output;
        QTRY_VERIFY_WITH_TIMEOUT((output += till.readAll()).contains("[Startup] Font scale"), 30000);
        till.terminate();
        QVERIFY(till.waitForFinished(20000));
        output += till.readAll();
        const QByteArray leakFlag = output.mid(output.indexOf("\tdetect_leaks\n"), 120);
        QVERIFY2(leakFlag.contains("(Current Value: false)"), leakFlag.constData());
        QVERIFY2(!output.contains("LeakSanitizer"), output.constData());
        QCOMPARE(till.exitStatus(), QProcess::NormalExit);
        QVERIFY2(till.exitCode() == 0, output.constData());
    }
};

QIV_TEST_CLASS(TestTillExit)
#include "tst_till_exit.moc"
