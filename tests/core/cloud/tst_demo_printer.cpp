#include "config/preferences.h"
#include "printing/multi_printer_manager.h"
#include "printing/outlet_info.h"
#include "store/database/local_database.h"
#include "support/cloud_fixture.h"
#include "support/demo_printer.h"
#include "support/sample_outlet_cloud.h"
#include "support/test_registry.h"
#include "support/till_profile.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Literal bytes, embedded zero bytes included.
template <std::size_t N> QByteArray demoBytes(const char (&text)[N])
{
    // N counts the literal's closing zero, so N - 1 drops it. The explicit length keeps zero bytes
    // inside the text, such as the one that turns bold off; without it the array would end there.
    return QByteArray(text, qsizetype(N - 1));
}

} // namespace

class TestDemoPrinter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void renderTicket_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain lines") << demoBytes("Kopi Susu\nRp 18.000\n") << "Kopi Susu\nRp 18.000\n";
        QTest::newRow("init, centre, bold")
            << demoBytes("\x1b@\x1b\x61\x01\x1b\x45\x01TOKO\x1b\x45\x00\n") << "[init][center][bold]TOKO[/bold]\n";
        // The parameter may be the digit '2' as well as the byte 2. The literals are split because
        // a hex escape takes in each hex digit after it: "\x612" would be a single escape.
        QTest::newRow("alignment as digits") << demoBytes("\x1b\x61"
                                                          "2R\x1b\x61"
                                                          "0L")
                                             << "[right]R[left]L";
        QTest::newRow("double size") << demoBytes("\x1d!\x11"
                                                  "BESAR\x1d!\x00\n")
                                     << "[size 11]BESAR[/size]\n";
        QTest::newRow("feed and cut") << demoBytes("\x1b\x64\x03\x1dV0") << "[feed 3][cut]\n";
        QTest::newRow("drawer kick") << demoBytes("\x1bp030") << "[drawer]";
        // The header gives a width of 2 bytes and a height of 3 rows: 2 x 8 = 16 dots by 3, with 2
        // x 3 = 6 data bytes. So "abcdef" is skipped and "OK" is text again.
        QTest::newRow("raster image skipped") << demoBytes("\x1dv0\x00\x02\x00\x03\x00"
                                                           "abcdefOK")
                                              << "[image 16x3]OK";
        QTest::newRow("latin-1 text") << demoBytes("Caf\xe9") << "Caf\u00e9";
        // An unknown command shows its letter alone; its parameter follows as a plain control
        // byte.
        QTest::newRow("unknown commands") << demoBytes("\x1b"
                                                       "t\x07"
                                                       "x")
                                          << "[ESC t][0x07]x";
        // An ESC with nothing after it is shown as a byte.
        QTest::newRow("cut off at the end") << demoBytes("A\x1b") << "A[0x1b]";
    }
    void renderTicket()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(DemoPrinter::renderTicket(bytes), text);
    }

    // The demo's way in: the printer is added to a fresh profile through the
    // printer manager, the till prints on it, and the stand-in lists the
    // ticket as text.
    void profilePrinterPrintsToStandIn()
    {
        DemoPrinter printer;
        // Port 0 lets the system pick a free port; printer.port() below gives the one it chose.
        QVERIFY(printer.start(0));
        QTemporaryDir home;
        PrinterConfig kasir;
        kasir.id = QStringLiteral("standin-kasir");
        kasir.name = QStringLiteral("KASIR Printer Demo");
        kasir.type = QStringLiteral("lan");
        kasir.ipAddress = QStringLiteral("127.0.0.1");
        kasir.port = printer.port();
        kasir.role = QStringLiteral("kasir");
        kasir.autoPrintOrder = false;
        kasir.autoPrintPayment = true;
        const TillProfile profile(home.path());
        QVERIFY(profile.presetPrinter(kasir));

        Preferences preferences(profile.preferencesFile());
        LocalDatabase database(profile.dataFolder() + QStringLiteral("/qiv_pos.db"));
        OutletInfo outlet(database, preferences);
        MultiPrinterManager printers(database, preferences, outlet);
        // Intervals of an hour keep the reconnect and queue timers from firing during the test.
        printers.setReconnectInterval(1h);
        printers.setQueueInterval(1h);
        QVERIFY(QCoro::waitFor(printers.initialize()).isOk());
        QCOMPARE(printers.allPrinters(), QList<PrinterConfig> { kasir });
        QVERIFY(printers.getPrintersByRole(QStringLiteral("kasir")).size() == 1);

        QSignalSpy received(&printer, &DemoPrinter::ticketReceived);
        QVERIFY(QCoro::waitFor(printers.testPrint(kasir.id)));
        // wait() sees only signals that come after it is called. The ticket may have arrived
        // during testPrint, so a filled spy counts as well.
        QVERIFY(received.wait(10000) || !received.isEmpty());
        QCOMPARE(printer.tickets().size(), 1);

        CloudFixture fixture;
        QVERIFY(fixture.isReady());
        Result<OrderedJson> sample = SampleOutletCloud::readSample(SampleOutletCloud::sourceSamplePath());
        QVERIFY(sample.isOk());
        SampleOutletCloud standIn(fixture.cloud(), std::move(sample).value());
        QVERIFY(standIn.open(fixture.path(QStringLiteral("uploads.db"))).isOk());
        // The page is rendered when it is asked for. The lambda holds a reference, which stays
        // valid because printer is declared before standIn and so is destroyed after it.
        standIn.setPrintsPage([&printer] { return printer.renderAll(); });
        QNetworkAccessManager network;
        // Declared after network, so the reply is deleted first and its parent does not delete it
        // again.
        std::unique_ptr<QNetworkReply> reply(network.get(
            QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/_standin/prints").arg(fixture.cloud().port())))));
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(
            reply->header(QNetworkRequest::ContentTypeHeader).toString(), QStringLiteral("text/plain; charset=utf-8"));
        const QString page = QString::fromUtf8(reply->readAll());
        QVERIFY2(page.startsWith(QLatin1String("===== ticket 1, ")), qPrintable(page));
        QVERIFY2(page.contains(QLatin1String("[center]")), qPrintable(page));
        QVERIFY(page.contains(QLatin1String("TEST PRINT OK")));
        QVERIFY(page.contains(QLatin1String("Printer : KASIR Printer Demo")));
        QVERIFY(page.contains(QLatin1String("[cut]")));
    }
};

QIV_TEST_CLASS(TestDemoPrinter)
#include "tst_demo_printer.moc"
