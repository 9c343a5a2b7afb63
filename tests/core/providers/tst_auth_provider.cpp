/*
 * Drives the provider for sign-in and shifts through PIN checks, cloud sign-in, sign-out, session
 * expiry and the cashier's shift. init() opens the store and builds the collaborators, and
 * makeProvider() wires them into a provider. The provider loads staff and shift while it is
 * constructed, so a test must put users, preferences and permissions in place first. Making
 * another provider on the same store plays the part of an app restart. Time comes from Clock,
 * which tests fix and cleanup() releases.
 */
#include "cloud/api_sync_events.h"
#include "cloud/api_sync_service.h"
#include "cloud/known_secrets.h"
#include "config/preferences.h"
#include "models/mock_data.h"
#include "printing/outlet_info.h"
#include "providers/auth_provider.h"
#include "providers/fallback_pin.h"
#include "providers/role_permissions.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/cloud_fixture.h"
#include "support/log_capture.h"
#include "support/memory_secret_store.h"
#include "support/scratch_store.h"
#include "support/test_registry.h"
#include "support/time_zone_scope.h"
#include "utils/clock.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The text carries no offset, so it is read as local time. A clock time that the zone skips may
// come back invalid, which businessDay() checks for.
QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

} // namespace

class TestAuthProvider : public QObject
{
    Q_OBJECT

    ScratchStore m_store;
    // This and m_permissions are built on the store's database, so they are made after it opens
    // and dropped before it closes.
    std::unique_ptr<OutletInfo> m_outlet;
    std::unique_ptr<RolePermissions> m_permissions;
    MemorySecretStore m_secrets;
    std::unique_ptr<KnownSecrets> m_known;
    // What the stand-in cloud sign-in answers, and what it was asked.
    std::optional<OrderedJson> m_cloudAnswer;
    // Tells a sign-in refused before the cloud was asked (0) from one that failed after asking
    // (1).
    int m_cloudLogins = 0;
    int m_cloudLogouts = 0;

    // `cloud` delivers session expiries when given.
    std::unique_ptr<AuthProvider> makeProvider(ApiSyncService *cloud = nullptr)
    {
        // The collaborators are handed over as plain pointers and the callbacks capture the test
        // object, so a provider must not outlive the test that made it.
        AuthProvider::Collaborators with;
        with.secrets = &m_secrets;
        with.knownSecrets = m_known.get();
        with.cloud = cloud;
        with.outlet = m_outlet.get();
        with.permissions = m_permissions.get();
        // The answer is read at the time of the call, so a test can change m_cloudAnswer after the
        // provider exists. E-mail and password are ignored: an unset answer is what makes a
        // sign-in fail.
        with.cloudLogin = [this](QString, QString) -> QCoro::Task<std::optional<OrderedJson>> {
            ++m_cloudLogins;
            co_return m_cloudAnswer;
        };
        with.cloudLogout = [this]() -> QCoro::Task<void> {
            ++m_cloudLogouts;
            co_return;
        };
        // No pauses in the ordinary tests; providerGoneDuringPinPause() builds its own provider to
        // get them.
        with.signInDelay = std::chrono::milliseconds(0);
        with.pinCheckDelay = std::chrono::milliseconds(0);
        return std::make_unique<AuthProvider>(*m_store.db(), *m_store.prefs(), std::move(with));
    }

    // An invalid QVariant as PIN stands for a user without one; it reads back as an empty
    // optional.
    void addUser(const QString &id, const QString &name, const QString &role, const QVariant &pin)
    {
        QVERIFY(m_store.db()
                    ->database()
                    ->prepare("INSERT INTO users (id, name, email, role, pin) VALUES (?, ?, NULL, ?, ?)")
                    .bindAll(id, name, role, pin)
                    .exec()
                    .isOk());
    }

    // Owner Andi (1111), manager Budi (no PIN), admin Citra (blanks), cashier
    // Dedi (2222), owner Eka (0123), waiter Fajar (no PIN); name order.
    void addStaff()
    {
        // Owner, manager and admin may authorise, cashier and waiter may not. Two of the
        // authorisers, Budi and Citra, have no usable PIN, so the fallback PIN could stand for
        // either and name order decides for Budi. Eka's leading zero shows whether PINs are
        // compared as text.
        addUser("andi", "Andi", "owner", "1111");
        addUser("budi", "Budi", "manager", QVariant());
        addUser("citra", "Citra", "admin", "   ");
        addUser("dedi", "Dedi", "cashier", "2222");
        addUser("eka", "Eka", "owner", "0123");
        addUser("fajar", "Fajar", "waiter", QVariant());
    }

