/*
 * Covers the way from a typed port and the machine's addresses to a sorted list of hosts that
 * answer. The address source given to the scan yields a /24 prefix, the scan tries one port on
 * hosts under it, and the answers are sorted by last number. Real listeners on loopback stand in
 * for printers, and QCoro::waitFor runs the event loop until a scan or a single reachability check
 * is done.
 */
#include "printing/lan_printer_scan.h"
#include "printing/printer_port.h"
#include "support/fake_lan_printer.h"
#include "support/test_registry.h"

#include <QCoroTask>
#include <QTest>

using namespace std::chrono_literals;

// The scan stays on loopback addresses here: the address source is the seam.
class TestLanPrinterScan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void portFieldOutsideTheRangeIsTheDefault_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("port");
        // A whole number from 1 to 65535 is taken, with spaces around it ignored; the other rows
        // fall back to 9100.
        QTest::newRow("a number") << "9101" << 9101;
        QTest::newRow("spaces around") << " 515 " << 515;
        QTest::newRow("letters") << "abc" << 9100;
        QTest::newRow("empty") << "" << 9100;
        QTest::newRow("zero") << "0" << 9100;
        QTest::newRow("negative") << "-1" << 9100;
        QTest::newRow("highest") << "65535" << 65535;
        QTest::newRow("above the highest") << "65536" << 9100;
        QTest::newRow("a fraction") << "91.5" << 9100;
    }
    void portFieldOutsideTheRangeIsTheDefault()
    {
        QFETCH(QString, field);
        QFETCH(int, port);
        QCOMPARE(PrinterPort::parse(field), port);
    }

    void subnetIsTakenFromTheFirstUsableIpv4Address()
    {
        const QList<QHostAddress> addresses { QHostAddress(QStringLiteral("2001:db8::5")),
            QHostAddress(QStringLiteral("10.0.0.15")), QHostAddress(QStringLiteral("192.168.1.37")) };
        QCOMPARE(LanPrinterScan::subnetPrefix(addresses), std::optional<QString>(QStringLiteral("10.0.0.")));
        QCOMPARE(LanPrinterScan::subnetPrefix({ QHostAddress(QStringLiteral("2001:db8::1")) }), std::nullopt);
        // The machine's own list never offers loopback or link-local addresses.
        const QList<QHostAddress> own = LanPrinterScan::systemAddresses();
        // What is in the list depends on the machine running the test; an empty one passes.
        for (const QHostAddress &address : own)
            QVERIFY2(!address.isLoopback() && !address.isLinkLocal(), qPrintable(address.toString()));
    }

    void foundHostsSortByTheirLastNumber()
    {
        // As text, "120" would come before "15" and "9". An address whose last part is no number
        // goes to the front and is not dropped.
        QCOMPARE(LanPrinterScan::sortedByLastNumber({ "10.0.0.120", "10.0.0.9", "10.0.0.x", "10.0.0.15" }),
            QStringList({ "10.0.0.x", "10.0.0.9", "10.0.0.15", "10.0.0.120" }));
    }

    // A /24 of its own: on 127.0.0.0/24 another test's listener on
    // 127.0.0.1 with the same port number would answer the scan.
    void scanListsEveryAnsweringHostInNumericOrder()
    {
        // The higher address starts first and gets its port from the system; the lower one then
        // takes the same port, since a scan tries one port on many hosts. Starting them in this
        // order also keeps start order from passing for sorted order.
        FakeLanPrinter high;
        QVERIFY(high.start(QHostAddress(QStringLiteral("127.61.18.120"))));
        FakeLanPrinter low;
        QVERIFY(low.start(QHostAddress(QStringLiteral("127.61.18.9")), high.port()));

        // Nothing listens on .37 itself: it only supplies the prefix 127.61.18.
        const LanPrinterScan scan([] { return QList<QHostAddress> { QHostAddress(QStringLiteral("127.61.18.37")) }; });
        const QStringList found = QCoro::waitFor(scan.scan(high.port()));
        QCOMPARE(found, QStringList({ "127.61.18.9", "127.61.18.120" }));
    }

    void scanWithoutIpv4AddressFindsNothing()
    {
        const LanPrinterScan scan([] { return QList<QHostAddress> { QHostAddress(QStringLiteral("::1")) }; });
        QVERIFY(QCoro::waitFor(scan.scan(9100)).isEmpty());
    }

    void reachableAnswersForOneHost()
    {
        FakeLanPrinter printer;
        QVERIFY(printer.start());
        // The spaces around the host are deliberate: a typed address must work untrimmed.
        QVERIFY(QCoro::waitFor(LanPrinterScan::reachable(QStringLiteral(" 127.0.0.1 "), printer.port(), 3s)));
        printer.refuseConnections();
        // Same host and port as before, so only the refusal can change the answer. An empty host
        // is plainly unreachable.
        QVERIFY(!QCoro::waitFor(LanPrinterScan::reachable(QStringLiteral("127.0.0.1"), printer.port(), 3s)));
        QVERIFY(!QCoro::waitFor(LanPrinterScan::reachable(QString(), printer.port(), 3s)));
    }
};

QIV_TEST_CLASS(TestLanPrinterScan)
#include "tst_lan_printer_scan.moc"
