/*
 * Drives the lock screen with key presses and clicks and checks when it asks to be closed. Before
 * each test init() adds two employees, Andi with PIN 0123 and Budi without one, and lockAs() then
 * signs one of them in and shows the dialog over that provider. The close callback does nothing
 * but count in m_closes, so that count is how the tests tell a refused PIN from an accepted one.
 */
#include "features/auth/auth_screen_fixture.h"
#include "features/auth/lock_screen_dialog.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"
#include "ui/widgets/widget_fixture.h"

#include <QLabel>
#include <QPushButton>

class TestLockScreenDialog : public QObject
{
    Q_OBJECT

    AuthScreenFixture m_fixture;
    int m_closes = 0;

    // Signs the employee in by PIN first, since the lock screen works on the provider's current
    // user. Budi has no PIN and gets in with 5283, the fallback the fixture stores.
    std::unique_ptr<LockScreenDialog> lockAs(const QString &userId)
    {
        for (const User &user : m_fixture.auth->users()) {
            if (user.id == userId)
                m_fixture.auth->loginSelectedUser(user, user.pin.value_or("5283"));
        }
        // The sign-in finishes later, so this polls for it. On failure QTRY_VERIFY does a plain
        // return, which a function returning a unique_ptr can't contain; the lambda takes that
        // return instead.
        [&] { QTRY_VERIFY(m_fixture.auth->currentUser() && m_fixture.auth->currentUser()->id == userId); }();
        auto lock = std::make_unique<LockScreenDialog>(*m_fixture.auth, [this] { ++m_closes; });
        lock->resize(900, 640);
        lock->show();
        return lock;
    }

    static int filledDots(const LockScreenDialog &lock)
    {
        int filled = 0;
        for (int i = 0; i < 4; ++i)
            filled += lock.findChild<QLabel *>(QStringLiteral("pinDot%1").arg(i))->property("filled").toBool();
        return filled;
    }

private Q_SLOTS:
    void init()
    {
        m_fixture.open();
        QVERIFY(m_fixture.addUser("andi", "Andi", "cashier", "0123"));
        QVERIFY(m_fixture.addUser("budi", "Budi", "cashier", QVariant()));
        m_fixture.makeAuth();
        m_closes = 0;
    }
    void cleanup() { m_fixture.close(); }

    void ownPinUnlocksAtFourthDigit()
    {
        auto lock = lockAs("andi");
        pressKeys(lock.get(), "012");
        QCOMPARE(m_closes, 0);
        // PINs are text, so the leading zero of 0123 counts as a digit and the fourth key is the
        // 3.
        pressKeys(lock.get(), "3");
        QCOMPARE(m_closes, 1);
        QCOMPARE(m_fixture.auth->currentUser()->id, QStringLiteral("andi"));
    }

    void wrongPinShakesThenClears()
    {
        auto lock = lockAs("andi");
        pressKeys(lock.get(), "1234");
        QCOMPARE(filledDots(*lock), 4);
        // A fifth digit while the dots shake is ignored.
        pressKeys(lock.get(), "5");
        QCOMPARE(lock->pin(), QStringLiteral("1234"));
        // Polls until the shake is over; by then the message is up and the dots are empty again.
        QTRY_COMPARE(lock->errorText(), QStringLiteral("PIN salah, coba lagi"));
        QCOMPARE(filledDots(*lock), 0);
        QCOMPARE(m_closes, 0);
        pressKeys(lock.get(), "7");
        QCOMPARE(lock->errorText(), QString());
        // The first backspace removes the 7, the second meets an empty PIN and must leave it
        // empty.
        pressKeys(lock.get(), "<<");
        QCOMPARE(lock->pin(), QString());
    }

    void employeeWithoutPinCannotUseFallback()
    {
        auto lock = lockAs("budi");
        // The same 5283 that signed Budi in within lockAs() doesn't open the lock.
        pressKeys(lock.get(), "5283");
        QTRY_COMPARE(lock->errorText(), QStringLiteral("PIN salah, coba lagi"));
        QCOMPARE(m_closes, 0);
    }

    void backKeyIsRefusedAndSwitchCashierSignsOut()
    {
        // Opened before the sign-in, so that the end of the test can show the shift and its cash
        // outliving the cashier's sign-out.
        m_fixture.auth->openShift(150000);
        auto lock = lockAs("andi");
        QTest::keyClick(lock.get(), Qt::Key_Escape);
        QCOMPARE(m_closes, 0);
        QTest::mouseClick(lock->findChild<QPushButton *>("switchCashierButton"), Qt::LeftButton);
        QCOMPARE(m_closes, 1);
        QVERIFY(!m_fixture.auth->currentUser());
        QVERIFY(m_fixture.auth->shiftStartTime());
        QCOMPARE(m_fixture.auth->initialCash(), 150000.0);
    }

    void layoutFollowsWidth()
    {
        auto lock = lockAs("andi");
        QVERIFY(lock->isWideLayout());
        ScreenshotFolder(*this).save(*lock, QStringLiteral("lock-wide.png"));
        // 900 pixels gave the wide layout, 600 gives the narrow one; the PIN pad must work after
        // the change too.
        lock->resize(600, 800);
        QVERIFY(!lock->isWideLayout());
        pressKeys(lock.get(), "0123");
        QCOMPARE(m_closes, 1);
        ScreenshotFolder(*this).save(*lock, QStringLiteral("lock-narrow.png"));
    }
};

QIV_TEST_CLASS(TestLockScreenDialog)
#include "tst_lock_screen_dialog.moc"
