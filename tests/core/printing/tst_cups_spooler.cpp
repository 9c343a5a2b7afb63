#include "printing/cups_spooler_backend.h"
#include "printing/windows_printer_connection.h"
#include "support/test_registry.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <QCoroTask>

// Runs only on a machine prepared with a raw CUPS queue "PosTest" whose
// capture backend writes each job to QIV_CUPS_CAPTURE_DIR/<job>.bin.
class TestCupsSpooler : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rawJobArrivesUnchanged()
    {
        const QString captureDir = qEnvironmentVariable("QIV_CUPS_CAPTURE_DIR");
        if (captureDir.isEmpty())
            QSKIP("QIV_CUPS_CAPTURE_DIR not set: no capture queue prepared");
        CupsSpoolerBackend cups;
        if (!cups.listPrinterNames().contains(QStringLiteral("PosTest")))
            QSKIP("no running cupsd with the queue PosTest");

        const QStringList before = QDir(captureDir).entryList({ QStringLiteral("*.bin") });
        QByteArray job;
        for (int i = 0; i < 256; ++i)
            job.append(char(i));
        job.prepend(QByteArray::fromHex("1b40"));
        WindowsPrinterConnection::setBackendForTesting(nullptr);
        WindowsPrinterConnection printer(QStringLiteral("PosTest"));
        QVERIFY(QCoro::waitFor(printer.connect()));
        QVERIFY(QCoro::waitFor(printer.printBytes(job)));
        QTRY_VERIFY_WITH_TIMEOUT(QDir(captureDir).entryList({ QStringLiteral("*.bin") }).size() > before.size(), 5000);
        QStringList after = QDir(captureDir).entryList({ QStringLiteral("*.bin") });
        for (const QString &old : before)
            after.removeAll(old);
        QFile file(QDir(captureDir).filePath(after.value(0)));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), job);

        QVERIFY(!cups.openAndClose(QStringLiteral("NoSuchQueue")));
        QVERIFY(!cups.writeRaw(QStringLiteral("NoSuchQueue"), job).isOk());
    }
};

QIV_TEST_CLASS(TestCupsSpooler)
#include "tst_cups_spooler.moc"
