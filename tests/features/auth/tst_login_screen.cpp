/*
 * Tests the sign-in screen through its widgets: the employee list, the PIN pad, the opening cash
 * step and the administrator form, over an AuthProvider on a scratch database. Where the screen
 * would hand over to the rest of the app, recorders() gives it callbacks that append to lists, and
 * the tests read the route taken from those lists. Tests add their employees and saved shift
 * before openScreen(), which builds the provider if the test hasn't done so itself. The clock
 * stands at noon on 10 March 2024, so the age of a shift is the same on each run.
 */
#include "config/preferences.h"
#include "features/auth/admin_login_form.h"
#include "features/auth/auth_screen_fixture.h"
#include "features/auth/device_name_dialog.h"
#include "features/auth/login_screen.h"
#include "features/auth/opening_cash_step.h"
#include "printing/outlet_info.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"
#include "ui/widgets/modal_driver.h"
#include "ui/widgets/qiv_check_box.h"
#include "ui/widgets/qiv_theme.h"
#include "ui/widgets/screenshot_scope.h"
#include "ui/widgets/widget_fixture.h"
#include "utils/clock.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// Local time in March 2024. at(10, 12) is the fixed present of these tests, at(10, 8) is four
// hours earlier and at(9, 8) is the morning before.
QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2024, 3, day), QTime(hour, minute));
}

} // namespace

class TestLoginScreen : public QObject
{
    Q_OBJECT

    AuthScreenFixture m_fixture;
    // Parent and owner of the screens that openScreen() creates, so resetting it deletes them.
    std::unique_ptr<QWidget> m_window;
    // What the screen handed over to.
    QList<bool> m_postLogins;
    // One entry for each hand-over, holding the whole list of outlets to choose from.
    QList<QList<OrderedJson>> m_outletChoices;
    QList<QPair<QString, QString>> m_outletSwitches;
    QList<QPair<QString, QString>> m_registrations;

    LoginScreen::Collaborators recorders()
    {
        LoginScreen::Collaborators with;
        // A PIN sign-in arrives here with false, an administrator's sign-in with true. Comparing
        // the whole list with one value also catches a second hand-over.
        with.toPostLogin = [this](bool outletSwitch) { m_postLogins.append(outletSwitch); };
        with.toOutletSelection = [this](QList<OrderedJson> outlets) { m_outletChoices.append(outlets); };
        with.toOutletSwitch = [this](QString id, QString name) { m_outletSwitches.append({ id, name }); };
        with.suggestedDeviceName = []() -> QCoro::Task<QString> { co_return QStringLiteral("KASIR-PC"); };
        with.deviceId = []() -> QCoro::Task<QString> { co_return QStringLiteral("win_TEST"); };
        // Answers success at once and notes what was sent, so a test can tell a registered name
        // from a skipped one.
        with.registerDeviceName = [this](QString id, QString name) -> QCoro::Task<bool> {
            m_registrations.append({ id, name });
            co_return true;
        };
        return with;
    }

    // The default width of 1024 gives the wide layout; tests of the narrow one pass less than 800.
    // The returned screen belongs to m_window.
    LoginScreen *openScreen(int width = 1024, int height = 768)
    {
        // A provider the test has built is kept: pinOutcomes() needs its own, made after the saved
        // shift is written and then signed out.
        if (!m_fixture.auth)
            m_fixture.makeAuth();
        m_window->resize(width, height);
        auto *screen = new LoginScreen(*m_fixture.auth, recorders(), m_window.get());
        screen->resize(width, height);
        screen->show();
        return screen;
    }

    // The keys go to the PIN pad widget itself and not to the screen.
    void typePin(LoginScreen *screen, const QString &digits)
    {
        pressKeys(screen->findChild<QWidget *>("pinPad"), digits);
    }

private Q_SLOTS:
    void init()
    {
        m_fixture.open();
        m_postLogins.clear();
        m_outletChoices.clear();
        m_outletSwitches.clear();
        m_registrations.clear();
        m_window = showHostWindow();
        QVERIFY(m_window);
        // Closing hour and clock are both pinned, so that no outcome hangs on the outlet's default
        // or on the time of day the tests run.
        m_fixture.outlet->closingHour = 0;
        Clock::setFixed(at(10, 12));
    }
    void cleanup()
    {
        // The screen refers to the AuthProvider, which m_fixture.close() destroys, so the window
        // and the screen in it must be gone before that.
        m_window.reset();
        Clock::reset();
        m_fixture.close();
    }

