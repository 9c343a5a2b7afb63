#include "services/outlet_local_data.h"
#include "services/settings/account_logout.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "support/cloud_fixture.h"
#include "support/seed_sql.h"
#include "support/test_registry.h"
#include "sync/sync_manager_service.h"
#include "utils/clock.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

// Records the steps in the order they run; the count and the wipe answer as set.
struct LogoutRig
{
    QStringList steps;
    QStringList progress;
    // An empty list means nothing is left to send, so an untouched rig gets past the count. A test
    // puts rows or a failure here before calling run().
    Result<QList<SyncQueueStore::Waiting>> waiting = QList<SyncQueueStore::Waiting> {};
    Result<void> wiped = Result<void>::success();

    // The steps capture this rig by pointer and read waiting, kept and wiped only when they are
    // called. The rig must therefore outlive the steps, and results set before run() take effect.
    AccountLogout::Steps make()
    {
        AccountLogout::Steps with;
        // A coroutine lambda reaches its captures through the closure object, so the closure has
        // to stay alive until the task ends. Here it is held by the logout that run() keeps on its
        // stack.
        with.pushPending = [this]() -> QCoro::Task<void> {
            steps << QStringLiteral("push");
            co_return;
        };
        with.countPending = [this] {
            steps << QStringLiteral("count");
            return waiting;
        };
        with.keepRefused = [this] {
            steps << QStringLiteral("keep");
            return kept;
        };
        with.clearToken = [this]() -> QCoro::Task<void> {
            steps << QStringLiteral("token");
            co_return;
        };
        with.signOut = [this]() -> QCoro::Task<void> {
            steps << QStringLiteral("signOut");
            co_return;
        };
        with.stopSync = [this] { steps << QStringLiteral("stop"); };
        with.wipeDatabase = [this] {
            steps << QStringLiteral("wipe");
            return wiped;
        };
        return with;
    }

    // The default stands for a successful keep with no rows in it, which leads to an empty notice
    // at the end of the logout.
    Result<RefusedRowsFile::Kept> kept = RefusedRowsFile::Kept {};

    AccountLogout::Outcome run()
    {
        AccountLogout logout(make());
        // Blocks until the logout coroutine has finished, so the local logout object and the
        // progress callback are still alive whenever a step resumes.
        return QCoro::waitFor(logout.run([this](const QString &text) { progress << text; }));
    }
};

} // namespace

