/*
 * Checks the closing screen's rules on plain values, with no store or widget: the label and rupiah
 * text of a cash difference, the amount taken from typed text, and the cut of a product list into
 * the lines shown and a count of the rest.
 */
#include "services/shifts/closing_screen_rules.h"
#include "support/test_registry.h"

#include <QTest>

class TestClosingScreenRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void difference_data()
    {
        QTest::addColumn<double>("difference");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("text");
        QTest::newRow("over") << 5000.0 << "Selisih (Lebih)"
                              << "+Rp 5.000";
        // The minus stands after "Rp", while the plus of a surplus stands before it.
        QTest::newRow("short") << -5000.0 << "Selisih (Kurang)"
                               << "Rp -5.000";
        QTest::newRow("even") << 0.0 << "Selisih"
                              << "Rp 0";
        // Half a rupiah rounds up to 1, so the text agrees with the label that there is a surplus.
        QTest::newRow("half a rupiah over") << 0.5 << "Selisih (Lebih)"
                                            << "+Rp 1";
    }
    void difference()
    {
        QFETCH(double, difference);
        QFETCH(QString, label);
        QFETCH(QString, text);
        QCOMPARE(ClosingScreenRules::differenceLabel(difference), label);
        QCOMPARE(ClosingScreenRules::differenceText(difference), text);
    }

    void countedAmount_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("amount");
        QTest::newRow("digits") << "685000" << 685000.0;
        QTest::newRow("nothing typed") << "" << 0.0;
        // The text counts as a whole or not at all: "12a" gives 0, not 12.
        QTest::newRow("not a number") << "12a" << 0.0;
        QTest::newRow("leading zeros") << "007" << 7.0;
    }
    void countedAmount()
    {
        QFETCH(QString, typed);
        QFETCH(double, amount);
        QCOMPARE(ClosingScreenRules::countedAmount(typed), amount);
    }

    // Ten product lines, then one line for the rest.
    void productLines()
    {
        QList<ClosingFigures::Product> products;
        for (int i = 0; i < 11; ++i)
            products.append({ QStringLiteral("P%1").arg(i), 11 - i, 0, {} });
        // The first ten are kept in the order given, so P9 is the last one shown and P10 is the
        // one counted as more.
        QCOMPARE(ClosingScreenRules::shownProducts(products).size(), 10);
        QCOMPARE(ClosingScreenRules::shownProducts(products).last().name, QStringLiteral("P9"));
        QCOMPARE(ClosingScreenRules::moreProducts(products), 1);
        // Exactly ten products is the edge where nothing is left over.
        products.removeLast();
        QCOMPARE(ClosingScreenRules::moreProducts(products), 0);
    }
};

QIV_TEST_CLASS(TestClosingScreenRules)
#include "tst_closing_screen_rules.moc"
