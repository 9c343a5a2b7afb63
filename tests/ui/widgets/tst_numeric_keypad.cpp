/*
 * Tests the numeric keypad dialog and the read-only field that opens it. Tests of the blocking
 * call queue a ModalDriver action first, let it press keys and close the dialog, then look at the
 * returned optional; the others show a dialog directly and inspect it between keys. Three things
 * are kept apart: the typed text, the label that displays it, and the answer, which exists only
 * after a successful OK. An empty answer is a real answer, whereas a dismissed dialog gives none.
 */
#include "support/test_registry.h"
#include "ui/widgets/modal_driver.h"
#include "ui/widgets/numeric_keypad_dialog.h"
#include "ui/widgets/numeric_keypad_field.h"
#include "ui/widgets/text_controller.h"
#include "ui/widgets/widget_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Reads the label, which shows "0" while the text is empty; use text() where that difference
// matters.
QString display(QWidget *dialog)
{
    return dialog->findChild<QLabel *>("display")->text();
}

void pressOk(QWidget *dialog)
{
    QTest::mouseClick(dialog->findChild<QPushButton *>("key_ok"), Qt::LeftButton);
}

} // namespace

class TestNumericKeypad : public QObject
{
    Q_OBJECT

private:
    // Host for the dialogs and the field; made anew for each test function and each data row.
    std::unique_ptr<QWidget> m_window;

private Q_SLOTS:
    void init()
    {
        m_window = showHostWindow();
        QVERIFY(m_window);
    }

    void cleanup() { m_window.reset(); }

    // In the keys column "<" stands for backspace and digits stand for themselves. OK is pressed
    // after the last key, so it is not written in the rows.
    void typing_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("expected");