    void listLeavesOutStaffAndPreselectsFirst()
    {
        // Added out of order, so the expected list also proves the sorting. The role is matched
        // exactly: Citra with "staff" is left out, while Dewi with "Staff" stays in.
        QVERIFY(m_fixture.addUser("u3", "Citra", "staff", "3333"));
        QVERIFY(m_fixture.addUser("u2", "Budi", "waiter", "2222"));
        QVERIFY(m_fixture.addUser("u1", "Andi", "cashier", "1111"));
        QVERIFY(m_fixture.addUser("u4", "Dewi", "Staff", "4444"));
        LoginScreen *screen = openScreen();
        auto *dropdown = screen->findChild<QComboBox *>("employeeDropdown");
        QStringList names;
        for (int i = 0; i < dropdown->count(); ++i)
            names << dropdown->itemText(i);
        QCOMPARE(names, (QStringList { "Andi", "Budi", "Dewi" }));
        QVERIFY(!screen->showsAdminForm());
        // The preselection may come after the screen is shown, so it is polled for here and in the
        // other tests before they type a PIN.
        QTRY_VERIFY(screen->selectedUser());
        QCOMPARE(screen->selectedUser()->id, QStringLiteral("u1"));

        // Choosing another employee clears digits and message.
        typePin(screen, "9");
        dropdown->setCurrentIndex(1);
        // setCurrentIndex() doesn't emit activated(), which Qt keeps for choices made by the user,
        // so the test emits it to act as one.
        Q_EMIT dropdown->activated(1);
        QCOMPARE(screen->selectedUser()->id, QStringLiteral("u2"));
        QCOMPARE(screen->pin(), QString());
        ScreenshotFolder(*this).save(*screen, QStringLiteral("login-wide.png"));
    }

    void adminFormWithoutPinEmployees_data()
    {
        QTest::addColumn<bool>("withStaff");
        QTest::newRow("no users") << false;
        QTest::newRow("only staff") << true;
    }
    // Without an employee to pick, the screen opens on the administrator form. Sari has a PIN, but
    // her role keeps her off the list, so she doesn't change that.
    void adminFormWithoutPinEmployees()
    {
        QFETCH(bool, withStaff);
        if (withStaff)
            QVERIFY(m_fixture.addUser("s1", "Sari", "staff", "1111"));
        // One width on each side of the 800 pixel switch, so both layouts are covered.
        for (const int width : { 1024, 700 }) {
            LoginScreen *screen = openScreen(width);
            QVERIFY(screen->showsAdminForm());
            QVERIFY(screen->adminForm()->isVisible());
            // The way back from the form is offered when there is at least one user, even though
            // the list has nobody to pick, and hidden when the users table is empty.
            QCOMPARE(screen->adminForm()->findChild<QToolButton *>("backButton")->isVisible(), withStaff);
            if (width == 700 && !withStaff)
                ScreenshotFolder(*this).save(*screen, QStringLiteral("admin.png"));
            // The next round opens another screen in the same window, so this one must not stay in
            // it.
            delete screen;
        }
    }

