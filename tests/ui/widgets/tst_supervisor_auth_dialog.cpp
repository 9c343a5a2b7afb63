/*
 * Checks the dialog in which a supervisor's PIN approves an action: who is accepted, what the
 * error line says, and how wrong PINs lead to a timed lock. init() opens the fixture, adds three
 * users, creates the auth object and then freezes the clock; each test opens its own dialog on top
 * of that. Tests work through the real field and buttons, and attempt() waits until a check is
 * over. Lock time passes only when a test advances the clock.
 */
#include "features/auth/auth_screen_fixture.h"
#include "support/test_registry.h"
#include "ui/widgets/supervisor_auth_dialog.h"
#include "ui/widgets/widget_fixture.h"
#include "utils/clock.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

class TestSupervisorAuthDialog : public QObject
{
    Q_OBJECT

    AuthScreenFixture m_fixture;
    std::unique_ptr<QWidget> m_window;

    // The caller owns the dialog through a local pointer, so it is destroyed at the end of the
    // test, before cleanup() takes away the window and the auth object's fixture.
    std::unique_ptr<SupervisorAuthDialog> openDialog()
    {
        auto dialog = std::make_unique<SupervisorAuthDialog>(m_window.get(), *m_fixture.auth,
            QStringLiteral("Otorisasi Compliment"), QStringLiteral("Diperlukan PIN Supervisor"));
        // The countdown looks at the clock at this interval. Keeping it short makes the label
        // follow Clock::advance() almost at once; it does not shorten the lock.
        dialog->setCountdownInterval(10);
        dialog->show();
        return dialog;
    }

    // Types a PIN and presses "Otorisasi", then waits for the check to end.
    static void attempt(SupervisorAuthDialog &dialog, const QString &pin)
    {
        auto *field = dialog.findChild<QLineEdit *>("pinField");
        field->setText(pin);
        QTest::mouseClick(dialog.findChild<QPushButton *>("authoriseButton"), Qt::LeftButton);
        // The result may arrive only after the click has returned, so this polls through the event
        // loop. On a timeout it leaves only this helper, and the caller carries on.
        QTRY_VERIFY(!dialog.isVerifying());
    }

    static QString line(const SupervisorAuthDialog &dialog)
    {
        const auto *label = dialog.findChild<QLabel *>("errorLine");
        // isVisible() would be false for every label once the dialog has closed. Asking relative
        // to the parent tells whether the label itself is hidden, so the line can be read after
        // success too.
        return label->isVisibleTo(label->parentWidget()) ? label->text() : QString();
    }

private Q_SLOTS:
    void init()
    {
        m_fixture.open();
        QVERIFY(m_fixture.addUser("andi", "Andi", "owner", "1111"));
        // An empty QVariant stores no PIN for this manager, which is the case the fallback row
        // needs.
        QVERIFY(m_fixture.addUser("budi", "Budi", "manager", QVariant()));
        QVERIFY(m_fixture.addUser("dedi", "Dedi", "cashier", "2222"));
        m_fixture.makeAuth();
        m_window = showHostWindow();
        QVERIFY(m_window);
        // With a fixed time a slow run cannot use up the lock by itself, and the remaining seconds
        // can be compared exactly.
        Clock::setFixed(QDateTime(QDate(2024, 3, 10), QTime(10, 0)));
    }
    void cleanup()
    {
        m_window.reset();
        Clock::reset();
        m_fixture.close();
    }

