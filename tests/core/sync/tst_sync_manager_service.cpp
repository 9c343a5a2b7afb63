/*
 * Checks the number of records the till still has to upload, as the sync engine counts them in the
 * local database, and that a database which cannot be read gives an error instead of a number. The
 * engine is built last in each test because it takes the database, its stores and the cloud's API.
 * No sync cycle runs here: the tests put rows or bytes in place and ask for the count directly.
 */
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "support/cloud_fixture.h"
#include "support/test_registry.h"
#include "sync/sync_manager_service.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestSyncManagerPendingCount : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void countsPendingRowsOfTheUploadedRecords()
    {
        QTemporaryDir dir;
        LocalDatabase local(dir.filePath(QStringLiteral("qiv_pos.db")));
        CloudFixture cloud;
        DatabaseStores stores(local);
        SyncManagerService engine(local, stores.sync(), cloud.api());
        // An empty database must answer zero as a success, which keeps "nothing to upload" apart
        // from "could not count".
        auto empty = engine.getPendingSyncCount();
        QVERIFY(empty.isOk());
        QCOMPARE(empty.value(), 0);

        sql::Database *db = local.database();
        QVERIFY(db);
        // Rows inserted without a sync_status rely on the column's default and must count as
        // unsent. The sum is three for t1, t2 and t3, then one each for a1, s1, c1 and k1, so 7;
        // t4 and k2 are synced and add nothing.
        QVERIFY(
            db->execScript(
                  "INSERT INTO transactions (id, orderId, createdAt, sync_status) VALUES "
                  "('t1', 'o', 'x', 'pending'), ('t2', 'o', 'x', 'pending'), ('t3', 'o', 'x', 'failed'),"
                  "('t4', 'o', 'x', 'synced');"
                  "INSERT INTO attendance (id, userId, userName, type, timestamp) VALUES ('a1', 'u', 'Sari', 'in', "
                  "'x');"
                  "INSERT INTO shifts (id, cashierName, startTime, endTime) VALUES ('s1', 'Sari', 'x', 'y');"
                  "INSERT INTO cash_register_entries (id, type, amount, notes, createdAt) "
                  "VALUES ('c1', 'in', 1, '', 'x');"
                  "INSERT INTO customers (id, name, sync_status) VALUES ('k1', 'Ani', 'pending'), ('k2', 'Budi', "
                  "'synced');"
                  // Not part of the count: notes, queue rows, the catalogue.
                  "INSERT INTO customer_notes (id, customerId, content, createdAt, updatedAt) "
                  "VALUES ('n1', 'k1', 'x', 'x', 'x');"
                  "INSERT INTO sync_queue (id, type, payload, createdAt) VALUES ('q1', 'employee', '{}', 'x');"
                  "INSERT INTO products (id, categoryId, name, price, createdAt) VALUES ('p1', 'c', 'Kopi', 1, 'x');")
                .isOk());
        auto counted = engine.getPendingSyncCount();
        QVERIFY(counted.isOk());
        // A failed row is not in the cloud either, so it counts.
        QCOMPARE(counted.value(), 7);
    }

    void databaseFailureIsAnError()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("qiv_pos.db"));
        QFile file(path);
        // These 1500 bytes of text have no SQLite header, so SQLite refuses the file when it reads
        // it. The file is closed first because QFile buffers its writes.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("bukan database ").repeated(100));
        file.close();
        LocalDatabase local(path);
        CloudFixture cloud;
        DatabaseStores stores(local);
        SyncManagerService engine(local, stores.sync(), cloud.api());
        auto counted = engine.getPendingSyncCount();
        QVERIFY(!counted.isOk());
        QVERIFY(!counted.errorMessage().isEmpty());
    }
};

QIV_TEST_CLASS(TestSyncManagerPendingCount)
#include "tst_sync_manager_service.moc"
