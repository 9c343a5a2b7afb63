#include "cloud/api_sync_service.h"
#include "cloud/cloud_client.h"
#include "features/settings/qr_pairing_generate_screen.h"
#include "models/login_qr_payload.h"
#include "models/user.h"
#include "providers/auth_provider.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/cloud_fixture.h"
#include "support/reply_watch.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"
#include "ui/widgets/barcode_image_decoder.h"
#include "ui/widgets/qiv_snack_bar.h"
#include "ui/widgets/widget_fixture.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace {

// Gives an empty text for a missing label as well as an empty one, and reads hidden labels too, so
// visibility has to be checked separately.
QString text(QWidget *screen, const char *name)
{
    auto *label = screen->findChild<QLabel *>(name);
    return label ? label->text() : QString();
}

bool isRed(QLabel *label)
{
    // name() gives "#ef4444" in lower case and contains() minds case, so the screen's style sheet
    // has to spell the colour the same way.
    return label->styleSheet().contains(QColor::fromRgba(0xFFEF4444).name());
}

} // namespace

class TestQrPairingGenerateScreen : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<CloudFixture> m_fixture;
    // Borrowed from m_fixture, which owns the database; cleared in cleanup() before the fixture
    // goes.
    LocalDatabase *m_db = nullptr;
    std::unique_ptr<AuthProvider> m_auth;
    std::unique_ptr<QWidget> m_window;
    // The window owns the screen as its parent. The guarded pointer turns null when a test deletes
    // the screen itself.
    QPointer<QrPairingGenerateScreen> m_screen;

    StandInCloud &cloud() { return m_fixture->cloud(); }

    // Signs `role` in through the employee PIN, as on a till.
    void signInAs(const QString &role)
    {
        // One fixed id with OR REPLACE keeps a single user in the table, which the size check
        // below confirms. The row does not go in through AuthProvider, so reloadUsers() has to run
        // before the login can find it.
        QVERIFY(
            m_db->database()
                ->prepare(
                    "INSERT OR REPLACE INTO users (id, name, email, role, pin) VALUES ('u1', 'Uji', NULL, ?, '1234')")
                .bindAll(role)
                .exec()
                .isOk());
        m_auth->reloadUsers();
        QCOMPARE(m_auth->users().size(), 1);
        QVERIFY(QCoro::waitFor(m_auth->loginSelectedUser(m_auth->users().first(), QStringLiteral("1234"))));
    }

    QrPairingGenerateScreen *makeScreen(std::chrono::milliseconds tick = std::chrono::hours(1))
    {
        QrPairingGenerateScreen::Collaborators with;
        with.cloud = &m_fixture->api();
        with.tickInterval = tick;
        m_screen = new QrPairingGenerateScreen(*m_auth, with, m_window.get());
        m_screen->resize(m_window->size());
        m_screen->show();
        return m_screen;
    }

    QPushButton *button() { return m_screen->findChild<QPushButton *>("generateButton"); }

    void generateWith(const QByteArray &answer, int status = 200)
    {
        cloud().setAnswer("POST", "/pairing/create", StandInCloud::Answer::json(status, answer));
        QTest::mouseClick(button(), Qt::LeftButton);
        // isLoading() is already true when the click returns, so this wait cannot pass before the
        // request has begun.
        QTRY_VERIFY(!m_screen->isLoading());
    }

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<CloudFixture>();
        QVERIFY(m_fixture->isReady());
        m_fixture->signIn("session-1");
        m_fixture->client().setTimeoutCap(std::chrono::milliseconds(5000));
        m_db = &m_fixture->database();
        QVERIFY(m_db->database());
        AuthProvider::Collaborators with;
        with.secrets = &m_fixture->secrets();
        with.cloud = &m_fixture->api();
        // Most tests sign somebody in, so the provider's waits are set to zero to keep them quick.
        with.signInDelay = std::chrono::milliseconds(0);
        with.pinCheckDelay = std::chrono::milliseconds(0);
        m_auth = std::make_unique<AuthProvider>(*m_db, m_fixture->preferences(), std::move(with));
        m_window = showHostWindow();
        QVERIFY(m_window);
    }

    void cleanup()
    {
        // The window goes first and takes the screen with it, because the screen uses m_auth and
        // the fixture's api; m_auth in turn uses the fixture's database and preferences.
        m_window.reset();
        m_auth.reset();
        m_db = nullptr;
        m_fixture.reset();
    }

    void whoMayCreate_data()
    {
        QTest::addColumn<QString>("role"); // empty: nobody signed in
        QTest::addColumn<bool>("allowed");

        QTest::newRow("nobody") << "" << false;
        QTest::newRow("owner") << "owner" << true;
        QTest::newRow("admin") << "admin" << true;
        QTest::newRow("manager") << "manager" << true;
        QTest::newRow("cashier") << "cashier" << false;
        QTest::newRow("kitchen") << "kitchen" << false;
        QTest::newRow("waiter") << "waiter" << false;
        QTest::newRow("staff") << "staff" << false;
        // Roles are compared case-sensitively, so "Owner" is refused.
        QTest::newRow("Owner spelled otherwise") << "Owner" << false;
    }

    void whoMayCreate()
    {
        QFETCH(QString, role);
        QFETCH(bool, allowed);
        // The screen is built before anybody signs in, so the generator page can appear just by
        // the screen reacting to the change of user.
        makeScreen();
        if (!role.isEmpty())
            signInAs(role);
        auto *pages = m_screen->findChild<QStackedWidget *>();
        QCOMPARE(pages->currentWidget()->objectName(),
            allowed ? QStringLiteral("generatorPage") : QStringLiteral("deniedText"));
        if (!allowed)
            QCOMPARE(
                text(m_screen, "deniedText"), QStringLiteral("Hanya owner/admin/manager yang dapat membuat QR login."));
        // Nothing is asked of the cloud until the button is pressed.
        QCOMPARE(cloud().requestCount("POST", "/pairing/create"), 0);
        // The check follows the signed-in user.
        m_auth->logoutUser();
        QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("deniedText"));
    }

    void answerGivesCodeAndLife_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<std::optional<QString>>("token");
        QTest::addColumn<int>("life");
        QTest::addColumn<QString>("countdown");

        using Token = std::optional<QString>;
        QTest::newRow("600 s") << QByteArray(R"({"token":"p-1","expires_in":600})") << Token("p-1") << 600
                               << "Berlaku 600s lagi";
        QTest::newRow("no expires_in: 600")
            << QByteArray(R"({"token":"p-1"})") << Token("p-1") << 600 << "Berlaku 600s lagi";
        QTest::newRow("null expires_in: 600")
            << QByteArray(R"({"token":"p-1","expires_in":null})") << Token("p-1") << 600 << "Berlaku 600s lagi";
        // Fractions are cut off, not rounded: 90.7 gives 90.
        QTest::newRow("90.7 cut to 90") << QByteArray(R"({"token":"p-1","expires_in":90.7})") << Token("p-1") << 90
                                        << "Berlaku 90s lagi";
        QTest::newRow("0 shows expired") << QByteArray(R"({"token":"p-1","expires_in":0})") << Token("p-1") << 0
                                         << "Kadaluarsa";
        // The negative life is kept as it came, so expiresIn() reports -5 while the label says
        // expired.
        QTest::newRow("negative shows expired")
            << QByteArray(R"({"token":"p-1","expires_in":-5})") << Token("p-1") << -5 << "Kadaluarsa";
        QTest::newRow("text not a number: 600")
            << QByteArray(R"({"token":"p-1","expires_in":"lama"})") << Token("p-1") << 600 << "Berlaku 600s lagi";
        // The life is taken over even when there is no usable token. The countdown column is not
        // compared in these two rows, because the test returns first.
        QTest::newRow("no token: no code") << QByteArray(R"({"expires_in":300})") << Token() << 300 << "";
        QTest::newRow("token not text: no code")
            << QByteArray(R"({"token":12345,"expires_in":300})") << Token() << 300 << "";
    }

    void answerGivesCodeAndLife()
    {
        QFETCH(QByteArray, answer);
        QFETCH(std::optional<QString>, token);
        QFETCH(int, life);
        QFETCH(QString, countdown);

        signInAs("manager");
        makeScreen();
        QCOMPARE(button()->text(), QStringLiteral("Buat QR"));
        generateWith(answer);

        QCOMPARE(m_screen->token(), token);
        QCOMPARE(m_screen->expiresIn(), life);
        // True in all rows, including those with no code or an expired one: an expired code is
        // taken away by the next tick, not on arrival.
        QVERIFY(m_screen->countdownRunning());
        auto *code = m_screen->findChild<QLabel *>("qrCode");
        QCOMPARE(code->isVisible(), token.has_value());
        QCOMPARE(button()->text(), token ? QStringLiteral("Buat QR Baru") : QStringLiteral("Buat QR"));
        if (!token)
            return;
        QCOMPARE(text(m_screen, "countdownText"), countdown);
        // What the new device will read off the screen.
        QCOMPARE(code->size(), QSize(220, 220));
        // Decodes the drawn pixmap and wants a single code whose text equals the encoded payload,
        // which covers drawing and content together.
        QCOMPARE(BarcodeImageDecoder::decode(code->pixmap().toImage()), QStringList { LoginQrPayload::encode(*token) });
    }

    void countdownRunsOutAndHidesTheCode()
    {
        signInAs("owner");
        makeScreen();
        // 22 puts both sides of the colour change within two ticks: 21 is still plain, 20 is red.
        generateWith(R"({"token":"p-1","expires_in":22})");
        auto *countdown = m_screen->findChild<QLabel *>("countdownText");

        m_screen->tick();
        QCOMPARE(countdown->text(), QStringLiteral("Berlaku 21s lagi"));
        QVERIFY(!isRed(countdown));
        m_screen->tick();
        QCOMPARE(countdown->text(), QStringLiteral("Berlaku 20s lagi"));
        QVERIFY(isRed(countdown));
        // 19 ticks take the count from 20 to 1, the last value at which the code is shown.
        for (int i = 0; i < 19; ++i)
            m_screen->tick();
        QCOMPARE(countdown->text(), QStringLiteral("Berlaku 1s lagi"));
        QVERIFY(m_screen->token());

        // The tick that reaches 0 takes the code away at once: "Kadaluarsa" is never seen.
        m_screen->tick();
        QVERIFY(!m_screen->token());
        QVERIFY(!m_screen->findChild<QLabel *>("qrCode")->isVisible());
        QVERIFY(!countdown->isVisible());
        QVERIFY(!m_screen->countdownRunning());
        QCOMPARE(button()->text(), QStringLiteral("Buat QR"));
    }

    void expiredAnswerDisappearsOnFirstTick()
    {
        signInAs("owner");
        makeScreen(std::chrono::milliseconds(20));
        generateWith(R"({"token":"p-1","expires_in":0})");
        auto *countdown = m_screen->findChild<QLabel *>("countdownText");
        QCOMPARE(countdown->text(), QStringLiteral("Kadaluarsa"));
        QVERIFY(isRed(countdown));
        // The real timer this time.
        QTRY_VERIFY(!m_screen->token());
        // One tick takes the life from 0 to -1; the timer has then stopped, so it goes no lower.
        QCOMPARE(m_screen->expiresIn(), -1);
        QVERIFY(!m_screen->countdownRunning());
    }

    void newCodeRestartsTheCount()
    {
        signInAs("admin");
        makeScreen();
        generateWith(R"({"token":"p-1","expires_in":100})");
        m_screen->tick();
        m_screen->tick();
        QCOMPARE(m_screen->expiresIn(), 98);
        // The second answer replaces both token and count: 50 is the new life, whatever was left
        // of the 98.
        generateWith(R"({"token":"p-2","expires_in":50})");
        QCOMPARE(m_screen->token(), std::optional<QString>("p-2"));
        QCOMPARE(m_screen->expiresIn(), 50);
        QCOMPARE(cloud().requestCount("POST", "/pairing/create"), 2);
    }

    void failedRequestKeepsTheShownCode()
    {
        signInAs("owner");
        makeScreen();
        generateWith(R"({"token":"p-1","expires_in":100})");
        // One tick makes the count 99, so a failure that restarted or cleared it would be noticed.
        m_screen->tick();

        generateWith(R"({"message":"server error"})", 500);
        QivSnackBar *bar = QivSnackBar::forWindow(m_screen);
        QVERIFY(bar && bar->current());
        QCOMPARE(bar->current()->message, QStringLiteral("Gagal membuat QR. Cek koneksi internet."));
        QCOMPARE(bar->current()->type, QivDialogType::error);
        QCOMPARE(m_screen->token(), std::optional<QString>("p-1"));
        QCOMPARE(m_screen->expiresIn(), 99);
        QVERIFY(m_screen->countdownRunning());
        QCOMPARE(button()->text(), QStringLiteral("Buat QR Baru"));
    }

    void buttonIsBlockedWhileRequesting()
    {
        signInAs("owner");
        makeScreen();
        StandInCloud::Answer slow = StandInCloud::Answer::json(200, R"({"token":"p-1","expires_in":60})");
        // Keeps the request open long enough to look at the blocked button.
        slow.delayMs = 300;
        cloud().setAnswer("POST", "/pairing/create", slow);
        QTest::mouseClick(button(), Qt::LeftButton);
        QVERIFY(m_screen->isLoading());
        QVERIFY(!button()->isEnabled());
        // A direct call gets past the disabled button, so generate() needs its own check for a
        // request in progress; the request count of 1 below shows that it has one.
        m_screen->generate();
        QTRY_VERIFY(!m_screen->isLoading());
        QVERIFY(button()->isEnabled());
        QCOMPARE(cloud().requestCount("POST", "/pairing/create"), 1);
    }

    void closingThePageStopsEverything()
    {
        signInAs("owner");
        makeScreen(std::chrono::milliseconds(10));
        // The answer is held back until released, so the screen is deleted while the request is
        // still open.
        cloud().setAnswer(
            "POST", "/pairing/create", StandInCloud::Answer::heldBack(200, R"({"token":"p-1","expires_in":60})"));
        ReplyWatch replies(m_fixture->client().networkAccessManager());
        QTest::mouseClick(button(), Qt::LeftButton);
        QTRY_COMPARE(cloud().heldAnswerCount(), 1);
        delete m_screen.data();
        // The late answer lands nowhere.
        cloud().releaseHeldAnswers();
        // The reply object must still be freed although the screen that asked for it is gone.
        QTRY_VERIFY(replies.released() >= 1);
        QCOMPARE(cloud().requestCount("POST", "/pairing/create"), 1);
    }

    // Set QIV_UI_SCREENSHOTS to a folder to look at the screen by eye.
    void screenshot()
    {
        const ScreenshotFolder shots(*this);
        if (!shots.isWanted())
            QSKIP("QIV_UI_SCREENSHOTS not set");
        signInAs("owner");
        // makeScreen() copies the window's size, so the window has to be resized before it.
        m_window->resize(600, 640);
        makeScreen();
        generateWith(R"({"token":"a1b2c3d4e5f6a7b8c9d0","expires_in":600})");
        shots.save(*m_window, QStringLiteral("qr-generator.png"));
    }
};

QIV_TEST_CLASS(TestQrPairingGenerateScreen)
#include "tst_qr_pairing_generate_screen.moc"
