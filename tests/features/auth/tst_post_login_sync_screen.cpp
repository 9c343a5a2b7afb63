#include "cloud/api_sync_service.h"
#include "cloud/cloud_client.h"
#include "features/auth/post_login_sync_actions.h"
#include "features/auth/post_login_sync_screen.h"
#include "orders/order_provider.h"
#include "p2p/local_sync_service.h"
#include "providers/auth_provider.h"
#include "providers/sync_progress_notifier.h"
#include "services/outlet_local_data.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/cloud_fixture.h"
#include "support/log_capture.h"
#include "support/order_provider_collaborators.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"
#include "sync/sync_manager_service.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;
using Answer = StandInCloud::Answer;

namespace {

// The name is passed by value so that the coroutine frame owns it, while the list behind the
// pointer must outlive the task. The call is noted before the outcome is chosen, so a step that
// fails still appears in the recorded order.
QCoro::Task<Result<void>> record(QStringList *calls, QString name, bool fail)
{
    calls->append(name);
    if (fail)
        co_return Result<void>::failure(QStringLiteral("disk full"));
    co_return Result<void>::success();
}

// Wraps a value that is already known in a task, which is the form hasToken has to return.
QCoro::Task<bool> answer(bool value)
{
    co_return value;
}

// Serves the actions that return no Result. They cannot report a failure, so putting "upload" or
// "reloadUsers" into failing has no effect.
QCoro::Task<void> recordVoid(QStringList *calls, QString name)
{
    calls->append(name);
    co_return;
}

// A till with its own database, preferences, secret store and stand-in
// cloud; every operation of the flow records its name instead of running.
struct Rig
{
    // Declared first and therefore destroyed last: the members below are built on its database,
    // preferences, secrets and api.
    CloudFixture cloud;
    // Borrowed from cloud, which keeps ownership; set before anything in the constructor
    // dereferences it.
    LocalDatabase *local = nullptr;
    std::unique_ptr<OutletLocalData> outletData;
    std::unique_ptr<AuthProvider> auth;
    LocalSyncService peers;
    std::unique_ptr<OrderEngineParts> engineParts;
    std::unique_ptr<OrderProvider> orders;
    SyncProgressNotifier progress;
    // Names in the order the actions ran. The action lambdas reach this list through the captured
    // this, so the rig has to stay at one address while a screen uses them.
    QStringList calls;
    // Step names that should fail with "disk full". The list is read when a step runs, so a test
    // may fill it after the rig has been constructed.
    QStringList failing;
    // Holds the published states in order, idle ones included; publishedPercents filters those
    // out.
    QList<SyncProgressState> published;
    PostLoginSyncActions actions;

