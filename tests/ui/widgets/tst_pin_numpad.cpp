/*
 * Tests the PIN keypad on its own, writing into a TextController that the test owns, and inside
 * the modal dialog that hands the PIN back. A fresh host window stands behind each test, since the
 * dialog needs a window to open over. The table-driven tests turn a string of keys into presses
 * and compare the text, the completion calls and the dots. For the dialog the gesture is
 * registered first, because the call that shows it comes back only with the answer.
 */
#include "support/test_registry.h"
#include "ui/widgets/modal_driver.h"
#include "ui/widgets/pin_numpad_dialog.h"
#include "ui/widgets/pin_numpad_input.h"
#include "ui/widgets/text_controller.h"
#include "ui/widgets/widget_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

class TestPinNumpad : public QObject
{
    Q_OBJECT

private:
    // Qt Test runs init() and cleanup() around each data row, so every row of a table gets a
    // window of its own.
    std::unique_ptr<QWidget> m_window;

private Q_SLOTS:
    void init()
    {
        // A failed check in init() makes Qt Test skip the test function, so no test runs without
        // its window.
        m_window = showHostWindow();
        QVERIFY(m_window);
    }

    void cleanup() { m_window.reset(); }

    void completion_data()
    {
        // In `keys` a '<' is the backspace key: "1234<9" types four digits, removes the 4 and adds
        // a 9, which leaves "1239".
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("calls");

        QTest::newRow("three digits: nothing yet") << "123"
                                                   << "123" << QStringList();
        QTest::newRow("fourth digit completes once") << "1234"
                                                     << "1234" << QStringList { "1234" };
        // The callback runs again with the same PIN although the 5 is not taken, so a caller must
        // bear being called twice for one entry.
        QTest::newRow("fifth digit completes again, text unchanged") << "12345"
                                                                     << "1234" << QStringList { "1234", "1234" };
        QTest::newRow("backspace after four calls nothing") << "1234<"
                                                            << "123" << QStringList { "1234" };
        QTest::newRow("refilled after backspace") << "1234<9"
                                                  << "1239" << QStringList { "1234", "1239" };
        QTest::newRow("backspace on empty does nothing") << "<<0"
                                                         << "0" << QStringList();
    }

    void completion()
    {
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(QStringList, calls);

        TextController pin;
        QStringList seen;
        // The controller and `seen` are declared before the pad and so outlive it; the pad holds a
        // pointer to the one and its callback a reference to the other.
        PinNumpadInput pad(&pin, 4, QString(), [&](const QString &p) { seen << p; });
        pad.show();
        pressKeys(&pad, keys);
        QCOMPARE(pin.text(), text);
        QCOMPARE(seen, calls);
        QCOMPARE(pad.filledDots(), text.size());
        // With the count above, the two end dots show that filling starts at the left: dot 0 is on
        // from the first digit, dot 3 only with the fourth.
        QCOMPARE(pad.findChild<QLabel *>("pinDot0")->property("filled").toBool(), !text.isEmpty());
        QCOMPARE(pad.findChild<QLabel *>("pinDot3")->property("filled").toBool(), text.size() == 4);
    }

