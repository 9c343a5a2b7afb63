/*
 * Checks how a typed quantity becomes a number, or nothing when any part of the text does not fit.
 * A point and a comma both mark decimals and neither groups thousands. parseWhole() is stricter
 * and also refuses a fraction that is not zero.
 */
#include "support/test_registry.h"
#include "utils/quantity_input.h"

#include <QTest>

class TestQuantityInput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsAQuantityOrNothing_data()
    {
        QTest::addColumn<QString>("text");
        // An empty optional means refused, which keeps bad text apart from a real zero.
        QTest::addColumn<std::optional<double>>("quantity");
        QTest::newRow("whole") << "20" << std::optional(20.0);
        QTest::newRow("decimal point") << "0.02" << std::optional(0.02);
        QTest::newRow("decimal comma") << "0,02" << std::optional(0.02);
        QTest::newRow("a point is never grouping") << "1.500" << std::optional(1.5);
        QTest::newRow("blanks around") << " 1.5 " << std::optional(1.5);
        QTest::newRow("no whole digits") << ",5" << std::optional(0.5);
        QTest::newRow("no fraction digits") << "15." << std::optional(15.0);
        QTest::newRow("plus sign") << "+3" << std::optional(3.0);
        QTest::newRow("sign kept") << "-1" << std::optional(-1.0);
        QTest::newRow("minus zero is zero") << "-0" << std::optional(0.0);
        QTest::newRow("fifteen digits") << "999999999999999" << std::optional(999999999999999.0);
        QTest::newRow("empty") << "" << std::optional<double>();
        QTest::newRow("a separator alone") << "," << std::optional<double>();
        // Reading must not stop at the first bad character, or this would pass as 2.
        QTest::newRow("letter O for a zero") << "2O" << std::optional<double>();
        QTest::newRow("letters") << "abc" << std::optional<double>();
        QTest::newRow("exponent") << "1e3" << std::optional<double>();
        QTest::newRow("hex") << "0x10" << std::optional<double>();
        QTest::newRow("infinity") << "inf" << std::optional<double>();
        QTest::newRow("two separators") << "1.2.3" << std::optional<double>();
        QTest::newRow("English grouping") << "1,500.5" << std::optional<double>();
        QTest::newRow("inner blank") << "15 000" << std::optional<double>();
        // The limit is on digits, not on what a double can hold: this value is still below 2^53
        // and would be exact.
        QTest::newRow("sixteen digits") << "1000000000000000" << std::optional<double>();
    }
    void readsAQuantityOrNothing()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<double>, quantity);
        QCOMPARE(QuantityInput::parse(text), quantity);
    }

    void wholeQuantities()
    {
        QCOMPARE(QuantityInput::parseWhole(QStringLiteral("12")), std::optional<qint64>(12));
        // A fraction of zero still counts as whole, whereas 12.5 below is refused instead of
        // rounded.
        QCOMPARE(QuantityInput::parseWhole(QStringLiteral("12,0")), std::optional<qint64>(12));
        QCOMPARE(QuantityInput::parseWhole(QStringLiteral("-3")), std::optional<qint64>(-3));
        QVERIFY(!QuantityInput::parseWhole(QStringLiteral("12.5")));
        QVERIFY(!QuantityInput::parseWhole(QStringLiteral("1e3")));
    }
};

QIV_TEST_CLASS(TestQuantityInput)
#include "tst_quantity_input.moc"