    // In each row Andi (u1, PIN 1111) is the preselected employee and the time is 12:00 on the
    // 10th. The rows vary the PIN typed and the shift left open in the preferences, and name the
    // one way the screen should go: on to post-login, to the opening cash, or nowhere with a
    // message.
    void pinOutcomes_data()
    {
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("shiftUser"); // "" = no shift
        QTest::addColumn<QDateTime>("shiftStart");
        QTest::addColumn<bool>("toPostLogin");
        QTest::addColumn<bool>("toCash");
        QTest::addColumn<QString>("error");
        const QDateTime none;
        QTest::newRow("wrong PIN") << "1112"
                                   << "" << none << false << false << "PIN salah. Coba lagi.";
        QTest::newRow("one digit off") << "0111"
                                       << "" << none << false << false << "PIN salah. Coba lagi.";
        QTest::newRow("no shift: opening cash") << "1111"
                                                << "" << none << false << true << "";
        // Opened at 08:00 the same day by Andi himself, so he carries on with it and isn't asked
        // for opening cash.
        QTest::newRow("own shift today") << "1111"
                                         << "u1" << at(10, 8) << true << false << "";
        // Its holder is named; nothing here would replace the open shift.
        QTest::newRow("another's shift today")
            << "1111"
            << "u2" << at(10, 8) << false << false << "Shift milik Budi belum ditutup. Tutup dulu.";
        // This one is Budi's as well, but from 08:00 the day before. It no longer stops Andi, and
        // he goes on to post-login without the opening cash step.
        QTest::newRow("stale shift") << "1111"
                                     << "u2" << at(9, 8) << true << false << "";
    }
    void pinOutcomes()
    {
        QFETCH(QString, pin);
        QFETCH(QString, shiftUser);
        QFETCH(QDateTime, shiftStart);
        QFETCH(bool, toPostLogin);
        QFETCH(bool, toCash);
        QFETCH(QString, error);
        QVERIFY(m_fixture.addUser("u1", "Andi", "cashier", "1111"));
        QVERIFY(m_fixture.addUser("u2", "Budi", "cashier", "2222"));
        if (!shiftUser.isEmpty()) {
            // The provider restores an open shift from these preferences when it is built, so they
            // are written before makeAuth().
            m_fixture.prefs().setString("shiftStartTime", shiftStart.toString(Qt::ISODateWithMs));
            m_fixture.prefs().setDouble("initialCash", 50000);
            m_fixture.prefs().setString("shiftUserId", shiftUser);
        }
        m_fixture.makeAuth();
        // The restore at start-up signed the shift's employee in; the PIN decides now.
        m_fixture.auth->logoutUser();
        LoginScreen *screen = openScreen();
        QTRY_VERIFY(screen->selectedUser());
        typePin(screen, pin);
        // The PIN check ends some time after the fourth key; the outcome can't be read until it
        // has.
        QTRY_VERIFY(!screen->isProcessing());

        QCOMPARE(!m_postLogins.isEmpty(), toPostLogin);
        if (toPostLogin)
            QCOMPARE(m_postLogins, QList<bool> { false });
        QCOMPARE(screen->step() == LoginScreen::FlowStep::cashInput, toCash);
        // No error and an empty expected text are made equal here, so one column serves both kinds
        // of row.
        QCOMPARE(screen->pinError().value_or(QString()), error);
        if (toPostLogin)
            return; // the screen is replaced as it stands
        // Whether the PIN was refused or led to the cash step, its digits must not wait in the pad
        // for the next person.
        QCOMPARE(screen->pin(), QString());
        QCOMPARE(screen->findChild<QLabel *>("pinDot0")->property("filled").toBool(), false);
        if (!error.isEmpty()) {
            // The next key, even a backspace on nothing, removes the message.
            typePin(screen, "<");
            QVERIFY(!screen->pinError());
        }
    }

    // The wrong-PIN message has its line from the start: a fast re-entry
    // never finds the keys moved under the finger.
    void wrongPinMessageKeepsTheKeysInPlace()
    {
        QVERIFY(m_fixture.addUser("u1", "Andi", "cashier", "1111"));
        LoginScreen *screen = openScreen(1366, 768);
        QTRY_VERIFY(screen->selectedUser());
        // Layout requests are posted events. Delivering them now makes the first measurement one
        // of the settled layout.
        QCoreApplication::sendPostedEvents();
        auto *key = screen->findChild<QWidget *>("key_5");
        // Mapped to the screen, because the key's own position is relative to its parent and would
        // stay the same if the whole pad moved.
        const QPoint before = key->mapTo(screen, QPoint(0, 0));
        typePin(screen, "1112");
        QTRY_VERIFY(!screen->isProcessing());
        QVERIFY(screen->pinError());
        // Without this a layout change caused by the message could still be queued, and the key
        // would seem to have stayed in place.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(key->mapTo(screen, QPoint(0, 0)), before);
    }

    // The administrator form's tick box is the app's own (drawn on the violet
    // panel); its two links are links, unfilled and not cut at the ends.
    void adminFormLinksAndTickBox()
    {
        // The style sheet belongs to the whole application, so the previous one is kept and put
        // back after the checks.
        const QString sheet = qApp->styleSheet();
        qApp->setStyleSheet(QivTheme::lightTheme().styleSheet);
        LoginScreen *screen = openScreen(1366, 768);
        QVERIFY(screen->showsAdminForm());
        QCoreApplication::sendPostedEvents();
        AdminLoginForm *form = screen->adminForm();
        // findChild() finds the box by its Qt base class; the cast then tells whether it is the
        // app's own class.
        QVERIFY(qobject_cast<QivCheckBox *>(form->findChild<QCheckBox *>("rememberCheck")));
        for (const char *name : { "forgotPasswordLink", "signUpLink" }) {
            auto *link = form->findChild<QPushButton *>(name);
            QVERIFY2(link && link->isVisible(), name);
            // The text's advance in pixels must fit in the button, or its ends would be cut. The
            // link's name is passed along to say which of the two failed.
            QVERIFY2(link->width() >= link->fontMetrics().horizontalAdvance(link->text()), name);
            const QImage image = link->grab().toImage();
            // grab() renders the link without the panel behind it. A filled button would show a
            // pixel with some alpha this near the corner; an unfilled one leaves it fully
            // transparent.
            QVERIFY2(image.pixelColor(2, 2).alpha() == 0, name);
        }
        qApp->setStyleSheet(sheet);
    }