    // Gives a copy of the user as the provider loaded it, role flags included. An unknown id gives
    // an empty User, so a wrong id shows up as a failed check.
    static User userOf(const AuthProvider &auth, const QString &id)
    {
        for (const User &user : auth.users()) {
            if (user.id == id)
                return user;
        }
        return User {};
    }

private Q_SLOTS:
    void init()
    {
        m_store.open(QStringLiteral("a"));
        QVERIFY(m_store.db()->database());
        m_outlet = std::make_unique<OutletInfo>(*m_store.db(), *m_store.prefs());
        m_permissions = std::make_unique<RolePermissions>(*m_store.db());
        m_permissions->reload();
        // The secrets, the cloud answer and the counters are members of the test object, which
        // lives through all tests, so they have to be emptied by hand. A fallback PIN left behind
        // would change the next test's result.
        m_secrets.m_values.clear();
        m_known = std::make_unique<KnownSecrets>();
        m_cloudAnswer.reset();
        m_cloudLogins = 0;
        m_cloudLogouts = 0;
    }
    void cleanup()
    {
        // Done here because cleanup() also runs after a failed check; a fixed time would otherwise
        // leak into later tests.
        Clock::reset();
        m_outlet.reset();
        m_permissions.reset();
        m_store.close();
    }

    void businessDay_data()
    {
        QTest::addColumn<int>("closingHour");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("deadline");
        // The rule behind these rows: the deadline is the first closing hour strictly after the
        // start. With closing hour 0 that is the next midnight, here just one hour away.
        QTest::newRow("midnight, late start") << 0 << at("2024-03-10T23:00:00") << at("2024-03-11T00:00:00");
        QTest::newRow("2h, day start") << 2 << at("2024-03-10T10:00:00") << at("2024-03-11T02:00:00");
        // 01:00 is still before that day's 02:00, so the shift belongs to the previous evening's
        // business day and ends an hour later on the same date.
        QTest::newRow("2h, after midnight") << 2 << at("2024-03-10T01:00:00") << at("2024-03-10T02:00:00");
        // A start exactly at the closing hour opens a new business day and gets the full 24 hours,
        // not a deadline equal to its start.
        QTest::newRow("2h, exactly at closing") << 2 << at("2024-03-10T02:00:00") << at("2024-03-11T02:00:00");
        // Hour 24 of 10 March is 00:00 on 11 March, the same deadline as closing hour 0 gives.
        QTest::newRow("negative counts as 24") << -3 << at("2024-03-10T08:00:00") << at("2024-03-11T00:00:00");
        // 23:30 has already passed that day's 23:00, so the deadline moves on to the next evening.
        QTest::newRow("23h, evening") << 23 << at("2024-03-10T23:30:00") << at("2024-03-11T23:00:00");
        // 2024 is a leap year, so the day after 29 February is 1 March.
        QTest::newRow("month end") << 4 << at("2024-02-29T21:00:00") << at("2024-03-01T04:00:00");
    }
    // The closing hour is read on the wall clock, also on the days the clock
    // moves: a day of 23 or 25 hours still closes at its hour.
    void closingHourOnASummerTimeDay()
    {
        // In this zone 10 March 2024 has 23 hours and 3 November 2024 has 25.
        TimeZoneScope zone("America/Los_Angeles");
        // Counting 26 hours from the midnight that begins 10 March would give 03:00 on the 11th,
        // because that day is an hour short. The deadline has to be built from date and clock
        // time.
        QCOMPARE(AuthProvider::shiftDeadline(at("2024-03-10T10:00:00"), 2), at("2024-03-11T02:00:00"));
        QCOMPARE(AuthProvider::shiftDeadline(at("2024-03-10T10:00:00"), 0), at("2024-03-11T00:00:00"));
        // The opposite case: 26 hours from midnight would give 01:00 on 4 November, because 3
        // November is an hour longer.
        QCOMPARE(AuthProvider::shiftDeadline(at("2024-11-03T10:00:00"), 2), at("2024-11-04T02:00:00"));
        QCOMPARE(AuthProvider::shiftDeadline(at("2024-11-02T23:00:00"), 0), at("2024-11-03T00:00:00"));
        // 02:00 does not exist on 10 March: the shift ends as the clock jumps to 03:00.
        QCOMPARE(AuthProvider::shiftDeadline(at("2024-03-10T00:30:00"), 2), at("2024-03-10T03:00:00"));
    }

