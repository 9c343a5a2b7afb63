#include "cloud/api_sync_service.h"
#include "cloud/cloud_client.h"
#include "cloud/sale_upload.h"
#include "config/app_paths.h"
#include "services/shifts/cash_entry_rules.h"
#include "store/database/local_database.h"
#include "store/sales/cash_entry_store.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/cloud_fixture.h"
#include "support/log_capture.h"
#include "support/test_registry.h"
#include "sync/sync_manager_service.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Answer = StandInCloud::Answer;
using namespace std::chrono_literals;

namespace {

// The engine is built but not started, so a push cycle runs when a test calls triggerPushNow(). As
// the last member it is also destroyed first, before the database and the cloud it works on.
struct UploadRig
{
    CloudFixture cloud;
    // Holds the photo files a test makes and removes them together with the rig.
    QTemporaryDir dir;
    LocalDatabase *local = nullptr;
    std::unique_ptr<SyncManagerService> engine;

    UploadRig()
    {
        local = &cloud.database();
        engine = std::make_unique<SyncManagerService>(*local, cloud.stores().sync(), cloud.api());
        // Uploads need a session: after clearToken() the attendance upload sends nothing. The
        // token also shows up in the Authorization headers checked below.
        cloud.signIn(QStringLiteral("tok"));
    }

    sql::Database &db() { return *local->database(); }
    QString value(const QByteArray &query)
    {
        auto read = db().prepare(query);
        return read.step() == sql::Step::Row ? read.text(0) : QStringLiteral("<none>");
    }
    // The order type is left NULL on purpose, so that the upload has to fill it in, and the
    // promotion has an id and a name but no code. The sync columns are not named and take the
    // table's defaults, which leave the sale waiting to be sent.
    void addSale(const QString &id, const QString &createdAt, const QString &items = QStringLiteral("[]"))
    {
        auto insert = db().prepare("INSERT INTO transactions (id, orderId, items, createdAt, orderType, promoId, "
                                   "promoName) VALUES (?, 'o', ?, ?, NULL, 'pr1', 'Hemat')");
        insert.bindAll(id, items, createdAt);
        QVERIFY(insert.exec().isOk());
    }
};

// The uploads that uploadNeverAnsweredEnds runs against a silent cloud. Attendance appears twice
// because two separate paths send it.
enum class Upload { AttendanceOfDownload, AttendanceOfPush, Commission, CustomerNotes, File };

// Sets the flag once the upload is over, however it ended, so a test can wait with a limit of its
// own. The photo path is copied into the coroutine, but the rig and the flag are held by reference
// and must outlive it.
QCoro::Task<void> runUpload(UploadRig &rig, Upload upload, QString photo, bool &ended)
{
    switch (upload) {
    case Upload::AttendanceOfDownload:
        co_await rig.cloud.api().uploadPendingAttendance();
        break;
    case Upload::Commission:
        co_await rig.cloud.api().uploadPendingCommissionRecords();
        break;
    case Upload::File:
        co_await rig.cloud.api().uploadFile(photo, QStringLiteral("p-1"));
        break;
    // One push cycle covers both kinds; the path and query columns of the test row decide which of
    // them is checked.
    case Upload::AttendanceOfPush:
    case Upload::CustomerNotes:
        co_await rig.engine->triggerPushNow();
        break;
    }
    ended = true;
}

// Answers -1: the push cycle counts nothing.
QCoro::Task<int> pushAll(UploadRig &rig)
{
    // The int result gives this the same task type as uploadPendingTransactions(), so that a test
    // can choose between the two in one expression.
    co_await rig.engine->triggerPushNow();
    co_return -1;
}

// A body that does not parse comes back as an empty JSON value. The parsed type keeps the order of
// the keys, which the tests comparing a whole dump() rely on.
OrderedJson uploadBodyOf(const StandInCloud::Request &request)
{
    auto parsed = JsonUtil::parse(request.body);
    return parsed.isOk() ? parsed.value() : OrderedJson();
}

} // namespace

// QTest needs the enum as a metatype to carry it in a data column. The macro has to stand in the
// global namespace, hence its place after the unnamed one.
Q_DECLARE_METATYPE(Upload)

