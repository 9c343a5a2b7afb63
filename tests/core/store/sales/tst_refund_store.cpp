/*
 * Checks that the sale paying the rest of a split bill is found the same way through the rest
 * lines kept beside the sales as by searching the items of all sales. RefundStore gives the first
 * answer and a reference query the second, and agree() holds both against the expected id. One
 * test feeds unusual items through fresh writes and through an upgraded file. The other passes a
 * few sales through the different writers and checks after the steps that the kept lines followed.
 */
#include "models/transaction.h"
#include "store/database/local_database.h"
#include "store/sales/history_pull_store.h"
#include "store/sales/refund_store.h"
#include "store/sales/transaction_dao.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/sync/event_record_store.h"
#include "support/scratch_store.h"
#include "support/test_registry.h"

#include <QTest>

namespace {

// How the part paying a sale's rest was found before each sale's rest lines
// were kept beside it: by reading the lines of every stored sale. It stays
// here as the reference the kept lines must agree with.
constexpr const char *kRestByScan
    = "SELECT t.id FROM transactions t WHERE EXISTS (SELECT 1 FROM json_each(CASE WHEN json_valid(t.items) THEN "
      "t.items ELSE '[]' END) AS line WHERE json_extract(line.value, '$.productId') = ?) ORDER BY t.createdAt, t.id "
      "LIMIT 1";

// The link between two parts of a bill is this product id: a fixed prefix followed by the id of
// the sale paid earlier. For "A" it is "split-sisa-A".
QString restLineOf(const QString &paidId)
{
    return QStringLiteral(R"({"productId":"split-sisa-%1","productName":"Sisa Pembayaran","quantity":1,"price":15000})")
        .arg(paidId);
}

// Joins the lines without checking them, so a test can also pass null or odd objects as lines.
QString itemsOf(const QStringList &lines)
{
    return QLatin1Char('[') + lines.join(QLatin1Char(',')) + QLatin1Char(']');
}

// An ordinary product, used where a sale must have items but no rest line.
const QString kNasi = QStringLiteral(R"({"productId":"nasi","productName":"Nasi Goreng","quantity":1,"price":25000})");

// id, createdAt, items
using StoredSales = QList<QStringList>;

// Writes with plain SQL and no store class, so the database itself has to keep the rest lines. It
// also works on a file opened without LocalDatabase.
void insertSales(sql::Database &db, const StoredSales &sales)
{
    for (const QStringList &sale : sales) {
        sql::Statement insert
            = db.prepare("INSERT INTO transactions (id, orderId, items, createdAt) VALUES (?1, ?1, ?2, ?3)");
        // The bound order differs from the list's: ?2 is the items, third in the list, and ?3 the
        // creation time, second in it. The id serves as order id too.
        insert.bindAll(sale.at(0), sale.at(2), sale.at(1));
        const Result<void> done = insert.exec();
        QVERIFY2(done, qPrintable(done.errorMessage()));
    }
}

} // namespace

class TestRefundStore : public QObject
{
    Q_OBJECT

    ScratchStore m_store;

    // The id the scan finds, empty for none.
    static QString byScan(sql::Database &db, const QString &paidId)
    {
        sql::Statement select = db.prepare(kRestByScan);
        // The prefix is added here, so callers pass the plain id of the earlier sale, as they do
        // to laterPart().
        select.bindAll(QStringLiteral("split-sisa-") + paidId);
        return select.step() == sql::Step::Row ? select.text(0) : QString();
    }

    // Turns three outcomes into one comparable text: an id, empty when there is no later part, or
    // the error in brackets, which cannot be mistaken for either.
    QString laterPart(const QString &paidId)
    {
        const Result<std::optional<Transaction>> found = RefundStore(*m_store.db()).laterPartOf(paidId);
        if (!found)
            return QStringLiteral("<error: %1>").arg(found.errorMessage());
        return *found ? found.value()->id : QString();
    }

    // Both ways find `expected` (empty: none) for each paid id.
    void agree(const QMap<QString, QString> &expected)
    {
        // The scan is checked first, so a wrong expectation fails there before the store is
        // blamed.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            QCOMPARE(byScan(*m_store.db()->database(), it.key()), it.value());
            QCOMPARE(laterPart(it.key()), it.value());
        }
    }

