#include "features/auth/cash_keypad_sheet.h"
#include "features/auth/opening_cash.h"
#include "features/auth/opening_cash_step.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"
#include "ui/widgets/widget_fixture.h"

#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

class TestOpeningCash : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
        QTest::newRow("000 refused whole past twelve") << "1234567890"
                                                       << "000"
                                                       << "1234567890";
        QTest::newRow("000 fits exactly") << "123456789"
                                          << "000"
                                          << "123456789000";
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
        QTest::newRow("zero") << "0"
                              << "0" << 0.0;
        QTest::newRow("grouped") << "1500000"
                                 << "1.500.000" << 1500000.0;
        QTest::newRow("largest") << "999999999999"
                                 << "999.999.999.999" << 999999999999.0;
        QTest::newRow("not a number") << "abc"
                                      << "0" << 0.0;
    }
    void display()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(double, amount);
        QCOMPARE(OpeningCash::display(text), shown);
        QCOMPARE(OpeningCash::amountOf(text), amount);
    }

    void chipsKeypadAndOpen()
    {
        auto window = showHostWindow();
        QVERIFY(window);
        auto *step = new OpeningCashStep(window.get());
        step->resize(window->size());
        step->show();
        QSignalSpy open(step, &OpeningCashStep::openShiftRequested);

        QCOMPARE(step->displayedTotal(), QStringLiteral("0"));
        QVERIFY(!step->selectedNominal());

        QTest::mouseClick(step->findChild<QPushButton *>("chip_100000"), Qt::LeftButton);
        QCOMPARE(step->selectedNominal(), std::optional<qint64>(100000));
        QVERIFY(step->findChild<QPushButton *>("chip_100000")->property("selected").toBool());

        QTest::mouseClick(step->findChild<QPushButton *>("chip_custom"), Qt::LeftButton);
        CashKeypadSheet *sheet = step->cashCalculator();
        QVERIFY(sheet);
        pressKeys(sheet, "5");
        QCOMPARE(sheet->displayedAmount(), QStringLiteral("1.000.005"));
        QCOMPARE(step->displayedTotal(), QStringLiteral("1.000.005"));
        QVERIFY(!step->selectedNominal());
        QVERIFY(!step->findChild<QPushButton *>("chip_100000")->property("selected").toBool());

        // Closed without "Simpan": the amount stays.
        sheet->reject();
        QCOMPARE(step->cashText(), QStringLiteral("1000005"));

        QTest::mouseClick(step->findChild<QPushButton *>("openShiftButton"), Qt::LeftButton);
        QCOMPARE(open.count(), 1);
        QCOMPARE(open.first().first().toDouble(), 1000005.0);
        ScreenshotFolder(*this).save(*step, QStringLiteral("cash.png"));
    }

    // A till has no keyboard or system back key: the step and the keypad
    // sheet each offer a control to leave them.
    void backAndCloseWithoutAKeyboard()
    {
        auto window = showHostWindow();
        QVERIFY(window);
        auto *step = new OpeningCashStep(window.get());
        step->resize(window->size());
        step->show();
        QSignalSpy back(step, &OpeningCashStep::backRequested);
        auto *backButton = step->findChild<QToolButton *>("cashBackButton");
        QVERIFY(backButton && backButton->isVisible());
        QVERIFY(backButton->width() >= 44 && backButton->height() >= 44);
        QTest::mouseClick(backButton, Qt::LeftButton);
        QCOMPARE(back.count(), 1);

        QTest::mouseClick(step->findChild<QPushButton *>("chip_custom"), Qt::LeftButton);
        QPointer<CashKeypadSheet> sheet = step->cashCalculator();
        QVERIFY(sheet);
        pressKeys(sheet, "7");
        auto *close = sheet->findChild<QToolButton *>("closeButton");
        QVERIFY(close && close->isVisible());
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(!sheet || !sheet->isVisible());
        QCOMPARE(step->cashText(), QStringLiteral("7"));
        QCOMPARE(back.count(), 1);
    }
};

QIV_TEST_CLASS(TestOpeningCash)
#include "tst_opening_cash.moc"
