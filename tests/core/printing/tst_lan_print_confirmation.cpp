#include "printing/lan_printer_connection.h"
#include "support/fake_lan_printer.h"
#include "support/log_capture.h"
#include "support/resetting_lan_printer.h"
#include "support/test_registry.h"

#include <QCoroTask>
#include <QTest>

using namespace std::chrono_literals;

// A ticket counts as printed only when the printer did not drop it: the
// kernel taking the bytes is not enough.
class TestLanPrintConfirmation : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void printerThatResetsMidJobFails_data()
    {
        QTest::addColumn<int>("takeBytes");
        QTest::addColumn<int>("jobBytes");
        QTest::newRow("reset after 16 bytes of a ticket") << 16 << 4096;
        QTest::newRow("reset after most of a ticket") << 4000 << 4096;
        QTest::newRow("reset after one byte") << 1 << 200;
    }
    void printerThatResetsMidJobFails()
    {
        QFETCH(int, takeBytes);
        QFETCH(int, jobBytes);
        ResettingLanPrinter printer(takeBytes);
        QVERIFY(printer.start());
        LanPrinterConnection lan(QStringLiteral("127.0.0.1"), printer.port(), QStringLiteral("Dapur"));
        lan.setCloseWait(60s); // only the reset may end the wait
        LogCapture log;
        QVERIFY(!QCoro::waitFor(lan.printBytes(QByteArray(jobBytes, 'x'))));
        QCOMPARE(printer.resets(), 1);
        QCOMPARE(printer.received().size(), takeBytes);
        QVERIFY2(log.contains(QStringLiteral("[LAN:Dapur] Print error: ")), qPrintable(log.lines().join('\n')));
        QVERIFY(!log.contains(QStringLiteral("[LAN:Dapur] Printed")));
    }

    // The printer's own close after the job, or silence until the bound,
    // is a printed ticket as before.
    void printerThatClosesOrStaysOpenPrints()
    {
        FakeLanPrinter closing;
        QVERIFY(closing.start());
        LanPrinterConnection lan(QStringLiteral("127.0.0.1"), closing.port(), QStringLiteral("Kasir"));
        lan.setCloseWait(60s); // the printer's close ends the wait
        QVERIFY(QCoro::waitFor(lan.printBytes(QByteArray::fromHex("1b40") + "Struk")));
        QTRY_COMPARE(closing.jobs().size(), 1);
        QCOMPARE(closing.jobs().first(), QByteArray::fromHex("1b40") + "Struk");

        ResettingLanPrinter open(-1);
        QVERIFY(open.start());
        LanPrinterConnection quiet(QStringLiteral("127.0.0.1"), open.port(), QStringLiteral("Bar"));
        quiet.setCloseWait(50ms);
        QVERIFY(QCoro::waitFor(quiet.printBytes(QByteArray(4096, 'y'))));
        QTRY_COMPARE(open.received().size(), 4096);
    }
};

QIV_TEST_CLASS(TestLanPrintConfirmation)
#include "tst_lan_print_confirmation.moc"