    // The order matters: services() dereferences auth, outletData and orders, so all three must
    // exist before the default actions are made from it.
    Rig()
    {
        local = &cloud.database();
        outletData = std::make_unique<OutletLocalData>(*local, cloud.stores().outletData());
        AuthProvider::Collaborators collaborators;
        collaborators.secrets = &cloud.secrets();
        collaborators.cloud = &cloud.api();
        auth = std::make_unique<AuthProvider>(*local, cloud.preferences(), collaborators);
        cloud.signIn(QStringLiteral("tok"));
        engineParts = std::make_unique<OrderEngineParts>(cloud, peers);
        OrderProvider::Collaborators engine = engineParts->collaborators();
        engine.startImmediately = false;
        orders = std::make_unique<OrderProvider>(engine);
        // Starts from the real actions and then overwrites them one by one; an action that is not
        // replaced below keeps its default behaviour.
        actions = PostLoginSyncActions::defaults(services());
        actions.hasToken = [] { return answer(true); };
        actions.uploadBeforeWipe = [this] { return recordVoid(&calls, QStringLiteral("upload")); };
        // Reports an empty waiting list, so by default nothing stands in the way of the wipe.
        // Tests that need a refusal replace this action.
        actions.countPending = [this] {
            calls.append(QStringLiteral("count"));
            return Result<QList<SyncQueueStore::Waiting>>(QList<SyncQueueStore::Waiting> {});
        };
        actions.clearOrderEngine = [this] { calls.append(QStringLiteral("clearOrderEngine")); };
        actions.reloadUsers = [this] { return recordVoid(&calls, QStringLiteral("reloadUsers")); };
        actions.reloadTablesAndOrderSettings = [this] { calls.append(QStringLiteral("reloadTables")); };
        actions.cleanupOldData = [this] { calls.append(QStringLiteral("cleanup")); };
        actions.publishProgress = [this](const SyncProgressState &state) { published.append(state); };
        // Pairs each action that returns a Result with the name used in calls and failing. The
        // actions are assigned through the member pointers, so one loop can replace them all.
        const std::pair<PostLoginSyncActions::Step *, const char *> steps[] = {
            { &actions.wipeLocalData, "wipe" },
            { &actions.syncOutletSettings, "settings" },
            { &actions.syncEmployees, "employees" },
            { &actions.syncRawMaterials, "rawMaterials" },
            { &actions.syncProducts, "products" },
            { &actions.syncPromos, "promos" },
            { &actions.syncAttendance, "attendance" },
            { &actions.uploadPendingTransactions, "uploadTransactions" },
            { &actions.uploadPendingAttendance, "uploadAttendance" },
            { &actions.forceFullSync, "forceFullSync" },
            { &actions.syncTransactionHistory, "transactionHistory" },
            { &actions.syncShiftHistory, "shiftHistory" },
            { &actions.syncCashHistory, "cashHistory" },
        };
        for (const auto &[step, name] : steps) {
            // Each lambda keeps its own copy of the name. Capturing the loop's variable by
            // reference would leave it dangling once the iteration ends.
            const QString stepName = QString::fromLatin1(name);
            *step = [this, stepName] { return record(&calls, stepName, failing.contains(stepName)); };
        }
    }

    // Valid only after auth, orders, outletData and engineParts have been created, since it
    // dereferences them. Also called by a test to obtain a second, unreplaced set of actions over
    // the same collaborators.
    PostLoginSyncActions::Services services()
    {
        return { *auth, engineParts->sync, cloud.api(), *orders, *outletData, cloud.preferences(), progress };
    }

