#include "cloud/api_sync_service.h"
#include "config/preferences.h"
#include "services/settings/manual_sync.h"
#include "store/database/local_database.h"
#include "support/cloud_fixture.h"
#include "support/sample_outlet_cloud.h"
#include "support/seed_sql.h"
#include "support/test_registry.h"

#include <QCoroTask>
#include <QTest>

namespace {

using namespace Qt::StringLiterals;

// A run against the stand-in cloud's sample outlet, signed in.
struct ManualSyncRig
{
    // The outlet is built over this fixture's cloud, so the fixture is declared first; members are
    // destroyed in reverse order, which ends the outlet before the cloud it was given.
    CloudFixture fixture;
    std::unique_ptr<SampleOutletCloud> outlet;
    ManualSync::Progress progress;
    int reloads = 0;

    bool open()
    {
        // Caps each wait at five seconds, so that a test with an unreachable cloud fails or ends
        // quickly.
        fixture.client().setTimeoutCap(std::chrono::milliseconds(5000));
        Result<OrderedJson> sample = SampleOutletCloud::readSample(SampleOutletCloud::sourceSamplePath());
        if (!fixture.isReady() || !sample.isOk())
            return false;
        outlet = std::make_unique<SampleOutletCloud>(fixture.cloud(), std::move(sample).value());
        if (!outlet->open(fixture.path(u"uploads.db"_s)).isOk())
            return false;
        // The outlet is chosen before the login, so that the requests of a later run already have
        // one selected.
        fixture.preferences().setString(PreferenceKeys::SelectedOutletId, u"outlet-1"_s);
        return QCoro::waitFor(fixture.api().login(outlet->email(), outlet->password())).has_value();
    }

    // Runs one sync to its end. The push cycle is passed in empty, the reload step only counts its
    // calls, and the callback returns true to say that the holder of the progress still exists.
    std::optional<ManualSync::Notice> run()
    {
        // The push cycle and the reloads have their own tests.
        ManualSync::Steps steps
            = ManualSync::stepsOver(fixture.api(), fixture.stores().syncQueue, {}, [this]() -> QCoro::Task<void> {
                  ++reloads;
                  co_return;
              });
        return QCoro::waitFor(ManualSync::run(std::move(steps), [this](const auto &change) {
            change(progress);
            return true;
        }));
    }

    // Three states are possible: true for done, false for failed, and empty while the module has
    // no result.
    std::optional<bool> status(int module) const { return progress.moduleStatus[module]; }
    // Errors are stored by module key while tests use the position, hence the detour through
    // modules(). A module without an error gives an empty string.
    QString error(int module) const { return progress.moduleErrors.value(ManualSync::modules()[module].key); }
};

} // namespace

