/*
 * Exercises the order journal and the stock changes tied to it against a real database file.
 * OrderRevisionService writes orders, their lines and a log of revisions, and StockHelper moves
 * product and raw-material stock when a line is cancelled; both work on the one LocalDatabase that
 * is rebuilt and seeded before a test. Results are read back with plain SQL instead of through the
 * services. Failures are provoked by bad ids or by making a chosen statement fail, and a text
 * snapshot of the tables shows whether anything was written.
 */
#include "models/transaction_json.h"
#include "orders/order_sale_mapping.h"
#include "store/database/local_database.h"
#include "store/sales/order_revision_service.h"
#include "store/sales/stock_helper.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/sql/transaction.h"
#include "support/log_capture.h"
#include "support/test_registry.h"
#include "utils/clock.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// The clock is pinned to this moment before a test, so expected times can be written out as text.
const QDateTime kNow(QDate(2025, 3, 1), QTime(14, 30));

// The name is derived from the id and the price is fixed, so a test states just what matters to
// it: the line id, the product, the quantity and sometimes a category.
OrderItem line(const QString &id, const QString &productId, double quantity, std::optional<QString> category = {})
{
    Product product { .id = productId, .name = "Produk " + productId, .categoryName = category, .price = 10000 };
    return OrderItem(id, product, quantity);
}

} // namespace

class TestOrderRevisionService : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Qt Test runs the test functions on one instance, so this counter goes on rising and a test
    // gets a file name not used before in the shared directory.
    int m_files = 0;
    // The stock helper is built from this database and the journal from both, so they are created
    // in this order and released in reverse.
    std::unique_ptr<LocalDatabase> m_local;
    std::unique_ptr<StockHelper> m_stock;
    std::unique_ptr<OrderRevisionService> m_journal;

    sql::Database &db() { return *m_local->database(); }
    QVariant scalar(const QByteArray &query, const QString &arg = QString())
    {
        auto statement = db().prepare(query);
        if (!arg.isNull())
            statement.bindAll(arg);
        return statement.step() == sql::Step::Row ? statement.value(0) : QVariant();
    }
    // SQLite cannot bind a table name, so it is joined into the text; only the id goes in as a
    // parameter.
    double stock(const char *table, const QString &id)
    {
        return scalar(QByteArray("SELECT stock FROM ") + table + " WHERE id = ?", id).toDouble();
    }
    // Everything a journal operation may write, as one comparable text.
    QString snapshot()
    {
        // An empty table gives a null group_concat and so an empty part, which keeps the number of
        // parts constant. Prices and names are left out, so a change to them would go unnoticed
        // here.
        QStringList parts;
        for (const char *query :
            { "SELECT group_concat(id || ':' || revisionNumber || ':' || updatedAt) FROM orders",
                "SELECT group_concat(orderId || ':' || qty || ':' || status || ':' || revisionNumber) FROM order_items",
                "SELECT group_concat(orderId || ':' || revisionNumber || ':' || type) FROM order_revision_logs",
                "SELECT group_concat(id || ':' || stock) FROM products",
                "SELECT group_concat(id || ':' || stock) FROM raw_materials" })
            parts << scalar(query).toString();
        return parts.join(" | ");
    }

    // Covers the tracking modes: pp counts its own stock, pr uses 0.2 flour and 1 cup a piece, pe
    // is a recipe without rows and pn is untracked. Extra xk uses 1.5 cheese. Extra xn has a row
    // of 100 cheese but mode 'none', so any use of that row would be obvious in the totals.
    void seedCatalogue()
    {
        QVERIFY(db().execScript(
            "INSERT INTO products (id, categoryId, name, price, stock, trackingMode, createdAt) VALUES "
            "('pp', 'c', 'Es Teh', 8000, 5, 'product', 'x'), ('pr', 'c', 'Roti', 15000, 0, 'recipe', 'x'), "
            "('pe', 'c', 'Kosong', 1, 0, 'recipe', 'x'), ('pn', 'c', 'Air', 1, 9, 'none', 'x');"
            "INSERT INTO raw_materials (id, name, stock, unit, createdAt) VALUES "
            "('flour', 'Tepung', 10, 'kg', 'x'), ('cup', 'Gelas', 100, 'pcs', 'x'), ('cheese', 'Keju', 20, 'g', 'x');"
            "INSERT INTO product_raw_materials (id, productId, rawMaterialId, quantityUsed, unit) VALUES "
            "('r1', 'pr', 'flour', 0.2, 'kg'), ('r2', 'pr', 'cup', 1, 'pcs');"
            "INSERT INTO extras (id, name, price, createdAt, stockMode) VALUES "
            "('xk', 'Keju', 3000, 'x', 'recipe'), ('xn', 'Es', 0, 'x', 'none');"
            "INSERT INTO extra_raw_materials (id, extraId, rawMaterialId, quantityUsed) VALUES "
            "('er1', 'xk', 'cheese', 1.5), ('er2', 'xn', 'cheese', 100);"));
    }

