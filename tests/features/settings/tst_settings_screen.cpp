/*
 * Exercises the settings screen as a user would, with mouse clicks on widgets found by object name
 * inside a host window. A test normally signs in a user, builds the screen with makeScreen(), taps
 * entries and then reads the visible labels, the shared screen state and the stored preferences.
 * Lock, logout and orientation actions go to small callbacks that count calls or return an answer
 * the test has set. The screen state is held apart from the screen, so a screen can be deleted and
 * rebuilt on the same choices.
 */
#include "config/preferences.h"
#include "features/settings/account_page.h"
#include "features/settings/display_settings_page.h"
#include "features/settings/settings_menu_row.h"
#include "features/settings/settings_screen.h"
#include "features/settings/settings_screen_state.h"
#include "providers/auth_provider.h"
#include "providers/font_scale_provider.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/cloud_fixture.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"
#include "ui/widgets/app_look_scope.h"
#include "ui/widgets/qiv_loading_dialog.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/widget_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Returns the texts of the visible rows whose object name starts with the prefix, from top to
// bottom. A "<gap>" is inserted wherever two neighbours are not exactly 8 pixels apart, which also
// raises the size of the list. The y positions are relative to the parent, so the rows compared
// must share one.
QStringList settingsRowLabels(QWidget *screen, const QString &prefix)
{
    QList<SettingsMenuRow *> rows;
    for (SettingsMenuRow *row : screen->findChildren<SettingsMenuRow *>()) {
        if (row->objectName().startsWith(prefix) && row->isVisible())
            rows << row;
    }
    // findChildren() follows the object tree, which need not match the order on screen.
    std::sort(rows.begin(), rows.end(), [](SettingsMenuRow *a, SettingsMenuRow *b) { return a->y() < b->y(); });
    QStringList labels;
    // QRect::bottom() is top + height - 1, hence the extra - 1. A row at y 0 with height 48 has
    // bottom 47; the next row at y 56 gives 56 - 47 - 1 = 8, so no gap is noted.
    for (int i = 0; i < rows.size(); ++i) {
        labels << rows.at(i)->text();
        // No gap where a hidden entry would have been.
        if (i > 0 && rows.at(i)->y() - rows.at(i - 1)->geometry().bottom() - 1 != 8)
            labels << QStringLiteral("<gap>");
    }
    return labels;
}

// The accessible name of the visible placeholder tells which page is open. The result is empty
// when no placeholder is visible.
QString settingsPlaceholderName(QWidget *screen)
{
    for (QWidget *page : screen->findChildren<QWidget *>("missingServicesPage")) {
        if (page->isVisible())
            return page->accessibleName();
    }
    return {};
}

} // namespace

class TestSettingsScreen : public QObject
{
    Q_OBJECT

private:
    // The objects below build on one another: the sign-in and font scale providers use the
    // fixture, and the screen uses both providers, the state and the window.
    std::unique_ptr<CloudFixture> m_fixture;
    std::unique_ptr<AuthProvider> m_auth;
    std::unique_ptr<FontScaleProvider> m_fontScale;
    std::unique_ptr<SettingsScreenState> m_state;
    std::unique_ptr<QWidget> m_window;
    // A QPointer, because the screen is not owned here: it turns null when the screen is deleted,
    // as one test does by hand.
    QPointer<SettingsScreen> m_screen;
    // Every value passed to applyOrientation, in order, so a test can check the number of calls as
    // well as the last value.
    QList<bool> m_orientations;
    int m_locks = 0;
    int m_ownerLogins = 0;
    int m_logoutRuns = 0;
    // The answer to the logout question. It is read when the callback runs, so a test can change
    // it after the screen is built; m_outcome works the same way.
    bool m_confirm = false;
    AccountLogout::Outcome m_outcome;

    // Stores the user under the fixed id 'u1', replacing an earlier one, then logs in with the
    // same PIN. The provider must reload its list before the new row can be picked, and first()
    // relies on that row leading the list. Call it before makeScreen() so the screen starts with
    // this role.
    void signInAs(const QString &role)
    {
        LocalDatabase &db = m_fixture->database();
        QVERIFY(db.database()
                    ->prepare("INSERT OR REPLACE INTO users (id, name, email, role, pin) "
                              "VALUES ('u1', 'Uji', 'uji@toko.id', ?, '1234')")
                    .bindAll(role)
                    .exec()
                    .isOk());
        m_auth->reloadUsers();
        QVERIFY(QCoro::waitFor(m_auth->loginSelectedUser(m_auth->users().first(), QStringLiteral("1234"))));
    }