    // QIV_UI_SCREENSHOTS=<folder>: the employee PIN screen after a wrong PIN,
    // its drop-down open, the opening cash step and its keypad sheet.
    void screenshots()
    {
        ScreenshotScope shots;
        // Pictures are made on request; a plain test run skips this test and the one for the
        // administrator form.
        if (!shots.enabled())
            QSKIP("QIV_UI_SCREENSHOTS not set");
        QVERIFY(m_fixture.addUser("u1", "Andi Saputra", "cashier", "1111"));
        QVERIFY(m_fixture.addUser("u2", "Budi", "waiter", "2222"));
        QVERIFY(m_fixture.addUser("u3", "Citra Lestari", "manager", "3333"));
        LoginScreen *screen = openScreen(ScreenshotScope::kWidth, ScreenshotScope::kHeight);
        QTRY_VERIFY(screen->selectedUser());
        QVERIFY(shots.save(m_window.get(), "pin_screen"));
        typePin(screen, "1112");
        QTRY_VERIFY(!screen->isProcessing());
        QVERIFY(shots.save(m_window.get(), "pin_screen_wrong"));
        auto *dropdown = screen->findChild<QComboBox *>("employeeDropdown");
        dropdown->showPopup();
        QCoreApplication::sendPostedEvents();
        // An open drop-down list is a window of its own, so a picture of m_window wouldn't contain
        // it.
        QVERIFY(shots.save(dropdown->view()->window(), "pin_screen_dropdown"));
        dropdown->hidePopup();

        typePin(screen, "1111");
        QTRY_COMPARE(screen->step(), LoginScreen::FlowStep::cashInput);
        QCoreApplication::sendPostedEvents();
        QVERIFY(shots.save(m_window.get(), "opening_cash"));
        auto *step = screen->findChild<OpeningCashStep *>();
        QTest::mouseClick(step->findChild<QPushButton *>("chip_custom"), Qt::LeftButton);
        QTest::qWait(400); // the sheet's entrance
        QVERIFY(shots.save(m_window.get(), "opening_cash_keypad"));
    }

    void screenshotsAdminForm()
    {
        ScreenshotScope shots;
        if (!shots.enabled())
            QSKIP("QIV_UI_SCREENSHOTS not set");
        // With no employees added, the screen opens straight on the administrator form.
        openScreen(ScreenshotScope::kWidth, ScreenshotScope::kHeight);
        QCoreApplication::sendPostedEvents();
        QVERIFY(shots.save(m_window.get(), "admin_form"));
    }

    void keysWaitWhileACheckRuns()
    {
        QVERIFY(m_fixture.addUser("u1", "Andi", "cashier", "1111"));
        // Must be set before openScreen(), since makeAuth() copies it into the provider. The 100
        // ms keep the check running long enough to be observed.
        m_fixture.signInDelay = std::chrono::milliseconds(100);
        LoginScreen *screen = openScreen();
        QTRY_VERIFY(screen->selectedUser());
        typePin(screen, "11112");
        // The fourth digit has started the check and the fifth arrived while it ran, so the PIN is
        // still 1111 and not 11112. This has to be looked at before anything waits.
        QVERIFY(screen->isProcessing());
        QCOMPARE(screen->pin(), QStringLiteral("1111"));
        QTRY_COMPARE(screen->step(), LoginScreen::FlowStep::cashInput);
        QVERIFY(pressFingerprintDoesNothing(screen));
    }

