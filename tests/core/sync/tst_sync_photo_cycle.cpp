#include "cloud/cloud_client.h"
#include "cloud/photo_compressor.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/cloud_fixture.h"
#include "support/log_capture.h"
#include "support/test_registry.h"
#include "sync/sync_manager_service.h"
#include "utils/clock.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryFile>
#include <QTest>

using namespace std::chrono_literals;
using Answer = StandInCloud::Answer;

namespace {

// Signed-in setup shared by the tests. The engine is declared after the cloud fixture whose
// database, stores and API it is given, so it is destroyed first, while those still exist.
struct PhotoRig
{
    CloudFixture cloud;
    std::unique_ptr<SyncManagerService> engine;

    PhotoRig()
    {
        // The clock stands still at 10:00, later than the 09:xx times that queue() writes, so no
        // token refills by itself and exact token counts can be compared. The destructor sets the
        // clock back for the tests that follow.
        Clock::setFixed(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
        engine = std::make_unique<SyncManagerService>(cloud.database(), cloud.stores().sync(), cloud.api());
        cloud.signIn(QStringLiteral("tok"));
        cloud.cloud().setAnswer("POST", "/sync/upload-file", Answer::json(201, R"({"ok":true})"));
    }
    ~PhotoRig() { Clock::reset(); }

    sql::Database &db() { return *cloud.database().database(); }

    // Writes a real image, since the upload makes a compressed copy of it. An empty path comes
    // back when saving fails.
    QString photo(const QString &name, QSize size = QSize(40, 30))
    {
        const QString path = cloud.path(name);
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        return image.save(path) ? path : QString();
    }

    // Leaves sync_status to the column's default. The minute is padded to two digits because
    // created_at is compared as text: minute 2 becomes 09:02 and sorts before 09:12, while a bare
    // 09:2 would sort after it. Keep it within 0 to 59.
    void queue(const QString &id, const QString &path, int minute, int tries = 0)
    {
        auto insert = db().prepare("INSERT INTO sync_queue_files (id, related_id, related_type, file_path, "
                                   "retry_count, created_at) VALUES (?, ?, 'product', ?, ?, ?)");
        insert.bindAll(id, QStringLiteral("p_") + id, path, tries,
            QStringLiteral("2026-03-01T09:%1:00.000").arg(minute, 2, 10, QLatin1Char('0')));
        QVERIFY(insert.exec().isOk());
    }

    QString column(const QString &id, const char *name)
    {
        auto read = db().prepare(QByteArray("SELECT ") + name + " FROM sync_queue_files WHERE id = ?");
        read.bindAll(id);
        return read.step() == sql::Step::Row ? read.text(0) : QStringLiteral("<none>");
    }

    // Keeps the order of the cloud's request list, so a comparison checks the order of sending as
    // well as the choice of files. queue() sets related_id to p_ plus the row's id, so row f01
    // shows up here as p_f01.
    QStringList uploadedIds()
    {
        QStringList ids;
        for (const StandInCloud::Request &request : cloud.cloud().requests("POST", "/sync/upload-file"))
            ids.append(QString::fromUtf8(request.part("related_id")->data));
        return ids;
    }

    // Spends tokens one by one until the given number is left; a bucket already at or below it is
    // not touched. If a token is refused, QVERIFY returns from this helper, which also ends the
    // loop.
    void drainLimiterTo(int left)
    {
        while (engine->rateLimiter().tokens() > left)
            QVERIFY(engine->rateLimiter().tryConsume());
    }
};

} // namespace

class TestSyncPhotoCycle : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void uploadsTheOldestWithinTheLimiter_data()
    {
        QTest::addColumn<int>("tokens");
        QTest::addColumn<int>("uploaded");
        // Twelve files are queued in both cases, more than either limit. With 150 tokens the cap
        // of ten per cycle decides and 140 tokens stay; with 3 the limiter decides and none stay.
        // Either way f01 is sent and f11 is left pending.
        QTest::newRow("full bucket: ten per cycle") << 150 << 10;
        QTest::newRow("three tokens left") << 3 << 3;
    }
    void uploadsTheOldestWithinTheLimiter()
    {
        QFETCH(int, tokens);
        QFETCH(int, uploaded);
        PhotoRig rig;
        QVERIFY(rig.cloud.isReady());
        const QString path = rig.photo(QStringLiteral("kopi.png"));
        // Queued newest first, so only the order by time picks the oldest.
        for (int i = 12; i >= 1; --i)
            rig.queue(QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0')), path, i);
        rig.drainLimiterTo(tokens);

        // The cycle is a coroutine; waitFor runs the event loop until it ends, so the checks below
        // see its finished state.
        QCoro::waitFor(rig.engine->runPhotoSyncCycle());
        QStringList expected;
        for (int i = 1; i <= uploaded; ++i)
            expected.append(QStringLiteral("p_f%1").arg(i, 2, 10, QLatin1Char('0')));
        QCOMPARE(rig.uploadedIds(), expected);
        QCOMPARE(rig.engine->rateLimiter().tokens(), tokens - uploaded);
        QCOMPARE(rig.column(QStringLiteral("f01"), "sync_status"), QStringLiteral("synced"));
        QCOMPARE(rig.column(QStringLiteral("f11"), "sync_status"), QStringLiteral("pending"));
        QVERIFY(!rig.engine->isPhotoSyncing());
    }

    // Only Authorization and Accept of the cloud's headers; the file part is
    // a compressed JPEG copy, gone from disk once sent.
    void sendsACompressedCopyWithTheBearerOnly()
    {
        PhotoRig rig;
        // An outlet is chosen so that the missing X-Outlet-Id below shows the header being left
        // out, not merely having no value to send.
        rig.cloud.preferences().setString(QStringLiteral("selectedOutletId"), QStringLiteral("O1"));
        rig.queue(QStringLiteral("f1"), rig.photo(QStringLiteral("besar.png"), QSize(3200, 2400)), 1);
        QCoro::waitFor(rig.engine->runPhotoSyncCycle());

        const auto sent = rig.cloud.cloud().requests("POST", "/sync/upload-file");
        QCOMPARE(sent.size(), 1);
        const StandInCloud::Request &request = sent.first();
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok"));
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
        for (const char *name : { "X-Device-Id", "X-Outlet-Id", "X-App-Version" })
            QVERIFY2(request.header(QByteArray(name)).isEmpty(), name);
        QCOMPARE(request.part("related_type")->data, QByteArray("product"));
        QCOMPARE(request.part("file")->fileName, QByteArray("besar.jpg"));
        const QImage copy = QImage::fromData(request.part("file")->data, "JPEG");
        // 3200 by 2400 is 4:3, so the long side shrinks to kMaxSide and the short one to three
        // quarters of that. A copy that kept its size or lost its proportions would fail here.
        QCOMPARE(copy.size(), QSize(PhotoCompressor::kMaxSide, PhotoCompressor::kMaxSide * 3 / 4));

        const QString folder = rig.cloud.client().photoCompressor().folder();
        QVERIFY(!folder.isEmpty());
        // The mask keeps the three bits that must be off: reading by the group or by others, and
        // writing by others. The remaining permission bits are not judged.
        QCOMPARE(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
            QFileDevice::Permissions());
        QVERIFY(QTest::qWaitFor([&] { return QDir(folder).isEmpty(); }));
    }

    void failedTriesAreCounted_data()
    {
        QTest::addColumn<int>("triesBefore");
        QTest::addColumn<bool>("fileThere");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("requests");
        // Five tries are the limit: 4 before plus this one makes 5 and the row turns failed, while
        // 0 plus 1 stays pending. A missing file follows the same count without sending a request.
        QTest::newRow("fifth refusal gives up") << 4 << true << "failed" << 1;
        QTest::newRow("first refusal stays pending") << 0 << true << "pending" << 1;
        QTest::newRow("missing file counts a try unsent") << 0 << false << "pending" << 0;
        QTest::newRow("missing file, fifth try") << 4 << false << "failed" << 0;
    }
    void failedTriesAreCounted()
    {
        QFETCH(int, triesBefore);
        QFETCH(bool, fileThere);
        QFETCH(QString, status);
        QFETCH(int, requests);
        PhotoRig rig;
        rig.cloud.cloud().setAnswer("POST", "/sync/upload-file", Answer::json(422, "{}"));
        rig.queue(QStringLiteral("f1"),
            fileThere ? rig.photo(QStringLiteral("a.png")) : rig.cloud.path(QStringLiteral("hilang.png")), 1,
            triesBefore);
        LogCapture log;
        QCoro::waitFor(rig.engine->runPhotoSyncCycle());
        QCOMPARE(rig.cloud.cloud().requestCount("POST", "/sync/upload-file"), requests);
        QCOMPARE(rig.column(QStringLiteral("f1"), "retry_count"), QString::number(triesBefore + 1));
        QCOMPARE(rig.column(QStringLiteral("f1"), "sync_status"), status);
        // A file that never went out took no limiter token.
        QCOMPARE(rig.engine->rateLimiter().tokens(), RateLimiter::kCapacity - requests);
        QVERIFY(log.contains(fileThere ? QStringLiteral("(422)") : QStringLiteral("(file_missing)")));

        // No back-off: a row still pending is taken again at once; a failed one never.
        QCoro::waitFor(rig.engine->runPhotoSyncCycle());
        // Starting from 0, the two cycles leave 2 tries. Starting from 4, the first cycle reaches
        // 5 and marks the row failed, so the second leaves it at 5.
        QCOMPARE(rig.column(QStringLiteral("f1"), "retry_count"),
            QString::number(status == QLatin1String("failed") ? triesBefore + 1 : triesBefore + 2));
    }

    void signedOutSendsAndCountsNothing()
    {
        PhotoRig rig;
        rig.queue(QStringLiteral("f1"), rig.photo(QStringLiteral("a.png")), 1);
        // The sign-in is dropped after the file is queued, so there is work waiting and just the
        // missing token holds it back.
        QCoro::waitFor(rig.cloud.api().clearToken());
        QCoro::waitFor(rig.engine->runPhotoSyncCycle());
        QCOMPARE(rig.cloud.cloud().requestCount("POST", "/sync/upload-file"), 0);
        QCOMPARE(rig.column(QStringLiteral("f1"), "retry_count"), QStringLiteral("0"));
        QCOMPARE(rig.engine->rateLimiter().tokens(), RateLimiter::kCapacity);
    }

    // Offline, or a cloud too busy to judge the file, is not the file's
    // fault: the try is not counted.
    void unreachableCloudKeepsTheTries_data()
    {
        QTest::addColumn<int>("status"); // 0: connection refused
        QTest::newRow("connection refused") << 0;
        QTest::newRow("gateway down") << 503;
        QTest::newRow("rate limited") << 429;
    }
    void unreachableCloudKeepsTheTries()
    {
        QFETCH(int, status);
        PhotoRig rig;
        rig.queue(QStringLiteral("f1"), rig.photo(QStringLiteral("a.png")), 1);
        // The second file makes an early stop visible: f1 takes one token even though its upload
        // fails, and a cycle that went on to f2 would take another and leave kCapacity - 2.
        rig.queue(QStringLiteral("f2"), rig.photo(QStringLiteral("b.png")), 2);
        if (status == 0)
            rig.cloud.cloud().refuseConnections();
        else
            rig.cloud.cloud().setAnswer("POST", "/sync/upload-file", Answer::json(status, "{}"));
        QCoro::waitFor(rig.engine->runPhotoSyncCycle());
        QCOMPARE(rig.column(QStringLiteral("f1"), "retry_count"), QStringLiteral("0"));
        QCOMPARE(rig.column(QStringLiteral("f1"), "sync_status"), QStringLiteral("pending"));
        // The rest of the queue waits for the next cycle.
        QCOMPARE(rig.engine->rateLimiter().tokens(), RateLimiter::kCapacity - 1);
    }

    void onlyAPushThatRanStartsAPhotoCycle()
    {
        PhotoRig rig;
        rig.queue(QStringLiteral("f1"), rig.photo(QStringLiteral("a.png")), 1);
        LogCapture log;
        // With no tokens the push is skipped, and a skipped push must not start a photo cycle on
        // its way out, hence no photo line in the log.
        rig.drainLimiterTo(0);
        QCoro::waitFor(rig.engine->runPushCycle());
        QVERIFY(log.contains(QStringLiteral("Rate limit reached, skipping push")));
        QVERIFY(!log.contains(QStringLiteral("Photo queue")));

        // 61 seconds are enough for the limiter to refill, so the same call now runs.
        Clock::advance(61000);
        QCoro::waitFor(rig.engine->runPushCycle());
        // The push cycle does not wait for the photo cycle it starts, so the upload is waited for
        // here. The row needs its own wait below, as the cloud sees the request before the engine
        // gets the answer and marks the row synced.
        QVERIFY(QTest::qWaitFor([&] { return rig.cloud.cloud().requestCount("POST", "/sync/upload-file") == 1; }));
        QVERIFY(log.contains(QStringLiteral("[Sync] Photo queue: 1 file(s) pending")));
        QVERIFY(QTest::qWaitFor([&] { return rig.column(QStringLiteral("f1"), "sync_status") == "synced"; }));
    }
};

QIV_TEST_CLASS(TestSyncPhotoCycle)
#include "tst_sync_photo_cycle.moc"
