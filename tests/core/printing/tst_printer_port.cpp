/*
 * Checks that PrinterPort::parse accepts whole numbers from 1 to 65535, with or without blanks
 * around them, and answers 9100 for the other inputs tried.
 */
#include "printing/printer_port.h"
#include "support/test_registry.h"

#include <QTest>

class TestPrinterPort : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("port");
        QTest::newRow("usual") << "9100" << 9100;
        QTest::newRow("other") << "515" << 515;
        QTest::newRow("lowest") << "1" << 1;
        QTest::newRow("highest") << "65535" << 65535;
        QTest::newRow("blanks around") << " 9101 " << 9101;
        // From here on the input is unusable, and the expected 9100 is the fallback.
        QTest::newRow("empty") << "" << 9100;
        QTest::newRow("letters") << "abc" << 9100;
        QTest::newRow("zero") << "0" << 9100;
        QTest::newRow("negative") << "-5" << 9100;
        QTest::newRow("too high") << "65536" << 9100;
        // Does not fit a 32-bit int, so the conversion itself fails before any range check.
        QTest::newRow("beyond int") << "99999999999" << 9100;
        QTest::newRow("trailing text") << "9100a" << 9100;
        QTest::newRow("decimal") << "91.5" << 9100;
    }
    void parse()
    {
        QFETCH(QString, typed);
        QFETCH(int, port);
        QCOMPARE(PrinterPort::parse(typed), port);
    }
};

QIV_TEST_CLASS(TestPrinterPort)
#include "tst_printer_port.moc"
