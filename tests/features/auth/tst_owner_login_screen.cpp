#include "cloud/api_sync_events.h"
#include "cloud/api_sync_service.h"
#include "cloud/cloud_client.h"
#include "config/preferences.h"
#include "features/auth/owner_login_screen.h"
#include "providers/auth_provider.h"
#include "services/outlet_switch_guard.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/cloud_fixture.h"
#include "support/log_capture.h"
#include "support/reply_watch.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/widget_fixture.h"

#include <QCoroTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Takes the member as raw JSON text without outer braces, such as "outlets":[], and splices it in
// before the closing brace. An empty argument leaves the member out altogether, which is a
// different answer from null or an empty list.
QByteArray signInAnswer(const QByteArray &outletsMember)
{
    QByteArray body = R"({"token":"session-1","user":{"id":1,"name":"Owner","role":"owner"})";
    if (!outletsMember.isEmpty())
        body += "," + outletsMember;
    return body + "}";
}

// A label that is not found yields a text naming it, so the comparison fails with a readable
// message instead of reading through a null pointer.
QString labelText(QWidget *screen, const char *name)
{
    auto *label = screen->findChild<QLabel *>(name);
    return label ? label->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
}

// Stays pending until the test lets it go (or forever), reporting what it is given.
struct DownloadProbe
{
    // Raised before the first suspension, so it counts downloads started, not finished.
    int runs = 0;
    // Chooses between a short pause and one of a minute, which outlasts the waits in these tests.
    // Must be set before the sign-in reaches the download.
    bool finishes = true;
    QList<QPair<QString, double>> reports;
    // Copy of the screen's callback, kept so a test can send reports itself, even after the screen
    // is gone.
    ApiSyncService::ProgressCallback progress;

    // The lambda only forwards to run() and is no coroutine itself, so the task does not depend on
    // the lambda's captures staying alive. It does hold the probe's address, so the probe must not
    // move while a screen can call it.
    OwnerLoginScreen::FullDownload function()
    {
        return [this](ApiSyncService::ProgressCallback callback) { return run(std::move(callback)); };
    }

    // The callback is taken by value and so lives in the coroutine frame. A reference could dangle
    // by the time the last report is sent after the pause.
    QCoro::Task<void> run(ApiSyncService::ProgressCallback callback)
    {
        ++runs;
        progress = callback;
        // Reported before the first suspension: once a test sees runs at 1 from the event loop,
        // this caption has already been handed to the screen.
        callback(QStringLiteral("Mengunduh pengaturan outlet & meja..."), 0.05);
        QTimer pause;
        pause.setSingleShot(true);
        pause.start(finishes ? 10 : 60000);
        // Hands control back to the event loop until the timer fires. The timer is a local of the
        // coroutine and lives as long as the download is pending.
        co_await pause;
        callback(QStringLiteral("Sinkronisasi selesai!"), 1.0);
    }
};

} // namespace

