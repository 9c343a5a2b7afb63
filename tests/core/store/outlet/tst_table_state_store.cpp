/*
 * Checks that the two writes of the table store that touch several rows are all or nothing. One
 * test body runs twice, once for moving an order between tables and once for taking over the floor
 * from the cloud. It fails the write at one statement after another, compares the database with
 * its earlier state each time, and checks the final rows once the write gets through.
 */
#include "store/database/local_database.h"
#include "store/outlet/table_state_store.h"
#include "store/sql/database.h"
#include "support/query_rows.h"
#include "support/scratch_store.h"
#include "support/test_registry.h"

#include <QTest>

class TestTableStateStore : public QObject
{
    Q_OBJECT

    ScratchStore m_store;

    sql::Database &db() { return *m_store.db()->database(); }

    // Puts table rows and sales into one list, each sorted by id, so two calls can be compared
    // directly and a half done move shows in either table.
    QStringList floorAndSales()
    {
        return queryRows(
                   db(), "SELECT table_id, status, active_order_id, table_name FROM table_states ORDER BY table_id")
            + queryRows(db(), "SELECT id, tableId, tableName, sync_status FROM transactions ORDER BY id");
    }

    // An empty QVariant as order stands for a table without one and ends up as NULL in
    // active_order_id.
    static TableStateStore::CloudRow cloudRow(const QString &tableId, const QString &status, const QVariant &order)
    {
        TableStateStore::CloudRow row;
        row.tableId = tableId;
        row.tableName = QStringLiteral("Meja ") + tableId;
        row.status = status;
        row.activeOrderId = order;
        return row;
    }

private Q_SLOTS:
    void init()
    {
        m_store.open(QStringLiteral("floor"));
        // Two sales share order o1 on table A1, so a move has to change both. They start as
        // synced, which makes the switch to pending visible.
        QVERIFY(db().execScript(
            "INSERT INTO table_states (table_id, table_name, status, active_order_id) VALUES "
            "('A1', 'Meja A1', 'occupied', 'o1'), ('B2', 'Meja B2', 'available', NULL);"
            "INSERT INTO transactions (id, orderId, createdAt, status, tableId, tableName, sync_status) VALUES "
            "('s1', 'o1', 'x', 'unpaid', 'A1', 'Meja A1', 'synced'), "
            "('s2', 'o1', 'x', 'unpaid', 'A1', 'Meja A1', 'synced');"));
    }
    void cleanup() { m_store.close(); }

    // A move (two state rows and every sale on the table) and a pull of the
    // cloud's floor each write several rows: a failure at any statement
    // leaves all of them as they were, and the same call then goes through.
    void failedWriteLeavesNothingHalfDone_data()
    {
        QTest::addColumn<bool>("move");
        QTest::newRow("table move") << true;
        QTest::newRow("floor from the cloud") << false;
    }
    void failedWriteLeavesNothingHalfDone()
    {
        QFETCH(bool, move);
        TableStateStore store(*m_store.db());
        const TableStateStore::TableSide source { QStringLiteral("A1"), QStringLiteral("Meja A1"),
            QStringLiteral("occupied"), QStringLiteral("o1"), std::nullopt, 2 };
        const TableStateStore::TableSide target { QStringLiteral("B2"), QStringLiteral("Meja B2"),
            QStringLiteral("available"), std::nullopt, std::nullopt, std::nullopt };
        // Covers a table that is freed, one that gets another order and one, C3, that the local
        // floor does not have yet.
        const QList<TableStateStore::CloudRow> pulled { cloudRow(QStringLiteral("A1"), QStringLiteral("available"), {}),
            cloudRow(QStringLiteral("B2"), QStringLiteral("occupied"), QStringLiteral("o9")),
            cloudRow(QStringLiteral("C3"), QStringLiteral("reserved"), {}) };

        const QStringList before = floorAndSales();
        int failures = 0;
        // Goes one statement further each round. Once n is past the last statement of the write,
        // nothing fails, the write goes through and the loop ends. The 50 only stops a write that
        // never succeeds, and the final comparison would then fail.
        for (int n = 0; n < 50; ++n) {
            db().failStatementAt(n);
            const bool written = move ? bool(store.writeMove(source, target)) : bool(store.replaceFromCloud(pulled));
            // Switched off first, so that the reads in floorAndSales are not the ones to fail.
            db().failStatementAt(-1);
            if (written)
                break;
            ++failures;
            QCOMPARE(floorAndSales(), before);
        }
        // Every row write failed once before the call went through.
        QVERIFY2(failures >= 3, qPrintable(QString::number(failures)));
        // A move frees A1, gives o1 to B2 and takes both sales along as pending. The cloud's floor
        // changes table rows only, so the sales stay on A1 and synced.
        const QStringList expected = move
            ? QStringList { "A1|available|<null>|Meja A1", "B2|occupied|o1|Meja B2", "s1|B2|Meja B2|pending",
                  "s2|B2|Meja B2|pending" }
            : QStringList { "A1|available|<null>|Meja A1", "B2|occupied|o9|Meja B2", "C3|reserved|<null>|Meja C3",
                  "s1|A1|Meja A1|synced", "s2|A1|Meja A1|synced" };
        QCOMPARE(floorAndSales(), expected);
    }
};

QIV_TEST_CLASS(TestTableStateStore)
#include "tst_table_state_store.moc"
