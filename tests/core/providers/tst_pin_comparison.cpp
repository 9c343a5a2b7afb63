/*
 * Runs PinComparison::matches() over a table of text pairs, with differing digits, unequal
 * lengths, an embedded NUL and empty strings, and compares each pair in both directions.
 */
#include "providers/pin_comparison.h"
#include "support/test_registry.h"

#include <QTest>

class TestPinComparison : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matches_data()
    {
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("match");
        QTest::newRow("equal") << QStringLiteral("1234") << QStringLiteral("1234") << true;
        QTest::newRow("last digit differs") << QStringLiteral("1235") << QStringLiteral("1234") << false;
        QTest::newRow("first digit differs") << QStringLiteral("0234") << QStringLiteral("1234") << false;
        // A prefix must not pass, nor a longer text that starts with the PIN.
        QTest::newRow("shorter") << QStringLiteral("123") << QStringLiteral("1234") << false;
        QTest::newRow("longer") << QStringLiteral("12345") << QStringLiteral("1234") << false;
        // Padding with NUL bytes must not make a shorter text equal.
        QTest::newRow("nul padded") << QStringLiteral("123") + QChar(u'\0') << QStringLiteral("123") << false;
        QTest::newRow("empty entered") << QString() << QStringLiteral("1234") << false;
        QTest::newRow("empty stored") << QStringLiteral("1234") << QString() << false;
        // Two empty texts are equal here: matches() only compares, and does not itself treat an
        // empty stored PIN as a refusal.
        QTest::newRow("both empty") << QString() << QString() << true;
        QTest::newRow("non-ascii") << QStringLiteral("12é4") << QStringLiteral("12é4") << true;
    }
    void matches()
    {
        QFETCH(QString, entered);
        QFETCH(QString, expected);
        QFETCH(bool, match);
        QCOMPARE(PinComparison::matches(entered, expected), match);
        // Swapping the arguments must give the same answer, so the row for 123 against 1234 also
        // covers a stored text shorter than the entered one.
        QCOMPARE(PinComparison::matches(expected, entered), match);
    }
};

QIV_TEST_CLASS(TestPinComparison)
#include "tst_pin_comparison.moc"
