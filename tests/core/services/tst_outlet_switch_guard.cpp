/*
 * Checks the decision made before local data is wiped for a switch to another outlet. GuardRig
 * opens a scratch database with outlet A loaded and builds a guard whose upload and selection
 * steps merely record that they ran. The tests seed rows with plain SQL, run `check` for outlet B
 * to its end, then compare the verdict, the texts and the recorded selections. What decides a case
 * is the state of the seeded row: still unsent, settled, or refused by the server.
 */
#include "services/outlet_switch_guard.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sync/sync_queue_store.h"
#include "support/database_stores.h"
#include "support/scratch_store.h"
#include "support/test_registry.h"

#include <QCoroTask>
#include <QTest>

namespace {

struct GuardRig
{
    // Members are destroyed in reverse order, so `stores` goes before the scratch store whose
    // database it was built on. Keep `store` declared first.
    ScratchStore store;
    // Optional because the stores need an open database, which exists only once the constructor
    // body has run `store.open`.
    std::optional<DatabaseStores> stores;
    QList<QPair<QString, QString>> selections;
    int uploads = 0;

    GuardRig()
    {
        store.open(QStringLiteral("guard"));
        stores.emplace(*store.db());
        QVERIFY(store.db()
                    ->database()
                    ->execScript("UPDATE outlet_settings SET outletId = 'A', namaOutlet = 'Outlet A' "
                                 "WHERE id = 'default'")
                    .isOk());
    }
    sql::Database &db() { return *store.db()->database(); }
    // The lambdas hold `this`, so the rig must stay in place and outlive the guard it returns. The
    // waiting rows are counted by the real queue store, so the count reflects what a test
    // inserted.
    OutletSwitchGuard guard(RefusedRowsFile::Keep keep = {})
    {
        return OutletSwitchGuard(
            stores->loadedOutlet,
            [this]() -> QCoro::Task<void> {
                // Nothing is sent here, so rows seeded as unsent are still unsent when the upload
                // step ends.
                ++uploads;
                // This makes the lambda a coroutine; without it the body would have to return a
                // task itself.
                co_return;
            },
            [this] { return stores->syncQueue.waitingBeforeWipe(); },
            [this](const QString &id, const QString &name) {
                selections.append({ id, name });
            },
            std::move(keep));
    }
};

} // namespace