    // Builds the screen over the current m_state and points m_screen at it. The default width of
    // 1024 gives the wide layout, which starts at 700.
    SettingsScreen *makeScreen(int width = 1024)
    {
        SettingsScreen::Collaborators with;
        with.auth = m_auth.get();
        with.display.preferences = &m_fixture->preferences();
        with.display.fontScale = m_fontScale.get();
        with.display.applyOrientation = [this](bool allowed) { m_orientations << allowed; };
        with.account.openLockScreen = [this] { ++m_locks; };
        with.account.toOwnerLogin = [this] { ++m_ownerLogins; };
        // Answers at once instead of opening a dialog that would wait for input.
        with.account.confirmLogout = [this](QWidget *) { return m_confirm; };
        // Stands in for the real logout: counts the run, reports one progress text and returns the
        // prepared outcome. The body has no co_await, so a QCoro task runs it to the end within
        // the call. A coroutine lambda reads its captures from the lambda object, which must
        // therefore live as long as the task.
        with.account.runLogout
            = [this](std::function<void(const QString &)> progress) -> QCoro::Task<AccountLogout::Outcome> {
            ++m_logoutRuns;
            progress(AccountLogout::clearingSessionText());
            co_return m_outcome;
        };
        m_screen = new SettingsScreen(*m_state, std::move(with), m_window.get());
        m_window->resize(width, 700);
        m_screen->resize(width, 700);
        m_screen->show();
        return m_screen;
    }

    // Clicks the centre of a visible widget with this name. Hidden widgets are skipped since a
    // name can also belong to a page that is not showing; if several are visible, the last one
    // found is clicked.
    void tap(const QString &name)
    {
        QWidget *target = nullptr;
        for (QWidget *candidate : m_screen->findChildren<QWidget *>(name)) {
            if (candidate->isVisible())
                target = candidate;
        }
        QVERIFY2(target, qPrintable(name));
        QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    }