class TestSyncRecordUploads : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Of 52 waiting sales the batch takes the fifty oldest, t00 to t49. The damaged t03 among them
    // is logged and left out, and the others still go.
    void bulkSendsFiftyOldestAndSkipsADamagedRow()
    {
        UploadRig rig;
        // The number is both the id and the minute, padded to two digits, so the order by time and
        // the order by id agree.
        for (int i = 0; i < 52; ++i)
            rig.addSale(QStringLiteral("t%1").arg(i, 2, 10, QLatin1Char('0')),
                QStringLiteral("2026-03-01T10:%1:00.000").arg(i, 2, 10, QLatin1Char('0')));
        QVERIFY(rig.db().execScript("UPDATE transactions SET items = 'rusak' WHERE id = 't03'").isOk());
        // The answer covers two of the rows sent: t00 succeeded and t01 failed. The rest are not
        // mentioned and have to stay unsent just like t01.
        rig.cloud.cloud().setAnswer("POST", "/sync/upload",
            Answer::json(200,
                R"({"results":[{"sync_id":"t00","status":"success"},)"
                R"({"sync_id":"t01","status":"failed","reason":"x"}]})"));
        LogCapture log;
        QCOMPARE(QCoro::waitFor(rig.cloud.api().uploadPendingTransactions()), 1);
        QVERIFY(log.contains(QStringLiteral("t03")));
        const OrderedJson body = uploadBodyOf(rig.cloud.cloud().requests("POST", "/sync/upload").first());
        // Fifty rows are taken and t03 drops out, which leaves 49. The next sale, t50, does not
        // move up to fill the gap.
        QCOMPARE(int(body["items"].size()), 49);
        // The oldest sale, t00, comes first. Its NULL order type goes out as "takeaway".
        const OrderedJson &first = body["items"][0];
        QVERIFY((first["order_type"]) == ("takeaway"));
        QVERIFY((first["promo_id"]) == ("pr1"));
        QVERIFY((first["promo_name"]) == ("Hemat"));
        // A promotion without a code has no such key at all in the line.
        QVERIFY(!first.contains("promo_code"));
        QVERIFY(!first.contains("updated_at"));
        QVERIFY((first["device_id"]) == (CloudFixture::kDeviceId));
        QCOMPARE(rig.value("SELECT group_concat(id) FROM transactions WHERE synced = 1"), QStringLiteral("t00"));
    }

    // The cashier works on while the batch is on the wire: a sale saved
    // again meanwhile stays unsynced so its new content goes out too. The
    // batch carries the whole line, as the single upload does.
    void bulkMarksOnlyRowsUnchangedDuringTheRequest()
    {
        UploadRig rig;
        // Fills the optional fields of a line too, so that one dropped by the bulk upload shows in
        // the comparison at the end.
        const QString line = QStringLiteral(
            R"([{"productId":"p1","productName":"Kopi","quantity":1,"price":15000.0,"total":15000.0,)"
            R"("notes":"tanpa gula","extras":[{"name":"Es"}],"commissionEmployee":"Rina","packageLabel":"Paket"}])");
        rig.addSale(QStringLiteral("t1"), QStringLiteral("2026-03-01T10:00:00.000"), line);
        rig.addSale(QStringLiteral("t2"), QStringLiteral("2026-03-01T10:01:00.000"), line);
        rig.cloud.cloud().setAnswer("POST", "/sync/upload",
            Answer::heldBack(
                200, R"({"results":[{"sync_id":"t1","status":"success"},{"sync_id":"t2","status":"success"}]})"));
        // The upload is started but not waited for. The next line runs the event loop until the
        // cloud has the request and holds its answer, so the batch has been read by then.
        auto upload = rig.cloud.api().uploadPendingTransactions();
        QTRY_COMPARE(rig.cloud.cloud().heldAnswerCount(), 1);
        // This change comes after t2 was read for the batch and before the answer. The answer
        // reports success for both sales, yet the count is 1, because marking t2 would lose the
        // new status.
        QVERIFY(rig.db().execScript("UPDATE transactions SET status = 'voided' WHERE id = 't2'").isOk());
        rig.cloud.cloud().releaseHeldAnswers();
        QCOMPARE(QCoro::waitFor(std::move(upload)), 1);
        QCOMPARE(rig.value("SELECT group_concat(id) FROM transactions WHERE synced = 1"), QStringLiteral("t1"));
        QCOMPARE(rig.value("SELECT sync_status FROM transactions WHERE id = 't2'"), QStringLiteral("pending"));

        const OrderedJson sent = uploadBodyOf(rig.cloud.cloud().requests("POST", "/sync/upload").first())["items"][0];
        // Comparing the whole dump fixes the renamed keys, such as price becoming unit_price,
        // together with their order and the way numbers are written. A new or moved key in the
        // upload has to be changed here as well.
        QCOMPARE(sent["items"].dump(),
            std::string(R"([{"product_id":"p1","product_name":"Kopi","quantity":1,"unit_price":15000.0,)"
                        R"("total":15000.0,"notes":"tanpa gula","extras":[{"name":"Es"}],)"
                        R"("commission_employee":"Rina","package_label":"Paket"}])"));
    }

    // Right after sign-in the download's bulk upload runs while the push
    // cycle sends a sale just paid; whichever starts first carries it, the
    // other leaves it alone without counting a failed try.
    void aSaleGoesOutOnceWhenBothUploadsRun_data()
    {
        QTest::addColumn<bool>("pushFirst");
        QTest::newRow("push first") << true;
        QTest::newRow("bulk first") << false;
    }
    void aSaleGoesOutOnceWhenBothUploadsRun()
    {
        QFETCH(bool, pushFirst);
        UploadRig rig;
        rig.addSale(QStringLiteral("t1"), QStringLiteral("2026-03-01T10:00:00.000"));
        rig.cloud.cloud().setAnswer(
            "POST", "/sync/upload", Answer::heldBack(200, R"({"results":[{"sync_id":"t1","status":"success"}]})"));
        // Whichever upload comes first is stopped at the held answer, so the other one meets a
        // sale that is on the wire and not yet marked.
        auto first = pushFirst ? pushAll(rig) : rig.cloud.api().uploadPendingTransactions();
        QTRY_COMPARE(rig.cloud.cloud().heldAnswerCount(), 1);
        if (pushFirst) {
            // This returns while the cloud still holds its answer, which works because nothing is
            // sent: a second request would be left waiting too.
            QCOMPARE(QCoro::waitFor(rig.cloud.api().uploadPendingTransactions()), 0);
        } else {
            // With the batch still unanswered the push cycle runs to its
            // end; one that sent the sale as well would wait on the cloud's
            // answer instead, with a second upload on record.
            QSignalSpy pushEnded(rig.engine.get(), &SyncManagerService::onSyncComplete);
            auto push = rig.engine->triggerPushNow();
            // Either outcome ends the wait, the cycle finishing or a second request arriving. A
            // sale sent twice is then reported by the count below and not as a timeout.
            QTRY_VERIFY(!pushEnded.isEmpty() || rig.cloud.cloud().requestCount("POST", "/sync/upload") > 1);
            QCOMPARE(rig.cloud.cloud().requestCount("POST", "/sync/upload"), 1);
            QCOMPARE(rig.cloud.cloud().heldAnswerCount(), 1);
            QCoro::waitFor(std::move(push));
        }
        rig.cloud.cloud().releaseHeldAnswers();
        const int counted = QCoro::waitFor(std::move(first));
        // pushAll gives -1 whatever it sent, while the bulk upload counts the one sale marked.
        QCOMPARE(counted, pushFirst ? -1 : 1);
        QCOMPARE(rig.cloud.cloud().requestCount("POST", "/sync/upload"), 1);
        // Reads as synced, then failed tries: "1/0" means that the sale was marked and that the
        // path which skipped it did not raise retry_count.
        QCOMPARE(
            rig.value("SELECT synced || '/' || retry_count FROM transactions WHERE id = 't1'"), QStringLiteral("1/0"));
    }

    // The cloud names rows by sync id; only rows sent in this batch are
    // marked, never another row sharing that id (a damaged row left out of
    // the batch, a row past the fifty).
    void onlyRowsOfTheBatchAreMarked()
    {
        UploadRig rig;
        for (int i = 0; i < 51; ++i)
            rig.addSale(QStringLiteral("t%1").arg(i, 2, 10, QLatin1Char('0')),
                QStringLiteral("2026-03-01T10:%1:00.000").arg(i, 2, 10, QLatin1Char('0')));
        // Three rows share the sync id "dup": t00 goes out, t01 is damaged and left out, and t50
        // is the 51st sale, past the limit of fifty. Marking by sync id alone would mark all
        // three.
        QVERIFY(rig.db()
                    .execScript("UPDATE transactions SET sync_id = 'dup' WHERE id IN ('t00', 't01', 't50');"
                                "UPDATE transactions SET items = 'rusak' WHERE id = 't01'")
                    .isOk());
        rig.cloud.cloud().setAnswer(
            "POST", "/sync/upload", Answer::json(200, R"({"results":[{"sync_id":"dup","status":"success"}]})"));
        // The single "dup" entry in the answer counts once, for t00.
        QCOMPARE(QCoro::waitFor(rig.cloud.api().uploadPendingTransactions()), 1);
        QCOMPARE(rig.value("SELECT group_concat(id) FROM transactions WHERE synced = 1"), QStringLiteral("t00"));
    }

    void singleSaleLineRules()
    {
        StoredSale stored { Transaction(
            QStringLiteral("t1"), QStringLiteral("t1"), QString(), QString(), QString(), {}, 0, 0, 0, {}) };
        // Differs from the sale's own id, t1, so the check of sync_id below shows which of the two
        // is sent.
        stored.syncId = QStringLiteral("s1");
        stored.createdAt = QStringLiteral("2026-03-01T10:00:00.000");
        stored.sale.isCollaborative = true;
        stored.sale.parentOrderId = QStringLiteral("p9");
        stored.payments = JsonUtil::parse(QByteArray("[{}]")).value();
        // The first line is as poor as it can be, with extras that are not JSON, an empty employee
        // and neither name nor quantity. The second is well formed, to show that good values pass
        // through.
        stored.lines = JsonUtil::parse(QByteArray(R"([{"extras":"bukan json","commissionEmployee":""},)"
                                                  R"({"productName":"Teh","extras":[{"name":"Es"}],)"
                                                  R"("commissionEmployee":"Rina"}])"))
                           .value();
        // The stored sale is given no device id, and the upload then carries the client name in
        // its place.
        auto built = SaleUpload::of(stored, false, QString());
        QVERIFY(built.isOk());
        const OrderedJson &o = built.value();
        QVERIFY((o["sync_id"]) == ("s1"));
        QVERIFY((o["device_id"]) == (ApiSyncService::kClientName));
        QVERIFY((o["is_collaborative"]) == (true));
        QVERIFY((o["parent_order_id"]) == ("p9"));
        // A line without a name or quantity is still sent, as one "Unknown". In the same way a
        // payment without a method goes out as cash.
        QVERIFY((o["items"][0]["product_name"]) == ("Unknown"));
        QVERIFY((o["items"][0]["quantity"]) == (1));
        // Extras that cannot be read and an empty employee are left out; they are not sent as they
        // stand, and they do not stop the sale.
        QVERIFY(!o["items"][0].contains("extras"));
        QVERIFY(!o["items"][0].contains("commission_employee"));
        QVERIFY((o["items"][1]["extras"][0]["name"]) == ("Es"));
        QVERIFY((o["items"][1]["commission_employee"]) == ("Rina"));
        QVERIFY((o["payments"][0]["method"]) == ("cash"));
        // A sale noted as unreadable gives an error, not a body with parts missing. Everything
        // else in it is unchanged from the build that worked above.
        stored.unreadable = QStringLiteral("payments is not a list");
        QVERIFY(!SaleUpload::of(stored, false, QString()).isOk());
    }

    // A record counts as accepted on a success status with a JSON body that reports no failure.
    // "No results" shows that the entry itself need not be named: a 201 with an empty object is
    // enough.
    void singleItemOutcome_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("own entry success")
            << 200 << QByteArray(R"({"results":[{"sync_id":"c1","status":"success"}]})") << true;
        QTest::newRow("no results") << 201 << QByteArray("{}") << true;
        // The only entry is about another id, "zz", but it failed, so c1 is not taken as stored
        // and can be sent again.
        QTest::newRow("other entry failed stands in")
            << 200 << QByteArray(R"({"results":[{"sync_id":"zz","status":"failed"}]})") << false;
        // A login page of a network can answer 200 in the cloud's place. Taking that as success
        // would mark a record that was never stored.
        QTest::newRow("captive portal") << 200 << QByteArray("<html></html>") << false;
        QTest::newRow("server error") << 500 << QByteArray("{}") << false;
    }
    void singleItemOutcome()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, accepted);
        UploadRig rig;
        rig.cloud.cloud().setAnswer("POST", "/sync/upload", Answer::json(status, body));
        // The "old" sync id must not go out: the upload replaces it with the record's id, in the
        // same position, and adds the type at the end.
        const OrderedJson item = { { "id", "c1" }, { "sync_id", "old" }, { "name", "Ani" } };
        QCOMPARE(QCoro::waitFor(rig.cloud.api().uploadSingleItem(item, QStringLiteral("customer"))), accepted);
        const OrderedJson sent = uploadBodyOf(rig.cloud.cloud().requests().last())["items"][0];
        QCOMPARE(sent.dump(), std::string(R"({"id":"c1","sync_id":"c1","name":"Ani","type":"customer"})"));
    }

    void cycleUploadsOtherRecordKinds()
    {
        UploadRig rig;
        // Puts one or two rows of several kinds in place, so a single push cycle has to handle
        // them all. The second queued change has a payload that is not JSON, and the second note
        // waits to be deleted.
        QVERIFY(rig.db()
                    .execScript(
                        "INSERT INTO shifts (id, cashierName, startTime, endTime) VALUES ('s1', 'Sari', 'a', 'b');"
                        "INSERT INTO cash_register_entries (id, type, amount, notes, cashierName, createdAt) "
                        "VALUES ('c1', 'in', 5000, 'modal', 'Sari', 'x');"
                        "INSERT INTO customers (id, name, phone, sync_status) VALUES ('k1', 'Ani', '08', 'pending');"
                        "INSERT INTO sync_queue (id, type, payload, createdAt) VALUES "
                        "('q1', 'employee', '{\"id\":\"u1\",\"deleted\":1}', 'x'), ('q2', 'employee', 'rusak', 'y');"
                        "INSERT INTO customer_notes (id, customerId, content, createdAt, updatedAt, sync_status) "
                        "VALUES ('n1', 'srv_7', 'alergi', 'x', 'x', 'pending'), "
                        "('n2', 'srv_7', 'lama', 'x', 'x', 'pending_delete');")
                    .isOk());
        rig.cloud.cloud().setAnswer("POST", "/shifts", Answer::json(201, "{}"));
        // The one refusal among the answers. It must cost the cash entry a try without keeping the
        // other kinds from being sent.
        rig.cloud.cloud().setAnswer("POST", "/cash-register", Answer::json(422, "{}"));
        rig.cloud.cloud().setAnswer("POST", "/sync/upload", Answer::json(200, "{}"));
        rig.cloud.cloud().setAnswer(
            "POST", "/customer-notes/batch", Answer::json(200, R"({"synced_ids":["n1","n2"],"skipped":0})"));
        QCoro::waitFor(rig.engine->triggerPushNow());

        // The shift was stored without a sync id or cash total. It goes out under its own id with
        // a total of 0.
        const OrderedJson shift = uploadBodyOf(rig.cloud.cloud().requests("POST", "/shifts").first());
        QVERIFY((shift["sync_id"]) == ("s1"));
        QVERIFY((shift["total_cash"]) == (0));
        QVERIFY((shift["device_id"]) == (CloudFixture::kDeviceId));
        QCOMPARE(rig.value("SELECT sync_status || synced FROM shifts"), QStringLiteral("synced1"));
        // State and number of tries are read as one text: "pending1" is an entry still waiting
        // after one failed try.
        QCOMPARE(rig.value("SELECT sync_status || retry_count FROM cash_register_entries"), QStringLiteral("pending1"));
        QCOMPARE(rig.value("SELECT sync_status FROM customers"), QStringLiteral("synced"));
        QCOMPARE(rig.value("SELECT status FROM sync_queue WHERE id = 'q1'"), QStringLiteral("synced"));
        // A payload that cannot be read counts as a failed try of its own row, while q1 beside it
        // is sent and marked.
        QCOMPARE(rig.value("SELECT status || retryCount FROM sync_queue WHERE id = 'q2'"), QStringLiteral("pending1"));
        const auto notes = rig.cloud.cloud().requests("POST", "/customer-notes/batch");
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes.first().header("Authorization"), QByteArray("Bearer tok"));
        // The local customer id "srv_7" goes to the cloud as "7", without its prefix.
        QVERIFY((uploadBodyOf(notes.first())["notes"][0]["customer_id"]) == ("7"));
        // The cloud confirmed both notes. n1 is kept and marked, while n2 was waiting for deletion
        // and its row is now gone, so one id is left in the list.
        QCOMPARE(rig.value("SELECT group_concat(id || sync_status) FROM customer_notes"), QStringLiteral("n1synced"));
    }

    // A refund's drawer entries go up in the shape of a manual entry's own
    // upload, their time included, and beside it name the sale they give
    // back by its sync id and, on the "refund" entry, the lines given back.
    void refundEntriesUploadTheirSaleAndLines()
    {
        UploadRig rig;
        rig.addSale(QStringLiteral("d05"), QStringLiteral("2026-03-01T10:00:00"));
        // A sync id that differs from the row id shows which of the two the cash entries use to
        // name the sale.
        QVERIFY(rig.db().execScript("UPDATE transactions SET sync_id = 'sync-d05' WHERE id = 'd05'").isOk());
        const QString lines = QStringLiteral(R"([{"productName":"Croissant","quantity":1,"price":24000,"line":0}])");
        // Covers four cases: a refund with its lines, the matching cash taken out, a refund of a
        // sale that is not in the table, and a plain entry that belongs to no sale.
        const QList<CashEntryStore::NewEntry> entries {
            { QStringLiteral("REF-1"), QStringLiteral("refund"), 24000, QStringLiteral("Refund R-D-05"),
                QStringLiteral("Budi"), QStringLiteral("2026-03-01T11:30:00.000"), CloudFixture::kDeviceId,
                QStringLiteral("d05"), lines },
            { QStringLiteral("REFCASH-1"), QStringLiteral("out"), 24000,
                QStringLiteral("Pengeluaran Kas – Refund R-D-05"), QStringLiteral("Budi"),
                QStringLiteral("2026-03-01T11:30:00.000"), CloudFixture::kDeviceId, QStringLiteral("d05"), QString() },
            { QStringLiteral("REF-2"), QStringLiteral("refund"), 5000, QStringLiteral("Refund R-D-04"),
                QStringLiteral("Budi"), QStringLiteral("2026-03-01T11:40:00.000"), CloudFixture::kDeviceId,
                QStringLiteral("d04-gone"), QString() },
            { QStringLiteral("CASH-3"), QStringLiteral("in"), 10000, QStringLiteral("Modal"), QStringLiteral("Budi"),
                QStringLiteral("2026-03-01T08:00:00.000"), CloudFixture::kDeviceId, QString(), QString() },
        };
        CashEntryStore store(*rig.local);
        for (const CashEntryStore::NewEntry &entry : entries)
            QVERIFY(store.insert(entry).isOk());
        rig.cloud.cloud().setAnswer("POST", "/cash-register", Answer::json(201, "{}"));
        QCoro::waitFor(rig.engine->triggerPushNow());

        const auto sent = rig.cloud.cloud().requests("POST", "/cash-register");
        QCOMPARE(sent.size(), entries.size());
        // Bodies are looked up by sync id because the order of sending is not part of what is
        // checked here.
        QHash<std::string, std::string> bySyncId;
        for (const StandInCloud::Request &request : sent) {
            const OrderedJson body = uploadBodyOf(request);
            bySyncId.insert(body.value("sync_id", std::string()), body.dump());
        }
        // Starts from the body a manual entry would have, so a change to that shape is followed
        // here without editing the test. The two extra keys come last, sale_id before
        // refund_items, because the compared text depends on key order. A null sale or an empty
        // list of lines means that the key must be absent, not empty.
        const auto expected = [&entries](int i, const char *sale, const QString &refunded) {
            OrderedJson body = CashEntryRules::uploadBody(entries.at(i));
            if (sale)
                body["sale_id"] = sale;
            if (!refunded.isEmpty())
                body["refund_items"] = JsonUtil::parse(refunded).value();
            return body.dump();
        };
        QCOMPARE(bySyncId.value("REF-1"), expected(0, "sync-d05", lines));
        // The cash taken out names the same sale as the refund but carries no lines, so the goods
        // given back are listed once.
        QCOMPARE(bySyncId.value("REFCASH-1"), expected(1, "sync-d05", QString()));
        // A sale no longer stored here goes by its own id, the sync id this
        // till gave it.
        QCOMPARE(bySyncId.value("REF-2"), expected(2, "d04-gone", QString()));
        QCOMPARE(bySyncId.value("CASH-3"), expected(3, nullptr, QString()));
    }

    // A note deleted while its upload is on the wire keeps its deletion: the
    // answer is about the note as it was sent.
    void noteDeletedDuringItsUploadStaysToBeDeleted()
    {
        UploadRig rig;
        QVERIFY(rig.db()
                    .execScript("INSERT INTO customer_notes (id, customerId, content, createdAt, updatedAt, "
                                "sync_status) VALUES ('n1', 'srv_7', 'alergi', 'x', 'x', 'pending')")
                    .isOk());
        rig.cloud.cloud().setAnswer(
            "POST", "/customer-notes/batch", Answer::json(200, R"({"synced_ids":["n1"],"skipped":0})"));
        // The row changes as the request arrives, so the answer that confirms n1 finds it already
        // waiting for deletion. Marking it synced, or removing it, on the strength of that answer
        // would lose a deletion the cloud has not heard of.
        QObject::connect(&rig.cloud.cloud(), &StandInCloud::requestReceived, &rig.cloud.cloud(), [&rig] {
            (void)rig.db().execScript("UPDATE customer_notes SET sync_status = 'pending_delete' WHERE id = 'n1'");
        });
        QCoro::waitFor(rig.engine->triggerPushNow());
        QCOMPARE(rig.cloud.cloud().requestCount("POST", "/customer-notes/batch"), 1);
        QCOMPARE(rig.value("SELECT sync_status FROM customer_notes WHERE id = 'n1'"), QStringLiteral("pending_delete"));
    }

    void attendanceIsSentAsMultipart()
    {
        UploadRig rig;
        QVERIFY(rig.db()
                    .execScript("INSERT INTO attendance (id, userId, userName, type, timestamp, note) "
                                "VALUES ('a1', 'u1', 'Sari', 'in', '2026-03-01T08:00:00.000', NULL)")
                    .isOk());
        rig.cloud.cloud().setAnswer("POST", "/attendance", Answer::json(201, R"({"ok":true})"));
        QCoro::waitFor(rig.engine->triggerPushNow());
        const auto sent = rig.cloud.cloud().requests("POST", "/attendance");
        QCOMPARE(sent.size(), 1);
        // Makes sure the part is there before the next line reads through it.
        QVERIFY(sent.first().part("user_name"));
        QCOMPARE(sent.first().part("user_name")->data, QByteArray("Sari"));
        // The push cycle sends the row's id as sync_id; the download after sign-in leaves that
        // part out.
        QCOMPARE(sent.first().part("sync_id")->data, QByteArray("a1"));
        // The row has a NULL note and no photo path, and both parts are missing from the form, not
        // sent empty.
        QVERIFY(!sent.first().part("note"));
        QVERIFY(!sent.first().part("photo"));
        QCOMPARE(sent.first().header("Authorization"), QByteArray("Bearer tok"));
        QCOMPARE(rig.value("SELECT sync_status FROM attendance"), QStringLiteral("synced"));
    }

    // Whichever path sends an attendance row first, the other does not send
    // it again.
    void attendanceGoesOutOnce()
    {
        UploadRig rig;
        QVERIFY(rig.db()
                    .execScript("INSERT INTO attendance (id, userId, userName, type, timestamp, synced) VALUES "
                                "('a1', 'u1', 'Sari', 'in', '2026-03-01T08:00:00.000', 0)")
                    .isOk());
        rig.cloud.cloud().setAnswer("POST", "/attendance", Answer::json(201, R"({"ok":true})"));
        // The push cycle sets sync_status and synced together. The second column is what keeps the
        // bulk upload after it from finding a1 again.
        QCoro::waitFor(rig.engine->triggerPushNow());
        QCOMPARE(QCoro::waitFor(rig.cloud.api().uploadPendingAttendance()), 0);
        QCOMPARE(rig.cloud.cloud().requestCount("POST", "/attendance"), 1);
        QCOMPARE(rig.value("SELECT sync_status || synced FROM attendance"), QStringLiteral("synced1"));

        QVERIFY(rig.db()
                    .execScript("INSERT INTO attendance (id, userId, userName, type, timestamp, synced) VALUES "
                                "('a2', 'u1', 'Sari', 'out', '2026-03-01T17:00:00.000', 0)")
                    .isOk());
        QCOMPARE(QCoro::waitFor(rig.cloud.api().uploadPendingAttendance()), 1);
        // Now the other way round. The bulk upload does not set sync_status to synced, so the push
        // cycle cannot go by that column alone to pass over a2. The total stays at 2, one request
        // for each row.
        QCoro::waitFor(rig.engine->triggerPushNow());
        QCOMPARE(rig.cloud.cloud().requestCount("POST", "/attendance"), 2);
    }

    // The download after sign-in sends every unsent row once, oldest first,
    // without a sync id; only a 201 marks the row, and sync_status is the
    // push cycle's own business.
    void pendingAttendanceOfTheFullDownload()
    {
        UploadRig rig;
        // A large photo goes out as a smaller JPEG copy.
        const QString photo = rig.dir.filePath(QStringLiteral("a1.png"));
        // Larger than the size photos are sent in: both sides shrink to two thirds, from 2400 by
        // 1200 to 1600 by 800, which keeps the proportions.
        QImage taken(2400, 1200, QImage::Format_RGB32);
        taken.fill(Qt::darkCyan);
        QVERIFY(taken.save(photo));
        auto insert
            = rig.db().prepare("INSERT INTO attendance (id, userId, userName, type, timestamp, note, photoPath, "
                               "synced) VALUES (?, 'u1', 'Sari', 'in', ?, ?, ?, ?)");
        // Inserted first although it is the later one, so sending in order of insertion would be
        // noticed. Its synced value is NULL, which has to count as unsent, and its photo file does
        // not exist.
        insert.bindAll(QStringLiteral("a2"), QStringLiteral("2026-03-01T17:00:00.000"), nullptr,
            rig.dir.filePath(QStringLiteral("gone.jpg")), nullptr);
        QVERIFY(insert.exec().isOk());
        insert.reset();
        insert.bindAll(
            QStringLiteral("a1"), QStringLiteral("2026-03-01T08:00:00.000"), QStringLiteral("telat"), photo, 0);
        QVERIFY(insert.exec().isOk());
        insert.reset();
        // The oldest row of the three, but already marked as sent, so it must not appear among the
        // requests.
        insert.bindAll(QStringLiteral("a3"), QStringLiteral("2026-02-28T08:00:00.000"), nullptr, QString(), 1);
        QVERIFY(insert.exec().isOk());

        // Queued answers are used in turn: a1 gets the 201 and a2 the 200. Both rows are sent, but
        // just a1 is marked and counted.
        rig.cloud.cloud().enqueueAnswer("POST", "/attendance", Answer::json(201, R"({"ok":true})"));
        rig.cloud.cloud().enqueueAnswer("POST", "/attendance", Answer::json(200, R"({"ok":true})"));
        QCOMPARE(QCoro::waitFor(rig.cloud.api().uploadPendingAttendance()), 1);

        const auto sent = rig.cloud.cloud().requests("POST", "/attendance");
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).part("note")->data, QByteArray("telat"));
        QVERIFY(sent.at(0).part("photo"));
        const QImage copy = QImage::fromData(sent.at(0).part("photo")->data, "JPEG");
        QCOMPARE(copy.size(), QSize(1600, 800));
        // The name follows the new format, from a1.png to a1.jpg.
        QCOMPARE(sent.at(0).part("photo")->fileName, QByteArray("a1.jpg"));
        QVERIFY(!sent.at(0).part("sync_id"));
        // The missing file does not hold the row back; a2 goes out without a photo part.
        QVERIFY(!sent.at(1).part("photo"));
        // ifnull keeps NULL apart from 0, so the text shows that a2 was left exactly as it was.
        // The inner query sorts the rows by id to give the list a steady order.
        QCOMPARE(rig.value("SELECT group_concat(id || ':' || ifnull(synced, 'null'), ',') FROM "
                           "(SELECT * FROM attendance ORDER BY id)"),
            QStringLiteral("a1:1,a2:null,a3:1"));
        QCOMPARE(rig.value("SELECT count(*) FROM attendance WHERE sync_status = 'synced'"), QStringLiteral("0"));

        // Signed out: nothing is sent.
        QCoro::waitFor(rig.cloud.api().clearToken());
        // The row a2 is still unsent at this point, so the 0 comes from being signed out and not
        // from having nothing to send.
        QCOMPARE(QCoro::waitFor(rig.cloud.api().uploadPendingAttendance()), 0);
        QCOMPARE(rig.cloud.cloud().requests("POST", "/attendance").size(), 2);
    }

    // Every upload is bounded: one the cloud never answers ends (here within
    // the test's short cap) and leaves its rows to be sent again.
    void uploadNeverAnsweredEnds_data()
    {
        // The "unsent" column is a query that gives 1 while the row is still due to be sent.
        QTest::addColumn<Upload>("upload");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("unsent");
        QTest::newRow("attendance, download after sign-in")
            << Upload::AttendanceOfDownload << "/attendance"
            << QByteArray("SELECT ifnull(synced, 0) = 0 FROM attendance");
        QTest::newRow("attendance, push cycle") << Upload::AttendanceOfPush << "/attendance"
                                                << QByteArray("SELECT sync_status = 'pending' FROM attendance");
        QTest::newRow("commission records") << Upload::Commission << "/commissions/sync-records"
                                            << QByteArray("SELECT sync_status = 'pending' FROM commission_records");
        QTest::newRow("customer notes") << Upload::CustomerNotes << "/customer-notes/batch"
                                        << QByteArray("SELECT sync_status = 'pending' FROM customer_notes");
        // A photo sent by uploadFile has no row behind it, so its query is a constant and the end
        // of the call is what counts.
        QTest::newRow("product photo") << Upload::File << "/sync/upload-file" << QByteArray("SELECT 1");
    }
    void uploadNeverAnsweredEnds()
    {
        QFETCH(Upload, upload);
        QFETCH(QString, path);
        QFETCH(QByteArray, unsent);
        UploadRig rig;
        // Each run gets all three kinds of record, whichever upload it is about. A push cycle
        // therefore finds attendance and notes waiting together.
        QVERIFY(rig.db()
                    .execScript("INSERT INTO attendance (id, userId, userName, type, timestamp, synced) VALUES "
                                "('a1', 'u1', 'Sari', 'in', '2026-03-01T08:00:00.000', 0);"
                                "INSERT INTO commission_records (user_id, order_number, employee_name, base_amount, "
                                "commission_value_type, commission_value, amount, transaction_date) "
                                "VALUES (3, 'A-1', 'Rina', 10000, 'percent', 10, 1000, '2026-03-01');"
                                "INSERT INTO customer_notes (id, customerId, content, createdAt, updatedAt, "
                                "sync_status) VALUES ('n1', 'srv_7', 'alergi', 'x', 'x', 'pending')")
                    .isOk());
        const QString photo = QDir(AppPaths::documentsDir()).filePath(QStringLiteral("never answered.jpg"));
        QFile file(photo);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("JPEGDATA");
        file.close();
        // The photo lies outside the rig's temporary folder, so the guard removes it, also when a
        // check ends the test early.
        const auto removePhoto = qScopeGuard([&file] { file.remove(); });
        rig.cloud.cloud().setAnswer("POST", "*", Answer::never());
        // Long enough for the stand-in, which reads requests on this same
        // thread, to have counted the one sent, even in a loaded sanitizer run.
        rig.cloud.client().setTimeoutCap(1500ms);

        // Declared before the task that writes to it, so it is still there when the task is
        // destroyed.
        bool ended = false;
        auto running = runUpload(rig, upload, photo, ended);
        // Much longer than the 1.5 second cap, because a push cycle may have to wait out more than
        // one silent request before it ends.
        const bool endedByItself = QTest::qWaitFor([&ended] { return ended; }, 30000);
        if (!endedByItself) {
            // Free the hanging upload so it cannot outlive the rig.
            rig.cloud.cloud().refuseConnections();
            QVERIFY(QTest::qWaitFor([&ended] { return ended; }, 10000));
        }
        // Reported after the hanging upload has been freed, so that a failure here does not leave
        // a coroutine using the rig.
        QVERIFY2(endedByItself, "the upload waited past its bound");
        // The upload did reach the cloud, so it ended by waiting and not by failing earlier, and
        // it was not repeated within the same run.
        QCOMPARE(rig.cloud.cloud().requestCount("POST", path), 1);
        QCOMPARE(rig.value(unsent), QStringLiteral("1"));
    }

    // A photo value that is a server address is never read as a local file,
    // even where a file sits at that path relative to the working folder.
    void serverAddressIsNeverReadAsAPhotoFile_data()
    {
        QTest::addColumn<bool>("attendance");
        QTest::newRow("attendance photo") << true;
        QTest::newRow("product photo") << false;
    }
    void serverAddressIsNeverReadAsAPhotoFile()
    {
        QFETCH(bool, attendance);
        UploadRig rig;
        QVERIFY(QDir().mkpath(AppPaths::documentsDir()));
        QTemporaryDir work(QDir(AppPaths::documentsDir()).filePath(QStringLiteral("address-XXXXXX")));
        QVERIFY(work.isValid());
        const QString address = QStringLiteral("https://cdn.example/a.jpg");
        // As a path, the double slash after "https:" counts as one, so a folder named "https:"
        // with the host below it makes the address lead to a real file.
        QVERIFY(QDir(work.path()).mkpath(QStringLiteral("https:/cdn.example")));
        QFile trap(QDir(work.path()).filePath(QStringLiteral("https:/cdn.example/a.jpg")));
        QVERIFY(trap.open(QIODevice::WriteOnly));
        trap.write("\xff\xd8jpeg");
        trap.close();
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(work.path()));
        // Declared after the temporary folder and so run before its removal: the process must have
        // left that folder by the time it is deleted.
        const auto restore = qScopeGuard([&before] { QDir::setCurrent(before); });
        // Proves that the trap works. If the address did not lead to a file here, the checks below
        // would pass whatever the upload did.
        QVERIFY(QFileInfo(address).isFile());

        if (attendance) {
            auto insert = rig.db().prepare("INSERT INTO attendance (id, userId, userName, type, timestamp, photoPath, "
                                           "synced) VALUES ('a1', 'u1', 'Sari', 'in', 'x', ?, 0)");
            insert.bindAll(address);
            QVERIFY(insert.exec().isOk());
            rig.cloud.cloud().setAnswer("POST", "/attendance", Answer::json(201, R"({"ok":true})"));
            QCOMPARE(QCoro::waitFor(rig.cloud.api().uploadPendingAttendance()), 1);
            // The row itself is still sent and counted; it just carries no photo.
            QVERIFY(!rig.cloud.cloud().requests("POST", "/attendance").first().part("photo"));
        } else {
            rig.cloud.cloud().setAnswer(
                "POST", "/sync/upload", Answer::json(200, R"({"results":[{"sync_id":"p1","status":"success"}]})"));
            rig.cloud.cloud().setAnswer("POST", "/sync/upload-file", Answer::json(201, "{}"));
            const OrderedJson item = { { "id", "p1" }, { "name", "Kopi" }, { "photoPath", address.toStdString() } };
            // The product record goes up as usual and is accepted. What must not follow is the
            // separate request for its photo.
            QVERIFY(QCoro::waitFor(rig.cloud.api().uploadSingleItem(item, QStringLiteral("product"))));
            QCOMPARE(rig.cloud.cloud().requestCount("POST", "/sync/upload-file"), 0);
        }
    }

    void commissionUploadIsSingleFlight()
    {
        UploadRig rig;
        QVERIFY(rig.db()
                    .execScript("INSERT INTO commission_records (user_id, order_number, employee_name, base_amount, "
                                "commission_value_type, commission_value, amount, transaction_date) "
                                "VALUES (3, 'A-1', 'Rina', 10000, 'percent', 10, 1000, '2026-03-01')")
                    .isOk());
        // The delay keeps the first request open long enough for the second call to overlap with
        // it.
        Answer slow = Answer::json(200, "{}");
        slow.delayMs = 100;
        rig.cloud.cloud().setAnswer("POST", "/commissions/sync-records", slow);
        auto first = rig.cloud.api().uploadPendingCommissionRecords();
        // No event loop turn lies between the two calls, so the first must have claimed the upload
        // by the time it hands back its task. The second then finds it taken and gives 0 without a
        // request.
        auto second = rig.cloud.api().uploadPendingCommissionRecords();
        QCOMPARE(QCoro::waitFor(std::move(first)), 1);
        QCOMPARE(QCoro::waitFor(std::move(second)), 0);
        QCOMPARE(rig.cloud.cloud().requestCount("POST", "/commissions/sync-records"), 1);
        const OrderedJson record = uploadBodyOf(rig.cloud.cloud().requests().last())["records"][0];
        // The row's local id and its sync state concern this database alone and are kept out of
        // what is sent.
        QVERIFY(!record.contains("id"));
        QVERIFY(!record.contains("sync_status"));
        QCOMPARE(rig.value("SELECT sync_status FROM commission_records"), QStringLiteral("synced"));
    }
};

QIV_TEST_CLASS(TestSyncRecordUploads)
#include "tst_sync_record_uploads.moc"
