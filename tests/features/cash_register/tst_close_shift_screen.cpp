/*
 * Plays the close of a shift on CloseShiftScreen, as a page and inside CloseShiftDialog, against a
 * sample shift in a local database. With a blind count the steps form a chain: the keypad and its
 * confirmation, then the PIN, then the figures and the button that stores the shift; without one
 * the figures show at once. Questions are mostly answered from the script in m_answers, and a
 * keypad by a handler registered with ModalDriver before it opens. The clock is fixed before the
 * rig opens, and the screen goes before the rig closes.
 */
#include "config/preferences.h"
#include "features/cash_register/close_shift_screen.h"
#include "features/shell/close_shift_dialog.h"
#include "printing/outlet_info.h"
#include "providers/auth_provider.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "support/query_rows.h"
#include "support/screenshot_folder.h"
#include "support/shift_closing_rig.h"
#include "support/shift_fixture.h"
#include "support/test_registry.h"
#include "ui/widgets/modal_driver.h"
#include "ui/widgets/numeric_keypad_dialog.h"
#include "ui/widgets/pin_numpad_input.h"
#include "ui/widgets/qiv_dialog.h"
#include "ui/widgets/qiv_modal_barrier.h"
#include "ui/widgets/widget_fixture.h"
#include "utils/clock.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {

QString closeText(QWidget *root, const QString &name)
{
    auto *label = root->findChild<QLabel *>(name);
    return label ? label->text() : QStringLiteral("<none>");
}

} // namespace

class TestCloseShiftScreen : public QObject
{
    Q_OBJECT

    ShiftClosingRig m_rig;
    std::unique_ptr<QWidget> m_window;

    // The questions the screen asked, and the answers it gets, in turn.
    QStringList m_asked;
    QList<bool> m_answers;

    // Links the screen to the rig and records its questions in place of showing a card. Answers
    // are taken from the front of m_answers; once that is empty the reply is an empty optional,
    // neither yes nor no. The lambda holds this object's pointer, so the screen must not outlive
    // it.
    CloseShiftScreen::Collaborators with()
    {
        CloseShiftScreen::Collaborators with;
        with.auth = &m_rig.auth();
        with.outlet = &m_rig.outlet();
        with.closing = &m_rig.closing();
        with.ask = [this](QWidget *, const QString &title, const QString &message, QivDialogType,
                       const QString &confirmLabel, const std::optional<QString> &cancelLabel) {
            m_asked << title + " | " + message + " | " + confirmLabel + " / " + cancelLabel.value_or(QString());
            return m_answers.isEmpty() ? std::optional<bool>() : std::optional<bool>(m_answers.takeFirst());
        };
        return with;
    }

    // The page belongs to the unique_ptr and also has the window as its parent. That works because
    // the pointer is a local in the tests and goes first, taking the page off its parent before
    // cleanup() resets the window.
    std::unique_ptr<CloseShiftScreen> fullPage(int width = 1024)
    {
        auto page = std::make_unique<CloseShiftScreen>(false, with(), m_window.get());
        page->setGeometry(0, 0, width, 700);
        page->show();
        return page;
    }

    // QVERIFY leaves this helper and not the calling test, so a missing pad is recorded as a
    // failure but the test runs on. Typing four digits starts the check by itself; no button has
    // to be pressed.
    void typePin(QWidget *screen, const QString &digits)
    {
        auto *pad = screen->findChild<PinNumpadInput *>(QStringLiteral("closeShiftPin"));
        QVERIFY(pad);
        pressKeys(pad, digits);
    }

    // Reads back what a close has stored, counted cash first and then the difference, as in
    // "685000.0|-5000.0". The list is empty as long as no close went through.
    QStringList shiftRows()
    {
        return queryRows(*m_rig.database().database(), "SELECT actualCash, difference FROM shifts");
    }

private Q_SLOTS:
    void init()
    {
        // Fixed before a test opens the rig, so the times that follow rest on 17:00 of the sample
        // day and not on the machine's clock.
        Clock::setFixed(ShiftFixture::at(17, 0));
        m_window = showHostWindow();
        QVERIFY(m_window);
        m_window->resize(1280, 800);
    }
    void cleanup()
    {
        // Qt Test uses one object for the whole class, so questions and unused answers would carry
        // over into the next test. The window goes before the rig, as a screen still under it
        // holds pointers into the rig.
        m_asked.clear();
        m_answers.clear();
        m_window.reset();
        m_rig.close();
        Clock::reset();
    }