    void answers_data()
    {
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("line");
        QTest::newRow("owner's PIN, blanks around") << " 1111 "
                                                    << "andi"
                                                    << "";
        QTest::newRow("fallback PIN for a manager without one") << "5283"
                                                                << "budi"
                                                                << "";
        QTest::newRow("cashier's own PIN is refused") << "2222"
                                                      << ""
                                                      << "PIN salah. 4 percobaan tersisa.";
        QTest::newRow("blanks only do not count") << "   "
                                                  << ""
                                                  << "PIN tidak boleh kosong";
    }
    void answers()
    {
        QFETCH(QString, pin);
        QFETCH(QString, userId);
        QFETCH(QString, line);
        auto dialog = openDialog();
        attempt(*dialog, pin);
        QCOMPARE(dialog->authorisedUser() ? dialog->authorisedUser()->id : QString(), userId);
        // The dialog closes only on success, so it must still be open exactly when no user is
        // expected.
        QCOMPARE(dialog->isVisible(), userId.isEmpty());
        // The fetched column hides the helper of the same name, so the helper is called through
        // its class.
        QCOMPARE(TestSupervisorAuthDialog::line(*dialog), line);
        // Only a wrong PIN counts as an attempt; an entry of blanks gets a message but leaves the
        // count at 0.
        QCOMPARE(dialog->failedAttempts(), line.startsWith("PIN salah") ? 1 : 0);
    }

    void locksAfterFiveWrongAndReleasesAfterThirtySeconds()
    {
        auto dialog = openDialog();
        auto *authorise = dialog->findChild<QPushButton *>("authoriseButton");
        for (int i = 1; i <= 4; ++i)
            attempt(*dialog, "9999");
        QCOMPARE(line(*dialog), QStringLiteral("PIN salah. 1 percobaan tersisa."));

        attempt(*dialog, "9999");
        QVERIFY(dialog->isLocked());
        QCOMPARE(dialog->secondsLeft(), 30);
        QCOMPARE(line(*dialog), QStringLiteral("Terkunci — tunggu 30 detik"));
        QVERIFY(!authorise->isEnabled());

        // Input during the lock, from the button or the keyboard, does nothing.
        dialog->findChild<QLineEdit *>("pinField")->setText("1111");
        // 1111 is the owner's valid PIN, so it is the lock alone that keeps the dialog open here.
        QTest::keyClick(dialog->findChild<QLineEdit *>("pinField"), Qt::Key_Return);
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->authorisedUser());

        // 30 - 12.5 leaves 17.5 seconds, shown as 18: the display rounds up, so it does not reach
        // 0 while the lock still holds.
        Clock::advance(12500);
        QTRY_COMPARE(line(*dialog), QStringLiteral("Terkunci — tunggu 18 detik"));
        // Together with the first step this makes exactly 30 seconds, at which point the lock must
        // already be released.
        Clock::advance(17500);
        QTRY_VERIFY(authorise->isEnabled());
        QVERIFY(!dialog->isLocked());
        // The reason stays readable after the lock until the next attempt.
        QCOMPARE(line(*dialog), QStringLiteral("Terlalu banyak percobaan. Tunggu 30 detik."));

        // Five more wrong PINs are allowed before the next lock.
        for (int i = 1; i <= 4; ++i)
            attempt(*dialog, "9999");
        // Four more failures do not lock, which shows that the count started again from zero after
        // the first lock.
        QVERIFY(!dialog->isLocked());
        attempt(*dialog, "9999");
        QVERIFY(dialog->isLocked());
    }

    void validPinAfterWrongOnesCloses()
    {
        auto dialog = openDialog();
        // The spy has to exist before the attempts, because it records only signals sent after its
        // creation.
        QSignalSpy finished(dialog.get(), &QDialog::finished);
        // Three failures stay below the limit of five, so the valid PIN that follows is still
        // checked.
        for (int i = 0; i < 3; ++i)
            attempt(*dialog, "0000");
        attempt(*dialog, "1111");
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
        QCOMPARE(dialog->authorisedUser()->name, QStringLiteral("Andi"));
        QCOMPARE(dialog->failedAttempts(), 0);
    }

    void cancelAnswersNothing()
    {
        auto dialog = openDialog();
        QTest::mouseClick(dialog->findChild<QPushButton *>("cancelButton"), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        QVERIFY(!dialog->authorisedUser());
    }
};

QIV_TEST_CLASS(TestSupervisorAuthDialog)
#include "tst_supervisor_auth_dialog.moc"