    void openingCashOpensShiftForSignedInEmployee()
    {
        QVERIFY(m_fixture.addUser("u1", "Andi", "cashier", "1111"));
        LoginScreen *screen = openScreen();
        QTRY_VERIFY(screen->selectedUser());
        typePin(screen, "1111");
        QTRY_COMPARE(screen->step(), LoginScreen::FlowStep::cashInput);
        OpeningCashStep *cash = screen->cashStep();
        QTest::mouseClick(cash->findChild<QPushButton *>("chip_200000"), Qt::LeftButton);

        // Back to the list and in again: the amount is still there.
        QTest::keyClick(cash, Qt::Key_Escape);
        // Escape leaves the cash step but not the chosen employee. The PIN has to be typed again
        // to come back.
        QCOMPARE(screen->step(), LoginScreen::FlowStep::selection);
        QCOMPARE(screen->selectedUser()->id, QStringLiteral("u1"));
        typePin(screen, "1111");
        QTRY_COMPARE(screen->step(), LoginScreen::FlowStep::cashInput);
        // The step is the same object as before, so the pointer is still good and the 200000 from
        // the chip is still in it, shown with a dot for thousands.
        QCOMPARE(cash->displayedTotal(), QStringLiteral("200.000"));

        QTest::mouseClick(cash->findChild<QPushButton *>("openShiftButton"), Qt::LeftButton);
        QCOMPARE(m_postLogins, QList<bool> { false });
        QCOMPARE(m_fixture.auth->initialCash(), 200000.0);
        QCOMPARE(m_fixture.auth->shiftUserId(), std::optional<QString>("u1"));
        // The start of the shift is the fixed clock time, not the time the test runs.
        QCOMPARE(m_fixture.auth->shiftStartTime(), std::optional<QDateTime>(at(10, 12)));
        // The amount must be in the preferences too, not just in the provider. The default of -1
        // can't be mistaken for a stored amount.
        QCOMPARE(m_fixture.prefs().getDouble("initialCash", -1), 200000.0);
    }

    // The boundary belongs to the wide side: 800 is still wide, 799 is narrow.
    void layoutSwitchesAtEightHundred()
    {
        QVERIFY(m_fixture.addUser("u1", "Andi", "cashier", "1111"));
        LoginScreen *screen = openScreen(800);
        QVERIFY(screen->isWideLayout());
        QVERIFY(screen->findChild<QWidget *>("wideLayout")->isVisible());
        QTRY_VERIFY(screen->selectedUser());
        typePin(screen, "11");
        screen->resize(799, 768);
        QVERIFY(!screen->isWideLayout());
        QVERIFY(screen->findChild<QWidget *>("narrowLayout")->isVisible());
        QVERIFY(screen->findChild<QWidget *>("pinPad")->isVisible());
        // Changing the layout halfway through a PIN keeps both the two digits typed and the
        // employee chosen.
        QCOMPARE(screen->pin(), QStringLiteral("11"));
        QCOMPARE(screen->selectedUser()->id, QStringLiteral("u1"));
        screen->resize(420, 800);
        ScreenshotFolder(*this).save(*screen, QStringLiteral("login-narrow.png"));
    }

    void adminSignInRoutes_data()
    {
        QTest::addColumn<int>("outletCount");
        QTest::newRow("no outlet") << 0;
        QTest::newRow("one outlet") << 1;
        QTest::newRow("three outlets") << 3;
    }
    // The number of outlets in the cloud's answer decides the route: none goes to post-login, one
    // goes to the outlet switch, and several go to the outlet choice. In the cases with outlets,
    // post-login must not be called as well.
    void adminSignInRoutes()
    {
        QFETCH(int, outletCount);
        // The device name is already confirmed in this answer, so the device name dialog must stay
        // away.
        OrderedJson answer = { { "token", "t" }, { "user", { { "id", 7 }, { "name", "Owner" }, { "role", "owner" } } },
            { "device", { { "name_confirmed", true } } } };
        answer["outlets"] = OrderedJson::array();
        // Ids start at 40 and are numbers in the answer; with one outlet the switch receives the
        // id as the text "40" and the name "Outlet 0".
        for (int i = 0; i < outletCount; ++i)
            answer["outlets"].push_back({ { "id", 40 + i }, { "name", "Outlet " + std::to_string(i) } });
        m_fixture.cloudAnswer = answer;
        LoginScreen *screen = openScreen();
        AdminLoginForm *form = screen->adminForm();
        QTest::keyClicks(form->passwordField(), "rahasia");
        // A password alone isn't enough: the button wakes once both fields hold text.
        QVERIFY(!form->submitButton()->isEnabled());
        QTest::keyClicks(form->emailField(), " owner@kafe.id ");
        QVERIFY(form->submitButton()->isEnabled());
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        // Waits for whichever route is taken, so that a wrong one fails in the comparisons below
        // and not as a timeout.
        QTRY_VERIFY(!m_postLogins.isEmpty() || !m_outletChoices.isEmpty() || !m_outletSwitches.isEmpty());

        QVERIFY(!visibleDialog<DeviceNameDialog>());
        if (outletCount >= 2) {
            QCOMPARE(m_outletChoices.size(), 1);
            QCOMPARE(m_outletChoices.first().size(), outletCount);
            QVERIFY(m_postLogins.isEmpty());
        } else if (outletCount == 1) {
            // The outlet switch stores the outlet once the till's data of
            // another outlet is safe in the cloud.
            QCOMPARE(m_outletSwitches, (QList<QPair<QString, QString>> { { "40", "Outlet 0" } }));
            QVERIFY(m_postLogins.isEmpty());
        } else {
            QCOMPARE(m_postLogins, QList<bool> { true });
        }
        // On none of the three routes has the sign-in screen itself stored an outlet.
        QCOMPARE(m_fixture.prefs().getString("selectedOutletId"), std::nullopt);
    }