// Qt Test uses one object for all test functions and data rows, so whatever a test records here
// has to be reset in init().
class TestOwnerLoginScreen : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<CloudFixture> m_fixture;
    // Borrowed from the fixture, so it is cleared before the fixture is destroyed.
    LocalDatabase *m_db = nullptr;
    std::unique_ptr<AuthProvider> m_auth;
    std::unique_ptr<QWidget> m_window;
    // Turns null by itself when the screen is deleted, whether by a test or together with its
    // parent window.
    QPointer<OwnerLoginScreen> m_screen;
    DownloadProbe m_download;
    std::optional<QString> m_scanned;
    int m_scans = 0;
    QStringList m_routes;
    // One entry for each request to choose, each holding the full list of outlets handed over.
    QList<QList<OrderedJson>> m_outletChoices;
    QList<QPair<QString, QString>> m_outletSwitches;

    StandInCloud &cloud() { return m_fixture->cloud(); }

    // Builds and shows the screen as a child of the host window, which owns it. The limit is how
    // long the screen waits for the full download; the default of a minute stays out of the way,
    // and only the timeout test shortens it.
    OwnerLoginScreen *makeScreen(std::chrono::milliseconds limit = std::chrono::seconds(60))
    {
        OwnerLoginScreen::Collaborators with;
        with.cloud = &m_fixture->api();
        with.fullDownload = m_download.function();
        // Reads m_scanned when the scan button is pressed, so a test may set it at any time before
        // that.
        with.scanner = [this](QWidget *) {
            ++m_scans;
            return m_scanned;
        };
        with.fullDownloadLimit = limit;
        // Works out the held outlet at each call instead of once here, and passes on only its id.
        // No value means that no outlet's data is held.
        with.heldOutletId = [this]() -> std::optional<QString> {
            const auto held = OutletSwitchGuard::storedOutlet(m_fixture->stores().loadedOutlet);
            return held ? std::optional<QString>(held->id) : std::nullopt;
        };
        m_screen = new OwnerLoginScreen(*m_auth, m_fixture->preferences(), with, m_window.get());
        m_screen->resize(m_window->size());
        m_screen->show();
        connect(m_screen, &OwnerLoginScreen::replaceWithRouteRequested, this,
            [this](const QString &route) { m_routes.append(route); });
        connect(m_screen, &OwnerLoginScreen::replaceWithOutletSelectionRequested, this,
            [this](const QList<OrderedJson> &outlets) { m_outletChoices.append(outlets); });
        connect(m_screen, &OwnerLoginScreen::replaceWithOutletSwitchRequested, this,
            [this](const QString &id, const QString &name) {
                m_outletSwitches.append({ id, name });
            });
        return m_screen;
    }

    void type(const QString &account, const QString &password)
    {
        // setText replaces the whole content and keeps blanks exactly as given, which the trimming
        // rows rely on.
        m_screen->findChild<QLineEdit *>("accountField")->setText(account);
        m_screen->findChild<QLineEdit *>("passwordField")->setText(password);
    }

    void press(const char *button)
    {
        auto *target = m_screen->findChild<QPushButton *>(button);
        // The button must be visible, since the screen hides its buttons while loading. A failure
        // here leaves only this helper, but Qt Test still marks the running test as failed.
        QVERIFY(target && target->isVisible());
        QTest::mouseClick(target, Qt::LeftButton);
    }

    // The screen has left (a hand-over was asked for) or shows an error again.
    bool settled() const
    {
        // The lists come first because a hand-over can leave the screen in its loading state, so
        // isLoading() alone would never report it. Polling right after a press does not end too
        // early, as a sign-in turns loading on within the press itself.
        return !m_routes.isEmpty() || !m_outletChoices.isEmpty() || !m_outletSwitches.isEmpty()
            || !m_screen->isLoading();
    }

    std::optional<QString> noticeText() const
    {
        // No snack bar for the window and a bar with nothing on show both count as no notice.
        QivSnackBar *bar = QivSnackBar::forWindow(m_screen);
        if (!bar || !bar->current())
            return std::nullopt;
        return bar->current()->message;
    }

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<CloudFixture>();
        QVERIFY(m_fixture->isReady());
        m_fixture->client().setTimeoutCap(std::chrono::milliseconds(5000));
        m_db = &m_fixture->database();
        QVERIFY(m_db->database());
        AuthProvider::Collaborators with;
        with.secrets = &m_fixture->secrets();
        with.cloud = &m_fixture->api();
        // Zero delays keep the provider from adding waiting time to each sign-in.
        with.signInDelay = std::chrono::milliseconds(0);
        with.pinCheckDelay = std::chrono::milliseconds(0);
        m_auth = std::make_unique<AuthProvider>(*m_db, m_fixture->preferences(), std::move(with));
        m_window = showHostWindow();
        QVERIFY(m_window);
        // Assigned in place, so the address captured by function() stays the same for the whole
        // run.
        m_download = DownloadProbe {};
        m_scanned.reset();
        m_scans = 0;
        m_routes.clear();
        m_outletChoices.clear();
        m_outletSwitches.clear();
    }

    void cleanup()
    {
        // The window goes first because it owns the screen, which was given the auth provider and
        // the preferences. The provider goes next, as it works on the fixture's database, and the
        // fixture goes last.
        m_window.reset();
        m_auth.reset();
        m_db = nullptr;
        m_fixture.reset();
    }

    void passwordSignInInput_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("password");
        // Empty: nothing may be sent.
        QTest::addColumn<QString>("sentEmail");
        QTest::addColumn<QString>("sentPassword");

        QTest::newRow("both empty") << ""
                                    << ""
                                    << ""
                                    << "";
        // Three blanks trim to an empty account, so this is refused like a missing one although
        // the password is filled in.
        QTest::newRow("account of blanks") << "   "
                                           << "rahasia"
                                           << ""
                                           << "";
        QTest::newRow("password empty") << "owner@kafe.id"
                                        << ""
                                        << ""
                                        << "";
        QTest::newRow("account trimmed") << "  owner@kafe.id "
                                         << "rahasia"
                                         << "owner@kafe.id"
                                         << "rahasia";
        // Only the account is trimmed; blanks around a password are part of it.
        QTest::newRow("password blanks kept") << "owner"
                                              << " rahasia "
                                              << "owner"
                                              << " rahasia ";
        // The counterpart to the account of blanks: three blanks are a password and are sent.
        QTest::newRow("password of blanks counts") << "owner"
                                                   << "   "
                                                   << "owner"
                                                   << "   ";
    }

    void passwordSignInInput()
    {
        QFETCH(QString, account);
        QFETCH(QString, password);
        QFETCH(QString, sentEmail);
        QFETCH(QString, sentPassword);

        // A refusal keeps the screen open in every row, so its fields and error can still be read
        // afterwards.
        cloud().setAnswer("POST", "/auth/login", StandInCloud::Answer::json(401, R"({"message":"Unauthenticated"})"));
        makeScreen();
        type(account, password);
        press("loginButton");
        QTRY_VERIFY(settled());

        const QList<StandInCloud::Request> sent = cloud().requests("POST", "/auth/login");
        // An empty expected email doubles as the sign that the input must be refused on the spot,
        // without a request.
        if (sentEmail.isEmpty()) {
            QCOMPARE(sent.size(), 0);
            QCOMPARE(m_screen->errorText(), std::optional<QString>("Email dan Password wajib diisi"));
        } else {
            QCOMPARE(sent.size(), 1);
            const OrderedJson body = OrderedJson::parse(sent.first().body.toStdString());
            QCOMPARE(QString::fromStdString(body["email"]), sentEmail);
            QCOMPARE(QString::fromStdString(body["password"]), sentPassword);
            QCOMPARE(
                m_screen->errorText(), std::optional<QString>("Login gagal. Cek kembali email dan password Anda."));
            // The user can correct a typo instead of typing everything again.
            QCOMPARE(m_screen->findChild<QLineEdit *>("accountField")->text(), account);
            // Both fields keep the raw input and not what was sent: in the trimmed row the account
            // field still shows its blanks.
            QCOMPARE(m_screen->findChild<QLineEdit *>("passwordField")->text(), password);
        }
        QVERIFY(m_screen->findChild<QWidget *>("errorBox")->isVisible());
        // The box on screen and the accessor must agree. The error has a value here, since a
        // failed comparison above would already have ended the test.
        QCOMPARE(labelText(m_screen, "errorText"), *m_screen->errorText());
        QVERIFY(m_screen->findChild<QPushButton *>("loginButton")->isVisible());
        QVERIFY(!m_screen->findChild<QWidget *>("progressArea")->isVisible());
        QCOMPARE(m_download.runs, 0);
        QVERIFY(m_routes.isEmpty());
    }

    void outletRules_data()
    {
        QTest::addColumn<QByteArray>("outlets");
        QTest::addColumn<QString>("storedOutlet"); // empty: no preference
        QTest::addColumn<QString>("selectedId"); // empty: nothing selected
        QTest::addColumn<QString>("selectedName");
        QTest::addColumn<int>("offered"); // outlets handed to AuthProvider
        QTest::addColumn<int>("toChoose"); // outlets handed to the outlet selection; 0: none

        const QByteArray two = R"("outlets":[{"id":3,"name":"Cabang"},{"id":7,"name":"Pusat"}])";
        // A single outlet wins over the stored choice: 3 was stored, 7 is selected.
        QTest::newRow("one outlet: selected, not offered")
            << QByteArray(R"("outlets":[{"id":7,"name":"Pusat"}])") << "3"
            << "7"
            << "Pusat" << 0 << 0;
        // Ids are compared as text, so the stored "7" finds the numeric 7 and no question is
        // asked.
        QTest::newRow("two, stored text 7 matches number 7") << two << "7"
                                                             << "7"
                                                             << "Pusat" << 2 << 0;
        QTest::newRow("two, stored matches text id")
            << QByteArray(R"("outlets":[{"id":"a1","name":"A"},{"id":"b2","name":"B"}])") << "b2"
            << "b2"
            << "B" << 2 << 0;
        // A stored outlet missing from the list selects nothing. The user has to choose, and 99
        // stays stored until then.
        QTest::newRow("two, stored not offered") << two << "99"
                                                 << ""
                                                 << "" << 2 << 2;
        QTest::newRow("two, nothing stored") << two << ""
                                             << ""
                                             << "" << 2 << 2;
        // A missing member, null and an empty list all behave alike: nothing to choose, and the
        // sign-in goes on to the download.
        QTest::newRow("no outlets member") << QByteArray() << ""
                                           << ""
                                           << "" << 0 << 0;
        QTest::newRow("outlets null") << QByteArray(R"("outlets":null)") << ""
                                      << ""
                                      << "" << 0 << 0;
        QTest::newRow("empty list") << QByteArray(R"("outlets":[])") << ""
                                    << ""
                                    << "" << 0 << 0;
        // Dropping the number and the string leaves one outlet, so the rule for a single outlet
        // applies and k9 is selected without asking.
        QTest::newRow("entries that are not objects are skipped")
            << QByteArray(R"("outlets":[5,"x",{"id":"k9","name":"Kopi"}])") << ""
            << "k9"
            << "Kopi" << 0 << 0;
    }

    void outletRules()
    {
        QFETCH(QByteArray, outlets);
        QFETCH(QString, storedOutlet);
        QFETCH(QString, selectedId);
        QFETCH(QString, selectedName);
        QFETCH(int, offered);
        QFETCH(int, toChoose);

        Preferences &prefs = m_fixture->preferences();
        if (!storedOutlet.isEmpty()) {
            prefs.setString("selectedOutletId", storedOutlet);
            // Matches none of the names on offer, so a later read shows whether the name was
            // stored anew.
            prefs.setString("selectedOutletName", "Lama");
        }
        cloud().setAnswer("POST", "/auth/login", StandInCloud::Answer::json(200, signInAnswer(outlets)));
        // An employee the download brought in: the employee sign-in must find them.
        QVERIFY(m_db->database()
                    ->prepare(
                        "INSERT INTO users (id, name, email, role, pin) VALUES ('u1', 'Sari', NULL, 'cashier', '1234')")
                    .exec()
                    .isOk());

        makeScreen();
        type("owner@kafe.id", "rahasia");
        press("loginButton");
        QTRY_VERIFY(settled());

        QCOMPARE(m_auth->outlets().size(), offered);
        if (toChoose > 0) {
            QCOMPARE(m_outletChoices.size(), 1);
            QCOMPARE(m_outletChoices.first().size(), toChoose);
            // The outlet selection runs its own download; nothing else happens here.
            QCOMPARE(m_download.runs, 0);
            QVERIFY(m_routes.isEmpty());
            // Handing over the choice must not touch the preference, whether one was stored or
            // not.
            QCOMPARE(prefs.getString("selectedOutletId"),
                storedOutlet.isEmpty() ? std::nullopt : std::optional<QString>(storedOutlet));
            // The screen stays in its loading state while it waits to be replaced, so no second
            // sign-in can be started from it.
            QVERIFY(m_screen->isLoading());
            return;
        }
        QVERIFY(m_outletChoices.isEmpty());
        QCOMPARE(m_download.runs, 1);
        QCOMPARE(m_routes, QStringList { "/login" });
        // The employee was inserted after the provider was built, so finding them means the users
        // were read since then.
        QCOMPARE(m_auth->users().size(), 1);
        // Reached by the rows without outlets: signing in must leave the preference as it was.
        if (selectedId.isEmpty()) {
            QCOMPARE(prefs.getString("selectedOutletId"),
                storedOutlet.isEmpty() ? std::nullopt : std::optional<QString>(storedOutlet));
        } else {
            QCOMPARE(prefs.getString("selectedOutletId"), std::optional<QString>(selectedId));
            QCOMPARE(prefs.getString("selectedOutletName"), std::optional<QString>(selectedName));
        }
    }

    // The till still holds another outlet's data: the outlet chosen here goes
    // through the outlet switch, which uploads the old outlet's rows under
    // its own id before anything is stored or downloaded.
    void otherHeldOutletGoesThroughTheSwitch_data()
    {
        QTest::addColumn<QByteArray>("outlets");
        QTest::addColumn<QString>("held");
        // The id the switch must be asked for.
        QTest::addColumn<QString>("switchTo"); // empty: downloaded here as before
        const QByteArray two = R"("outlets":[{"id":3,"name":"Cabang"},{"id":7,"name":"Pusat"}])";
        QTest::newRow("one outlet, other data held") << QByteArray(R"("outlets":[{"id":7,"name":"Pusat"}])") << "5"
                                                     << "7";
        // With two outlets the stored 7 settles the choice, but the till holds data of 5, so the
        // pick leads to a switch and not to a download.
        QTest::newRow("stored choice of two, other data held") << two << "5"
                                                               << "7";
        QTest::newRow("same outlet held") << QByteArray(R"("outlets":[{"id":7,"name":"Pusat"}])") << "7"
                                          << "";
    }
    void otherHeldOutletGoesThroughTheSwitch()
    {
        QFETCH(QByteArray, outlets);
        QFETCH(QString, held);
        QFETCH(QString, switchTo);
        Preferences &prefs = m_fixture->preferences();
        // Every row stores 7 as the choice; only the outlet whose data is held differs.
        prefs.setString("selectedOutletId", "7");
        prefs.setString("selectedOutletName", "Lama");
        // Marks the local data as belonging to the held outlet, independently of the choice in the
        // preferences.
        auto hold = m_db->database()->prepare("UPDATE outlet_settings SET outletId = ? WHERE id = 'default'");
        hold.bindAll(held);
        QVERIFY(hold.exec().isOk());
        cloud().setAnswer("POST", "/auth/login", StandInCloud::Answer::json(200, signInAnswer(outlets)));

        makeScreen();
        type("owner@kafe.id", "rahasia");
        press("loginButton");
        QTRY_VERIFY(settled());
        if (switchTo.isEmpty()) {
            QVERIFY(m_outletSwitches.isEmpty());
            QCOMPARE(m_download.runs, 1);
            return;
        }
        // Exactly one request, with the name from the sign-in answer and not the stored "Lama".
        QCOMPARE(m_outletSwitches, (QList<QPair<QString, QString>> { { switchTo, "Pusat" } }));
        QCOMPARE(m_download.runs, 0);
        QVERIFY(m_routes.isEmpty());
        // The stored id was 7 all along, so only the name can show that nothing was written ahead
        // of the switch.
        QCOMPARE(prefs.getString("selectedOutletName"), std::optional<QString>("Lama"));
    }

    void successEndsTheExpiredSessionWarning()
    {
        // Raises the event directly, as if the cloud had rejected the session; the provider must
        // have taken it in by the next line.
        Q_EMIT m_fixture->api().events()->sessionExpired();
        QVERIFY(m_auth->sessionExpired());

        cloud().setAnswer("POST", "/auth/login", StandInCloud::Answer::json(401, "{}"));
        makeScreen();
        type("owner", "salah");
        press("loginButton");
        QTRY_VERIFY(settled());
        // A refused attempt is no new session.
        QVERIFY(m_auth->sessionExpired());

        cloud().setAnswer("POST", "/auth/login", StandInCloud::Answer::json(200, signInAnswer({})));
        // Pressed again without typing, since the fields keep their content after a refusal. The
        // answer has no outlets, so the way leads straight through the download to "/login".
        press("loginButton");
        QTRY_COMPARE(m_routes, QStringList { "/login" });
        QVERIFY(!m_auth->sessionExpired());
    }

    void qrSignIn_data()
    {
        QTest::addColumn<std::optional<QString>>("scanned");
        QTest::addColumn<int>("status"); // of "/pairing/redeem"
        QTest::addColumn<QString>("sentToken"); // empty: nothing may be sent
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("leaves");

        // The cell's type has to match the declared column type, so the text is wrapped in an
        // optional explicitly.
        const auto code = [](const char *text) { return std::optional<QString>(QString::fromUtf8(text)); };
        // Closing the scanner is no mistake of the user: neither a notice nor an error appears.
        QTest::newRow("scanner closed") << std::optional<QString>() << 200 << ""
                                        << ""
                                        << "" << false;
        // The cloud would accept a token in the rows where nothing may be sent, so a request made
        // by mistake would end in a sign-in and be noticed.
        QTest::newRow("plain text") << code("8991234567890") << 200 << ""
                                    << "QR ini bukan QR login yang valid."
                                    << "" << false;
        // The marker must be the JSON boolean true; the text "true" is turned down even with a
        // token beside it.
        QTest::newRow("qvLogin as text") << code(R"({"qvLogin":"true","token":"p1"})") << 200 << ""
                                         << "QR ini bukan QR login yang valid."
                                         << "" << false;
        QTest::newRow("token missing") << code(R"({"qvLogin":true})") << 200 << ""
                                       << "QR ini bukan QR login yang valid."
                                       << "" << false;
        // A code of the right form that the cloud refuses shows in the error box, whereas a code
        // of the wrong form only raises a snack bar notice.
        QTest::newRow("token refused") << code(R"({"qvLogin":true,"token":"p-old"})") << 410 << "p-old"
                                       << ""
                                       << "QR sudah kadaluarsa atau tidak valid. Minta QR baru." << false;
        // Members the screen does not know, such as "extra", do not make the code invalid.
        QTest::newRow("redeemed") << code(R"({"qvLogin":true,"token":"p-new","extra":1})") << 200 << "p-new"
                                  << ""
                                  << "" << true;
    }

    void qrSignIn()
    {
        QFETCH(std::optional<QString>, scanned);
        QFETCH(int, status);
        QFETCH(QString, sentToken);
        QFETCH(QString, notice);
        QFETCH(QString, error);
        QFETCH(bool, leaves);

        m_scanned = scanned;
        cloud().setAnswer("POST", "/pairing/redeem",
            StandInCloud::Answer::json(status,
                status == 200 ? signInAnswer(R"("outlets":[{"id":1,"name":"A"}])")
                              : QByteArray(R"({"message":"expired"})")));
        // Set up before the press so that it is already watching when the redeem request goes out.
        ReplyWatch replies(m_fixture->client().networkAccessManager());
        makeScreen();
        // Typed ahead of the scan to check at the end that a scan which leads nowhere does not
        // wipe the account field.
        type("typed@before.id", "");
        press("scanQrButton");
        QTRY_VERIFY(settled());
        // The screen has taken in the redeem answer, whatever it did with it.
        QTRY_VERIFY(replies.released() >= (sentToken.isEmpty() ? 0 : 1));

        QCOMPARE(m_scans, 1);
        const QList<StandInCloud::Request> sent = cloud().requests("POST", "/pairing/redeem");
        QCOMPARE(sent.size(), sentToken.isEmpty() ? 0 : 1);
        if (!sentToken.isEmpty())
            QCOMPARE(QString::fromStdString(OrderedJson::parse(sent.first().body.toStdString())["token"]), sentToken);
        QCOMPARE(noticeText(), notice.isEmpty() ? std::nullopt : std::optional<QString>(notice));
        QCOMPARE(m_screen->errorText(), error.isEmpty() ? std::nullopt : std::optional<QString>(error));
        QCOMPARE(m_routes, leaves ? QStringList { "/login" } : QStringList {});
        QCOMPARE(m_download.runs, leaves ? 1 : 0);
        if (leaves) {
            // The only outlet in the answer is selected as after a password sign-in, with numeric
            // id 1 stored as text.
            QCOMPARE(m_fixture->preferences().getString("selectedOutletId"), std::optional<QString>("1"));
            // The session token of the redeem answer must have been kept. waitFor runs the event
            // loop until the coroutine has its result.
            QCOMPARE(QCoro::waitFor(m_fixture->api().getToken()), std::optional<QString>("session-1"));
        } else {
            QCOMPARE(m_screen->findChild<QLineEdit *>("accountField")->text(), QStringLiteral("typed@before.id"));
        }
    }

    void progressShowsCaptionAndCutPercent()
    {
        StandInCloud::Answer slow = StandInCloud::Answer::json(200, signInAnswer({}));
        // Leaves time to check the loading state before the answer comes in.
        slow.delayMs = 300;
        cloud().setAnswer("POST", "/auth/login", slow);
        // Keeps the download pending, so the screen stays and the test can feed it progress by
        // hand.
        m_download.finishes = false;
        makeScreen();
        type("owner", "rahasia");
        press("loginButton");

        // Right after the press, before any answer.
        QVERIFY(m_screen->isLoading());
        QVERIFY(!m_screen->findChild<QPushButton *>("loginButton")->isVisible());
        QVERIFY(!m_screen->findChild<QPushButton *>("scanQrButton")->isVisible());
        QCOMPARE(labelText(m_screen, "progressCaption"), QStringLiteral("Mengecek kredensial..."));
        QCOMPARE(labelText(m_screen, "progressPercent"), QStringLiteral("5%"));

        QTRY_COMPARE(m_download.runs, 1);
        QCOMPARE(labelText(m_screen, "progressCaption"), QStringLiteral("Mengunduh pengaturan outlet & meja..."));
        // The percentage is cut, not rounded: 0.999 gives 99 and 0.125 gives 12. Yet 0.58 must
        // give 58, although 0.58 * 100 falls just below 58 in doubles, so a bare cut would show
        // 57. The step from 0.999 down to 0.125 also shows that the display follows the last
        // report, even backwards.
        const QList<QPair<double, QString>> steps
            = { { 0.58, "58%" }, { 0.999, "99%" }, { 0.125, "12%" }, { 1.0, "100%" } };
        for (const auto &[fraction, percent] : steps) {
            m_download.progress(QStringLiteral("Mengunduh aturan loyalty point..."), fraction);
            QCOMPARE(labelText(m_screen, "progressPercent"), percent);
        }
        QCOMPARE(labelText(m_screen, "progressCaption"), QStringLiteral("Mengunduh aturan loyalty point..."));
    }

    void downloadThatNeverEndsIsLeftBehind()
    {
        LogCapture log;
        cloud().setAnswer("POST", "/auth/login", StandInCloud::Answer::json(200, signInAnswer({})));
        // The pause of a minute is far longer than the limit of 150 ms below, so the limit is what
        // ends the wait.
        m_download.finishes = false;
        makeScreen(std::chrono::milliseconds(150));
        type("owner", "rahasia");
        press("loginButton");

        // A download that runs out of time does not hold up the sign-in: the screen moves on and
        // only logs it.
        QTRY_COMPARE(m_routes, QStringList { "/login" });
        QVERIFY(log.contains("[OwnerLogin] fullSyncWithProgress gagal/timeout, lanjut tanpa blokir: "));
        // The download goes on after the screen has gone; its reports land nowhere.
        delete m_screen.data();
        // Calls the kept callback after its screen has been deleted. It must notice that and do
        // nothing; the test passes by getting through this line.
        m_download.progress(QStringLiteral("Mengunggah transaksi pending..."), 0.85);
    }

    void screenClosedWhileWaitingDoesNothing()
    {
        cloud().setAnswer("POST", "/auth/login",
            StandInCloud::Answer::heldBack(200, signInAnswer(R"("outlets":[{"id":1,"name":"A"}])")));
        ReplyWatch replies(m_fixture->client().networkAccessManager());
        makeScreen();
        type("owner", "rahasia");
        press("loginButton");
        // Waits until the request has reached the cloud, so the screen is deleted while its
        // sign-in is under way and not before it was sent.
        QTRY_COMPARE(cloud().heldAnswerCount(), 1);
        delete m_screen.data();
        cloud().releaseHeldAnswers();
        // The checks below expect that nothing happened, so they mean something only once the
        // answer has come in and its reply has been released.
        QTRY_VERIFY(replies.released() >= 1);
        QCOMPARE(cloud().requestCount("POST", "/auth/login"), 1);
        QVERIFY(m_routes.isEmpty());
        QCOMPARE(m_download.runs, 0);
        // The held answer offers a single outlet, which a living screen would have selected and
        // stored as "1".
        QCOMPARE(m_fixture->preferences().getString("selectedOutletId"), std::nullopt);
    }

    void keyboardAndPasswordField()
    {
        cloud().setAnswer("POST", "/auth/login", StandInCloud::Answer::json(401, "{}"));
        makeScreen();
        auto *account = m_screen->findChild<QLineEdit *>("accountField");
        auto *password = m_screen->findChild<QLineEdit *>("passwordField");
        QCOMPARE(account->placeholderText(), QStringLiteral("Username / Email"));
        QCOMPARE(password->placeholderText(), QStringLiteral("Password"));
        type("owner", "rahasia");

        // A sign-in shows itself at once (see the progress test); the count
        // below shows no request went out for this press either.
        QTest::keyClick(account, Qt::Key_Return);
        // Enter in the account field does not sign in, even with both fields filled.
        QVERIFY(!m_screen->isLoading());

        QCOMPARE(password->echoMode(), QLineEdit::Password);
        // The eye button is an action inside the line edit, so it is looked up on the field and
        // not on the screen.
        auto *toggle = password->findChild<QAction *>("togglePassword");
        QVERIFY(toggle);
        toggle->trigger();
        QCOMPARE(password->echoMode(), QLineEdit::Normal);
        QVERIFY(!m_screen->passwordObscured());
        toggle->trigger();
        QVERIFY(m_screen->passwordObscured());

        // Enter twice: the second press lands while the first sign-in runs and is ignored.
        QTest::keyClick(password, Qt::Key_Return);
        // Sent without returning to the event loop in the test, so the first sign-in cannot have
        // been answered yet.
        QTest::keyClick(password, Qt::Key_Return);
        QTRY_VERIFY(settled());
        // One request for three presses of Enter: the one in the account field and the second in
        // the password field sent nothing.
        QCOMPARE(cloud().requestCount("POST", "/auth/login"), 1);
        QCOMPARE(m_screen->errorText(), std::optional<QString>("Login gagal. Cek kembali email dan password Anda."));
    }

    // Set QIV_UI_SCREENSHOTS to a folder to look at the screen by eye.
    void screenshot()
    {
        const ScreenshotFolder shots(*this);
        if (!shots.isWanted())
            QSKIP("QIV_UI_SCREENSHOTS not set");
        // Resized before makeScreen(), which takes the screen's size from the window.
        m_window->resize(1024, 700);
        makeScreen();
        m_screen->resize(1024, 700);
        type("owner@kafe.id", "rahasia");
        press("loginButton");
        QTRY_VERIFY(settled());
        shots.save(*m_window, QStringLiteral("owner-login.png"));
    }
};

QIV_TEST_CLASS(TestOwnerLoginScreen)
#include "tst_owner_login_screen.moc"
