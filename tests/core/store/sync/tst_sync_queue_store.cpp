#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/sync/sync_queue_store.h"
#include "support/test_registry.h"

#include <QTemporaryDir>
#include <QTest>

using Table = SyncQueueStore::Table;

Q_DECLARE_METATYPE(SyncQueueStore::Table)

namespace {

const QDateTime kQueueNow(QDate(2026, 3, 1), QTime(10, 0, 0));

// One pending row of `table` with the columns its NOT NULL constraints ask for.
const char *insertOne(Table table)
{
    switch (table) {
    case Table::Attendance:
        return "INSERT INTO attendance (id, userId, userName, type, timestamp, sync_status) "
               "VALUES ('r1', 'u', 'Sari', 'in', 'x', 'pending')";
    case Table::Transactions:
        return "INSERT INTO transactions (id, orderId, createdAt, sync_status) VALUES ('r1', 'o', 'x', 'pending')";
    case Table::Shifts:
        return "INSERT INTO shifts (id, cashierName, startTime, endTime) VALUES ('r1', 'Sari', 'x', 'y')";
    case Table::CashEntries:
        return "INSERT INTO cash_register_entries (id, type, amount, notes, createdAt) "
               "VALUES ('r1', 'in', 1, '', 'x')";
    case Table::RawMaterials:
        return "INSERT INTO raw_materials (id, name, unit, createdAt, sync_status) "
               "VALUES ('r1', 'Gula', 'kg', 'x', 'pending')";
    case Table::Products:
        return "INSERT INTO products (id, categoryId, name, price, createdAt, sync_status) "
               "VALUES ('r1', 'c', 'Kopi', 1, 'x', 'pending')";
    case Table::Customers:
        return "INSERT INTO customers (id, name, sync_status) VALUES ('r1', 'Ani', 'pending')";
    case Table::QueueFiles:
        return "INSERT INTO sync_queue_files (id, related_id, related_type, file_path, created_at) "
               "VALUES ('r1', 'p1', 'product', '/x.jpg', 'x')";
    }
    return "";
}

} // namespace

class TestSyncQueueStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void retriesBackOffAndGiveUpAfterFiveTries_data()
    {
        QTest::addColumn<Table>("table");
        for (Table table : { Table::Attendance, Table::Transactions, Table::Shifts, Table::CashEntries,
                 Table::RawMaterials, Table::Products, Table::Customers, Table::QueueFiles })
            QTest::newRow(qPrintable(SyncQueueStore::nameOf(table))) << table;
    }
    void retriesBackOffAndGiveUpAfterFiveTries()
    {
        QFETCH(Table, table);
        QTemporaryDir dir;
        LocalDatabase local(dir.filePath(QStringLiteral("qiv_pos.db")));
        QVERIFY(local.database());
        QVERIFY(local.database()->execScript(insertOne(table)).isOk());
        SyncQueueStore store(*local.database());
        QCOMPARE(SyncQueueStore::tableNamed(SyncQueueStore::nameOf(table)), std::optional<Table>(table));

        QCOMPARE(store.due(table, false, kQueueNow).value().size(), 1);
        const auto first = store.markRetry(table, QStringLiteral("r1"), kQueueNow);
        QVERIFY(first);
        QCOMPARE(first->tries, 1);
        QCOMPARE(first->status, QStringLiteral("pending"));
        // Inside the back-off the row waits; after it, it is due again.
        QCOMPARE(store.due(table, false, kQueueNow.addSecs(9)).value().size(), 0);
        QCOMPARE(store.due(table, false, kQueueNow.addSecs(11)).value().size(), 1);

        std::optional<SyncQueueStore::Retry> last;
        for (int i = 0; i < 4; ++i)
            last = store.markRetry(table, QStringLiteral("r1"), kQueueNow);
        QVERIFY(last);
        QCOMPARE(last->tries, 5);
        QCOMPARE(last->status, QStringLiteral("failed"));
        QCOMPARE(store.due(table, false, kQueueNow.addDays(1)).value().size(), 0);
        QVERIFY(!store.markRetry(table, QStringLiteral("gone"), kQueueNow));

        QVERIFY(store.markSynced(table, QStringLiteral("r1")).isOk());
        QCOMPARE(store.row(table, QStringLiteral("r1"))->value(QStringLiteral("sync_status")).toString(),
            QStringLiteral("synced"));
    }
};

QIV_TEST_CLASS(TestSyncQueueStore)
#include "tst_sync_queue_store.moc"