        QTest::newRow("sixteenth digit ignored") << "" << 15 << "1234567890123456"
                                                 << "123456789012345";
        // The sixteenth digit is dropped, leaving 123456789012345. Backspace then removes the 5,
        // not the ignored 6, and the 7 takes the freed fifteenth place. A pad that counted ignored
        // digits would give another ending.
        QTest::newRow("backspace after the limit frees one place") << "" << 15 << "1234567890123456<7"
                                                                   << "123456789012347";
        // Surplus backspaces must not be remembered and eat the 5 that follows.
        QTest::newRow("backspace on empty does nothing") << "" << 15 << "<<5"
                                                         << "5";
        QTest::newRow("OK on empty answers empty") << "" << 15 << ""
                                                   << "";
        QTest::newRow("erased to empty") << "42" << 15 << "<<"
                                         << "";
        // New digits are appended to the initial value rather than replacing it.
        QTest::newRow("starts from the initial value") << "0812" << 15 << "3"
                                                       << "08123";
        // The limit cuts off the fourth key: "1005" stays at "100".
        QTest::newRow("percentage keypad takes 3") << "" << 3 << "1005"
                                                   << "100";
        QTest::newRow("leading zeros are kept") << "" << 12 << "007"
                                                << "007";
    }

    void typing()
    {
        QFETCH(QString, initial);
        QFETCH(int, maxLength);
        QFETCH(QString, keys);
        QFETCH(QString, expected);

        // Copied out inside the action, because the dialog is not available here once the blocking
        // call has returned.
        QString shownBeforeOk;
        // Queued before the dialog exists; the driver's timer finds it once the call below runs
        // its event loop.
        auto ran = ModalDriver::onNext<NumericKeypadDialog>([&](NumericKeypadDialog *dialog) {
            QCOMPARE(display(dialog), initial.isEmpty() ? QStringLiteral("0") : initial);
            pressKeys(dialog, keys);
            shownBeforeOk = display(dialog);
            pressOk(dialog);
        });
        const auto answer = showNumericKeypadDialog(
            m_window.get(), "Nominal Dibayar Sekarang", { .initialValue = initial, .maxLength = maxLength });
        QVERIFY(*ran);
        // Checked apart from the value: OK on an empty pad must return an empty string, not a
        // missing answer.
        QVERIFY(answer.has_value());
        QCOMPARE(*answer, expected);
        // Text erased to nothing falls back to "0" on the display, although the answer is empty.
        QCOMPARE(shownBeforeOk, expected.isEmpty() ? QStringLiteral("0") : expected);
    }

    // The answered column says whether a value comes back. Only the row that ends with OK expects
    // one; the other gestures drop the digits already typed.
    void closing_data()
    {
        QTest::addColumn<bool>("barrierDismissible");
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<bool>("answered");

        QTest::newRow("close button") << true << "close" << false;
        QTest::newRow("tap outside") << true << "barrier" << false;
        QTest::newRow("back key") << true << "escape" << false;
        QTest::newRow("not dismissible: tap outside ignored") << false << "barrier-then-ok" << true;
        // barrierDismissible covers the tap outside and the close button, but not Escape.
        QTest::newRow("not dismissible: back key still closes") << false << "escape" << false;
    }

    void closing()
    {
        QFETCH(bool, barrierDismissible);
        QFETCH(QString, gesture);
        QFETCH(bool, answered);

        bool hadCloseButton = false;
        auto ran = ModalDriver::onNext<NumericKeypadDialog>([&](NumericKeypadDialog *dialog) {
            // Noted while the dialog is open and compared afterwards, when the dialog can no
            // longer be searched.
            hadCloseButton = dialog->findChild<QToolButton *>("closeButton") != nullptr;
            // Typed before each gesture, so a dismissal that wrongly handed out the text would
            // show up as an answer.
            pressKeys(dialog, "12");
            if (gesture == "close") {
                QTest::mouseClick(dialog->findChild<QToolButton *>("closeButton"), Qt::LeftButton);
            } else if (gesture == "barrier") {
                // A point close to the dialog's top left corner, which counts as outside the card.
                QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(4, 4));
            } else if (gesture == "escape") {
                QTest::keyClick(dialog, Qt::Key_Escape);
            } else if (gesture == "barrier-then-ok") {
                QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(4, 4));
                // The ignored tap must leave the dialog open, and the OK that follows shows that
                // "12" was kept.
                QVERIFY(dialog->isVisible());
                pressOk(dialog);
            }
        });
        const auto answer = showNumericKeypadDialog(m_window.get(), "Hitung Fisik Kas Tunai",
            { .maxLength = 12,
                .subtitle = QStringLiteral("Hitung uang tunai di laci SEKARANG"),
                .barrierDismissible = barrierDismissible });
        QVERIFY(*ran);
        // The close button is there exactly when the dialog may be dismissed by a tap outside.
        QCOMPARE(hadCloseButton, barrierDismissible);
        QCOMPARE(answer.has_value(), answered);
        if (answered)
            QCOMPARE(*answer, QStringLiteral("12"));
    }

    // The one pad layout: 1-2-3 on top, "000" and backspace beside the 0.
    void padLayout()
    {
        NumericKeypadDialog dialog(m_window.get(), "Nominal");
        dialog.show();
        // Key positions are compared below, so the dialog has to be on screen and laid out first.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Maps each key's corner into the dialog's coordinates, so keys with different parent
        // widgets can still be compared.
        const auto top = [&dialog](const char *name) {
            QPushButton *key = dialog.findChild<QPushButton *>(QLatin1String(name));
            return key ? key->mapTo(&dialog, QPoint(0, 0)) : QPoint(-1, -1);
        };
        QVERIFY(top("key_1").y() < top("key_4").y());
        QVERIFY(top("key_4").y() < top("key_7").y());
        QVERIFY(top("key_7").y() < top("key_0").y());
        QCOMPARE(top("key_000").y(), top("key_0").y());
        QCOMPARE(top("key_backspace").y(), top("key_0").y());
        QVERIFY(top("key_000").x() < top("key_0").x() && top("key_0").x() < top("key_backspace").x());
    }

    // Digits, Backspace and Enter from a keyboard work like the pad's keys;
    // "000" adds nothing before a first digit and is refused whole where it
    // does not fit.
    void keyboardAndThousands()
    {
        NumericKeypadDialog dialog(m_window.get(), "Nominal", { .maxLength = 6 });
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::mouseClick(dialog.findChild<QPushButton *>("key_000"), Qt::LeftButton);
        // Checks text(), not the display, which would read "0" whether or not the press added
        // zeros.
        QCOMPARE(dialog.text(), QString());
        QTest::keyClicks(&dialog, "125");
        // 125 loses its 5 and gets it back from the number block, whose key events carry the
        // keypad modifier.
        QTest::keyClick(&dialog, Qt::Key_Backspace);
        QTest::keyClick(&dialog, Qt::Key_5, Qt::KeypadModifier);
        QCOMPARE(display(&dialog), QStringLiteral("125"));
        // Three digits plus three zeros fill the limit of 6 exactly, so the press is accepted.
        QTest::mouseClick(dialog.findChild<QPushButton *>("key_000"), Qt::LeftButton);
        QCOMPARE(dialog.text(), QStringLiteral("125000"));
        // At the limit neither another digit nor a letter changes the text.
        QTest::keyClicks(&dialog, "7x");
        QCOMPARE(dialog.text(), QStringLiteral("125000"));
        QTest::keyClick(&dialog, Qt::Key_Backspace);
        // 12500 has five digits and only one place left. "000" is refused as a whole; adding just
        // one zero would turn the amount back into 125000.
        QTest::mouseClick(dialog.findChild<QPushButton *>("key_000"), Qt::LeftButton);
        QCOMPARE(dialog.text(), QStringLiteral("12500"));
        QTest::keyClick(&dialog, Qt::Key_Return);
        QCOMPARE(dialog.answer(), std::optional<QString>(QStringLiteral("12500")));
    }

    // On an amount pad a keyboard types "." and "," as a rupiah field reads
    // them; a letter for a zero shows in the text with its reason, and OK
    // hands nothing out until the text reads as a whole amount.
    void amountTypedOnAKeyboard_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("whileTyping");
        QTest::addColumn<QString>("atOk");
        QTest::addColumn<QString>("answer");
        const QString letter
            = QStringLiteral("\"O\" bukan angka. Nominal hanya berisi angka 0-9, titik dan koma, misalnya 20.000.");
        QTest::newRow("grouped") << "207.000"
                                 << ""
                                 << ""
                                 << "207000";
        QTest::newRow("digits") << "207000"
                                << ""
                                << ""
                                << "207000";
        QTest::newRow("letter O for a zero") << "2O7.000" << letter << letter << "<none>";
        // A comma is a permitted character, so nothing is refused while typing. Only OK judges the
        // text as a whole, and it turns down both this row and the next, each with its own reason.
        QTest::newRow("comma before three digits")
            << "15,000"
            << ""
            << "Nominal \"15,000\" tidak terbaca. Pakai titik untuk ribuan, misalnya 15.000."
            << "<none>";
        QTest::newRow("half a rupiah")
            << "12,5"
            << ""
            << "Nominal \"12,5\" berisi pecahan. Ketik angka utuh, tanpa angka di belakang koma."
            << "<none>";
    }
    void amountTypedOnAKeyboard()
    {
        QFETCH(QString, typed);
        QFETCH(QString, whileTyping);
        QFETCH(QString, atOk);
        QFETCH(QString, answer);
        NumericKeypadDialog dialog(
            m_window.get(), "Hitung Fisik Kas Tunai", { .maxLength = 12, .pad = KeypadRules::Pad::Amount });
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::keyClicks(&dialog, typed);
        // The text stays exactly as typed, separators included: "207.000" becomes "207000" only in
        // the answer.
        QCOMPARE(dialog.text(), typed);
        QCOMPARE(display(&dialog), typed);
        QCOMPARE(dialog.refusal(), whileTyping);
        QCOMPARE(dialog.findChild<QLabel *>("keypadRefusal")->isVisible(), !whileTyping.isEmpty());
        QTest::keyClick(&dialog, Qt::Key_Return);
        QCOMPARE(dialog.refusal(), atOk);
        // The marker cannot be confused with an empty answer, which a plain empty fallback would
        // hide.
        QCOMPARE(dialog.answer().value_or(QStringLiteral("<none>")), answer);
        // A refused OK leaves the dialog open for correction; an accepted one closes it.
        QCOMPARE(dialog.isVisible(), !dialog.answer());
    }

    // A telephone number takes digits alone: a slip shows, and OK waits for it to go.
    void digitsPadRefusesWhatIsNoDigit()
    {
        NumericKeypadDialog dialog(m_window.get(), "No. WhatsApp");
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // The third character is a lowercase letter L, easily taken for a 1.
        QTest::keyClicks(&dialog, "08l2");
        QCOMPARE(display(&dialog), QStringLiteral("08l2"));
        QCOMPARE(dialog.refusal(), QStringLiteral("\"l\" bukan angka. Isi hanya dengan angka 0-9."));
        QTest::keyClick(&dialog, Qt::Key_Return);
        QVERIFY(!dialog.answer());
        // Two backspaces remove the 2 and then the letter. That leaves "08", and the refusal goes
        // away without another OK.
        QTest::keyClick(&dialog, Qt::Key_Backspace);
        QTest::keyClick(&dialog, Qt::Key_Backspace);
        QCOMPARE(dialog.refusal(), QString());
        // Completes "08" to "0812", showing that the pad is usable again after a refusal.
        QTest::keyClicks(&dialog, "12");
        QTest::keyClick(&dialog, Qt::Key_Return);
        QCOMPARE(dialog.answer(), std::optional<QString>(QStringLiteral("0812")));
    }

    void fieldWritesOnlyConfirmedAnswers()
    {
        // Declared before the field that points to it, so it is destroyed after it.
        TextController phone(QStringLiteral("0812"));
        NumericKeypadField field(&phone, "No. WhatsApp", { .hint = "08xxxxxxxxxx" }, m_window.get());
        field.show();
        QCOMPARE(field.lineEdit()->text(), QStringLiteral("0812"));
        // Read-only, so text cannot be typed into the field directly and has to come through the
        // keypad or the controller.
        QVERIFY(field.lineEdit()->isReadOnly());

        // Dismissed: the text stays.
        QString title;
        auto ran = ModalDriver::onNext<NumericKeypadDialog>([&](NumericKeypadDialog *dialog) {
            title = dialog->findChild<QLabel *>("titleLabel")->text();
            // The dialog starts from "0812" and would hold "081299" here; the tap outside has to
            // throw that away.
            pressKeys(dialog, "99");
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(4, 4));
        });
        // The click opens the keypad and returns only after it closes, so the flag and the text
        // can be checked straight away.
        QTest::mouseClick(field.lineEdit(), Qt::LeftButton);
        QVERIFY(*ran);
        QCOMPARE(title, QStringLiteral("No. WhatsApp"));
        QCOMPARE(phone.text(), QStringLiteral("0812"));

        // Confirmed: it replaces the text and the field shows it; the limit is 15.
        ran = ModalDriver::onNext<NumericKeypadDialog>([](NumericKeypadDialog *dialog) {
            // "0812" leaves 11 of the 15 places. Of these 17 digits the first 11, 34567890123, are
            // taken and the rest ignored.
            pressKeys(dialog, "34567890123456789");
            pressOk(dialog);
        });
        field.openNumpad();
        QVERIFY(*ran);
        QCOMPARE(phone.text(), QStringLiteral("081234567890123"));
        QCOMPARE(field.lineEdit()->text(), phone.text());

        // An empty answer empties the field.
        ran = ModalDriver::onNext<NumericKeypadDialog>([](NumericKeypadDialog *dialog) {
            // Fifteen backspaces, one for each digit confirmed in the previous step.
            pressKeys(dialog, QString(15, QLatin1Char('<')));
            pressOk(dialog);
        });
        field.openNumpad();
        QVERIFY(*ran);
        // An empty confirmed answer is written through, unlike the dismissal above, which left the
        // text untouched.
        QCOMPARE(phone.text(), QString());
        QCOMPARE(field.lineEdit()->text(), QString());
    }
};

QIV_TEST_CLASS(TestNumericKeypad)
#include "tst_numeric_keypad.moc"