    void callerOwnsTextAndError()
    {
        TextController pin;
        PinNumpadInput pad(&pin, 4, QString(), [&](const QString &) {
            // What a caller does after a wrong PIN.
            pin.clear();
        });
        // The pad is held to a width of 340, a little over the 320 the keys may span, so the limit
        // checked below is really put to use.
        pad.resize(340, pad.sizeHint().height());
        pad.show();
        // Checked after show(), since a child of a hidden widget is never visible and the check
        // would prove nothing.
        QVERIFY(!pad.findChild<QLabel *>("errorLabel")->isVisible());

        pressKeys(&pad, "9999");
        // The fourth 9 runs the callback, which empties the controller; text and dots must follow
        // the controller and not the number of presses.
        QCOMPARE(pin.text(), QString());
        QCOMPARE(pad.findChild<QLabel *>("pinDot0")->property("filled").toBool(), false);
        pad.setErrorText("PIN salah, coba lagi");
        QVERIFY(pad.findChild<QLabel *>("errorLabel")->isVisible());
        QCOMPARE(pad.errorText(), QStringLiteral("PIN salah, coba lagi"));

        // Eleven keys (one empty cell), each 1.7 times as wide as high, in at most 320.
        const QList<QPushButton *> keys = pad.findChildren<QPushButton *>();
        QCOMPARE(keys.size(), 11);
        int left = INT_MAX, right = 0;
        for (QPushButton *key : keys) {
            QVERIFY(key->height() > 0);
            // The tolerance leaves room for rounding to whole pixels: 102 x 60 is exactly 1.7,
            // while 102 x 64 gives 1.59 and fails. The cast keeps the division from being done in
            // whole numbers.
            QVERIFY2(qAbs(double(key->width()) / key->height() - 1.7) < 0.1,
                qPrintable(QStringLiteral("%1 x %2").arg(key->width()).arg(key->height())));
            left = qMin(left, key->x());
            right = qMax(right, key->geometry().right());
        }
        // right() is the last pixel inside a key, hence the + 1: keys from 10 to 329 span 320. x()
        // counts from the parent, so the keys must share one.
        QVERIFY(right - left + 1 <= 320);
    }

    // A PIN asked again after a wrong one shows the error line; the keys keep
    // their place, so a quick second entry lands on the digits aimed at.
    void errorLineKeepsTheKeysInPlace()
    {
        // Both measurements use a new pad of the same fixed size, so the error text is the only
        // thing that can move the key.
        const auto keyTop = [](const QString &error) {
            PinNumpadInput pad(nullptr, 4, error, {});
            pad.resize(340, 400);
            pad.show();
            // Layout requests are posted, not run at once; delivering them here settles the
            // positions before they are read.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            return pad.findChild<QPushButton *>("key_1")->mapTo(&pad, QPoint(0, 0)).y();
        };
        const int without = keyTop(QString());
        QCOMPARE(keyTop(QStringLiteral("PIN tidak valid, coba lagi")), without);
    }

    void dialog_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<QString>("expected"); // "-" for no answer

        QTest::newRow("fourth digit closes with the PIN") << "1357"
                                                          << "1357";
        QTest::newRow("backspace on the way") << "19<357"
                                              << "1357";
        QTest::newRow("close button") << "close"
                                      << "-";
        QTest::newRow("tap outside") << "barrier"
                                     << "-";
        QTest::newRow("back key") << "escape"
                                  << "-";
    }

    void dialog()
    {
        QFETCH(QString, gesture);
        QFETCH(QString, expected);

        QString subtitle, error;
        // Noted inside the gesture, since by the time the call returns the dialog is closed in any
        // case.
        bool closedAtFourth = false;
        auto ran = ModalDriver::onNext<PinNumpadDialog>([&](PinNumpadDialog *dialog) {
            subtitle = dialog->findChild<QLabel *>("subtitleLabel")->text();
            error = dialog->pad()->errorText();
            if (gesture == "close") {
                // Two digits are typed first, so the missing answer also shows that a half-entered
                // PIN is dropped.
                pressKeys(dialog, "12");
                QTest::mouseClick(dialog->findChild<QToolButton *>("closeButton"), Qt::LeftButton);
            } else if (gesture == "barrier") {
                QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(4, 4));
            } else if (gesture == "escape") {
                QTest::keyClick(dialog, Qt::Key_Escape);
            } else {
                pressKeys(dialog, gesture);
                closedAtFourth = !dialog->isVisible();
            }
        });
        const auto answer = showPinNumpadDialog(m_window.get(), "Masukkan PIN", "Budi", "PIN salah");
        // Without this check a gesture that never ran could pass for a dialog closed without an
        // answer.
        QVERIFY(*ran);
        QCOMPARE(subtitle, QStringLiteral("Budi"));
        QCOMPARE(error, QStringLiteral("PIN salah"));
        QCOMPARE(answer.value_or(QStringLiteral("-")), expected);
        if (expected != "-")
            QVERIFY(closedAtFourth);
    }
};

// The class has Q_OBJECT in a .cpp file, so the moc output has to be included after it, at the end
// of the file.
QIV_TEST_CLASS(TestPinNumpad)
#include "tst_pin_numpad.moc"