    void businessDay()
    {
        QFETCH(int, closingHour);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, deadline);
        // These rows run in the machine's own zone, unlike the test above, so a time in the table
        // may not exist there.
        if (!start.isValid() || !deadline.isValid())
            QSKIP("the row's clock time is skipped by this zone's summer time");
        QCOMPARE(AuthProvider::shiftDeadline(start, closingHour), deadline);
        // The deadline itself still belongs to the business day; one millisecond later does not.
        QVERIFY(AuthProvider::isWithinBusinessDay(start, deadline, closingHour));
        QVERIFY(!AuthProvider::isWithinBusinessDay(start, deadline.addMSecs(1), closingHour));
    }

    void staleShiftFollowsClosingHour_data()
    {
        QTest::addColumn<int>("closingHour");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("stale");
        // The rows refer to a shift opened on 10 March at 08:00. Closing hour 0 puts its deadline
        // at 00:00 on 11 March, closing hour 4 puts it at 04:00.
        QTest::newRow("midnight, just after") << 0 << at("2024-03-11T00:00:01") << true;
        QTest::newRow("midnight, same evening") << 0 << at("2024-03-10T23:59:59") << false;
        QTest::newRow("4h, after midnight") << 4 << at("2024-03-11T03:59:00") << false;
        // Not stale at the very deadline, in line with isWithinBusinessDay(), which includes it.
        QTest::newRow("4h, at closing") << 4 << at("2024-03-11T04:00:00") << false;
        QTest::newRow("4h, after closing") << 4 << at("2024-03-11T04:00:01") << true;
    }
    void staleShiftFollowsClosingHour()
    {
        QFETCH(int, closingHour);
        QFETCH(QDateTime, now);
        QFETCH(bool, stale);
        addStaff();
        auto auth = makeProvider();
        // The shift is recorded for the signed-in user, so someone has to sign in before
        // openShift().
        QVERIFY(QCoro::waitFor(auth->loginSelectedUser(userOf(*auth, "dedi"), "2222")));
        Clock::setFixed(at("2024-03-10T08:00:00"));
        auth->openShift(100000);
        // Changed after the shift was opened: the deadline has to follow the outlet's present
        // setting and not one remembered from the opening.
        m_outlet->closingHour = closingHour;
        Clock::setFixed(now);
        // For the shift's own user the two answers are opposites. With another user signed in both
        // are false, as shiftIsKeptInPreferencesAcrossRestart() shows.
        QCOMPARE(auth->hasStaleShift(), stale);
        QCOMPARE(auth->isShiftOpenToday(), !stale);
    }

    void verifyPinByRole_data()
    {
        QTest::addColumn<QString>("storedFallback"); // empty: none stored yet
        QTest::addColumn<QString>("userId"); // empty: any authoriser
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("expected"); // empty: nobody
        QTest::newRow("owner's PIN") << ""
                                     << ""
                                     << "1111"
                                     << "andi";
        QTest::newRow("blanks around") << ""
                                       << ""
                                       << " 1111 "
                                       << "andi";
        // The PIN does match Dedi, but a cashier cannot authorise, so nobody is returned.
        QTest::newRow("cashier's PIN") << ""
                                       << ""
                                       << "2222"
                                       << "";
        // PINs are compared as text: 123 and 0123 would be equal as numbers, and Eka would be
        // found by mistake.
        QTest::newRow("leading zero missing") << ""
                                              << ""
                                              << "123"
                                              << "";
        QTest::newRow("leading zero kept") << ""
                                           << ""
                                           << "0123"
                                           << "eka";
        // Budi and Citra both lack a usable PIN, and Budi comes first by name.
        QTest::newRow("fallback: first without PIN") << ""
                                                     << ""
                                                     << "5283"
                                                     << "budi";
        QTest::newRow("changed fallback") << "9999"
                                          << ""
                                          << "9999"
                                          << "budi";
        // A stored fallback replaces the default entirely, so the two never work side by side.
        QTest::newRow("old fallback after change") << "9999"
                                                   << ""
                                                   << "5283"
                                                   << "";
        // The setting contains a letter and is not usable as a PIN, so typing exactly the same
        // text does not match either.
        QTest::newRow("broken fallback setting") << "12a4"
                                                 << ""
                                                 << "12a4"
                                                 << "";
        // Citra's stored PIN consists of blanks, which counts as having none.
        QTest::newRow("for user: blank PIN takes fallback") << ""
                                                            << "citra"
                                                            << "5283"
                                                            << "citra";
        // The fallback is meant for users without a PIN; Andi has one, so it does not open his
        // authorisation.
        QTest::newRow("for user: own PIN beats fallback") << ""
                                                          << "andi"
                                                          << "5283"
                                                          << "";
        QTest::newRow("for user: cashier never") << ""
                                                 << "dedi"
                                                 << "2222"
                                                 << "";
        // The PIN is the right one for someone without a PIN, and the role alone is what refuses
        // it.
        QTest::newRow("for user: waiter without PIN") << ""
                                                      << "fajar"
                                                      << "5283"
                                                      << "";
        // The PIN belongs to Andi, but naming a user limits the check to that user.
        QTest::newRow("for user: unknown") << ""
                                           << "zaki"
                                           << "1111"
                                           << "";
    }
    void verifyPinByRole()
    {
        QFETCH(QString, storedFallback);
        QFETCH(QString, userId);
        QFETCH(QString, pin);
        QFETCH(QString, expected);
        // Left out of the store when the row is empty, so that the provider meets a first start
        // and the default fallback applies.
        if (!storedFallback.isEmpty())
            m_secrets.m_values.insert(QString(FallbackPin::kKey), storedFallback);
        addStaff();
        auto auth = makeProvider();
        LogCapture log;
        const std::optional<User> user = userId.isEmpty() ? QCoro::waitFor(auth->verifyPin(pin))
                                                          : QCoro::waitFor(auth->verifyPinForUser(userId, pin));
        QCOMPARE(user ? user->id : QString(), expected);
        // Neither the typed PIN nor the default fallback may reach the log. The typed one is
        // searched for without its blanks, since it could be logged in trimmed form.
        for (const QString &line : log.lines())
            QVERIFY2(!line.contains(pin.trimmed()) && !line.contains("5283"), qPrintable(line));
        // A PIN that opened an authorisation is masked in later cloud logs.
        QCOMPARE(m_known->all(), user ? QStringList { pin.trimmed() } : QStringList {});
    }

    void providerGoneDuringPinPause()
    {
        addStaff();
        // Built by hand because makeProvider() sets both pauses to zero, and this test needs the
        // coroutines to be suspended when the provider goes away.
        AuthProvider::Collaborators with;
        with.secrets = &m_secrets;
        with.signInDelay = std::chrono::milliseconds(20);
        with.pinCheckDelay = std::chrono::milliseconds(20);
        auto auth = std::make_unique<AuthProvider>(*m_store.db(), *m_store.prefs(), std::move(with));
        // Both calls start at once and stop in their 20 ms pause; the provider is destroyed before
        // either can go on.
        auto check = auth->verifyPin("1111");
        auto signIn = auth->loginSelectedUser(userOf(*auth, "dedi"), "2222");
        auth.reset();
        // Both PINs are correct, so an empty and a false result mean that the coroutines noticed
        // the missing provider on waking and gave up.
        QVERIFY(!QCoro::waitFor(std::move(check)));
        QVERIFY(!QCoro::waitFor(std::move(signIn)));
    }

    void fallbackPinIsSeededInTheSecretStore()
    {
        QVERIFY(!m_secrets.m_values.contains(QString(FallbackPin::kKey)));
        // The first read finds nothing, answers with the default and stores it, as the next line
        // checks.
        QCOMPARE(QCoro::waitFor(FallbackPin::read(m_secrets)), std::optional<QString>("5283"));
        QCOMPARE(m_secrets.m_values.value(QString(FallbackPin::kKey)), QStringLiteral("5283"));
        // The PIN must stay in the secret store and not appear in the ordinary preferences as
        // well.
        QVERIFY(!m_store.prefs()->contains(QString(FallbackPin::kKey)));
        // Three digits are refused. The four-digit PIN after it keeps its leading zeros, which a
        // number would lose.
        QVERIFY(!QCoro::waitFor(FallbackPin::write(m_secrets, "123")));
        QVERIFY(QCoro::waitFor(FallbackPin::write(m_secrets, "0042")));
        QCOMPARE(*QCoro::waitFor(FallbackPin::read(m_secrets)), QStringLiteral("0042"));
    }

    void pinSignIn_data()
    {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("own PIN") << "dedi"
                                 << "2222" << true;
        QTest::newRow("own PIN with blanks") << "dedi"
                                             << " 2222\t" << true;
        QTest::newRow("fallback with own PIN") << "dedi"
                                               << "5283" << false;
        QTest::newRow("blank PIN, fallback") << "citra"
                                             << "5283" << true;
        // The typed blanks equal what is stored for Citra, yet they must not sign her in: a blank
        // PIN never counts as a match.
        QTest::newRow("blank PIN, blanks") << "citra"
                                           << "   " << false;
        QTest::newRow("blank PIN, empty") << "citra"
                                          << "" << false;
        // Signing in has no role limit. The same waiter with the same PIN is refused as an
        // authoriser in verifyPinByRole().
        QTest::newRow("any role may sign in") << "fajar"
                                              << "5283" << true;
        QTest::newRow("missing leading zero") << "eka"
                                              << "123" << false;
    }
    void pinSignIn()
    {
        QFETCH(QString, userId);
        QFETCH(QString, pin);
        QFETCH(bool, signedIn);
        addStaff();
        auto auth = makeProvider();
        QCOMPARE(QCoro::waitFor(auth->loginSelectedUser(userOf(*auth, userId), pin)), signedIn);
        // The loading flag has to be cleared after a refusal too, not just after success.
        QVERIFY(!auth->isLoading());
        QCOMPARE(auth->currentUser().has_value(), signedIn);
        QCOMPARE(auth->error(), signedIn ? std::nullopt : std::optional<QString>(QStringLiteral("PIN salah")));
        // The id is remembered on success only, so a wrong PIN cannot change who is restored at
        // the next start.
        QCOMPARE(
            m_store.prefs()->getString("lastActiveUserId"), signedIn ? std::optional<QString>(userId) : std::nullopt);
    }

    void usersCarryRoleFlagsInNameOrder()
    {
        addStaff();
        QVERIFY(m_store.db()
                    ->database()
                    ->prepare("INSERT INTO role_permissions (role, canManageStock) VALUES ('waiter', 1)")
                    .exec()
                    .isOk());
        // init() loaded the permissions before this row existed, so they are read again before the
        // provider copies them into its users.
        m_permissions->reload();
        auto auth = makeProvider();
        QStringList names;
        for (const User &user : auth->users())
            names << user.name;
        QCOMPARE(names, QStringList({ "Andi", "Budi", "Citra", "Dedi", "Eka", "Fajar" }));
        QVERIFY(userOf(*auth, "fajar").canManageStock);
        QVERIFY(!userOf(*auth, "dedi").posCanViewReports);
        QCOMPARE(userOf(*auth, "budi").pin, std::nullopt);
        // The provider's mock data has to carry the same six users as the database.
        QCOMPARE(auth->mockData().users().size(), 6);
    }

    void shiftIsKeptInPreferencesAcrossRestart()
    {
        addStaff();
        Clock::setFixed(at("2024-03-10T08:15:30"));
        {
            // The inner block ends this provider's life, so whatever the next one knows must come
            // from the store.
            auto auth = makeProvider();
            QSignalSpy changed(auth.get(), &AuthProvider::changed);
            QVERIFY(QCoro::waitFor(auth->loginSelectedUser(userOf(*auth, "dedi"), "2222")));
            // Drops the signals of the sign-in, so that the count below belongs to openShift()
            // alone.
            changed.clear();
            auth->openShift(250000);
            QCOMPARE(changed.count(), 1);
            auth->setPendingCloseShiftCash(260000);
        }
        // The start is stored as local ISO text with milliseconds, the form the next provider has
        // to read back.
        QCOMPARE(m_store.prefs()->getString("shiftStartTime"), std::optional<QString>("2024-03-10T08:15:30.000"));
        QCOMPARE(m_store.prefs()->getDouble("initialCash"), std::optional<double>(250000));
        QCOMPARE(m_store.prefs()->getString("shiftUserId"), std::optional<QString>("dedi"));

        // A restart, with someone else the last to sign in by PIN.
        m_store.prefs()->setString("lastActiveUserId", "andi");
        auto restarted = makeProvider();
        QVERIFY(restarted->isReady());
        QCOMPARE(restarted->shiftStartTime(), std::optional<QDateTime>(at("2024-03-10T08:15:30")));
        QCOMPARE(restarted->initialCash(), 250000.0);
        QCOMPARE(restarted->pendingCloseShiftCash(), std::optional<double>(260000));
        // The preference names Andi, yet Dedi is restored: while a shift is open, its owner takes
        // precedence over the last PIN sign-in.
        QCOMPARE(restarted->currentUser()->id, QStringLiteral("dedi"));
        QVERIFY(restarted->isShiftOpenToday());

        // Another employee takes the till: the shift is not theirs.
        QVERIFY(QCoro::waitFor(restarted->loginSelectedUser(userOf(*restarted, "andi"), "1111")));
        // With Andi signed in, Dedi's shift counts neither as open nor as stale.
        // openShiftOfAnother() is what reports it, by the owner's name.
        QVERIFY(!restarted->isShiftOpenToday());
        QVERIFY(!restarted->hasStaleShift());
        QCOMPARE(restarted->openShiftOfAnother(), std::optional<QString>(userOf(*restarted, "dedi").name));

        // Andi can close Dedi's shift and stays signed in afterwards.
        restarted->closeShift();
        QCOMPARE(restarted->currentUser()->id, QStringLiteral("andi"));
        // The keys must be removed and not just zeroed, since a leftover start time would bring
        // the shift back at the next start.
        for (const char *key : { "shiftStartTime", "initialCash", "shiftUserId", "pendingCloseShiftCash" })
            QVERIFY2(!m_store.prefs()->contains(key), key);
        QCOMPARE(restarted->initialCash(), 0.0);
        QVERIFY(!restarted->shiftStartTime());

        // Without a shift the last PIN sign-in is restored.
        auto third = makeProvider();
        QCOMPARE(third->currentUser()->id, QStringLiteral("andi"));
    }

    // A deliberate sign-out outlives a restart; a plain close or crash does not count as one.
    void signOutSurvivesRestartWithTheShiftKept_data()
    {
        QTest::addColumn<QString>("leaving");
        QTest::newRow("employee sign-out") << "logoutUser";
        QTest::newRow("cloud sign-out") << "logout";
        QTest::newRow("plain close") << "";
    }
    void signOutSurvivesRestartWithTheShiftKept()
    {
        QFETCH(QString, leaving);
        addStaff();
        Clock::setFixed(at("2024-03-10T08:15:30"));
        {
            auto auth = makeProvider();
            QVERIFY(QCoro::waitFor(auth->loginSelectedUser(userOf(*auth, "dedi"), "2222")));
            auth->openShift(250000);
            // The two sign-outs go through different methods; the third row calls neither and
            // simply lets the provider be destroyed.
            if (leaving == QLatin1String("logoutUser"))
                auth->logoutUser();
            else if (leaving == QLatin1String("logout"))
                QCoro::waitFor(auth->logout());
        }
        const bool signedOut = !leaving.isEmpty();
        auto restarted = makeProvider();
        QVERIFY(restarted->isReady());
        // Start and owner of the shift survive in all three rows; the rows differ in whether the
        // user is restored.
        QCOMPARE(restarted->shiftStartTime(), std::optional<QDateTime>(at("2024-03-10T08:15:30")));
        QCOMPARE(restarted->shiftUserId(), std::optional<QString>("dedi"));
        QCOMPARE(restarted->currentUser().has_value(), !signedOut);
        if (!signedOut)
            return;

        // The PIN sign-in ends the remembered sign-out; the next restart restores again.
        QVERIFY(QCoro::waitFor(restarted->loginSelectedUser(userOf(*restarted, "dedi"), "2222")));
        // The clock is still fixed on the opening time, so the kept shift is Dedi's current one
        // again as soon as she is back.
        QVERIFY(restarted->isShiftOpenToday());
        restarted.reset();
        auto third = makeProvider();
        QCOMPARE(third->currentUser()->id, QStringLiteral("dedi"));
    }

    void unreadableShiftStartIsLoggedAndIgnored()
    {
        m_store.prefs()->setString("shiftStartTime", "kemarin");
        m_store.prefs()->setDouble("initialCash", 5000);
        // Has to exist before makeProvider(), because the stored shift is read, and the error
        // logged, during construction.
        LogCapture log;
        auto auth = makeProvider();
        QVERIFY(log.contains("[AuthProvider] Error loading shift from prefs: "));
        QVERIFY(!auth->shiftStartTime());
        // The stored 5000 is ignored along with the bad start time: there is no opening cash
        // without a shift.
        QCOMPARE(auth->initialCash(), 0.0);
        QVERIFY(!auth->hasStaleShift());
    }

    void sessionExpiredNotifiesOnceUntilSignIn()
    {
        CloudFixture fixture;
        auto auth = makeProvider(&fixture.api());
        QSignalSpy changed(auth.get(), &AuthProvider::changed);
        // Two expiries in a row, as when several requests fail together, must lead to one
        // notification; the second finds the flag already set.
        Q_EMIT fixture.api().events()->sessionExpired();
        Q_EMIT fixture.api().events()->sessionExpired();
        QVERIFY(auth->sessionExpired());
        QCOMPARE(changed.count(), 1);

        // A refused sign-in leaves it set; an accepted one clears it.
        QVERIFY(!QCoro::waitFor(auth->login("owner@kopi.id", "salah")));
        QVERIFY(auth->sessionExpired());
        m_cloudAnswer = OrderedJson::parse(R"({"user": {"id": 7, "name": "Owner", "role": "owner"}})");
        QVERIFY(QCoro::waitFor(auth->login("owner@kopi.id", "rahasia")));
        QVERIFY(!auth->sessionExpired());
        // Once cleared, the flag can be raised again by a new expiry. The explicit dismissal below
        // is the other way to clear it.
        Q_EMIT fixture.api().events()->sessionExpired();
        QVERIFY(auth->sessionExpired());
        auth->dismissSessionExpiredWarningOnReauth();
        QVERIFY(!auth->sessionExpired());

        // After dispose() the provider must no longer react to the cloud's events, so the flag
        // stays down.
        auth->dispose();
        Q_EMIT fixture.api().events()->sessionExpired();
        QVERIFY(!auth->sessionExpired());
    }

    void cloudAnswers401SetTheFlagOnce()
    {
        CloudFixture fixture;
        QVERIFY(fixture.isReady());
        fixture.signIn("old-token");
        fixture.cloud().setAnswer("GET", "*", StandInCloud::Answer::json(401, R"({"message":"Unauthenticated."})"));
        auto auth = makeProvider(&fixture.api());
        QSignalSpy changed(auth.get(), &AuthProvider::changed);
        QCOMPARE(QCoro::waitFor(fixture.api().get("/products")).statusCode, 401);
        QCOMPARE(QCoro::waitFor(fixture.api().get("/promos")).statusCode, 401);
        QVERIFY(auth->sessionExpired());
        QCOMPARE(changed.count(), 1);
    }

    void cloudSignInErrors_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QByteArray>("answer"); // empty: no answer
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("cloudCalls");
        // The cloud has an answer ready in this row and the next, but zero calls are expected:
        // empty fields are refused before the cloud is asked.
        QTest::newRow("no e-mail") << ""
                                   << "x" << QByteArray(R"({"user": {}})") << "Email dan Password wajib diisi" << 0;
        QTest::newRow("no password") << "a@b.c"
                                     << "" << QByteArray(R"({"user": {}})") << "Email dan Password wajib diisi" << 0;
        QTest::newRow("no answer") << "a@b.c"
                                   << "x" << QByteArray() << "Kredensial tidak valid atau server bermasalah" << 1;
        // Receiving a token is not enough. Without a user object the sign-in counts as failed,
        // with the same message as no answer.
        QTest::newRow("answer without user")
            << "a@b.c"
            << "x" << QByteArray(R"({"token": "t"})") << "Kredensial tidak valid atau server bermasalah" << 1;
        QTest::newRow("user not an object")
            << "a@b.c"
            << "x" << QByteArray(R"({"user": "owner"})") << "Kredensial tidak valid atau server bermasalah" << 1;
    }
    void cloudSignInErrors()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QByteArray, answer);
        QFETCH(QString, error);
        QFETCH(int, cloudCalls);
        // An empty column leaves m_cloudAnswer unset, which is how the cloud login reports a
        // failure.
        if (!answer.isEmpty())
            m_cloudAnswer = OrderedJson::parse(answer.toStdString());
        auto auth = makeProvider();
        QVERIFY(!QCoro::waitFor(auth->login(email, password)));
        QCOMPARE(auth->error(), std::optional<QString>(error));
        QVERIFY(!auth->isLoading());
        QVERIFY(!auth->currentUser());
        QCOMPARE(m_cloudLogins, cloudCalls);
    }

    void cloudSignInBuildsUserOutletsAndPermissions()
    {
        // The answer mixes types on purpose for the checks below: a numeric PIN, no role, and
        // permissions given as true, as 1 and as a string.
        m_cloudAnswer = OrderedJson::parse(R"({
            "token": "t",
            "user": {"sync_id": "u-9", "id": 9, "name": "Rina", "email": "rina@kopi.id", "pin": 4321},
            "permissions": {"pos_can_void": true, "pos_can_refund": 1, "pos_can_view_reports": true,
                            "can_manage_stock": "true"},
            "outlets": [{"id": "o1", "name": "Kopi Senja"}, {"id": "o2", "name": "Kopi Fajar"}],
            "device": {"name_confirmed": true}})");
        auto auth = makeProvider();
        QVERIFY(QCoro::waitFor(auth->login("rina@kopi.id", "rahasia")));
        const User user = *auth->currentUser();
        // sync_id is preferred over the numeric id 9. The missing role becomes cashier, and the
        // PIN number 4321 becomes text.
        QCOMPARE(user.id, QStringLiteral("u-9"));
        QCOMPARE(user.role, QStringLiteral("cashier"));
        QCOMPARE(user.pin, std::optional<QString>("4321"));
        QVERIFY(user.posCanViewReports); // from the stored permissions, not the defaults
        QVERIFY(!user.canManageStock); // only the JSON boolean true grants
        // The permissions are stored for the user's role, so they are looked up under cashier.
        // Refund was sent as the number 1 and is not granted.
        QVERIFY(m_permissions->can(QStringLiteral("cashier"), Permissions::PosCanVoid));
        QVERIFY(!m_permissions->can(QStringLiteral("cashier"), Permissions::PosCanRefund));
        QCOMPARE(auth->outlets().size(), 2);
        QCOMPARE(auth->outlets().at(1)["name"].get<std::string>(), std::string("Kopi Fajar"));
        QVERIFY(auth->deviceNameConfirmed());
        QVERIFY(!auth->error());
    }

    void outletChoiceAndLogout()
    {
        addStaff();
        auto auth = makeProvider();
        LogCapture log;
        // The outlet is chosen before anyone signs in; the choice belongs to the till and not to
        // an employee.
        auth->selectOutlet("o1", "Kopi Senja");
        QVERIFY(log.contains("[AuthProvider] Outlet dipilih: Kopi Senja (ID: o1)"));
        QVERIFY(QCoro::waitFor(auth->loginSelectedUser(userOf(*auth, "dedi"), "2222")));
        auth->openShift(1000);
        // Filled directly, since no cloud sign-in takes place here, so that logout() has a list to
        // clear.
        auth->setAvailableOutlets({ OrderedJson { { "id", "o1" }, { "name", "Kopi Senja" } } });

        // The employee's sign-out leaves the outlet choice alone.
        auth->logoutUser();
        QVERIFY(!auth->currentUser());
        QCOMPARE(m_store.prefs()->getString("selectedOutletId"), std::optional<QString>("o1"));

        QCoro::waitFor(auth->logout());
        // One call in total: logout() reaches the cloud, logoutUser() before it did not.
        QCOMPARE(m_cloudLogouts, 1);
        QVERIFY(auth->outlets().isEmpty());
        QVERIFY(!m_store.prefs()->contains("selectedOutletId"));
        QVERIFY(!m_store.prefs()->contains("selectedOutletName"));
        QVERIFY(m_store.prefs()->contains("shiftStartTime")); // the shift outlives the cloud session
    }
};

QIV_TEST_CLASS(TestAuthProvider)
#include "tst_auth_provider.moc"