    sql::Database &db() { return *local->database(); }
    // Sets the outlet that the local data belongs to, as opposed to the one selected in the
    // preferences. A failing QVERIFY marks the test as failed but returns only from this helper.
    void holdOutlet(const QString &id, const QString &name)
    {
        auto update = db().prepare("UPDATE outlet_settings SET outletId = ?, namaOutlet = ? WHERE id = 'default'");
        update.bindAll(id, name);
        QVERIFY(update.exec().isOk());
    }
    // Selects an outlet through the provider, with a name derived from the id: choosing "B" gives
    // the name "Outlet B".
    void choose(const QString &id) { auth->selectOutlet(id, QStringLiteral("Outlet ") + id); }
    // Adds one complete cash sale: a single item at 15000 with a matching payment of 15000. Only
    // the id and the sync state vary, and the id must be unique for a second sale to be told
    // apart.
    void addSale(const QString &id, const QString &syncStatus)
    {
        auto insert = db().prepare(
            "INSERT INTO transactions (id, orderId, orderNumber, cashierName, items, payments, subtotal, grandTotal, "
            "createdAt, device_id, sync_status, retry_count) VALUES (?, 'o1', 'A-001', 'Sari', "
            "'[{\"productId\":\"p1\",\"productName\":\"Kopi\",\"quantity\":1,\"price\":15000.0,\"total\":15000.0}]', "
            "'[{\"method\":\"cash\",\"amount\":15000.0}]', 15000.0, 15000.0, '2026-03-01T10:00:00.000', 'win_X', ?, "
            "?)");
        // A sale marked "failed" starts with 5 retries behind it and any other state with 0, which
        // gives the tests a sale that has already given up.
        insert.bindAll(id, syncStatus, syncStatus == QLatin1String("failed") ? 5 : 0);
        QVERIFY(insert.exec().isOk());
    }
    // Returns -1 when the query yields no row, so a broken query cannot be mistaken for the 0 of a
    // wiped table.
    int saleCount()
    {
        auto count = db().prepare("SELECT count(*) FROM transactions");
        return count.step() == sql::Step::Row ? count.integer(0) : -1;
    }
    QString selectedOutlet() { return cloud.preferences().getString(QStringLiteral("selectedOutletId"), QString()); }
};

// What the screen signalled, in order of arrival. A caption combines the whole percentage and the
// text, as in "33 Memuat pengaturan outlet...".
struct Run
{
    QStringList captions;
    QStringList routes;
    QStringList warnings;
};

// Runs the screen until it asks for a route and, when it opened the shell,
// until the background phase has gone back to idle.
Run runScreen(Rig &rig, bool isOutletSwitch)
{
    // Declared before the screen so that it outlives the connections whose lambdas write into it.
    Run run;
    PostLoginSyncScreen screen(isOutletSwitch, rig.actions, PostLoginSyncScreen::Options { 10ms });
    QObject::connect(&screen, &PostLoginSyncScreen::progressReported, [&run](const QString &caption, double progress) {
        // Uses the same rounding as publishedPercents, so one finished step of three reads 33 and
        // two of three read 67.
        run.captions.append(QStringLiteral("%1 %2").arg(SyncProgressState::wholePercent(progress)).arg(caption));
    });
    QObject::connect(
        &screen, &PostLoginSyncScreen::routeRequested, [&run](const QString &route) { run.routes << route; });
    QObject::connect(
        &screen, &PostLoginSyncScreen::warningRaised, [&run](const QString &text) { run.warnings << text; });
    screen.resize(800, 600);
    screen.show();
    // On a timeout the run comes back without a route, and the caller's comparison of routes fails
    // instead of the test hanging.
    if (!QTest::qWaitFor([&] { return !run.routes.isEmpty(); }, 10000))
        return run;
    // Only "/main" is followed by a background phase; after "/login" there is nothing more to wait
    // for. The result of this second wait is dropped because the callers compare the recorded
    // calls and states themselves.
    if (run.routes.constFirst() == QLatin1String("/main"))
        (void)QTest::qWaitFor(
            [&] {
                // Both signs are required, since an idle state alone could have been published
                // before the work was done. The emptiness test must precede constLast, which may
                // not be called on an empty list.
                return rig.calls.contains(QStringLiteral("cleanup")) && !rig.published.isEmpty()
                    && rig.published.constLast() == SyncProgressState::idle();
            },
            10000);
    return run;
}

// Leaves out inactive states, so the closing idle state is not part of the list and the callers
// check it separately.
QStringList publishedPercents(const Rig &rig)
{
    QStringList shown;
    for (const SyncProgressState &state : rig.published) {
        if (state.isActive)
            shown << QStringLiteral("%1 %2").arg(SyncProgressState::wholePercent(state.progress)).arg(state.label);
    }
    return shown;
}

} // namespace

