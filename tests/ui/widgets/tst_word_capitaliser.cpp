/*
 * Types into a QLineEdit with WordCapitaliser attached and checks that the first letter of a word
 * is raised as it is typed, while text given through setText() stays as it is. Key clicks stand in
 * for the user, and both text and cursor are compared.
 */
#include "support/test_registry.h"
#include "ui/widgets/word_capitaliser.h"

#include <QLineEdit>
#include <QTest>

class TestWordCapitaliser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void capitalisesEachWordAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("one word") << "budi"
                                  << "Budi";
        QTest::newRow("several words") << "budi santoso"
                                       << "Budi Santoso";
        // Only the first letter is changed; capitals typed further on are not lowered.
        QTest::newRow("rest kept as typed") << "mcDONALD ab"
                                            << "McDONALD Ab";
        QTest::newRow("leading and double spaces") << " ani  rose"
                                                   << " Ani  Rose";
        // The character after the space is "(", so the "v" behind it does not start a word and
        // stays small.
        QTest::newRow("digits and marks") << "meja 2 (vip)"
                                          << "Meja 2 (vip)";
    }

    void capitalisesEachWordAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QLineEdit field;
        WordCapitaliser::attach(&field);
        QTest::keyClicks(&field, typed);
        QCOMPARE(field.text(), shown);
        QCOMPARE(field.cursorPosition(), typed.size());

        // Text set by the program, such as a stored name, is left alone.
        field.setText(typed);
        QCOMPARE(field.text(), typed);
    }

    void editInTheMiddleKeepsTheCursor()
    {
        QLineEdit field;
        WordCapitaliser::attach(&field);
        QTest::keyClicks(&field, "Budi Santoso");
        field.setCursorPosition(4);
        QTest::keyClicks(&field, " eko");
        QCOMPARE(field.text(), "Budi Eko Santoso");
        // The cursor goes from 4 to 8 with the four typed characters; had the correction sent it
        // to the end, it would be at 16.
        QCOMPARE(field.cursorPosition(), 8);
    }
};

QIV_TEST_CLASS(TestWordCapitaliser)
#include "tst_word_capitaliser.moc"
