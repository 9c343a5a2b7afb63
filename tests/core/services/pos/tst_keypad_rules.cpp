/*
 * Checks the text rules behind the number keypads: which typed characters are accepted, how each
 * key changes the text, and how a finished amount is read, handed out and displayed. Slips such as
 * a letter O are kept in the text on purpose and are refused with a message only when the text is
 * judged, so entry and reading are tested apart. Key sequences feed the result of one key into the
 * next, while the other tests look at a single text. Optional results are compared as plain
 * strings, with an empty string meaning no key or no refusal.
 */
#include "services/pos/keypad_rules.h"
#include "support/test_registry.h"

#include <QTest>

// Lets the enum be stored in a QVariant, which the test table's Pad column relies on. It has to
// stand at global scope, ahead of the first use.
Q_DECLARE_METATYPE(KeypadRules::Pad)

class TestKeypadRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A key typed on a keyboard goes into the text as typed, whatever it
    // is; only keys that type no character are left to the pad's owner.
    void typedOnAKeyboard_data()
    {
        QTest::addColumn<QString>("character");
        QTest::addColumn<QString>("key");
        // clang-format off
        QTest::newRow("digit") << "7" << "7";
        // The slip is passed on unchanged rather than swallowed, so the cashier can see it in the
        // text.
        QTest::newRow("letter O for a zero") << "O" << "O";
        QTest::newRow("dot") << "." << ".";
        // Control characters do arrive as text from the keyboard, so they have to be filtered out
        // by value and not just by being empty.
        QTest::newRow("Enter") << "\r" << "";
        QTest::newRow("Backspace") << "\b" << "";
        QTest::newRow("Escape") << "\x1b" << "";
        QTest::newRow("Tab") << "\t" << "";
        QTest::newRow("Shift types nothing") << "" << "";
        // clang-format on
    }
    void typedOnAKeyboard()
    {
        QFETCH(QString, character);
        QFETCH(QString, key);
        QCOMPARE(KeypadRules::typedKey(character).value_or(QString()), key);
    }

    // What the pad says of a text holding what no key of it types.
    void strayCharacters_data()
    {
        using KeypadRules::Pad;
        QTest::addColumn<QString>("text");
        QTest::addColumn<Pad>("pad");
        QTest::addColumn<QString>("refusal");
        // The amount pad's message also mentions dot and comma, which the digits pad does not
        // allow; hence two endings.
        const QString amountHint = QStringLiteral(" bukan angka. Nominal hanya berisi angka 0-9, titik dan koma, "
                                                  "misalnya 20.000.");
        const QString digitsHint = QStringLiteral(" bukan angka. Isi hanya dengan angka 0-9.");
        // clang-format off
        QTest::newRow("digits and marks on an amount pad") << "1.500,00" << Pad::Amount << "";
        QTest::newRow("nothing") << "" << Pad::Amount << "";
        QTest::newRow("letter O for a zero") << "2O7.000" << Pad::Amount << "\"O\"" + amountHint;
        // The text is judged from the left, so "l" is reported and the later "O" is not mentioned.
        QTest::newRow("the first slip is named") << "1lO" << Pad::Amount << "\"l\"" + amountHint;
        QTest::newRow("minus") << "-5" << Pad::Amount << "\"-\"" + amountHint;
        // A quoted blank would be hard to see, so the message uses the word "Spasi" without
        // quotes.
        QTest::newRow("blank") << "15 000" << Pad::Amount << "Spasi" + amountHint;
        // Unicode counts this character as a digit, so a check with QChar::isDigit would let it
        // through. Only 0 to 9 are accepted.
        QTest::newRow("a digit of another script") << "٣" << Pad::Amount << "\"٣\"" + amountHint;
        QTest::newRow("a phone number") << "0812" << Pad::Digits << "";
        // The same dot passes on an amount pad; on the digits pad it is a stray character.
        QTest::newRow("dot in a phone number") << "0812." << Pad::Digits << "\".\"" + digitsHint;
        QTest::newRow("letter l for a one") << "08l2" << Pad::Digits << "\"l\"" + digitsHint;
        // clang-format on
    }
    void strayCharacters()
    {
        QFETCH(QString, text);
        QFETCH(KeypadRules::Pad, pad);
        QFETCH(QString, refusal);
        QCOMPARE(KeypadRules::strayCharacter(text, pad).value_or(QString()), refusal);
    }

    // Keys in turn ("<" backspace, "K" the "000" key) on the number keypad
    // and the tender keypad.
    void padKeys_data()
    {
        QTest::addColumn<bool>("tender");
        QTest::addColumn<int>("maxDigits");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("after");
        // clang-format off
        QTest::newRow("grouped as typed") << false << 12 << "" << "15.000" << "15.000";
        // The "000" key on an empty text is ignored, so the 7 that follows stands alone instead of
        // after zeros.
        QTest::newRow("000 before a first digit adds nothing") << false << 12 << "" << "K7" << "7";
        QTest::newRow("backspace on nothing") << false << 12 << "" << "<" << "";
        QTest::newRow("backspace takes a separator") << false << 12 << "15." << "<" << "15";
        // Twelve digits are the limit; the separators that group them do not count.
        QTest::newRow("twelve digits grouped") << false << 12 << "" << "999.999.999.999" << "999.999.999.999";
        QTest::newRow("a thirteenth digit") << false << 12 << "999.999.999.999" << "9" << "999.999.999.999";
        // The text already holds three separators. The dot becomes the fourth and is taken, the
        // comma would be the fifth and is refused.
        QTest::newRow("a fifth separator") << false << 12 << "1.2.3.4" << ".," << "1.2.3.4.";
        // Ten digits plus three would make thirteen. The key is refused as a whole instead of
        // adding the two zeros that still fit.
        QTest::newRow("000 refused whole") << false << 12 << "1234567890" << "K" << "1234567890";
        QTest::newRow("a slip stays as typed") << false << 12 << "" << "2O7.000" << "2O7.000";
        // The letter counts towards the limit of 3 like a digit, so "1O0" is full and the last 0
        // is dropped.
        QTest::newRow("a slip takes a digit's place") << false << 3 << "" << "1O00" << "1O0";
        // With a limit of 3 digits only one separator fits, where a limit of 12 leaves room for
        // four. The second comma is dropped and the 5 still goes in.
        QTest::newRow("a percentage takes one mark") << false << 3 << "" << "12,,5" << "12,5";
        // The tender pad can start from a 0 already in the text. A digit takes its place, giving
        // "5" and not "05".
        QTest::newRow("tender: a digit replaces a lone 0") << true << 12 << "0" << "5" << "5";
        QTest::newRow("tender: 000 on a lone 0") << true << 12 << "0" << "K" << "0";
        QTest::newRow("tender: 000 on nothing") << true << 12 << "" << "K" << "";
        // Here the 0 is the whole part of a decimal figure, so it must not be replaced by the
        // comma.
        QTest::newRow("tender: a mark after a lone 0 stays") << true << 12 << "0" << ",5" << "0,5";
        QTest::newRow("tender: a slip replaces a lone 0") << true << 12 << "0" << "O" << "O";
        QTest::newRow("tender: 000 appends") << true << 12 << "7" << "K" << "7000";
        // The digit limit holds on the tender pad too, and the refused key leaves the text
        // unchanged.
        QTest::newRow("tender: thirteenth digit") << true << 12 << "599999999999" << "9" << "599999999999";
        // clang-format on
    }
    void padKeys()
    {
        QFETCH(bool, tender);
        QFETCH(int, maxDigits);
        QFETCH(QString, before);
        QFETCH(QString, keys);
        QFETCH(QString, after);
        QString text = before;
        for (const QChar c : keys) {
            // Translates the shorthand of the test table into the real key values; any other
            // character is its own key.
            const QString key = c == u'<' ? KeypadRules::kBackspace.toString()
                : c == u'K'               ? KeypadRules::kThousands.toString()
                                          : QString(c);
            // Each key works on the text left by the one before, so a refused key simply hands the
            // same text on.
            text = tender ? KeypadRules::tenderKey(text, key, maxDigits)
                          : KeypadRules::numberPadKey(text, key, maxDigits);
        }
        QCOMPARE(text, after);
    }

    // A confirmed amount pad: what it is worth, what it hands out and what
    // its display shows; what it refuses it says why.
    void confirmedAmount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("shown");
        const QString unreadable = QStringLiteral(" tidak terbaca. Pakai titik untuk ribuan, misalnya 15.000.");
        const QString fraction = QStringLiteral(" berisi pecahan. Ketik angka utuh, tanpa angka di belakang koma.");
        const QString letter
            = QStringLiteral("\"O\" bukan angka. Nominal hanya berisi angka 0-9, titik dan koma, misalnya 20.000.");
        // clang-format off
        QTest::newRow("nothing") << "" << 0.0 << "" << "" << "0";
        QTest::newRow("digits") << "207000" << 207000.0 << "" << "207000" << "207.000";
        // The answer drops the separators and the display puts them back, so "207.000" and
        // "207000" end up the same.
        QTest::newRow("thousands grouped") << "207.000" << 207000.0 << "" << "207000" << "207.000";
        QTest::newRow("millions grouped") << "1.500.000" << 1500000.0 << "" << "1500000" << "1.500.000";
        // Zeros after the comma carry no value, so they are dropped from both the answer and the
        // display instead of being refused as a fraction.
        QTest::newRow("no cents") << "15.000,00" << 15000.0 << "" << "15000" << "15.000";
        // The zeros are kept in the answer but not on the display, so the answer is not simply the
        // amount written out.
        QTest::newRow("leading zeros") << "007" << 7.0 << "" << "007" << "7";
        // A comma does not group thousands, so this is neither 15000 nor 15. It is refused, and
        // from here on a refused text has amount 0 and comes back unchanged as answer and display.
        QTest::newRow("comma before three digits") << "15,000" << 0.0 << "Nominal \"15,000\"" + unreadable << "15,000" << "15,000";
        QTest::newRow("a group of two") << "1.50.000" << 0.0 << "Nominal \"1.50.000\"" + unreadable << "1.50.000" << "1.50.000";
        QTest::newRow("a trailing dot") << "15." << 0.0 << "Nominal \"15.\"" + unreadable << "15." << "15.";
        // The stray character message comes first; the text is not reported as merely unreadable.
        QTest::newRow("a letter") << "2O7.000" << 0.0 << letter << "2O7.000" << "2O7.000";
        QTest::newRow("half a rupiah") << "12,5" << 0.0 << "Nominal \"12,5\"" + fraction << "12,5" << "12,5";
        // One digit after a dot cannot be a thousands group, so the dot is taken as a decimal mark
        // and the text gets the fraction message. With three digits after it the dot would group.
        QTest::newRow("a dot before one digit") << "2.5" << 0.0 << "Nominal \"2.5\"" + fraction << "2.5" << "2.5";
        // clang-format on
    }
    void confirmedAmount()
    {
        QFETCH(QString, text);
        QFETCH(double, amount);
        QFETCH(QString, refusal);
        QFETCH(QString, answer);
        QFETCH(QString, shown);
        const KeypadRules::Reading reading = KeypadRules::read(text);
        QCOMPARE(reading.amount, amount);
        QCOMPARE(reading.refusal.value_or(QString()), refusal);
        QCOMPARE(KeypadRules::answer(text), answer);
        QCOMPARE(KeypadRules::shown(text), shown);
    }
};

QIV_TEST_CLASS(TestKeypadRules)
#include "tst_keypad_rules.moc"
