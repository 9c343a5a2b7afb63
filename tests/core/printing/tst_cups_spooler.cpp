/*
 * Checks that a print job reaches CUPS whole or is cancelled. The first test needs no printer: it
 * hands sendDocument() scripted steps that fail at a chosen point, then compares the order of
 * calls and the reported error. The second sends real bytes through a prepared queue and compares
 * the captured file with what was sent; it skips itself where that queue is not set up.
 */
#include "printing/cups_job_steps.h"
#include "printing/cups_spooler_backend.h"
#include "printing/windows_printer_connection.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <QCoroTask>

namespace {

// Job steps that fail where a test says and note each call.
class ScriptedJobSteps : public CupsJobSteps
{
public:
    // Left empty it matches no step name, so every step succeeds.
    QString failAt;
    QStringList calls;

    bool startDocument() override { return step(QStringLiteral("start")); }
    bool write(const QByteArray &) override { return step(QStringLiteral("write")); }
    Result<void> finishDocument() override
    {
        if (step(QStringLiteral("finish")))
            return Result<void>::success();
        // The text names the step, as lastError() does for the others, because the test looks for
        // failAt in the error message.
        return Result<void>::failure(QStringLiteral("finish refused"), 1030);
    }
    void cancelJob() override { calls.append(QStringLiteral("cancel")); }
    QString lastError() const override { return QStringLiteral("gagal di ") + failAt; }

private:
    bool step(const QString &name)
    {
        // Noted before the outcome is decided, so a failing step appears in calls too.
        calls.append(name);
        return name != failAt;
    }
};

} // namespace

class TestCupsSpooler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A document the spooler did not take whole is finished (no half-open
    // request) and its job cancelled, so a cut ticket never prints.
    void failedStepCancelsTheJob_data()
    {
        QTest::addColumn<QString>("failAt");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("all taken") << "" << QByteArray("\x1b@struk") << QStringList { "start", "write", "finish" }
                                   << true;
        // With no bytes there is no write at all, yet the job is still started, finished and
        // accepted.
        QTest::newRow("empty document") << "" << QByteArray() << QStringList { "start", "finish" } << true;
        // No document was opened, so finish is left out, but the job itself must still be
        // cancelled.
        QTest::newRow("document refused")
            << "start" << QByteArray("\x1b@struk") << QStringList { "start", "cancel" } << false;
        // Finish comes before cancel even after a failed write, and the error must still name the
        // write.
        QTest::newRow("write fails") << "write" << QByteArray("\x1b@struk")
                                     << QStringList { "start", "write", "finish", "cancel" } << false;
        QTest::newRow("finish refused") << "finish" << QByteArray("\x1b@struk")
                                        << QStringList { "start", "write", "finish", "cancel" } << false;
    }
    void failedStepCancelsTheJob()
    {
        QFETCH(QString, failAt);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, calls);
        QFETCH(bool, accepted);
        ScriptedJobSteps steps;
        steps.failAt = failAt;
        const Result<void> sent = CupsSpoolerBackend::sendDocument(steps, bytes);
        QCOMPARE(steps.calls, calls);
        QCOMPARE(sent.isOk(), accepted);
        if (!accepted)
            QVERIFY2(sent.errorMessage().contains(failAt), qPrintable(sent.errorMessage()));
    }

    // Runs only on a machine prepared with a raw CUPS queue "PosTest" whose
    // capture backend writes each job to QIV_CUPS_CAPTURE_DIR/<job>.bin.
    void rawJobArrivesUnchanged()
    {
        const QString captureDir = qEnvironmentVariable("QIV_CUPS_CAPTURE_DIR");
        if (captureDir.isEmpty())
            QSKIP("QIV_CUPS_CAPTURE_DIR not set: no capture queue prepared");
        CupsSpoolerBackend cups;
        if (!cups.listPrinterNames().contains(QStringLiteral("PosTest")))
            QSKIP("no running cupsd with the queue PosTest");

        // Captures from earlier runs may lie here; this list is what singles out the new file
        // below.
        const QStringList before = QDir(captureDir).entryList({ QStringLiteral("*.bin") });
        // Holds each byte value from 0 to 255 once, so a text conversion or a cut at a zero byte
        // on the way would show. With the two bytes put in front, the job is 258 bytes.
        QByteArray job;
        for (int i = 0; i < 256; ++i)
            job.append(char(i));
        job.prepend(QByteArray::fromHex("1b40"));
        WindowsPrinterConnection::setBackendForTesting(nullptr);
        WindowsPrinterConnection printer(QStringLiteral("PosTest"));
        QVERIFY(QCoro::waitFor(printer.connect()));
        QVERIFY(QCoro::waitFor(printer.printBytes(job)));
        // The capture file is written by another process after printBytes() has returned, hence
        // the wait of up to 5 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(QDir(captureDir).entryList({ QStringLiteral("*.bin") }).size() > before.size(), 5000);
        QStringList after = QDir(captureDir).entryList({ QStringLiteral("*.bin") });
        for (const QString &old : before)
            after.removeAll(old);
        QFile file(QDir(captureDir).filePath(after.value(0)));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), job);

        // An unknown queue must be reported as a failure both when probed and when written to.
        QVERIFY(!cups.openAndClose(QStringLiteral("NoSuchQueue")));
        QVERIFY(!cups.writeRaw(QStringLiteral("NoSuchQueue"), job).isOk());
    }
};

QIV_TEST_CLASS(TestCupsSpooler)
#include "tst_cups_spooler.moc"