    // Blind count: the count comes first and cannot be skipped, it is final only once confirmed on the
    // figure as read, and the estimate shows only after the PIN.
    void blindCountInTheDialog()
    {
        m_rig.open();
        ShiftFixture::markAllUploaded(m_rig.database());
        m_rig.outlet().enableClosingCashCount = true;
        int prompts = 0;
        QStringList startedFrom;
        // Kept in a named std::function because a handler serves one keypad and has to register
        // itself again for the next. It refers to locals and is itself one, so it must outlast the
        // prompts, which the wait further down sees to.
        std::function<void(NumericKeypadDialog *)> answer;
        answer = [&](NumericKeypadDialog *keypad) {
            ++prompts;
            QVERIFY(!keypad->barrierDismissible());
            // Notes what the keypad holds as it opens. The third one opens with "68500", the
            // figure just turned down, so the single "0" typed there makes 685000.
            startedFrom << keypad->text();
            if (prompts == 1) {
                // Closed without an amount: it comes back.
                QTest::keyClick(keypad, Qt::Key_Escape);
                ModalDriver::onNext<NumericKeypadDialog>(answer);
                return;
            }
            // A zero short ("68.500"); back from the confirmation, the one missing.
            QTest::keyClicks(keypad, prompts == 2 ? QStringLiteral("68.500") : QStringLiteral("0"));
            // Registered before OK is clicked, as the refused confirmation leads to another
            // keypad. The third round registers nothing, since its figure is confirmed.
            if (prompts == 2)
                ModalDriver::onNext<NumericKeypadDialog>(answer);
            QTest::mouseClick(keypad->findChild<QPushButton *>(QStringLiteral("key_ok")), Qt::LeftButton);
        };
        ModalDriver::onNext<NumericKeypadDialog>(answer);
        // First "Ubah", then "Ya, Simpan". The keypad closed without an amount asks nothing, which
        // is why three prompts lead to two questions.
        m_answers = { false, true };
        auto *dialog = new CloseShiftDialog(m_window.get(), with());
        dialog->open();
        CloseShiftScreen *screen = dialog->screen();
        QTRY_VERIFY(m_rig.auth().pendingCloseShiftCash() == 685000.0);
        QCOMPARE(prompts, 3);
        QCOMPARE(startedFrom, QStringList({ "", "", "68500" }));
        const QString question = QStringLiteral("Konfirmasi Kas Fisik | Kas fisik yang akan dicatat: %1.\n\n"
                                                "Pastikan sama dengan uang di laci. Setelah disimpan, jumlah ini "
                                                "tidak dapat diubah. | Ya, Simpan / Ubah");
        QCOMPARE(m_asked, QStringList({ question.arg("Rp 68.500"), question.arg("Rp 685.000") }));
        QVERIFY(m_rig.preferences().getDouble(QStringLiteral("pendingCloseShiftCash")) == 685000.0);

        // Between the count and the PIN the screen holds back: there are no figures and no way to
        // dismiss it, and the submit button is present but disabled.
        QTRY_VERIFY(screen->findChild<QWidget *>(QStringLiteral("closeShiftConfirm")));
        QVERIFY(!screen->findChild<QWidget *>(QStringLiteral("closeShiftFigures")));
        QVERIFY(!screen->findChild<QWidget *>(QStringLiteral("closeShiftDismiss")));
        QVERIFY(!screen->findChild<QPushButton *>(QStringLiteral("closeShiftSubmit"))->isEnabled());
        // Neither the back key nor a tap outside closes it.
        QTest::keyClick(dialog, Qt::Key_Escape);
        dialog->reject();
        QVERIFY(dialog->isVisible());

        typePin(screen, QStringLiteral("1234"));
        QTRY_VERIFY(screen->findChild<QWidget *>(QStringLiteral("closeShiftPinVerified")));
        QTRY_VERIFY(screen->findChild<QWidget *>(QStringLiteral("closeShiftFigures")));
        QCOMPARE(closeText(screen, QStringLiteral("caption_Selisih (Kurang)")), QStringLiteral("Selisih (Kurang)"));
        // 685.000 counted less the 690.000 expected is -5.000, so the drawer is short. The net of
        // 190.000 checked below is the 200.000 of cash sales plus 50.000 paid in less 60.000 paid
        // out.
        QCOMPARE(closeText(screen, QStringLiteral("value_Selisih (Kurang)")), QStringLiteral("Rp -5.000"));
        QCOMPARE(closeText(screen, QStringLiteral("value_Kas Akhir (Fisik)")), QStringLiteral("Rp 685.000"));
        QCOMPARE(closeText(screen, QStringLiteral("value_Estimasi Kas Laci")), QStringLiteral("Rp 690.000"));
        // The cash the sales took, as the report's "Tunai"; the drawer's net stands under "Tunai Laci (Bersih)".
        QCOMPARE(closeText(screen, QStringLiteral("value_Tunai (Bersih)")), QStringLiteral("Rp 200.000"));
        QCOMPARE(closeText(screen, QStringLiteral("value_Tunai Laci (Bersih)")), QStringLiteral("Rp 190.000"));
        QCOMPARE(closeText(screen, QStringLiteral("value_Transaksi")), QStringLiteral("8 transaksi"));
        QCOMPARE(closeText(screen, QStringLiteral("value_QRIS")), QStringLiteral("Rp 30.000"));
        // The outlet's clock (UTC+7), whatever the device's zone.
        QCOMPARE(closeText(screen, QStringLiteral("value_Waktu Buka")),
            QStringLiteral("05 Jan 2025, ")
                + ShiftFixture::shiftStart().toOffsetFromUtc(7 * 3600).toString(QStringLiteral("HH:mm")));
        QVERIFY(screen->findChild<QPushButton *>(QStringLiteral("closeShiftSubmit"))->isEnabled());
        QVERIFY(screen->width() <= CloseShiftScreen::kDialogMaxWidth);
        // The height limit is a fraction of the window's and int() cuts off its decimals, so one
        // pixel is allowed for rounding.
        QVERIFY(screen->height() <= int(m_window->height() * CloseShiftScreen::kDialogMaxHeight) + 1);
        QTRY_VERIFY(screen->height() > 400);
        ScreenshotFolder(*this).save(*m_window, QStringLiteral("dialog-after-pin.png"));

        QSignalSpy closed(dialog, &QDialog::finished);
        QTest::mouseClick(screen->findChild<QPushButton *>(QStringLiteral("closeShiftSubmit")), Qt::LeftButton);
        QTRY_COMPARE(closed.size(), 1);
        QCOMPARE(shiftRows(), QStringList { "685000.0|-5000.0" });
        // The close ends the shift for the session too. Its start and the pending count are
        // cleared, so this count cannot be taken for that of a later shift.
        QVERIFY(!m_rig.auth().shiftStartTime());
        QVERIFY(!m_rig.auth().pendingCloseShiftCash());
        // The dialog is still there after it has finished, so it is deleted here; if a check fails
        // earlier, its parent window does that in cleanup().
        delete dialog;
    }

