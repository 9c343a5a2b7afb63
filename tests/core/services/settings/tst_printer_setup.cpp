/*
 * Checks the rules behind setting up printers: how category chips combine, what a new LAN or USB
 * printer record holds, who may change charges, and the short texts shown beside them. Input goes
 * in as a dialog would deliver it, as untrimmed text and a port typed by hand, and the resulting
 * record is compared field by field. The functions are called directly, so nothing is stored and
 * no printer is contacted.
 */
#include "services/settings/printer_setup.h"
#include "support/test_registry.h"

#include <QTest>

class TestPrinterSetup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void categoryChipsCombine_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QStringList>("after");
        // "Semua" stands for all categories, so it never shares the list with a category name.
        const QStringList all { "Semua" };
        QTest::newRow("a name replaces Semua") << all << "Minuman" << true << QStringList { "Minuman" };
        // Removing the last name must not leave the list empty: { "Minuman" } without "Minuman"
        // becomes { "Semua" }.
        QTest::newRow("the last name falls back to Semua") << QStringList { "Minuman" } << "Minuman" << false << all;
        // The fallback does not apply to "Semua" itself; taking it away does leave an empty list.
        QTest::newRow("deselecting Semua empties") << all << "Semua" << false << QStringList();
        QTest::newRow("selecting Semua stands alone") << QStringList { "Minuman", "Makanan" } << "Semua" << true << all;
        // A new name goes to the end, and QCOMPARE on string lists checks order as well as
        // content.
        QTest::newRow("a second name adds")
            << QStringList { "Minuman" } << "Makanan" << true << QStringList { "Minuman", "Makanan" };
        QTest::newRow("one of two names goes")
            << QStringList { "Minuman", "Makanan" } << "Minuman" << false << QStringList { "Makanan" };
        QTest::newRow("a name on an empty list") << QStringList() << "Makanan" << true << QStringList { "Makanan" };
    }
    void categoryChipsCombine()
    {
        QFETCH(QStringList, before);
        QFETCH(QString, chip);
        QFETCH(bool, selected);
        QFETCH(QStringList, after);
        QCOMPARE(PrinterSetup::toggleCategory(before, chip, selected), after);
    }

    void lanPrinterTakesTheDialogsFields_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<int>("storedPort");
        // A name of blanks counts as none after trimming, so one is made from the role as given:
        // "dapur Printer". The suggestion checked in smallTexts puts the role in capitals instead.
        QTest::newRow("blank name, role dapur") << "dapur"
                                                << "   "
                                                << "9100"
                                                << "dapur Printer" << 9100;
        // The name loses its outer blanks, and a port that is no number is replaced by 9100 rather
        // than rejected.
        QTest::newRow("named, port not a number") << "kasir"
                                                  << " Depan "
                                                  << "abc"
                                                  << "Depan" << 9100;
        // Ports end at 65535, so 70000 is a readable number but not a usable port and also becomes
        // 9100.
        QTest::newRow("port out of range") << "bar"
                                           << "Bar"
                                           << "70000"
                                           << "Bar" << 9100;
        // Proves that a valid port is kept; the other rows would all pass if 9100 were simply
        // fixed.
        QTest::newRow("own port") << "bar"
                                  << "Bar"
                                  << "9101"
                                  << "Bar" << 9101;
    }
    void lanPrinterTakesTheDialogsFields()
    {
        QFETCH(QString, role);
        QFETCH(QString, name);
        QFETCH(QString, port);
        QFETCH(QString, storedName);
        QFETCH(int, storedPort);
        // The address is passed with blanks around it to show that it is trimmed like the name.
        const PrinterConfig printer = PrinterSetup::newLanPrinter("p1", role, name, " 10.0.0.9 ", port, true);
        QCOMPARE(printer.name, storedName);
        QCOMPARE(printer.port, storedPort);
        QCOMPARE(printer.ipAddress, std::optional<QString>("10.0.0.9"));
        QCOMPARE(printer.type, QStringLiteral("lan"));
        // A new printer starts with all categories, the same "Semua" that the chips treat as
        // exclusive.
        QCOMPARE(printer.kategoriProduk, QStringList { "Semua" });
        // The two automatic prints exclude each other: the "kasir" role prints payments, and the
        // other roles in the table print orders.
        QCOMPARE(printer.autoPrintPayment, role == "kasir");
        QCOMPARE(printer.autoPrintOrder, role != "kasir");
        QVERIFY(printer.hasCutter);
    }

    void usbPrinterIsNamedBySpooler()
    {
        // One spooler name fills two fields: it is the printer's name and also sits in macAddress,
        // from which addressText shows it. There is no IP address, yet the port still holds 9100.
        const PrinterConfig printer = PrinterSetup::newUsbPrinter("p2", "dapur", "EPSON_TM");
        QCOMPARE(printer.name, QStringLiteral("EPSON_TM"));
        QCOMPARE(printer.macAddress, std::optional<QString>("EPSON_TM"));
        QCOMPARE(printer.ipAddress, std::nullopt);
        QCOMPARE(printer.port, 9100);
        QVERIFY(!printer.hasCutter);
        QCOMPARE(PrinterSetup::addressText(printer), QStringLiteral("EPSON_TM"));
    }

    void chargesAreForOwnersAndManagers_data()
    {
        // An empty role stands for nobody signed in.
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("may");
        QTest::newRow("owner") << "owner" << true;
        QTest::newRow("manager") << "manager" << true;
        // "admin" is refused here, so the right belongs to two named roles and does not follow
        // from any wider rank.
        QTest::newRow("admin") << "admin" << false;
        QTest::newRow("cashier") << "kasir" << false;
        QTest::newRow("nobody") << "" << false;
    }
    void chargesAreForOwnersAndManagers()
    {
        QFETCH(QString, role);
        QFETCH(bool, may);
        // The table column holds a plain string, so the empty role is turned into an absent one
        // here before the call.
        QCOMPARE(PrinterSetup::mayChangeCharges(role.isEmpty() ? std::nullopt : std::optional<QString>(role)), may);
    }

    void smallTexts()
    {
        // The rate is a fraction, shown as a percentage: 0.1 reads "10%".
        QCOMPARE(PrinterSetup::taxLabel("PPN", 0.1), QStringLiteral("PPN 10%"));
        QCOMPARE(PrinterSetup::taxLabel("Pajak", 0.11), QStringLiteral("Pajak 11%"));
        QCOMPARE(PrinterSetup::printerSummary(3, 2), QStringLiteral("3 printer dikonfigurasi · 2 terhubung"));
        QCOMPARE(PrinterSetup::delayCaption(0), QStringLiteral("Tanpa jeda"));
        QCOMPARE(PrinterSetup::delayCaption(30), QStringLiteral("30 dtk"));
        QCOMPARE(PrinterSetup::suggestedLanName("label"), QStringLiteral("LABEL Printer"));
        // The first delay wins when present, then the second, and with neither the result is 0. So
        // 2 with 5 gives 2, and nothing with 5 gives 5.
        QCOMPARE(PrinterSetup::printDelay(std::nullopt, 5), 5);
        QCOMPARE(PrinterSetup::printDelay(2, 5), 2);
        QCOMPARE(PrinterSetup::printDelay(std::nullopt, std::nullopt), 0);
    }
};

QIV_TEST_CLASS(TestPrinterSetup)
#include "tst_printer_setup.moc"