class TestManualSync : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void earlyEndingsFailEveryModule_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("stepLabel");
        QTest::addColumn<QString>("moduleError"); // its start

        QTest::newRow("token expired") << "401"
                                       << "Token tidak valid (401). Silakan logout dan login ulang."
                                       << "Token expired — logout & login ulang";
        QTest::newRow("unreachable") << "down"
                                     << "Server tidak dapat dijangkau. Periksa koneksi internet."
                                     << "Tidak ada koneksi ke server";
        // The expected text is only the start of the error, up to the separator after the outlet
        // id, which is why the test compares with startsWith.
        QTest::newRow("outlet refused") << "403"
                                        << "Endpoint outlet mengembalikan HTTP 403"
                                        << "HTTP 403 | X-Outlet-Id: 12 | ";
    }

    void earlyEndingsFailEveryModule()
    {
        QFETCH(QString, what);
        QFETCH(QString, stepLabel);
        QFETCH(QString, moduleError);
        ManualSyncRig rig;
        QVERIFY(rig.open());
        // A known earlier time is set so that the check below can tell an untouched value from a
        // cleared or renewed one.
        rig.progress.lastSyncAt = QDateTime(QDate(2026, 1, 2), QTime(9, 5));
        // The trouble is set up after open(), because signing in needs a cloud that still answers
        // normally.
        if (what == u"401"_s)
            rig.fixture.cloud().setAnswer("GET", u"/auth/me"_s, StandInCloud::Answer::json(401, R"({"message":"x"})"));
        else if (what == u"down"_s)
            rig.fixture.cloud().refuseConnections();
        else {
            // Outlet 12 replaces the one chosen in open(); the same id must then show up in each
            // module's error.
            rig.fixture.preferences().setString(PreferenceKeys::SelectedOutletId, u"12"_s);
            rig.fixture.cloud().setAnswer(
                "GET", u"/outlet/settings"_s, StandInCloud::Answer::json(403, R"({"message":"Bukan outlet Anda"})"));
        }

        // An early end returns no notice at all. The reason is found in the step label and in the
        // module errors.
        QVERIFY(!rig.run());
        QVERIFY(!rig.progress.isSyncing);
        QCOMPARE(rig.progress.stepLabel, stepLabel);
        // Every module is marked as failed, including those whose requests were never sent.
        QCOMPARE(rig.progress.failedKeys().size(), ManualSync::kModuleCount);
        for (int module = 0; module < ManualSync::kModuleCount; ++module)
            QVERIFY2(rig.error(module).startsWith(moduleError), qPrintable(rig.error(module)));
        // An early end leaves the previous time and downloads nothing.
        QCOMPARE(rig.progress.lastSyncAt, QDateTime(QDate(2026, 1, 2), QTime(9, 5)));
        QCOMPARE(rig.fixture.cloud().requestCount("GET", u"/products"_s), 0);
        QCOMPARE(rig.reloads, 0);
    }

    void everythingAnsweredEndsGreen()
    {
        ManualSyncRig rig;
        QVERIFY(rig.open());
        // A token check that is neither 401 nor unreachable goes on.
        rig.fixture.cloud().setAnswer("GET", u"/auth/me"_s, StandInCloud::Answer::json(500, "{}"));

        const std::optional<ManualSync::Notice> notice = rig.run();
        QVERIFY(notice);
        QVERIFY(notice->success);
        QCOMPARE(notice->text, u"Sinkronisasi selesai! 0 transaksi diunggah."_s);
        QCOMPARE(notice->durationMs, 5000);
        QCOMPARE(rig.progress.fraction, 1.0);
        QCOMPARE(rig.progress.stepLabel, u"Sinkronisasi selesai!"_s);
        QVERIFY(rig.progress.failedKeys().isEmpty());
        QVERIFY(rig.progress.lastSyncAt);
        // The reload runs once for the whole sync, not once per module.
        QCOMPARE(rig.reloads, 1);
    }

    // Two failed downloads do not stop the others. The run goes to its end and returns a notice
    // with success set to false, unlike an early end, which returns none.
    void failedDownloadsAreListedInOrder()
    {
        ManualSyncRig rig;
        QVERIFY(rig.open());
        rig.fixture.cloud().setAnswer("GET", u"/attendance"_s, StandInCloud::Answer::json(500, "{}"));
        rig.fixture.cloud().setAnswer("GET", u"/promos"_s, StandInCloud::Answer::json(500, "{}"));

        const std::optional<ManualSync::Notice> notice = rig.run();
        QVERIFY(notice);
        QVERIFY(!notice->success);
        // The names follow the order of the modules, not the order in which the answers were set
        // above: attendance was set first but is listed last.
        QCOMPARE(notice->text, u"Gagal: Promo, Absensi"_s);
        QCOMPARE(rig.error(5), u"Server menolak request (periksa log)"_s);
        QCOMPARE(rig.progress.stepLabel, u"Selesai dengan 2 modul gagal"_s);
        QCOMPARE(rig.status(4), std::optional<bool>(true));
    }

    // The upload answers a count even when the cloud refused the batch; only
    // the rows still waiting afterwards tell the truth.
    void refusedSaleUploadIsAFailure()
    {
        ManualSyncRig rig;
        QVERIFY(rig.open());
        // One sale with synced at 0 is the row that must still be waiting after the refused
        // upload, which gives the count of 1 in the error below.
        SeedSql::exec(rig.fixture.database(),
            "INSERT INTO transactions (id, orderId, createdAt, status, synced, items, payments) "
            "VALUES ('t1', 'o1', '2026-01-02T09:00:00', 'completed', 0, '[]', '[]')");
        rig.fixture.cloud().setAnswer("POST", u"/sync/upload"_s, StandInCloud::Answer::json(500, "{}"));

        const std::optional<ManualSync::Notice> notice = rig.run();
        QVERIFY(notice);
        QCOMPARE(notice->text, u"Gagal: Upload Transaksi"_s);
        QCOMPARE(rig.status(ManualSync::kFirstUpload), std::optional<bool>(false));
        QCOMPARE(rig.error(ManualSync::kFirstUpload), u"1 transaksi belum terunggah"_s);
        // The next upload module still succeeds, so a refused batch of sales fails its own module
        // only.
        QCOMPARE(rig.status(ManualSync::kFirstUpload + 1), std::optional<bool>(true));
    }

    // A callback that returns false says the holder of the progress is gone. No change is applied
    // and no notice comes back.
    void goneHolderSkipsChangesAndNotice()
    {
        ManualSyncRig rig;
        QVERIFY(rig.open());
        ManualSync::Steps steps = ManualSync::stepsOver(rig.fixture.api(), rig.fixture.stores().syncQueue, {}, {});
        int asked = 0;
        const auto notice = QCoro::waitFor(ManualSync::run(std::move(steps), [&asked](const auto &) {
            ++asked;
            return false;
        }));
        QVERIFY(!notice);
        // More than eight calls show that the run does not stop at the first false but goes on
        // through its steps, asking again for each change.
        QVERIFY(asked > 8);
    }

    void formatSyncTime_data()
    {
        QTest::addColumn<int>("secondsAgo");
        QTest::addColumn<QString>("expected");

        const QDateTime now(QDate(2026, 3, 4), QTime(10, 5, 30));
        // A time ahead of now, as after a clock correction, reads as just now instead of a
        // negative age.
        QTest::newRow("ahead") << -30 << "Baru saja";
        QTest::newRow("59 s") << 59 << "Baru saja";
        QTest::newRow("60 s") << 60 << "1 menit lalu";
        // 59 * 60 + 59 is 3599 seconds, the last second shown in minutes, and the division rounds
        // down to 59.
        QTest::newRow("59 min") << 59 * 60 + 59 << "59 menit lalu";
        // From 3600 seconds on the clock time is shown: 10:05:30 less one hour is 09:05. The date
        // is left out, so two days ago reads 10:05.
        QTest::newRow("60 min") << 60 * 60 << "09:05";
        QTest::newRow("two days") << 2 * 24 * 3600 << "10:05";
    }

    void formatSyncTime()
    {
        QFETCH(int, secondsAgo);
        QFETCH(QString, expected);
        const QDateTime now(QDate(2026, 3, 4), QTime(10, 5, 30));
        QCOMPARE(ManualSync::formatSyncTime(now.addSecs(-secondsAgo), now), expected);
    }
};

QIV_TEST_CLASS(TestManualSync)
#include "tst_manual_sync.moc"