    // Typed on a keyboard, "2O7.000" is never counted as 27.000: the keypad
    // names the slip and keeps it; mended, the shared message card asks
    // about the figure as read before it is stored.
    void blindCountTypedWithASlip()
    {
        m_rig.open();
        m_rig.outlet().enableClosingCashCount = true;
        CloseShiftScreen::Collaborators collaborators = with();
        // Without an ask function the screen falls back to the shared message card, a
        // QivModalBarrier holding a QivDialog, which the inner handler answers.
        collaborators.ask = nullptr;
        QString refusedAtOk;
        QString question;
        auto keypadRan = ModalDriver::onNext<NumericKeypadDialog>([&](NumericKeypadDialog *keypad) {
            QTest::keyClicks(keypad, "2O7.000");
            QTest::keyClick(keypad, Qt::Key_Return);
            refusedAtOk = keypad->refusal();
            QVERIFY(keypad->isVisible());
            // The refused text is still there in full. Six backspaces cut "2O7.000" down to "2",
            // and typing "07.000" makes it "207.000".
            for (int i = 0; i < 6; ++i)
                QTest::keyClick(keypad, Qt::Key_Backspace);
            QTest::keyClicks(keypad, "07.000");
            QTest::keyClick(keypad, Qt::Key_Return);
            QVERIFY(!keypad->isVisible());
            ModalDriver::onNext<QivModalBarrier>([&question](QivModalBarrier *layer) {
                question = layer->findChild<QivDialog *>()->message();
                QTest::mouseClick(layer->findChild<QAbstractButton *>(QStringLiteral("confirmButton")), Qt::LeftButton);
            });
        });
        CloseShiftScreen page(false, collaborators, m_window.get());
        page.setGeometry(0, 0, 1024, 700);
        page.show();
        QTRY_VERIFY(m_rig.auth().pendingCloseShiftCash() == 207000.0);
        QVERIFY(*keypadRan);
        QCOMPARE(refusedAtOk,
            QStringLiteral("\"O\" bukan angka. Nominal hanya berisi angka 0-9, titik dan koma, misalnya 20.000."));
        QVERIFY2(question.startsWith(QStringLiteral("Kas fisik yang akan dicatat: Rp 207.000.")), qPrintable(question));
    }