    // Returns the first visible child of type T, or null. Without a name the null QString makes
    // findChildren() match any name, so any visible child of that type will do.
    template <typename T> T *shown(const char *name = nullptr)
    {
        for (T *candidate : m_screen->findChildren<T *>(name ? QString::fromLatin1(name) : QString())) {
            if (candidate->isVisible())
                return candidate;
        }
        return nullptr;
    }

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<CloudFixture>();
        QVERIFY(m_fixture->isReady());
        QVERIFY(m_fixture->database().database());
        AuthProvider::Collaborators with;
        with.secrets = &m_fixture->secrets();
        with.cloud = &m_fixture->api();
        // Zero delays keep the sign-ins from adding waiting time to every test.
        with.signInDelay = std::chrono::milliseconds(0);
        with.pinCheckDelay = std::chrono::milliseconds(0);
        m_auth = std::make_unique<AuthProvider>(m_fixture->database(), m_fixture->preferences(), std::move(with));
        m_fontScale = std::make_unique<FontScaleProvider>(m_fixture->preferences());
        m_state = std::make_unique<SettingsScreenState>();
        m_window = showHostWindow();
        QVERIFY(m_window);
        // Qt Test runs all functions and data rows on one object, so recorded values would
        // otherwise carry over into the next run.
        m_orientations.clear();
        m_locks = m_ownerLogins = m_logoutRuns = 0;
        m_confirm = false;
        m_outcome = {};
    }

    void cleanup()
    {
        // The window goes first, and the rest follows in the reverse order of init(), so nothing
        // is destroyed while an object built on it remains.
        m_window.reset();
        m_state.reset();
        m_fontScale.reset();
        m_auth.reset();
        m_fixture.reset();
    }

    // The owner alone gets the local sync entry, which makes 12 against 11 for manager, admin,
    // kitchen and nobody. For kasir four more are hidden, which leaves 7.
    void menuByRole_data()
    {
        QTest::addColumn<QString>("role"); // empty: nobody signed in
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("peers");

        QTest::newRow("owner") << "owner" << 12 << true;
        QTest::newRow("manager") << "manager" << 11 << false;
        QTest::newRow("admin") << "admin" << 11 << false;
        QTest::newRow("kitchen") << "kitchen" << 11 << false;
        QTest::newRow("nobody") << "" << 11 << false;
        QTest::newRow("kasir") << "kasir" << 7 << false;
    }

    void menuByRole()
    {
        QFETCH(QString, role);
        QFETCH(int, count);
        QFETCH(bool, peers);
        if (!role.isEmpty())
            signInAs(role);
        makeScreen();
        const QStringList labels = settingsRowLabels(m_screen, QStringLiteral("settingsEntry"));
        // Checked before the size, because each "<gap>" is itself an item in the list and would
        // distort the count.
        QVERIFY2(!labels.contains(QStringLiteral("<gap>")), qPrintable(labels.join(", ")));
        QCOMPARE(labels.size(), count);
        QCOMPARE(labels.contains(QStringLiteral("Sinkron Lokal (Waiter)")), peers);
        QCOMPARE(labels.last(), QStringLiteral("Logout Akun"));
    }

    // Checks both sides of the limit: 700 is wide, 699 is narrow. With nothing chosen, the narrow
    // layout drops the welcome pane but keeps all 12 entries of the owner.
    void wideFromSevenHundred()
    {
        signInAs(QStringLiteral("owner"));
        makeScreen(700);
        QVERIFY(m_screen->isWideLayout());
        QVERIFY(shown<QWidget>("settingsWelcome"));
        QVERIFY(shown<QLabel>());
        ScreenshotFolder shots(*this);
        QCoreApplication::processEvents();
        shots.save(*m_screen, QStringLiteral("settings-wide-welcome.png"));

        m_screen->resize(699, 700);
        QVERIFY(!m_screen->isWideLayout());
        QVERIFY(!shown<QWidget>("settingsWelcome"));
        QCOMPARE(settingsRowLabels(m_screen, QStringLiteral("settingsEntry")).size(), 12);
        QCoreApplication::processEvents();
        shots.save(*m_screen, QStringLiteral("settings-narrow-menu.png"));

        // Narrow with an entry chosen: the back bar in place of the menu.
        tap(QStringLiteral("settingsEntry8"));
        QVERIFY(shown<QWidget>("settingsBackBar"));
        QVERIFY(settingsRowLabels(m_screen, QStringLiteral("settingsEntry")).isEmpty());
        QCOMPARE(shown<QLabel>("settingsSubPageTitle")->text(), QStringLiteral("Pengaturan > Tampilan & Orientasi"));
        tap(QStringLiteral("settingsBackBar"));
        // -1 means that no entry is chosen, which brings the menu back in the narrow layout.
        QCOMPARE(m_state->selectedMenuIndex(), -1);
        QCOMPARE(settingsRowLabels(m_screen, QStringLiteral("settingsEntry")).size(), 12);

        // Narrow has no product menu: entry 0 is the first tab.
        m_state->chooseEntry(0);
        m_state->chooseProductTab(1);
        QCOMPARE(settingsPlaceholderName(m_screen), QStringLiteral("Produk"));
        // Entry 0 is already chosen, yet choosing it again must drop tab 1 ("Produk") and return
        // to the first tab.
        m_state->chooseEntry(0);
        QCOMPARE(settingsPlaceholderName(m_screen), QStringLiteral("Kategori"));
    }

    // In the application's look every label of the side menu and "Kembali ke Pengaturan" show whole.
    void menuLabelsShowWhole_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1024") << 1024;
        QTest::newRow("1366") << 1366;
        QTest::newRow("1920") << 1920;
    }
    void menuLabelsShowWhole()
    {
        QFETCH(int, width);
        // Must be a named object created before the screen: it stays in force until the test ends,
        // while a temporary would be gone after this line.
        AppLookScope look;
        signInAs(QStringLiteral("owner"));
        makeScreen(width);
        // Row texts are measured in bold whatever weight they are drawn in, so the check uses the
        // wider case.
        const QFontMetrics bold(QivTheme::textFont(11, QFont::Bold));
        // A failing QVERIFY leaves only this lambda; the test is marked as failed but continues to
        // the screenshots.
        const auto checkRows = [&] {
            const QList<SettingsMenuRow *> rows = m_screen->findChildren<SettingsMenuRow *>();
            QVERIFY(!rows.isEmpty());
            // A row must be at least 84 pixels wider than its text: a text of 100 needs a row of
            // 184. Hidden rows are skipped, as they may not have been laid out.
            for (SettingsMenuRow *row : rows) {
                if (row->isVisible())
                    QVERIFY2(row->width() >= 56 + 28 + bold.horizontalAdvance(row->text()), qPrintable(row->text()));
            }
        };
        // Lets pending layout work finish, so the widths read next are final.
        QCoreApplication::processEvents();
        checkRows();
        const ScreenshotFolder shots(*this);
        shots.save(*m_screen, QStringLiteral("settings-menu-%1.png").arg(width));
        tap(QStringLiteral("settingsEntry0"));
        QCoreApplication::processEvents();
        // Run again because the product menu now shows rows of its own.
        checkRows();
        auto *back = shown<QPushButton>("productMenuBack");
        QVERIFY(back);
        // The button must hold its icon, its text and 24 more pixels. An icon of 16 and a text of
        // 150 need a width of 190.
        const int textWidth = back->fontMetrics().horizontalAdvance(back->text());
        QVERIFY2(
            back->width() >= back->iconSize().width() + textWidth + 24, qPrintable(QString::number(back->width())));
        shots.save(*m_screen, QStringLiteral("settings-products-%1.png").arg(width));
    }

    // Kitchen sees two of the tabs, and positions count visible tabs only: "Ekstra" is tab 1 here
    // but tab 3 for the owner. Position 4 would exist for the owner's five tabs; here it falls
    // back to the first one.
    void productTabsFollowTheStockRight()
    {
        signInAs(QStringLiteral("kitchen"));
        makeScreen();
        tap(QStringLiteral("settingsEntry0"));
        QCOMPARE(settingsRowLabels(m_screen, QStringLiteral("productTab")),
            (QStringList { QStringLiteral("Kategori"), QStringLiteral("Ekstra") }));
        QCOMPARE(settingsPlaceholderName(m_screen), QStringLiteral("Kategori"));
        tap(QStringLiteral("productTab1"));
        QCOMPARE(m_state->selectedProductTab(), 1);
        QCOMPARE(settingsPlaceholderName(m_screen), QStringLiteral("Ekstra"));
        // A position the visible tabs do not have.
        m_state->chooseProductTab(4);
        QCOMPARE(settingsPlaceholderName(m_screen), QStringLiteral("Kategori"));

        tap(QStringLiteral("productMenuBack"));
        QCOMPARE(m_state->selectedMenuIndex(), -1);
        QVERIFY(shown<QWidget>("settingsWelcome"));
    }

    void tapResetsTheProductTabAndMovesTheHighlight()
    {
        signInAs(QStringLiteral("owner"));
        makeScreen();
        tap(QStringLiteral("settingsEntry0"));
        QCOMPARE(settingsRowLabels(m_screen, QStringLiteral("productTab")).size(), 5);
        tap(QStringLiteral("productTab3"));
        QCOMPARE(settingsPlaceholderName(m_screen), QStringLiteral("Ekstra"));
        tap(QStringLiteral("productMenuBack"));
        tap(QStringLiteral("settingsEntry4"));
        // Tab 3 was open before going back, so a 0 here shows that the old position was dropped.
        QCOMPARE(m_state->selectedProductTab(), 0);
        QVERIFY(shown<SettingsMenuRow>("settingsEntry4")->isChosen());
        tap(QStringLiteral("settingsEntry7"));
        QVERIFY(!shown<SettingsMenuRow>("settingsEntry4")->isChosen());
        QVERIFY(shown<SettingsMenuRow>("settingsEntry7")->isChosen());
        QCOMPARE(shown<QLabel>("settingsSubPageTitle")->text(), QStringLiteral("Pengaturan > Sinkronisasi Data"));
        // The choice survives the page: the state lives with the shell.
        delete m_screen.data();
        // The delete has set m_screen to null. The new screen receives the same m_state, the only
        // place it can take entry 7 from.
        makeScreen();
        QVERIFY(shown<SettingsMenuRow>("settingsEntry7")->isChosen());
    }

    void displayPage()
    {
        signInAs(QStringLiteral("owner"));
        makeScreen();
        tap(QStringLiteral("settingsEntry8"));
        // Nothing stored: the switch shows what start-up allowed.
        auto *portrait = shown<QCheckBox>("allowPortraitSwitch");
        QVERIFY(portrait);
        QVERIFY(portrait->isChecked());
        QCOMPARE(
            shown<QLabel>("portraitSubtitle")->text(), QStringLiteral("Layar bisa diputar ke portrait & landscape"));
        QVERIFY(shown<QToolButton>("fontChoice1")->isChecked()); // "Sedang" at 1.0
        ScreenshotFolder(*this).save(*m_screen, QStringLiteral("settings-display.png"));

        tap(QStringLiteral("fontChoice2"));
        QCOMPARE(m_fontScale->scale(), 1.15);
        // The optional is compared with plain ==, so the stored number must come back exactly as
        // 1.15.
        QCOMPARE(m_fixture->preferences().getDouble(QStringLiteral("app_font_scale")), std::optional<double>(1.15));
        QVERIFY(shown<QToolButton>("fontChoice2")->isChecked());
        QVERIFY(!shown<QToolButton>("fontChoice1")->isChecked());

        tap(QStringLiteral("allowPortraitSwitch"));
        // One item means one call: opening the page must not apply an orientation by itself. The
        // switch was on, so the tap passes false.
        QCOMPARE(m_orientations, QList<bool> { false });
        QCOMPARE(m_fixture->preferences().getBool(QStringLiteral("allow_portrait")), std::optional<bool>(false));
        QCOMPARE(shown<QLabel>("portraitSubtitle")->text(), QStringLiteral("Terkunci landscape (mode kiosk)"));
        QCOMPARE(QivSnackBar::forWindow(m_screen)->current()->message, QStringLiteral("Dikunci ke landscape"));
    }

    // Admin is absent here because the account page lets that role in, as the lock and logout test
    // shows.
    void accountPageRefusesOtherRoles_data()
    {
        QTest::addColumn<QString>("role");
        QTest::newRow("manager") << "manager";
        QTest::newRow("kitchen") << "kitchen";
        QTest::newRow("kasir") << "kasir";
    }

    void accountPageRefusesOtherRoles()
    {
        QFETCH(QString, role);
        signInAs(role);
        makeScreen();
        // Entry names keep their number when others are hidden: kasir sees just 7 rows, yet the
        // account entry is still settingsEntry11.
        tap(QStringLiteral("settingsEntry11"));
        QCOMPARE(shown<QLabel>("accountRefusal")->text(),
            QStringLiteral("Hanya owner/admin yang dapat mengakses fitur ini."));
        QVERIFY(!shown<QPushButton>("logoutButton"));
    }

    void accountPageLocksAndLogsOut()
    {
        signInAs(QStringLiteral("admin"));
        makeScreen();
        tap(QStringLiteral("settingsEntry11"));
        QCOMPARE(shown<QLabel>("accountRoleChip")->text(), QStringLiteral("Admin"));
        QCOMPARE(shown<QLabel>("accountEmail")->text(), QStringLiteral("uji@toko.id"));
        ScreenshotFolder(*this).save(*m_screen, QStringLiteral("settings-account.png"));

        tap(QStringLiteral("lockButton"));
        QCOMPARE(m_locks, 1);
        // Locking opens the lock screen but does not sign the user out.
        QVERIFY(m_auth->currentUser());

        // "Batal": nothing runs.
        m_confirm = false;
        tap(QStringLiteral("logoutButton"));
        QCOMPARE(m_logoutRuns, 0);

        // Rows left: the warning, and the till stays where it is.
        m_confirm = true;
        m_outcome = { false, AccountLogout::refusalMessage(2) };
        tap(QStringLiteral("logoutButton"));
        QCOMPARE(m_logoutRuns, 1);
        // A refused logout has run once, but must not lead to the owner login.
        QCOMPARE(m_ownerLogins, 0);
        QCOMPARE(QivSnackBar::forWindow(m_screen)->current()->message, AccountLogout::refusalMessage(2));

        // The same screen picks up the new outcome, since the callback reads m_outcome on each
        // run. The run count goes to 2 and the owner login opens once.
        m_outcome = { true, {} };
        tap(QStringLiteral("logoutButton"));
        QCOMPARE(m_logoutRuns, 2);
        QCOMPARE(m_ownerLogins, 1);

        // The loading layers end once each. A guard released once too often
        // (a QPointer the logout dropped twice) is freed before the layer
        // goes, and these guards then read freed memory.
        QList<QPointer<QivLoadingDialog>> layers;
        for (QivLoadingDialog *layer : m_window->findChildren<QivLoadingDialog *>())
            layers << layer;
        // One layer for each of the two logouts that ran; the cancelled one made none. Both still
        // exist at this point because their deletion is deferred.
        QCOMPARE(layers.size(), 2);
        // Deferred deletions normally wait for the event loop, which this test does not return to,
        // so they are delivered here. The guards must then all be null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QPointer<QivLoadingDialog> &layer : layers)
            QVERIFY(layer.isNull());
    }
};

QIV_TEST_CLASS(TestSettingsScreen)
#include "tst_settings_screen.moc"