class TestOutletSwitchGuard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every table the wipe empties that can hold rows not yet in the cloud
    // (or tickets not yet printed) holds the switch back and is named.
    void everyUnsentKindRefusesTheWipe_data()
    {
        // Qt Test pairs this slot with the test of the same name without `_data` and runs that
        // test once per row. The column names must match the QFETCH names there.
        QTest::addColumn<QByteArray>("insert");
        QTest::addColumn<QString>("named");
        // A failed sale with no `sync_answer` still counts as waiting. With an answer stored it is
        // treated as refused by the server, which refusedRowsAreKeptBeforeTheWipe covers.
        QTest::newRow("sale given up on") << QByteArray(
            "INSERT INTO transactions (id, orderId, createdAt, sync_status) VALUES ('t', 'o', 'x', 'failed')")
                                          << "1 transaksi";
        QTest::newRow("failed shift") << QByteArray(
            "INSERT INTO shifts (id, cashierName, startTime, endTime, sync_status) VALUES ('s', 'Sari', 'x', 'y', "
            "'failed')") << "1 shift";
        QTest::newRow("commission record")
            << QByteArray("INSERT INTO commission_records (commission_group_id, user_id, order_number, product_id, "
                          "product_name, employee_name, base_amount, commission_value_type, commission_value, amount, "
                          "transaction_date, created_at) VALUES ('g', 'u', 'A-1', 'p', 'Kopi', 'Rina', 1000, "
                          "'percent', 10, 100, 'x', 'x')")
            << "1 komisi";
        // The deletion itself is what has not been sent yet, so a row marked `pending_delete`
        // counts like an unsent one.
        QTest::newRow("deleted customer note")
            << QByteArray("INSERT INTO customer_notes (id, customerId, content, createdAt, updatedAt, sync_status) "
                          "VALUES ('n', 'k', 'x', 'x', 'x', 'pending_delete')")
            << "1 catatan pelanggan";
        QTest::newRow("product edited here")
            << QByteArray("INSERT INTO products (id, categoryId, name, price, createdAt, sync_status) "
                          "VALUES ('p', 'c', 'Kopi', 1, 'x', 'pending')")
            << "1 produk";
        QTest::newRow("raw material edited here")
            << QByteArray("INSERT INTO raw_materials (id, name, unit, stock, createdAt, sync_status) "
                          "VALUES ('r', 'Gula', 'g', 1, 'x', 'pending')")
            << "1 bahan baku";
        QTest::newRow("queued item") << QByteArray(
            "INSERT INTO sync_queue (id, type, payload, createdAt) VALUES ('q', 'employee', '{}', 'x')")
                                     << "1 antrean sinkronisasi";
        QTest::newRow("ticket not printed")
            << QByteArray("INSERT INTO print_queue (id, printerId, type, payload, retryCount, status, createdAt) "
                          "VALUES ('j', 'pr', 'kitchen', '{}', 1, 'pending', 'x')")
            << "1 tiket cetak";
    }
    void everyUnsentKindRefusesTheWipe()
    {
        QFETCH(QByteArray, insert);
        QFETCH(QString, named);
        GuardRig rig;
        QVERIFY2(rig.db().execScript(insert).isOk(), insert.constData());
        OutletSwitchGuard guard = rig.guard();
        // `check` is a coroutine; waitFor runs the event loop until it has finished and hands back
        // its result.
        const OutletSwitchGuard::Decision decision = QCoro::waitFor(guard.check({ "B", "Outlet B" }));
        QCOMPARE(decision.verdict, OutletSwitchGuard::Verdict::Refused);
        QCOMPARE(decision.pending, 1);
        // The brackets are part of the match: "(1 shift)" is found only if that kind stands alone
        // in the list, so a second kind named by mistake fails the row.
        QVERIFY2(
            decision.message.contains(QStringLiteral("(") + named + QStringLiteral(")")), qPrintable(decision.message));
        QCOMPARE(rig.uploads, 1);
        // The old outlet stays selected: it was selected before the upload
        // and nothing else after.
        QCOMPARE(rig.selections, (QList<QPair<QString, QString>> { { "A", "Outlet A" } }));
    }

    // Rows that need nothing more do not count: a synced sale, and a ticket whose status is
    // `failed` after 5 tries. The same ticket as `pending` after 1 try refuses the switch in the
    // test above.
    void settledRowsLetTheSwitchGoAhead()
    {
        GuardRig rig;
        QVERIFY(rig.db()
                    .execScript("INSERT INTO transactions (id, orderId, createdAt, sync_status) VALUES "
                                "('t', 'o', 'x', 'synced');"
                                "INSERT INTO print_queue (id, printerId, type, payload, retryCount, status, createdAt) "
                                "VALUES ('j', 'pr', 'kitchen', '{}', 5, 'failed', 'x')")
                    .isOk());
        OutletSwitchGuard guard = rig.guard();
        const OutletSwitchGuard::Decision decision = QCoro::waitFor(guard.check({ "B", "Outlet B" }));
        QCOMPARE(decision.verdict, OutletSwitchGuard::Verdict::Wipe);
        // The old outlet while its rows went out, the new one only then.
        QCOMPARE(rig.selections, (QList<QPair<QString, QString>> { { "A", "Outlet A" }, { "B", "Outlet B" } }));
    }

    // A sale the cloud refused does not hold the switch back for ever: it is kept in its file before the wipe
    // and the decision names the file; when the file cannot be written the switch is refused and nothing changes.
    void refusedRowsAreKeptBeforeTheWipe_data()
    {
        QTest::addColumn<bool>("keepFails");
        QTest::newRow("kept") << false;
        QTest::newRow("cannot be kept") << true;
    }
    void refusedRowsAreKeptBeforeTheWipe()
    {
        QFETCH(bool, keepFails);
        GuardRig rig;
        // The stored answer is what sets this sale apart from the "sale given up on" row, which
        // has the same `failed` status but holds the switch back as pending.
        QVERIFY(rig.db()
                    .execScript("INSERT INTO transactions (id, orderId, createdAt, sync_status, sync_answer) VALUES "
                                "('t', 'o', 'x', 'failed', 'HTTP 422: {}')")
                    .isOk());
        int keeps = 0;
        // Captures by reference, so `keeps` and `keepFails` must be declared before the guard and
        // outlive it. No file is written; the lambda just reports success or failure.
        OutletSwitchGuard guard = rig.guard([&]() -> Result<RefusedRowsFile::Kept> {
            ++keeps;
            if (keepFails)
                return Result<RefusedRowsFile::Kept>::failure(QStringLiteral("disk penuh"));
            return RefusedRowsFile::Kept { 1, QStringLiteral("/data/data-ditolak-server-1.json") };
        });
        const OutletSwitchGuard::Decision decision = QCoro::waitFor(guard.check({ "B", "Outlet B" }));
        QCOMPARE(keeps, 1);
        // Zero in both rows: a refused sale is not counted as waiting, even when keeping it fails
        // and the verdict is Refused for that reason.
        QCOMPARE(decision.pending, 0);
        if (keepFails) {
            QCOMPARE(decision.verdict, OutletSwitchGuard::Verdict::Refused);
            QCOMPARE(decision.message, OutletSwitchGuard::unkeptMessage(QStringLiteral("disk penuh")));
            // With the keep failing, outlet B is never selected; the one entry is outlet A, chosen
            // for the upload.
            QCOMPARE(rig.selections, (QList<QPair<QString, QString>> { { "A", "Outlet A" } }));
            return;
        }
        QCOMPARE(decision.verdict, OutletSwitchGuard::Verdict::Wipe);
        // The count 1 and the path come straight from the `Kept` value the lambda returned.
        QCOMPARE(decision.notice,
            QStringLiteral("1 data yang ditolak server disimpan di file /data/data-ditolak-server-1.json sebelum "
                           "data outlet sebelumnya dihapus."));
    }
};

QIV_TEST_CLASS(TestOutletSwitchGuard)
#include "tst_outlet_switch_guard.moc"