class TestAccountLogout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The plain path: all seven steps run once each, while only three progress texts are shown, so
    // several steps pass without a text of their own.
    void nothingPendingSignsOutAndWipes()
    {
        LogoutRig rig;
        const AccountLogout::Outcome outcome = rig.run();
        QVERIFY(outcome.signedOut);
        QVERIFY(outcome.refusal.isEmpty());
        // The engine stops before its database goes.
        QCOMPARE(rig.steps, (QStringList { "push", "count", "keep", "token", "signOut", "stop", "wipe" }));
        QVERIFY(outcome.notice.isEmpty());
        QCOMPARE(rig.progress,
            (QStringList {
                "Mengirim data yang belum sinkron...", "Menghapus sesi...", "Menghapus data lokal perangkat..." }));
    }

    void rowsLeftKeepEverything_data()
    {
        QTest::addColumn<bool>("countFails");
        QTest::addColumn<QString>("refusal");

        // The refusal gives the sum over all kinds, not the number of kinds: 2 sales and 1
        // attendance row make 3.
        QTest::newRow("two kinds waiting") << false
                                           << "Logout dibatalkan: masih ada 3 data yang belum terkirim ke server. "
                                              "Periksa koneksi internet lalu coba lagi.";
        // A count that fails blocks the logout just as waiting rows do, because unsent data cannot
        // be ruled out. The storage error itself does not appear in the message.
        QTest::newRow("count fails") << true
                                     << "Logout dibatalkan: data yang belum terkirim tidak dapat diperiksa. "
                                        "Periksa koneksi internet lalu coba lagi.";
    }

    void rowsLeftKeepEverything()
    {
        QFETCH(bool, countFails);
        QFETCH(QString, refusal);
        LogoutRig rig;
        if (countFails)
            rig.waiting = Result<QList<SyncQueueStore::Waiting>>::failure(QStringLiteral("disk I/O error"));
        else
            rig.waiting = QList<SyncQueueStore::Waiting> { { QStringLiteral("transaksi"), 2 },
                { QStringLiteral("absensi"), 1 } };
        const AccountLogout::Outcome outcome = rig.run();
        QVERIFY(!outcome.signedOut);
        QCOMPARE(outcome.refusal, refusal);
        // No token, outlet choice or database is touched.
        QCOMPARE(rig.steps, (QStringList { "push", "count" }));
        QCOMPARE(rig.progress, QStringList { "Mengirim data yang belum sinkron..." });
    }

    // Refused rows that cannot be kept in their file stop the logout before anything is forgotten.
    void unkeptRefusalsKeepEverything()
    {
        LogoutRig rig;
        // Unlike the failed count, this error text is shown to the user, in parentheses inside the
        // refusal.
        rig.kept = Result<RefusedRowsFile::Kept>::failure(QStringLiteral("No space left on device"));
        const AccountLogout::Outcome outcome = rig.run();
        QVERIFY(!outcome.signedOut);
        QCOMPARE(outcome.refusal,
            QStringLiteral("Logout dibatalkan: data yang ditolak server tidak dapat disimpan ke file "
                           "(No space left on device). Tidak ada data yang dihapus."));
        QCOMPARE(rig.steps, (QStringList { "push", "count", "keep" }));
    }

    // Over a real database and the stand-in cloud: a sale the cloud refuses does not block, a shift it never
    // answered does (with the count); once the shift is sent the logout keeps the sale in a file, names the file
    // and wipes.
    void refusedRowsGoToAFileAndPendingOnesBlock()
    {
        CloudFixture cloud;
        QVERIFY(cloud.isReady());
        cloud.signIn(QStringLiteral("tok"));
        LocalDatabase &local = cloud.database();
        SeedSql::exec(local,
            "INSERT INTO transactions (id, orderId, items, createdAt, grandTotal) "
            "VALUES ('t-ditolak', 'o-1', '[]', '2026-03-01T10:00:00.000', 25000)");
        SeedSql::exec(local,
            "INSERT INTO shifts (id, cashierName, startTime, endTime, status, sync_status, synced) "
            "VALUES ('s-1', 'Sari', '2026-03-01T08:00:00.000', '2026-03-01T17:00:00.000', 'closed', 'pending', 0)");
        // The two answers set up the two cases: 422 is a definite refusal, so the sale no longer
        // counts as waiting, while 503 leaves the shift pending.
        cloud.cloud().setAnswer(
            "POST", "/sync/upload", StandInCloud::Answer::json(422, R"({"message":"Produk tidak dikenal"})"));
        cloud.cloud().setAnswer("POST", "/shifts", StandInCloud::Answer::json(503, "{}"));
        SyncManagerService engine(local, cloud.stores().sync(), cloud.api());
        OutletLocalData data(local, cloud.stores().outletData());
        // The folder is worked out before the wipe, as the database file is gone afterwards. The
        // file of refused rows is expected in this same folder.
        const QString folder = QFileInfo(local.filePath()).absolutePath();

        bool wiped = false;
        // Each call builds new steps, because they are moved into the logout. The engine, database
        // and flag are captured by reference and shared by both attempts; the first stops at the
        // count, so it never reaches engine.stop() and the engine can still push in the second.
        auto logout = [&] {
            AccountLogout::Steps steps;
            steps.pushPending = [&engine] { return engine.forceFullSyncToEnd(); };
            steps.countPending = [&data] { return data.waitingBeforeWipe(); };
            steps.keepRefused = [&data] { return data.keepRefusedRows(Clock::now()); };
            // The session steps do nothing here, since this test is about what happens to the
            // rows.
            steps.clearToken = []() -> QCoro::Task<void> { co_return; };
            steps.signOut = []() -> QCoro::Task<void> { co_return; };
            steps.stopSync = [&engine] { engine.stop(); };
            steps.wipeDatabase = [&] {
                wiped = true;
                return local.wipeAllData();
            };
            AccountLogout run(std::move(steps));
            return QCoro::waitFor(run.run([](const QString &) {}));
        };
        const QStringList keptFiles { QStringLiteral("data-ditolak-server-*.json") };

        const AccountLogout::Outcome refused = logout();
        QVERIFY(!refused.signedOut);
        // One, not two: the shift is counted and the refused sale is not.
        QCOMPARE(refused.refusal, AccountLogout::refusalMessage(1));
        QVERIFY(!wiped);
        // Refused rows are written only after the count lets the logout go on, so a blocked
        // attempt leaves no file behind.
        QVERIFY(QDir(folder).entryList(keptFiles, QDir::Files).isEmpty());
        // Proves that the sale really was sent and got its 422, so its absence from the count is
        // not because it was never tried.
        QVERIFY(cloud.cloud().requestCount("POST", "/sync/upload") >= 1);

        // Only the shift's answer changes. The upload still gets 422, so the second attempt has
        // one refused row to keep.
        cloud.cloud().setAnswer("POST", "/shifts", StandInCloud::Answer::json(201, "{}"));
        const AccountLogout::Outcome done = logout();
        QVERIFY2(done.signedOut, qPrintable(done.refusal));
        QVERIFY(wiped);
        // The wipe removes the database file itself, so the kept file checked below is the only
        // place where the sale can still be read.
        QVERIFY(!QFile::exists(local.filePath()));
        const QStringList files = QDir(folder).entryList(keptFiles, QDir::Files);
        QCOMPARE(files.size(), 1);
        const QString path = QDir(folder).filePath(files.first());
        QCOMPARE(done.notice, AccountLogout::keptNotice(1, path));
        QVERIFY(done.notice.contains(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Neither the group nor other users may read the file, as it holds sales data in plain
        // JSON.
        QCOMPARE(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        const Result<OrderedJson> kept = JsonUtil::parse(file.readAll());
        QVERIFY(kept.isOk());
        // The file is a JSON array with one element per refused row; the shift was accepted and is
        // not in it.
        QCOMPARE(int(kept->size()), 1);
        const OrderedJson &row = (*kept)[0];
        QVERIFY(row["table"] == "transactions");
        QVERIFY(row["id"] == "t-ditolak");
        // The stored answer starts with the HTTP status and also carries the server's message, so
        // the reason for the refusal can be read from the file alone.
        QVERIFY2(QString::fromStdString(row["answer"].get<std::string>()).startsWith(QLatin1String("HTTP 422")),
            row["answer"].dump().c_str());
        QVERIFY(
            QString::fromStdString(row["answer"].get<std::string>()).contains(QLatin1String("Produk tidak dikenal")));
        QVERIFY(row["row"]["grandTotal"] == 25000.0);
        // The answer stands beside the row, under its own key, and is not repeated as a column
        // inside it.
        QVERIFY(!row["row"].contains("sync_answer"));
    }

    void failedWipeStillSignsOut()
    {
        // The wipe is the last step, after the token and the sign-out, so its failure cannot undo
        // them and the outcome still reports signed out.
        LogoutRig rig;
        rig.wiped = Result<void>::failure(QStringLiteral("file busy"));
        QVERIFY(rig.run().signedOut);
        QCOMPARE(rig.steps.last(), QStringLiteral("wipe"));
    }
};

QIV_TEST_CLASS(TestAccountLogout)
#include "tst_account_logout.moc"