    // A count given earlier (before a restart) stands: no keypad.
    void pendingCountSkipsTheKeypad()
    {
        m_rig.open();
        m_rig.outlet().enableClosingCashCount = true;
        m_rig.auth().setPendingCloseShiftCash(700000);
        auto page = fullPage();
        // The keypad would be asked for from the event loop's next turn: a
        // check queued after that has run once it would be on screen (and
        // answers it, so that a failing run does not wait on it).
        bool checked = false;
        bool asked = false;
        QTimer::singleShot(0, page.get(), [&checked, &asked] {
            checked = true;
            if (auto *keypad = ModalDriver::topmost<NumericKeypadDialog>()) {
                asked = true;
                keypad->pressKey(QStringLiteral("1"));
                QTest::mouseClick(keypad->findChild<QPushButton *>(QStringLiteral("key_ok")), Qt::LeftButton);
            }
        });
        QTRY_VERIFY(checked);
        QVERIFY(!asked);
        QVERIFY(page->findChild<QWidget *>(QStringLiteral("closeShiftConfirm")));
        typePin(page.get(), QStringLiteral("1234"));
        // 700.000 counted less the 690.000 expected is 10.000 over, shown with a plus sign and
        // under "Lebih".
        QTRY_COMPARE(closeText(page.get(), QStringLiteral("value_Selisih (Lebih)")), QStringLiteral("+Rp 10.000"));
    }

