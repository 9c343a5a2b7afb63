/*
 * Tests the opening cash amount at two levels. The table-driven tests call the text rules
 * directly: applyKey() makes the next text from a text and a key, display() groups it for showing,
 * and amountOf() reads it as an amount or a refusal. The other tests click and type through the
 * step and its keypad sheet, which work on the same text, and count the signals by which the step
 * asks to open a shift or to go back. None of them needs a database or a provider.
 */
#include "features/auth/cash_keypad_sheet.h"
#include "features/auth/opening_cash_step.h"
#include "services/shifts/opening_cash.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"
#include "ui/widgets/widget_fixture.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

namespace {

// The step filling the host window, as the sign-in screen shows it.
OpeningCashStep *shownStep(QWidget *window)
{
    // The window owns the step, so callers keep the window until they are done. No layout is set
    // up here, so the step gets its size by hand.
    auto *step = new OpeningCashStep(window);
    step->resize(window->size());
    step->show();
    return step;
}

} // namespace

class TestOpeningCash : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the text before, the key and the text after. The amount starts as a single
    // "0", which the first digit replaces, and holds at most twelve digits.
    void keys_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("after");
        QTest::newRow("000 on 0 keeps 0") << "0"
                                          << "000"
                                          << "0";
        QTest::newRow("first digit replaces 0") << "0"
                                                << "7"
                                                << "7";
        QTest::newRow("0 on 0 stays 0") << "0"
                                        << "0"
                                        << "0";
        // Deleting the last digit brings the placeholder back, so the text never becomes empty.
        QTest::newRow("backspace to 0") << "7"
                                        << "⌫"
                                        << "0";
        QTest::newRow("backspace on 0") << "0"
                                        << "⌫"
                                        << "0";
        QTest::newRow("backspace drops last") << "1500"
                                              << "⌫"
                                              << "150";
        QTest::newRow("000 appends") << "15"
                                     << "000"
                                     << "15000";
        QTest::newRow("eleven digits + 0 gives twelve") << "12345678901"
                                                        << "0"
                                                        << "123456789010";
        QTest::newRow("twelve digits refuse more") << "123456789012"
                                                   << "3"
                                                   << "123456789012";
        // Ten digits and three more would make thirteen. The key is refused as a whole and doesn't
        // fill up the two free places.
        QTest::newRow("000 refused whole past twelve") << "1234567890"
                                                       << "000"
                                                       << "1234567890";
        // Nine digits and three more make exactly twelve, which is still allowed.
        QTest::newRow("000 fits exactly") << "123456789"
                                          << "000"
                                          << "123456789000";
        // Grouped as typed; the dots are not digits.
        QTest::newRow("a dot after twelve digits") << "999.999.999.999"
                                                   << ","
                                                   << "999.999.999.999,";
        // A digit would have replaced the 0, but a comma is added after it.
        QTest::newRow("a comma follows the placeholder") << "0"
                                                         << ","
                                                         << "0,";
        // A slip typed on a keyboard stays where the cashier sees it.
        QTest::newRow("a letter after a digit") << "2"
                                                << "O"
                                                << "2O";
    }
    void keys()
    {
        QFETCH(QString, before);
        QFETCH(QString, key);
        QFETCH(QString, after);
        QCOMPARE(OpeningCash::applyKey(before, key), after);
    }

    void display_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<double>("amount");
        QTest::addColumn<bool>("refused");
        QTest::newRow("zero") << "0"
                              << "0" << 0.0 << false;
        QTest::newRow("grouped") << "1500000"
                                 << "1.500.000" << 1500000.0 << false;
        // Dots the cashier typed are kept as they are and not grouped a second time.
        QTest::newRow("typed grouped") << "1.500.000"
                                       << "1.500.000" << 1500000.0 << false;
        // Twelve nines are far below 2^53, about 9.0e15, up to which a double holds whole numbers
        // exactly.
        QTest::newRow("largest") << "999999999999"
                                 << "999.999.999.999" << 999999999999.0 << false;
        // What reads as no whole amount shows as typed, and opens no shift.
        QTest::newRow("a letter for a zero") << "2O.000"
                                             << "2O.000" << 0.0 << true;
    }
    void display()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(double, amount);
        QFETCH(bool, refused);
        QCOMPARE(OpeningCash::display(text), shown);
        const KeypadRules::Reading reading = OpeningCash::amountOf(text);
        // A refused text reads as 0 too, so the refusal and not the amount is what tells it from a
        // real zero.
        QCOMPARE(reading.amount, amount);
        QCOMPARE(reading.refusal.has_value(), refused);
    }

    void chipsKeypadAndOpen()
    {
        auto window = showHostWindow();
        QVERIFY(window);
        OpeningCashStep *step = shownStep(window.get());
        // Records from before the first click, so the count further down covers the whole test.
        QSignalSpy open(step, &OpeningCashStep::openShiftRequested);

        QCOMPARE(step->displayedTotal(), QStringLiteral("0"));
        QVERIFY(!step->selectedNominal());

        QTest::mouseClick(step->findChild<QPushButton *>("chip_100000"), Qt::LeftButton);
        QCOMPARE(step->selectedNominal(), std::optional<qint64>(100000));
        QVERIFY(step->findChild<QPushButton *>("chip_100000")->property("selected").toBool());

        // The sheet carries on from the chip's amount: 100000 with a 5 typed after it becomes
        // 1000005.
        QTest::mouseClick(step->findChild<QPushButton *>("chip_custom"), Qt::LeftButton);
        CashKeypadSheet *sheet = step->cashCalculator();
        QVERIFY(sheet);
        pressKeys(sheet, "5");
        QCOMPARE(sheet->displayedAmount(), QStringLiteral("1.000.005"));
        QCOMPARE(step->displayedTotal(), QStringLiteral("1.000.005"));
        // The amount no longer matches the chip, so the chip must lose its mark as well.
        QVERIFY(!step->selectedNominal());
        QVERIFY(!step->findChild<QPushButton *>("chip_100000")->property("selected").toBool());

        // Closed without "Simpan": the amount stays.
        sheet->reject();
        // cashText() is the text as keyed, without the dots that displayedTotal() adds.
        QCOMPARE(step->cashText(), QStringLiteral("1000005"));

        QTest::mouseClick(step->findChild<QPushButton *>("openShiftButton"), Qt::LeftButton);
        QCOMPARE(open.count(), 1);
        QCOMPARE(open.first().first().toDouble(), 1000005.0);
        ScreenshotFolder(*this).save(*step, QStringLiteral("cash.png"));
    }

    // Typed on a keyboard into the sheet: "." groups as on a rupiah field,
    // and a letter for a zero shows in the amount with its reason; "Buka
    // Kasir" opens no shift on it until it is mended.
    void keyboardSlipIsShownAndRefused()
    {
        auto window = showHostWindow();
        QVERIFY(window);
        OpeningCashStep *step = shownStep(window.get());
        QSignalSpy open(step, &OpeningCashStep::openShiftRequested);
        QTest::mouseClick(step->findChild<QPushButton *>("chip_custom"), Qt::LeftButton);
        CashKeypadSheet *sheet = step->cashCalculator();
        QVERIFY(sheet);
        // The second character is the letter O. The text is then left ungrouped and shown as
        // typed.
        QTest::keyClicks(sheet, "2O0.000");
        QCOMPARE(step->cashText(), QStringLiteral("2O0.000"));
        QCOMPARE(sheet->displayedAmount(), QStringLiteral("2O0.000"));
        const QString why
            = QStringLiteral("\"O\" bukan angka. Nominal hanya berisi angka 0-9, titik dan koma, misalnya 20.000.");
        QCOMPARE(sheet->refusal(), why);
        sheet->reject();
        // From here on a null cashCalculator() means that the sheet is closed. The reason must
        // then be readable on the step itself.
        QTRY_VERIFY(!step->cashCalculator());
        auto *refusal = step->findChild<QLabel *>("cashRefusal");
        QCOMPARE(refusal->text(), why);
        QVERIFY(refusal->isVisible());
        QTest::mouseClick(step->findChild<QPushButton *>("openShiftButton"), Qt::LeftButton);
        // The button was clicked, but a refused amount sends no signal.
        QCOMPARE(open.count(), 0);

        QTest::mouseClick(step->findChild<QPushButton *>("chip_custom"), Qt::LeftButton);
        sheet = step->cashCalculator();
        // "2O0.000" has seven characters. Six backspaces leave the 2, and "00.000" typed after it
        // gives 200.000.
        for (int i = 0; i < 6; ++i)
            QTest::keyClick(sheet, Qt::Key_Backspace);
        QTest::keyClicks(sheet, "00.000");
        QCOMPARE(sheet->displayedAmount(), QStringLiteral("200.000"));
        QCOMPARE(sheet->refusal(), QString());
        // Return closes the sheet. With the amount mended, the refusal on the step must be gone
        // too.
        QTest::keyClick(sheet, Qt::Key_Return);
        QTRY_VERIFY(!step->cashCalculator());
        QVERIFY(refusal->isHidden());
        QCOMPARE(step->displayedTotal(), QStringLiteral("200.000"));
        QTest::mouseClick(step->findChild<QPushButton *>("openShiftButton"), Qt::LeftButton);
        QCOMPARE(open.count(), 1);
        QCOMPARE(open.first().first().toDouble(), 200000.0);

        // A comma before three digits reads two ways: the card says so.
        for (int i = 0; i < 4; ++i)
            step->pressCashKey(QStringLiteral("⌫"));
        // The four backspaces turned "200.000" into "200", so the comma gives "200," and the zeros
        // typed next make "200,000".
        step->pressCashKey(QStringLiteral(","));
        QTest::keyClicks(step->showCashCalculator(), "000");
        step->cashCalculator()->reject();
        QTRY_VERIFY(!step->cashCalculator());
        QCOMPARE(step->cashText(), QStringLiteral("200,000"));
        QTest::mouseClick(step->findChild<QPushButton *>("openShiftButton"), Qt::LeftButton);
        // Still the one signal from the mended amount: this click added none.
        QCOMPARE(open.count(), 1);
        QCOMPARE(refusal->text(),
            QStringLiteral("Nominal \"200,000\" tidak terbaca. Pakai titik untuk ribuan, misalnya 15.000."));
    }

    // A till has no keyboard or system back key: the step and the keypad
    // sheet each offer a control to leave them.
    void backAndCloseWithoutAKeyboard()
    {
        auto window = showHostWindow();
        QVERIFY(window);
        OpeningCashStep *step = shownStep(window.get());
        QSignalSpy back(step, &OpeningCashStep::backRequested);
        auto *backButton = step->findChild<QToolButton *>("cashBackButton");
        QVERIFY(backButton && backButton->isVisible());
        // The button must measure at least 44 pixels each way, to be hit with a finger.
        QVERIFY(backButton->width() >= 44 && backButton->height() >= 44);
        QTest::mouseClick(backButton, Qt::LeftButton);
        QCOMPARE(back.count(), 1);

        QTest::mouseClick(step->findChild<QPushButton *>("chip_custom"), Qt::LeftButton);
        // Closing may delete the sheet. The QPointer then turns null, and the check after the
        // click accepts a deleted sheet as well as a hidden one.
        QPointer<CashKeypadSheet> sheet = step->cashCalculator();
        QVERIFY(sheet);
        pressKeys(sheet, "7");
        auto *close = sheet->findChild<QToolButton *>("closeButton");
        QVERIFY(close && close->isVisible());
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(!sheet || !sheet->isVisible());
        // Closing by the button keeps what was typed, as reject() does.
        QCOMPARE(step->cashText(), QStringLiteral("7"));
        // Still the one request from the back button: closing the sheet doesn't leave the step as
        // well.
        QCOMPARE(back.count(), 1);
    }
};

QIV_TEST_CLASS(TestOpeningCash)
#include "tst_opening_cash.moc"