class TestPostLoginSyncScreen : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formsRunTheirSteps_data()
    {
        QTest::addColumn<bool>("isOutletSwitch");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<QStringList>("background");

        // The percentage is the share of steps finished before the caption appears. Three
        // foreground steps give 0, 33 and 67, and ten background steps advance by 10 each. Upload,
        // count, the clearing of the order engine, the two reloads and the cleanup run without a
        // caption of their own, so they appear only in calls.
        QTest::newRow("outlet switch")
            << true
            << QStringList { "0 Mempersiapkan...", "0 Membersihkan data outlet lama...",
                   "33 Memuat pengaturan outlet...", "67 Memuat data karyawan...", "100 Selesai" }
            << QStringList { "upload", "count", "clearOrderEngine", "wipe", "settings", "employees", "reloadUsers",
                   "reloadTables", "rawMaterials", "products", "promos", "attendance", "uploadTransactions",
                   "uploadAttendance", "forceFullSync", "transactionHistory", "shiftHistory", "cashHistory", "cleanup" }
            << QStringList { "0 Memuat bahan baku...", "10 Memuat produk...", "20 Memuat promo...",
                   "30 Memuat absensi...", "40 Mengunggah transaksi tertunda...", "50 Mengunggah absensi tertunda...",
                   "60 Sinkronisasi penuh...", "70 Memuat riwayat transaksi...", "80 Memuat riwayat shift...",
                   "90 Memuat riwayat kas..." };
        // The employee form has two foreground steps, hence 0 and 50, and three background steps,
        // hence 0, 33 and 67. It neither wipes nor loads the catalogue or the histories.
        QTest::newRow("employee") << false
                                  << QStringList { "0 Memuat pengaturan outlet...", "50 Memuat data karyawan...",
                                         "100 Selesai" }
                                  << QStringList { "settings", "employees", "reloadUsers", "reloadTables",
                                         "uploadTransactions", "uploadAttendance", "forceFullSync", "cleanup" }
                                  << QStringList { "0 Mengunggah transaksi tertunda...",
                                         "33 Mengunggah absensi tertunda...", "67 Sinkronisasi penuh..." };
    }
    void formsRunTheirSteps()
    {
        QFETCH(bool, isOutletSwitch);
        QFETCH(QStringList, captions);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, background);
        Rig rig;
        // The till holds outlet 1 while outlet 2 is chosen. Both rows start from this mismatch,
        // which shows that the employee form leaves the data alone even then.
        rig.holdOutlet(QStringLiteral("1"), QStringLiteral("Pusat"));
        rig.choose(QStringLiteral("2"));

        const Run run = runScreen(rig, isOutletSwitch);
        QCOMPARE(run.captions, captions);
        QCOMPARE(run.routes, QStringList { "/main" });
        QCOMPARE(rig.calls, calls);
        QCOMPARE(publishedPercents(rig), background);
        QCOMPARE(rig.published.constLast(), SyncProgressState::idle());
        QVERIFY(run.warnings.isEmpty());
    }

    void failedStepsAreLoggedAndSkipped()
    {
        Rig rig;
        rig.choose(QStringLiteral("2"));
        // One failure in the foreground, one in the middle of the background phase and one at its
        // very end. The checks below look for a later step after each: settings after wipe, promos
        // after products, and the idle state after cashHistory.
        rig.failing = QStringList { "wipe", "products", "cashHistory" };
        LogCapture log;

        const Run run = runScreen(rig, true);
        QCOMPARE(run.routes, QStringList { "/main" });
        QVERIFY(log.contains(QStringLiteral("[Sync] Tahap \"Membersihkan data outlet lama...\" gagal: disk full")));
        QVERIFY(log.contains(QStringLiteral("[Sync] Tahap \"Memuat produk...\" gagal: disk full")));
        QVERIFY(rig.calls.contains(QStringLiteral("settings")));
        QVERIFY(rig.calls.contains(QStringLiteral("employees")));
        QVERIFY(rig.calls.contains(QStringLiteral("promos")));
        // The last step failed too: the overlay still ends idle.
        QCOMPARE(rig.published.constLast(), SyncProgressState::idle());
    }

    void withoutTokenGoesToLoginAtOnce()
    {
        Rig rig;
        // Replacing the action on a finished rig works because the screen is built from
        // rig.actions only inside runScreen.
        rig.actions.hasToken = [] { return answer(false); };
        const Run run = runScreen(rig, true);
        QCOMPARE(run.routes, QStringList { "/login" });
        QVERIFY(rig.calls.isEmpty());
        QVERIFY(rig.published.isEmpty());
    }

    // Which outlet the local data belongs to decides what an outlet switch
    // may wipe; ids compare as text.
    void sameOutletWipesNothing()
    {
        Rig rig;
        // Only the id matches here: the stored name is "Pusat" while choose selects "Outlet 7". A
        // differing name must therefore not count as a switch.
        rig.holdOutlet(QStringLiteral("7"), QStringLiteral("Pusat"));
        rig.addSale(QStringLiteral("t1"), QStringLiteral("pending"));
        rig.choose(QStringLiteral("7"));

        const Run run = runScreen(rig, true);
        QCOMPARE(run.routes, QStringList { "/main" });
        for (const char *untouched : { "upload", "count", "clearOrderEngine", "wipe" })
            QVERIFY2(!rig.calls.contains(QLatin1String(untouched)), untouched);
        // Skipping the wipe does not skip the refresh that follows it.
        QVERIFY(rig.calls.contains(QStringLiteral("settings")));
        QCOMPARE(rig.saleCount(), 1);
    }

    // Through the real engine and stand-in cloud: a sale the cloud does not
    // take (also one that had given up earlier) keeps the old outlet's data
    // and selection; once the cloud has it, the wipe goes ahead.
    void switchWaitsForPendingSales_data()
    {
        QTest::addColumn<QString>("syncStatus");
        QTest::addColumn<int>("uploadStatus");
        QTest::addColumn<bool>("wiped");
        // The outlet choice hands its outlet over instead of storing it.
        QTest::addColumn<bool>("handedOver");
        QTest::newRow("pending, cloud down") << "pending" << 500 << false << false;
        // Has the same outcome as the pending row: a sale with its retries used up still counts as
        // waiting, and an upload of it is attempted again before the wipe.
        QTest::newRow("failed earlier, cloud down") << "failed" << 500 << false << false;
        QTest::newRow("pending, cloud takes it") << "pending" << 200 << true << false;
        QTest::newRow("handed over, cloud down") << "pending" << 500 << false << true;
        QTest::newRow("handed over, cloud takes it") << "pending" << 200 << true << true;
    }
    void switchWaitsForPendingSales()
    {
        QFETCH(QString, syncStatus);
        QFETCH(int, uploadStatus);
        QFETCH(bool, wiped);
        QFETCH(bool, handedOver);
        Rig rig;
        QVERIFY(rig.cloud.isReady());
        rig.cloud.client().setTimeoutCap(2000ms);
        // Only the three actions that decide about the wipe become real again. They no longer
        // write to calls, so this test relies on the stored rows, the requests and the
        // clearOrderEngine recorder.
        const PostLoginSyncActions real = PostLoginSyncActions::defaults(rig.services());
        rig.actions.uploadBeforeWipe = real.uploadBeforeWipe;
        rig.actions.countPending = real.countPending;
        rig.actions.wipeLocalData = real.wipeLocalData;
        // The body names "t1", the id given to the sale below. With status 500 the same body is
        // sent, yet the sale must still be treated as not taken.
        rig.cloud.cloud().setAnswer(
            "POST", "/sync/upload", Answer::json(uploadStatus, R"({"results":[{"sync_id":"t1","status":"success"}]})"));
        rig.holdOutlet(QStringLiteral("A"), QStringLiteral("Outlet A"));
        rig.addSale(QStringLiteral("t1"), syncStatus);
        // In the handed-over form the preferences still say A and B comes only from the action, so
        // B may be stored only once the wipe has gone ahead. In the other form B is already
        // stored, and a refusal has to put A back.
        if (handedOver) {
            rig.choose(QStringLiteral("A"));
            rig.actions.chosenOutlet = [] { return OutletSwitchGuard::StoredOutlet { "B", "Outlet B" }; };
        } else {
            rig.choose(QStringLiteral("B"));
        }
        LogCapture log;

        const Run run = runScreen(rig, true);
        QCOMPARE(run.routes, QStringList { "/main" });
        // The old outlet's sale is filed under the old outlet.
        const auto uploads = rig.cloud.cloud().requests("POST", "/sync/upload");
        // Without this check the loop below would pass on an empty list of requests.
        QVERIFY(!uploads.isEmpty());
        for (const StandInCloud::Request &upload : uploads)
            QCOMPARE(upload.header("X-Outlet-Id"), QByteArray("A"));
        // An accepted switch ends here; everything below describes the refused one.
        if (wiped) {
            QCOMPARE(rig.saleCount(), 0);
            QCOMPARE(rig.selectedOutlet(), QStringLiteral("B"));
            QVERIFY(rig.calls.contains(QStringLiteral("clearOrderEngine")));
            QVERIFY(run.warnings.isEmpty());
            return;
        }
        QCOMPARE(rig.saleCount(), 1);
        QCOMPARE(rig.selectedOutlet(), QStringLiteral("A"));
        QCOMPARE(rig.cloud.preferences().getString(QStringLiteral("selectedOutletName"), QString()),
            QStringLiteral("Outlet A"));
        // The engine is cleared only after the count has allowed it, so a refused switch leaves
        // the order engine untouched.
        QVERIFY(!rig.calls.contains(QStringLiteral("clearOrderEngine")));
        QCOMPARE(run.warnings.size(), 1);
        // The number comes from the count: the one sale added above is still waiting. The same
        // message is logged as the reason why the wipe step failed.
        QVERIFY(run.warnings.constFirst().startsWith(QStringLiteral("Outlet tidak dapat diganti: masih ada 1 data")));
        QVERIFY(log.contains(QStringLiteral("[Sync] Tahap \"Membersihkan data outlet lama...\" gagal: Outlet tidak")));
        // The old outlet's settings and staff are still refreshed.
        QVERIFY(rig.calls.contains(QStringLiteral("settings")));
        QVERIFY(rig.calls.contains(QStringLiteral("employees")));
    }

    void countFailureRefusesTheWipe()
    {
        Rig rig;
        rig.holdOutlet(QStringLiteral("A"), QStringLiteral("Outlet A"));
        rig.choose(QStringLiteral("B"));
        // When the count itself fails, nobody knows whether sales are waiting, so this has to be
        // treated like a refusal: no wipe, outlet A selected again and one warning.
        rig.actions.countPending
            = [] { return Result<QList<SyncQueueStore::Waiting>>::failure(QStringLiteral("database is locked")); };
        const Run run = runScreen(rig, true);
        QVERIFY(!rig.calls.contains(QStringLiteral("wipe")));
        QCOMPARE(rig.selectedOutlet(), QStringLiteral("A"));
        QCOMPARE(run.warnings.size(), 1);
    }

    void screenShowsProgress()
    {
        Rig rig;
        // Built directly instead of through runScreen because the labels have to be read while the
        // screen is alive.
        PostLoginSyncScreen screen(false, rig.actions, PostLoginSyncScreen::Options { 5000ms });
        screen.resize(900, 600);
        screen.show();
        auto *percent = screen.findChild<QLabel *>(QStringLiteral("percentLabel"));
        auto *step = screen.findChild<QLabel *>(QStringLiteral("stepLabel"));
        QVERIFY(percent && step);
        // Read before the event loop turns again. This starting text belongs to the label alone,
        // as the employee form never reports it as a caption.
        QCOMPARE(step->text(), QStringLiteral("Mempersiapkan..."));
        QCOMPARE(percent->text(), QStringLiteral("0%"));
        QTRY_COMPARE(step->text(), QStringLiteral("Selesai"));
        QCOMPARE(percent->text(), QStringLiteral("100%"));
        ScreenshotFolder(*this).save(screen, QStringLiteral("post-login.png"));
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file.
QIV_TEST_CLASS(TestPostLoginSyncScreen)
#include "tst_post_login_sync_screen.moc"