    // Whose PIN closes the shift: the opener's own (trimmed), else the fallback; a wrong one keeps its digits.
    void pinOfTheShiftUser_data()
    {
        QTest::addColumn<QString>("opener");
        QTest::addColumn<QString>("signedIn");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("opener's own PIN, stored with blanks") << "budi"
                                                              << ""
                                                              << "1234" << true;
        QTest::newRow("fallback refused when the opener has a PIN") << "budi"
                                                                    << ""
                                                                    << "5283" << false;
        QTest::newRow("opener without a PIN: fallback") << "citra"
                                                        << ""
                                                        << "5283" << true;
        QTest::newRow("opener without a PIN: no other PIN") << "citra"
                                                            << ""
                                                            << "1234" << false;
        QTest::newRow("another user signed in: the opener's PIN") << "budi"
                                                                  << "ani"
                                                                  << "1234" << true;
        QTest::newRow("another user signed in: not their own") << "budi"
                                                               << "ani"
                                                               << "9999" << false;
        // With no such person in the staff list there is no opener's PIN to compare, so the
        // signed-in user's own takes its place. The same PIN is refused in the row above, where
        // the opener is still on the list.
        QTest::newRow("opener gone from the staff list: the signed-in user's") << "gone"
                                                                               << "ani"
                                                                               << "9999" << true;
    }
    void pinOfTheShiftUser()
    {
        QFETCH(QString, opener);
        QFETCH(QString, signedIn);
        QFETCH(QString, pin);
        QFETCH(bool, accepted);
        // Opens the shift as the opener. The login that may follow changes who is signed in, but
        // not whose shift it is.
        m_rig.open(opener);
        if (!signedIn.isEmpty()) {
            User user;
            for (const User &u : m_rig.auth().users())
                if (u.id == signedIn)
                    user = u;
            QVERIFY(QCoro::waitFor(m_rig.auth().loginSelectedUser(user, QStringLiteral("9999"))));
        }
        auto page = fullPage();
        typePin(page.get(), pin);
        if (accepted) {
            QTRY_VERIFY(page->findChild<QWidget *>(QStringLiteral("closeShiftPinVerified")));
            return;
        }
        auto *pad = page->findChild<PinNumpadInput *>(QStringLiteral("closeShiftPin"));
        QTRY_COMPARE(pad->errorText(), QStringLiteral("PIN salah, coba lagi"));
        QCOMPARE(pad->filledDots(), 4);
        // "Verifikasi PIN" checks again and still refuses: the warning comes back.
        pad->setErrorText(QString());
        // The old warning was wiped just before this click; left in place, it would satisfy the
        // comparison below even if the button did nothing.
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("closeShiftVerifyPin")), Qt::LeftButton);
        QTRY_COMPARE(pad->errorText(), QStringLiteral("PIN salah, coba lagi"));
        QVERIFY(!page->findChild<QWidget *>(QStringLiteral("closeShiftPinVerified")));
    }

    // Without a blind count both panels show at once; 699 px stacks them, 700 px puts them side by side.
    void widthDecidesTheLayout_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("sideBySide");
        QTest::newRow("699") << 699 << false;
        QTest::newRow("700") << 700 << true;
    }
    void widthDecidesTheLayout()
    {
        QFETCH(int, width);
        QFETCH(bool, sideBySide);
        m_rig.open();
        auto page = fullPage(width);
        QTRY_VERIFY(page->findChild<QWidget *>(QStringLiteral("closeShiftFigures")));
        QWidget *figures = page->findChild<QWidget *>(QStringLiteral("closeShiftFigures"));
        QWidget *confirm = page->findChild<QWidget *>(QStringLiteral("closeShiftConfirm"));
        // Without a blind count the screen may be left again, so the dismiss button is there, and
        // with nothing counted there is no physical cash to show.
        QVERIFY(page->findChild<QWidget *>(QStringLiteral("closeShiftDismiss")));
        QVERIFY(!page->findChild<QLabel *>(QStringLiteral("value_Kas Akhir (Fisik)")));
        // Both corners are mapped to the page, so they can be compared whatever the panels'
        // parents are. Side by side, the figures stand on the left; stacked, the confirmation
        // comes first and the figures below it.
        const QPoint f = figures->mapTo(page.get(), QPoint(0, 0));
        const QPoint c = confirm->mapTo(page.get(), QPoint(0, 0));
        if (sideBySide)
            QVERIFY(f.x() < c.x());
        else
            QVERIFY(c.y() < f.y());
        if (width == 699)
            ScreenshotFolder(*this).save(*page, QStringLiteral("page-699.png"));
    }

    // A failed load says so and keeps the close away until a load completed.
    void failedLoadOffersARetry()
    {
        m_rig.open();
        ShiftFixture::markAllUploaded(m_rig.database());
        // The count starts here, 0 being the next statement, so this has to come after
        // markAllUploaded(), which works on the same database. The fault strikes once: the retry
        // below succeeds without its being switched off.
        m_rig.database().database()->failStatementAt(0);
        auto page = fullPage();
        QTRY_VERIFY(page->findChild<QLabel *>(QStringLiteral("closeShiftLoadError")));
        QVERIFY(closeText(page.get(), QStringLiteral("closeShiftLoadError")).startsWith("Gagal memuat data shift: "));
        QVERIFY(!page->findChild<QWidget *>(QStringLiteral("closeShiftFigures")));
        // The PIN and the load are separate conditions. The PIN is accepted although the load
        // failed, but the submit button stays disabled; after the retry it comes on without the
        // PIN being typed again.
        typePin(page.get(), QStringLiteral("1234"));
        QTRY_VERIFY(page->findChild<QWidget *>(QStringLiteral("closeShiftPinVerified")));
        QVERIFY(!page->findChild<QPushButton *>(QStringLiteral("closeShiftSubmit"))->isEnabled());
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("closeShiftRetry")), Qt::LeftButton);
        QTRY_VERIFY(page->findChild<QWidget *>(QStringLiteral("closeShiftFigures")));
        QVERIFY(!page->findChild<QLabel *>(QStringLiteral("closeShiftLoadError")));
        QVERIFY(page->findChild<QPushButton *>(QStringLiteral("closeShiftSubmit"))->isEnabled());
    }

    // While closing nothing reacts; a failed close says so, keeps the shift and lets the cashier try again.
    void closingAndAFailedClose()
    {
        m_rig.open();
        auto page = fullPage();
        QTRY_VERIFY(page->findChild<QWidget *>(QStringLiteral("closeShiftFigures")));
        typePin(page.get(), QStringLiteral("1234"));
        QTRY_VERIFY(page->findChild<QWidget *>(QStringLiteral("closeShiftPinVerified")));
        bool sawClosing = false;
        // The pause comes while the close waits for data to be sent, which is why nothing is
        // marked as uploaded at the start of this test. The findings go into sawClosing, as a
        // QVERIFY in here would leave the lambda and not the test.
        m_rig.onPause = [&](int pause) {
            if (pause != 1)
                return;
            auto *submit = page->findChild<QPushButton *>(QStringLiteral("closeShiftSubmit"));
            sawClosing = submit && submit->isVisible() && !submit->isEnabled()
                && submit->text() == QStringLiteral("Mengirim data...")
                && !page->findChild<QPushButton *>(QStringLiteral("closeShiftDismiss"))->isEnabled()
                && page->findChild<QWidget *>(QStringLiteral("closeShiftClosingCard"))->isVisible();
            ScreenshotFolder(*this).save(*page, QStringLiteral("page-closing.png"));
            // The insert after the wait fails.
            ShiftFixture::markAllUploaded(m_rig.database());
            // Position 1 lets one more statement through and fails the one after it. It is set
            // after markAllUploaded(), whose own statements could otherwise use it up.
            m_rig.database().database()->failStatementAt(1);
        };
        QTest::mouseClick(page->findChild<QPushButton *>(QStringLiteral("closeShiftSubmit")), Qt::LeftButton);
        QTRY_VERIFY(page->findChild<QLabel *>(QStringLiteral("closeShiftError")));
        m_rig.database().database()->failStatementAt(-1);
        QVERIFY(sawClosing);
        QVERIFY(closeText(page.get(), QStringLiteral("closeShiftError")).startsWith("Gagal menutup kasir: "));
        QVERIFY(m_rig.auth().shiftStartTime());
        QVERIFY(shiftRows().isEmpty());
        auto *submit = page->findChild<QPushButton *>(QStringLiteral("closeShiftSubmit"));
        QVERIFY(submit->isEnabled());
        QVERIFY(!page->findChild<QWidget *>(QStringLiteral("closeShiftClosingCard"))->isVisible());

        // The lambda refers to locals of this test, so the rig must not keep it. With it gone, the
        // second close runs without the fault being set again.
        m_rig.onPause = nullptr;
        QSignalSpy finished(page.get(), &CloseShiftScreen::finished);
        QTest::mouseClick(submit, Qt::LeftButton);
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(shiftRows().size(), 1);
    }
};

QIV_TEST_CLASS(TestCloseShiftScreen)
#include "tst_close_shift_screen.moc"