private Q_SLOTS:
    void init()
    {
        Clock::setFixed(kNow);
        m_local = std::make_unique<LocalDatabase>(m_dir.filePath(QString("j%1.db").arg(++m_files)));
        // Later steps dereference the database pointer, so a failed open has to stop here, with
        // the reason.
        QVERIFY2(m_local->database(), qPrintable(m_local->lastError()));
        m_stock = std::make_unique<StockHelper>(*m_local);
        m_journal = std::make_unique<OrderRevisionService>(*m_local, *m_stock);
        seedCatalogue();
    }
    void cleanup()
    {
        // A check that fails between arming and disarming a fault leaves the test early, so the
        // fault is switched off here as well.
        db().failStatementAt(-1);
        m_journal.reset();
        m_stock.reset();
        m_local.reset();
        Clock::reset();
    }

    void firstSaveThenAddThenCancel()
    {
        Order order("o1", "takeaway",
            { line("l1", "pp", 5), line("l2", "pr", 1, QString("Roti")), line("l3", "pn", 2) }, "A-001");
        order.cashierName = "Sari";
        // Only the second line brings its own batch time, five seconds before the clock, to show
        // that a given time is kept.
        order.items[1].batchCreatedAt = kNow.addSecs(-5);
        LogCapture log;
        QVERIFY(m_journal->saveInitialOrder(order));
        QVERIFY(log.contains("[RevisionService] Order o1 disimpan sbg Revision 1."));
        QCOMPARE(scalar("SELECT tableNumber FROM orders WHERE id = 'o1'").toString(), QString(""));
        // All three lines belong to revision 1 and have no parent, and take the order's cashier as
        // their batch cashier.
        QCOMPARE(scalar("SELECT count(*) FROM order_items WHERE revisionNumber = 1 AND status = 'active' AND "
                        "parentItemId IS NULL AND batchCashierName = 'Sari'")
                     .toInt(),
            3);
        QCOMPARE(scalar("SELECT kategori FROM order_items WHERE id = 'l1'").toString(), QString(""));
        QCOMPARE(scalar("SELECT batchCreatedAt FROM order_items WHERE id = 'l2'").toString(),
            QString("2025-03-01T14:29:55.000"));
        QCOMPARE(scalar("SELECT type FROM order_revision_logs WHERE orderId = 'o1'").toString(), QString("create"));

        // Raises the stored revision behind the service's back. The next save must give 4, which
        // shows that the number continues from the order's row and not from the count of saves.
        QVERIFY(db().execScript("UPDATE orders SET revisionNumber = 3"));
        // The step is in milliseconds: 60000 moves 14:30 to 14:31, the time expected in updatedAt.
        Clock::advance(60000);
        QVERIFY(m_journal->addItemsToOrder("o1", { line("l4", "pp", 1), line("l5", "pp", 2) }, "Budi"));
        QCOMPARE(scalar("SELECT revisionNumber || ' ' || updatedAt FROM orders").toString(),
            QString("4 2025-03-01T14:31:00.000"));
        QCOMPARE(
            scalar("SELECT count(*) FROM order_items WHERE revisionNumber = 4 AND batchCashierName = 'Budi'").toInt(),
            2);
        QVERIFY(log.contains("[RevisionService] Item tambahan disimpan sbg ADD Delta (Order o1)."));

        // Cancels 2 of the 5 pieces of l1. The list of extras has xk twice, the untracked xn and
        // an empty id, and only the two xk may move stock.
        QVERIFY(m_journal->cancelItem("o1", "l1", { "xk", "xk", "xn", "" }, 2));
        // A cancellation is a row of its own that points to the line it cancels, copies its
        // product and carries the next revision, 5.
        QCOMPARE(scalar("SELECT qty || ' ' || revisionNumber || ' ' || status || ' ' || productId FROM order_items "
                        "WHERE parentItemId = 'l1'")
                     .toString(),
            QString("2.0 5 cancelled pp"));
        // The original line keeps its full quantity, so what remains has to be worked out from the
        // line and its cancellations: 5 - 2 = 3.
        QCOMPARE(scalar("SELECT qty FROM order_items WHERE id = 'l1'").toDouble(), 5.0);
        // 5 in stock plus the 2 cancelled. Saving and adding lines took nothing from stock, or
        // this would be lower.
        QCOMPARE(stock("products", "pp"), 7.0);
        QCOMPARE(stock("raw_materials", "cheese"), 20 + 2 * 2 * 1.5); // chosen twice, counted twice
        // One log row per operation, even though the add brought two lines.
        QCOMPARE(scalar("SELECT group_concat(type) FROM order_revision_logs").toString(), QString("create,add,cancel"));
    }

    // A line rebuilt from a stored sale whose batch time carries microseconds
    // writes that same time to the journal (and back to the sale).
    void batchTimeKeepsItsMicroseconds()
    {
        // QDateTime counts whole milliseconds, so the last three digits would be lost on any path
        // that relied on it alone. The text has to survive decoding, the held order, the journal
        // and encoding unchanged.
        const QString stored = QStringLiteral("2025-03-01T09:05:07.250013");
        const QList<TransactionItem> items = TransactionJson::decodeItems(
            QStringLiteral(R"([{"productId":"pp","productName":"Es Teh","quantity":1,"price":8000.0,"total":8000.0,)"
                           R"("batchNumber":2,"batchCreatedAt":"%1"}])")
                .arg(stored),
            QStringLiteral("o2"));
        QCOMPARE(items.size(), 1);
        Transaction sale("o2", "o2", "A-002", "takeaway", "Sari", items, 8000, 0, 8000, {});
        QHash<QString, QStringList> journalIds;
        const Order held = OrderSaleMapping::toHeldOrder(sale, journalIds, {});
        QVERIFY(m_journal->saveInitialOrder(held));
        QCOMPARE(scalar("SELECT batchCreatedAt FROM order_items WHERE orderId = 'o2'").toString(), stored);
        const Transaction again = OrderSaleMapping::toSale(held, "Sari", "win_X", OrderSaleMapping::Form::HeldAsOwn);
        QVERIFY(TransactionJson::encodeItems(again.items).contains(stored));
    }

    // An order held before its number came (the number follows later) is
    // still journalled, so its first batch reaches the stations.
    void pendingOrderNumberIsStoredEmpty()
    {
        const Order order("o2", "takeaway", { line("l1", "pp", 1) }, QString());
        QVERIFY(m_journal->saveInitialOrder(order));
        // Compared as a QVariant, because toString() would turn a missing value into empty text
        // too and hide the difference.
        QCOMPARE(scalar("SELECT orderNumber FROM orders WHERE id = 'o2'"), QVariant(QString("")));
        QCOMPARE(scalar("SELECT count(*) FROM order_items WHERE orderId = 'o2'").toInt(), 1);
    }

    // The number picks the branch in the test's switch. An empty message means that only the
    // failure itself is checked, not its wording.
    void failuresWriteNothing_data()
    {
        QTest::addColumn<int>("operation");
        QTest::addColumn<QString>("message");
        QTest::newRow("add to unknown order") << 0 << "Order tidak ditemukan";
        QTest::newRow("cancel unknown line") << 1 << "Item tidak ditemukan";
        QTest::newRow("cancel line of unknown order") << 2 << "Order tidak ditemukan";
        QTest::newRow("save twice") << 3 << "";
    }
    void failuresWriteNothing()
    {
        QFETCH(int, operation);
        QFETCH(QString, message);
        Order order("o1", "dine_in", { line("l1", "pp", 1) }, "A-1");
        QVERIFY(m_journal->saveInitialOrder(order));
        const QString before = snapshot();
        Result<void> result;
        switch (operation) {
        case 0:
            result = m_journal->addItemsToOrder("ghost", { line("l9", "pp", 1) }, "x");
            break;
        case 1:
            // Neither the order nor the line exists, and the expected message names the line, so
            // the line is looked up first.
            result = m_journal->cancelItem("ghost", "nope", {}, 1);
            break;
        case 2:
            // Here l1 does exist, but under o1, so the search gets past the line and fails on the
            // order.
            result = m_journal->cancelItem("ghost", "l1", {}, 1);
            break;
        case 3:
            // Order o2 and line l2 are new and l1 is already taken. The clash comes on the last
            // line, so an order row or a first line written before it must be undone.
            result = m_journal->saveInitialOrder(
                Order("o2", "dine_in", { line("l2", "pp", 1), line("l1", "pp", 1) }, "B"));
            break;
        }
        QVERIFY(!result);
        if (!message.isEmpty())
            QCOMPARE(result.errorMessage(), message);
        QCOMPARE(snapshot(), before);
    }

    // Every statement of a cancellation fails once in turn: the journal is
    // either untouched or complete, stock is restored whole or not at all,
    // and a retry after a failure completes.
    void cancellationSurvivesAFaultAtEveryStatement()
    {
        Order order("o1", "dine_in", { line("l1", "pr", 3) }, "A-1");
        QVERIFY(m_journal->saveInitialOrder(order));
        const QString before = snapshot();
        const double flour = stock("raw_materials", "flour");
        bool sawCleanRun = false;
        // Moves the fault one statement further each round until a run is no longer disturbed. The
        // limit of 60 keeps the loop finite, and the check after it fails if no such run was
        // reached.
        for (int n = 0; n < 60 && !sawCleanRun; ++n) {
            db().failStatementAt(n);
            const Result<void> result = m_journal->cancelItem("o1", "l1", { "xk" }, 2);
            // Disarmed before anything is read, or the fault could hit the checks or the retry.
            db().failStatementAt(-1);
            // A reported failure must have left no trace, and the same call must then succeed.
            if (!result) {
                QCOMPARE(snapshot(), before);
                QVERIFY(m_journal->cancelItem("o1", "l1", { "xk" }, 2));
            }
            // Holds on both paths: exactly one cancellation row, whether the first call or the
            // retry wrote it.
            QCOMPARE(scalar("SELECT count(*) FROM order_items WHERE parentItemId = 'l1'").toInt(), 1);
            const double flourNow = stock("raw_materials", "flour");
            // The call can succeed although its stock statement failed, since stock errors are
            // logged and not returned. So two values are allowed: 10.4 (0.2 flour for each of 2
            // pieces) or the untouched 10, but nothing between.
            QVERIFY2(
                qFuzzyCompare(flourNow, flour + 0.4) || qFuzzyCompare(flourNow, flour), qPrintable(QString::number(n)));
            const double cheese = stock("raw_materials", "cheese");
            // The extra is judged apart from the recipe: 20 + 2 * 1.5 = 23, or still 20.
            QVERIFY(qFuzzyCompare(cheese, 23.0) || qFuzzyCompare(cheese, 20.0));
            // The result is part of the test because a successful retry also restores all stock,
            // and that round did meet its fault.
            sawCleanRun = result && qFuzzyCompare(flourNow, flour + 0.4) && qFuzzyCompare(cheese, 23.0);
            // Back to the state before the cancellation for the next round.
            QVERIFY(db().execScript("DELETE FROM order_items WHERE parentItemId IS NOT NULL; "
                                    "DELETE FROM order_revision_logs WHERE type = 'cancel'; "
                                    "UPDATE orders SET revisionNumber = 1, updatedAt = createdAt; "
                                    "UPDATE raw_materials SET stock = 10 WHERE id = 'flour'; "
                                    "UPDATE raw_materials SET stock = 100 WHERE id = 'cup'; "
                                    "UPDATE raw_materials SET stock = 20 WHERE id = 'cheese';"));
            // Proves the reset was full, so the next round's comparison with the same snapshot is
            // meaningful.
            QCOMPARE(snapshot(), before);
        }
        QVERIFY(sawCleanRun);
    }

    // Stock may go below zero: 5 - 7 leaves -2. The recipe rows show 3 pieces taking 0.6 flour and
    // 3 cups. An untracked or unknown product succeeds without moving stock, so the last row
    // watches pp, which must stay at 5.
    void stockChanges_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("id");
        QTest::addColumn<double>("expected");
        QTest::newRow("product below zero") << "pp" << 7.0 << "products"
                                            << "pp" << -2.0;
        QTest::newRow("recipe flour") << "pr" << 3.0 << "raw_materials"
                                      << "flour" << 10 - 0.6;
        QTest::newRow("recipe cups") << "pr" << 3.0 << "raw_materials"
                                     << "cup" << 97.0;
        QTest::newRow("untracked") << "pn" << 3.0 << "products"
                                   << "pn" << 9.0;
        QTest::newRow("unknown product") << "zz" << 3.0 << "products"
                                         << "pp" << 5.0;
    }
    void stockChanges()
    {
        QFETCH(QString, product);
        QFETCH(double, quantity);
        QFETCH(QString, table);
        QFETCH(QString, id);
        QFETCH(double, expected);
        const QByteArray tableName = table.toLatin1();
        const double before = stock(tableName.constData(), id);
        QVERIFY(m_stock->deductStock(product, quantity));
        QCOMPARE(stock(tableName.constData(), id), expected);
        // Restoring the same quantity must undo the deduction exactly, also from below zero.
        QVERIFY(m_stock->restoreStock(product, quantity));
        QCOMPARE(stock(tableName.constData(), id), before);
    }

    // A recipe product without recipe rows is no error: both calls succeed and only the log tells
    // that no raw material moved.
    void recipeWithoutRowsWarns()
    {
        LogCapture log;
        QVERIFY(m_stock->deductStock("pe", 1));
        QVERIFY(m_stock->restoreStock("pe", 1));
        QVERIFY(log.contains("[StockHelper] WARNING: produk pe bertanda tracking_mode=recipe tapi TIDAK punya baris "
                             "resep (product_raw_materials kosong) — bahan baku TIDAK dikurangi sama sekali."));
        QVERIFY(log.contains("— bahan baku TIDAK dikembalikan sama sekali."));
        QVERIFY(!log.contains("WARNING: produk pn"));
    }

    void extrasCountEveryChoice()
    {
        // Two xk for 2 pieces take 2 * 2 * 1.5 = 6 cheese, leaving 14. The empty id, the untracked
        // xn and the unknown id are passed over without failing the call.
        QVERIFY(m_stock->deductExtrasStock({ "xk", "", "xk", "xn", "missing" }, 2));
        QCOMPARE(stock("raw_materials", "cheese"), 20 - 2 * 2 * 1.5);
        QVERIFY(m_stock->deductExtrasStock({}, 2));
    }

    void restoreRollsBackWithTheCallersTransaction()
    {
        {
            // Never committed, so leaving the block rolls it back. The restores are given this
            // same connection and must join the open transaction instead of settling their own.
            sql::Transaction tx(db());
            QVERIFY(m_stock->restoreStock("pp", 4, &db()));
            QVERIFY(m_stock->restoreExtrasStock({ "xk" }, 1, &db()));
            // Inside the transaction the change is visible: 5 + 4. This shows the later 5 comes
            // from the rollback and not from a restore that did nothing.
            QCOMPARE(stock("products", "pp"), 9.0);
        }
        QCOMPARE(stock("products", "pp"), 5.0);
        QCOMPARE(stock("raw_materials", "cheese"), 20.0);
    }

    void failedStockStatementIsLoggedNotReturned()
    {
        LogCapture log;
        db().failStatementAt(2); // the second raw-material update of the recipe
        // Succeeds despite the fault, so a caller learns of a failed deduction from the log alone.
        QVERIFY(m_stock->deductStock("pr", 1));
        db().failStatementAt(-1);
        QVERIFY(log.contains("[StockHelper] Deduct error: "));
        QCOMPARE(stock("raw_materials", "flour"), 10.0); // the recipe is not left half-deducted
    }
};

QIV_TEST_CLASS(TestOrderRevisionService)
#include "tst_order_revision_service.moc"
