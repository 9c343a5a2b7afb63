/*
 * Checks how typed rupiah amounts are read and how an amount is written back into its field. Each
 * _data slot fills a table and the slot of the same name runs once per row, so a new case is one
 * more row. The first table pairs a text with whether RupiahInput::parse reads it and as what
 * amount; the second pairs an amount with the exact text fieldText gives. Both tests also parse
 * the field's text again, since an amount that changed on its way through the field would be a
 * different price.
 */
#include "support/test_registry.h"
#include "utils/rupiah_input.h"

#include <QTest>

class TestRupiahInput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A row that must not be read carries 0.0 just to fill the column: the test returns before it
    // looks at the amount.
    void readsWhatAPersonMeans_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<double>("amount");
        QTest::newRow("thousands point") << "15.000" << true << 15000.0;
        QTest::newRow("millions") << "1.500.000" << true << 1500000.0;
        // A point before exactly three digits groups thousands, so this is 1500 and not one and a
        // half. Two digits ("12.50") or four ("12.1250") after a single point make it a decimal
        // point.
        QTest::newRow("one group") << "1.500" << true << 1500.0;
        QTest::newRow("grouped with cents") << "15.000,50" << true << 15000.5;
        QTest::newRow("currency") << "Rp 15.000" << true << 15000.0;
        QTest::newRow("currency with point, no blank") << "rp.15.000" << true << 15000.0;
        QTest::newRow("blanks around") << "  25000 " << true << 25000.0;
        QTest::newRow("plain") << "15000" << true << 15000.0;
        QTest::newRow("form's own text") << "15000.0" << true << 15000.0;
        QTest::newRow("decimal point") << "12.5" << true << 12.5;
        QTest::newRow("two decimals") << "12.50" << true << 12.5;
        QTest::newRow("decimal comma") << "12,5" << true << 12.5;
        QTest::newRow("four decimals") << "12.1250" << true << 12.125;
        QTest::newRow("zero") << "0" << true << 0.0;
        QTest::newRow("negative kept") << "-5" << true << -5.0;
        QTest::newRow("negative grouped") << "Rp -15.000" << true << -15000.0;
        QTest::newRow("fifteen digits") << "999999999999999" << true << 999999999999999.0;
        // At the ceiling: what rounds to the first sixteen-digit amount would
        // be shown as one, so only what stays below it is read.
        QTest::newRow("fifteen digits, fraction rounds down") << "999999999999999,4" << true << 999999999999999.4;
        // Near 1e15 a double steps by eighths: ",49" is read as exactly a half.
        QTest::newRow("fifteen digits, read as a half") << "999999999999999.49" << false << 0.0;
        // Rounds to 999999999999999, still fifteen digits, so it is read; the same half on top of
        // fifteen nines would round to 1e15.
        QTest::newRow("one below, half rounds up to nines") << "999999999999998,5" << true << 999999999999998.5;
        QTest::newRow("grouped, fraction rounds down") << "999.999.999.999.999,25" << true << 999999999999999.25;
        QTest::newRow("negative, fraction rounds down") << "-999999999999999,4" << true << -999999999999999.4;
        QTest::newRow("fraction rounds up to 1e15, comma") << "999999999999999,8" << false << 0.0;
        QTest::newRow("fraction of a half rounds up") << "999999999999999,5" << false << 0.0;
        QTest::newRow("fraction of a point") << "999999999999999.9" << false << 0.0;
        QTest::newRow("grouped, half rounds up") << "999.999.999.999.999,5" << false << 0.0;
        QTest::newRow("negative, half rounds up") << "Rp -999999999999999,5" << false << 0.0;
        // A comma marks decimals, but three digits after it could as well be English thousands, so
        // the text is refused instead of being read as 15 or 15000.
        QTest::newRow("comma before three digits") << "15,000" << false << 0.0;
        QTest::newRow("short group") << "1.50.000" << false << 0.0;
        QTest::newRow("long first group") << "15000.000" << false << 0.0;
        QTest::newRow("English grouping") << "1,500.50" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("blank") << "  " << false << 0.0;
        QTest::newRow("currency alone") << "Rp" << false << 0.0;
        QTest::newRow("letters") << "abc" << false << 0.0;
        QTest::newRow("inner blank") << "15 000" << false << 0.0;
        QTest::newRow("exponent") << "1e308" << false << 0.0;
        QTest::newRow("hex") << "0x10" << false << 0.0;
        QTest::newRow("infinity") << "inf" << false << 0.0;
        QTest::newRow("two signs") << "-Rp -5" << false << 0.0;
        QTest::newRow("trailing point") << "15." << false << 0.0;
        QTest::newRow("sixteen digits") << "1000000000000000" << false << 0.0;
        // Fifteen nines whose fraction rounds up to the first sixteen-digit amount.
        QTest::newRow("fraction rounds up to 1e15") << "999999999999999.99" << false << 0.0;
        QTest::newRow("grouped, fraction rounds up") << "999.999.999.999.999,9999" << false << 0.0;
        QTest::newRow("negative, fraction rounds up") << "-999999999999999.99" << false << 0.0;
    }
    void readsWhatAPersonMeans()
    {
        QFETCH(QString, text);
        QFETCH(bool, reads);
        QFETCH(double, amount);
        const std::optional<double> read = RupiahInput::parse(text);
        // A mismatch leaves the test here, so the value is not taken from an empty optional
        // further down.
        QCOMPARE(read.has_value(), reads);
        if (!reads)
            return;
        QCOMPARE(*read, amount);
        // What is read, its field shows in a form that reads back the same.
        QCOMPARE(RupiahInput::parse(RupiahInput::fieldText(*read)), read);
    }

    void fieldTextReadsBackToTheSameAmount_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 15000.0 << "15000.0";
        QTest::newRow("half") << 562.5 << "562.5";
        // Padded to four decimals on purpose: "12.125" would read back as the grouped amount
        // 12125.
        QTest::newRow("three decimals") << 12.125 << "12.1250";
        QTest::newRow("small") << 0.25 << "0.25";
    }
    void fieldTextReadsBackToTheSameAmount()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(RupiahInput::fieldText(amount), text);
        // A text that is not read gives -1, which no row holds, so it shows up as a mismatch.
        QCOMPARE(RupiahInput::parse(text).value_or(-1), amount);
    }
};

// The test class is declared in a .cpp file, so the code moc generates for it is included at the
// end.
QIV_TEST_CLASS(TestRupiahInput)
#include "tst_rupiah_input.moc"