    void blankEmailFailsInBanner()
    {
        LoginScreen *screen = openScreen();
        AdminLoginForm *form = screen->adminForm();
        // Three blanks are enough to enable the button, but on submit they count as no address.
        // The password stays in its field, so just the address needs typing again.
        QTest::keyClicks(form->emailField(), "   ");
        QTest::keyClicks(form->passwordField(), "x");
        QVERIFY(form->submitButton()->isEnabled());
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        QTRY_COMPARE(form->errorText(), QStringLiteral("Email dan Password wajib diisi"));
        QCOMPARE(form->passwordField()->text(), QStringLiteral("x"));
        QVERIFY(m_postLogins.isEmpty());
    }

    void deviceNameDialog_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("skip");
        QTest::addColumn<int>("registrations");
        QTest::newRow("saved name") << "  Kasir Depan " << false << 1;
        QTest::newRow("blank name sends nothing") << "   " << false << 0;
        QTest::newRow("skipped") << "Kasir Depan" << true << 0;
    }
    void deviceNameDialog()
    {
        QFETCH(QString, typed);
        QFETCH(bool, skip);
        QFETCH(int, registrations);
        // The name isn't confirmed here, which brings up the dialog. There is no list of outlets
        // at all, and the sign-in then ends as with an empty one.
        m_fixture.cloudAnswer = OrderedJson { { "user", { { "id", "o1" }, { "name", "Owner" }, { "role", "owner" } } },
            { "device", { { "name_confirmed", false } } } };
        LoginScreen *screen = openScreen();
        AdminLoginForm *form = screen->adminForm();
        QTest::keyClicks(form->emailField(), "owner@kafe.id");
        QTest::keyClicks(form->passwordField(), "rahasia");
        QTest::mouseClick(form->submitButton(), Qt::LeftButton);
        QPointer<DeviceNameDialog> dialog;
        // The lookup is repeated with each poll until the dialog is visible. The QPointer turns
        // null if the dialog is deleted after closing.
        QTRY_VERIFY((dialog = visibleDialog<DeviceNameDialog>()));
        QCOMPARE(dialog->nameField()->text(), QStringLiteral("KASIR-PC"));
        // The hand-over waits for the dialog: it comes after saving or skipping, even when a blank
        // name registers nothing.
        QVERIFY(m_postLogins.isEmpty());
        dialog->nameField()->setText(typed);
        QTest::mouseClick(dialog->findChild<QPushButton *>(skip ? "skipButton" : "saveButton"), Qt::LeftButton);
        QTRY_COMPARE(m_postLogins, QList<bool> { true });
        QTRY_COMPARE(m_registrations.size(), registrations);
        // The name is sent without its outer blanks: "  Kasir Depan " becomes "Kasir Depan".
        if (registrations)
            QCOMPARE(m_registrations.first(), qMakePair(QStringLiteral("win_TEST"), QStringLiteral("Kasir Depan")));
    }

private:
    // Looks through the window's children and passes over hidden dialogs. Returns null when none
    // is visible, which both the polling and the check for no dialog rely on.
    template <typename T> T *visibleDialog() const
    {
        for (T *found : m_window->findChildren<T *>()) {
            if (found->isVisible())
                return found;
        }
        return nullptr;
    }
    // Presses nothing: it checks that the fingerprint key exists and is disabled. A missing key
    // gives false as well.
    static bool pressFingerprintDoesNothing(LoginScreen *screen)
    {
        auto *key = screen->findChild<QPushButton *>("key_fingerprint");
        return key && !key->isEnabled();
    }
};

QIV_TEST_CLASS(TestLoginScreen)
#include "tst_login_screen.moc"