private Q_SLOTS:
    // A fresh file for each run, since the upgrade case takes the schema of its file apart.
    void init() { m_store.open(QStringLiteral("rest-lines")); }
    void cleanup() { m_store.close(); }

    void laterPartIsTheSaleTheScanFound_data()
    {
        QTest::addColumn<bool>("migrated");
        QTest::addColumn<StoredSales>("sales");
        QTest::addColumn<QString>("paidId");
        QTest::addColumn<QString>("expected");

        // The two times are five minutes apart, to set the order of parts apart from the order in
        // which they are inserted.
        const QString at = QStringLiteral("2026-12-01T10:00:00.000");
        const QString later = QStringLiteral("2026-12-01T10:05:00.000");
        struct Case
        {
            const char *name;
            StoredSales sales;
            QString paidId;
            QString expected;
        };
        // The earliest time wins, then the lowest id: C at 10:00 beats B at 10:05, and with equal
        // times B beats C, though C was inserted first. Broken JSON is skipped without failing the
        // search, even when that sale is older. The last two cases follow from the JSON functions:
        // json_each also walks the members of an object, and json_extract parses a line that is
        // itself JSON text.
        const QList<Case> cases {
            { "no part pays the rest", { { "A", at, itemsOf({ kNasi }) }, { "B", later, itemsOf({ kNasi }) } },
                QStringLiteral("A"), QString() },
            { "the rest among other lines",
                { { "A", at, itemsOf({ kNasi }) }, { "B", later, itemsOf({ kNasi, restLineOf("A"), kNasi }) } },
                QStringLiteral("A"), QStringLiteral("B") },
            { "a longer id is another sale", { { "B", later, itemsOf({ restLineOf("A1") }) } }, QStringLiteral("A"),
                QString() },
            { "the product id compares exactly",
                { { "B", later, itemsOf({ QStringLiteral(R"({"productId":"Split-Sisa-A"})") }) } }, QStringLiteral("A"),
                QString() },
            { "several parts: the earliest",
                { { "B", later, itemsOf({ restLineOf("A") }) }, { "C", at, itemsOf({ restLineOf("A") }) } },
                QStringLiteral("A"), QStringLiteral("C") },
            { "several parts made at once: the lowest id",
                { { "C", at, itemsOf({ restLineOf("A") }) }, { "B", at, itemsOf({ restLineOf("A") }) } },
                QStringLiteral("A"), QStringLiteral("B") },
            { "one part paying two rests, by the second",
                { { "S", at, itemsOf({ restLineOf("A"), restLineOf("X") }) } }, QStringLiteral("X"),
                QStringLiteral("S") },
            { "the same rest line twice", { { "S", at, itemsOf({ restLineOf("A"), restLineOf("A") }) } },
                QStringLiteral("A"), QStringLiteral("S") },
            { "items not valid JSON are passed over",
                { { "B", at, QStringLiteral(R"([{"productId":"split-sisa-A")") },
                    { "C", later, itemsOf({ restLineOf("A") }) } },
                QStringLiteral("A"), QStringLiteral("C") },
            { "only items not valid JSON", { { "B", at, QStringLiteral("split-sisa-A") } }, QStringLiteral("A"),
                QString() },
            { "a product id that is not text",
                { { "B", at,
                    itemsOf({ QStringLiteral(R"({"productId":{"id":"split-sisa-A"}})"),
                        QStringLiteral(R"({"productId":7})"), QStringLiteral("null") }) } },
                QStringLiteral("A"), QString() },
            { "items kept as an object of lines",
                { { "B", at, QStringLiteral(R"({"0":{"productId":"split-sisa-A"}})") } }, QStringLiteral("A"),
                QStringLiteral("B") },
            { "a line kept as JSON text",
                { { "B", at, QStringLiteral("[\"{\\\"productId\\\":\\\"split-sisa-A\\\"}\"]") } }, QStringLiteral("A"),
                QStringLiteral("B") },
        };
        // Runs the whole list twice, since rest lines come about in two ways: as a sale is
        // written, and during the upgrade of a file that already holds sales.
        for (const bool migrated : { false, true }) {
            for (const Case &each : cases) {
                const QString name = (migrated ? QStringLiteral("upgraded file: ") : QStringLiteral("written: "))
                    + QLatin1String(each.name);
                QTest::newRow(qPrintable(name)) << migrated << each.sales << each.paidId << each.expected;
            }
        }
    }

    // Rows written since the rest lines are kept, and rows a file held
    // before its upgrade, are found as the scan of every sale found them.
    void laterPartIsTheSaleTheScanFound()
    {
        QFETCH(bool, migrated);
        QFETCH(StoredSales, sales);
        QFETCH(QString, paidId);
        QFETCH(QString, expected);

        if (migrated) {
            // Taken before the store closes, because the raw connection needs the path afterwards.
            const QString path = m_store.db()->filePath();
            QVERIFY(m_store.db()->database());
            // Closed first, so that the raw connection has the file to itself while the schema
            // changes.
            m_store.close();
            sql::Database raw;
            QVERIFY(raw.open(path));
            // The file as the release before kept it.
            QStringList triggers;
            {
                // The names are collected and the statement is gone before the first drop, since
                // the drops change the very table it reads.
                sql::Statement names = raw.prepare(
                    "SELECT name FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'transactions'");
                while (names.step() == sql::Step::Row)
                    triggers << names.text(0);
            }
            // Fixes the number of triggers on the table, so adding or removing one draws attention
            // to this simulated older file.
            QCOMPARE(triggers.size(), 3);
            for (const QString &trigger : triggers)
                QVERIFY(raw.execScript("DROP TRIGGER " + trigger.toUtf8()));
            // Setting the version back makes the next open run the upgrade again, which has to
            // create the table and fill it from the stored sales.
            QVERIFY(raw.execScript("DROP TABLE transaction_rest_lines; PRAGMA user_version = 85"));
            // Inserted while neither triggers nor table exist, so any rest line found later can
            // only come from the upgrade.
            insertSales(raw, sales);
            raw.close();
            // Opens the same file through the normal path, where the upgrade runs.
            m_store.reopen();
        } else {
            insertSales(*m_store.db()->database(), sales);
        }
        agree({ { paidId, expected } });
    }

    // The lines follow the sale through each writer of sales: the till's own
    // insert and upsert, the history pull's insert and filling of a sale
    // without lines, a peer's change, a row replaced whole and one deleted.
    void everyWriterKeepsTheRestLines()
    {
        sql::Database &db = *m_store.db()->database();
        TransactionDao sales(*m_store.db());
        // Builds a sale with a single line whose product id the caller picks; the minute decides
        // which of several parts is the earliest.
        const auto sale = [](const QString &id, const QString &productId, int minute) {
            Transaction made(id, id, id, QStringLiteral("dine_in"), QStringLiteral("Sari"),
                { TransactionItem(productId, QStringLiteral("Sisa"), 1, 15000, 15000) }, 15000, 0, 15000, {});
            made.createdAt = QDateTime(QDate(2026, 12, 1), QTime(10, minute));
            return made;
        };
        // Pads the minute to two digits, because times are compared as text: 5 must become "05" to
        // sort before "10".
        const auto createdAt
            = [](int minute) { return QStringLiteral("2026-12-01T10:%1:00.000").arg(minute, 2, 10, QLatin1Char('0')); };

        QVERIFY(sales.insert(sale(QStringLiteral("own"), QStringLiteral("split-sisa-A"), 30)));
        agree({ { QStringLiteral("A"), QStringLiteral("own") }, { QStringLiteral("B"), QString() } });
        // Same sale, other rest: the line for A must go as well as the one for B appear.
        QVERIFY(sales.upsert(sale(QStringLiteral("own"), QStringLiteral("split-sisa-B"), 30)));
        agree({ { QStringLiteral("A"), QString() }, { QStringLiteral("B"), QStringLiteral("own") } });
        QVERIFY(sales.update(sale(QStringLiteral("own"), QStringLiteral("split-sisa-A"), 30)));
        agree({ { QStringLiteral("A"), QStringLiteral("own") }, { QStringLiteral("B"), QString() } });

        HistoryPullStore::SaleRow pulled;
        pulled.id = QStringLiteral("pulled");
        pulled.orderId = pulled.id;
        pulled.items = itemsOf({ restLineOf(QStringLiteral("A")) });
        pulled.payments = QStringLiteral("[]");
        pulled.status = QStringLiteral("completed");
        // Newcomers get earlier times than the sales before them: own at 10:30, pulled at 10:20,
        // filled at 10:10, peer at 10:05. As the earliest part wins, a new sale takes over as soon
        // as its line is kept.
        pulled.createdAt = createdAt(20);
        QCOMPARE(HistoryPullStore::insertSale(db, pulled).value(), true);
        agree({ { QStringLiteral("A"), QStringLiteral("pulled") } });
        // A pulled row already stored stays as it was.
        pulled.items = itemsOf({ restLineOf(QStringLiteral("B")) });
        // The value tells whether a row was inserted. False means the id was known, and the new
        // items must not reach the rest lines either.
        QCOMPARE(HistoryPullStore::insertSale(db, pulled).value(), false);
        agree({ { QStringLiteral("A"), QStringLiteral("pulled") }, { QStringLiteral("B"), QString() } });

        pulled.id = QStringLiteral("filled");
        pulled.orderId = pulled.id;
        // Stored without lines at first, so it cannot be found until fillSale() supplies them.
        pulled.items = QStringLiteral("[]");
        pulled.createdAt = createdAt(10);
        QCOMPARE(HistoryPullStore::insertSale(db, pulled).value(), true);
        agree({ { QStringLiteral("B"), QString() } });
        // Filling changes an existing row, so the lines must be kept on an update as well as on an
        // insert.
        QVERIFY(HistoryPullStore::fillSale(db, QStringLiteral("filled"), itemsOf({ restLineOf(QStringLiteral("B")) }),
            QStringLiteral("[]"), QStringLiteral("completed")));
        agree({ { QStringLiteral("B"), QStringLiteral("filled") } });

        EventRecordStore peers(db);
        // The values go by position, so their order and number must match what upsertTransaction()
        // binds.
        const auto peerSale = [&createdAt](const QString &items) {
            return QVariantList { QStringLiteral("peer"), QStringLiteral("peer"), QStringLiteral("P-1"),
                QStringLiteral("dine_in"), QVariant(), QVariant(), QVariant(), QVariant(), QStringLiteral("Dewi"),
                items, QStringLiteral("[]"), 15000, 0, 0, 0, 15000, QStringLiteral("completed"), createdAt(5) };
        };
        QVERIFY(peers.upsertTransaction(peerSale(itemsOf({ restLineOf(QStringLiteral("A")) }))));
        agree({ { QStringLiteral("A"), QStringLiteral("peer") } });
        // The peer's sale no longer pays a rest, so the answer falls back to the next earliest
        // part for A: pulled at 10:20, ahead of own at 10:30.
        QVERIFY(peers.upsertTransaction(peerSale(itemsOf({ kNasi }))));
        agree({ { QStringLiteral("A"), QStringLiteral("pulled") } });

        // SQLite does not fire delete triggers for a row that REPLACE removes unless recursive
        // triggers are on. The old line for A must disappear all the same, which leaves own as the
        // answer.
        QVERIFY(db.execScript("INSERT OR REPLACE INTO transactions (id, orderId, items, createdAt) VALUES "
                              "('pulled', 'pulled', '[]', '2026-12-01T10:20:00.000')"));
        agree({ { QStringLiteral("A"), QStringLiteral("own") } });
        // Filled was the only part paying B's rest, so nothing may be found once it is gone.
        QVERIFY(db.execScript("DELETE FROM transactions WHERE id = 'filled'"));
        agree({ { QStringLiteral("B"), QString() } });
        // The kept line has to move to the new id; one left under the old id would point to a sale
        // that no longer exists.
        QVERIFY(db.execScript("UPDATE transactions SET id = 'renamed' WHERE id = 'own'"));
        agree({ { QStringLiteral("A"), QStringLiteral("renamed") } });
    }
};

QIV_TEST_CLASS(TestRefundStore)
#include "tst_refund_store.moc"
