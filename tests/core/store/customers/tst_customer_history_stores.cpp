/*
 * Tests three stores that serve a customer's history: past sales, notes and the products of a
 * redeem rule. A customer can be stored under two id forms, such as srv_7 and 7, so the sales and
 * notes reads take both and must merge the rows. Each test writes its rows into a newly opened
 * scratch database and compares the result with the exact list and order expected, or sorts first
 * where the order is not part of the check.
 */
#include "store/catalogue/redeem_product_store.h"
#include "store/customers/customer_note_store.h"
#include "store/customers/customer_sales_store.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "support/query_rows.h"
#include "support/scratch_store.h"
#include "support/test_registry.h"

#include <QTest>

class TestCustomerHistoryStores : public QObject
{
    Q_OBJECT

    ScratchStore m_store;

    sql::Database &db() { return *m_store.db()->database(); }
    // The script itself is the failure message, so the log shows which insert broke.
    void exec(const QByteArray &script) { QVERIFY2(db().execScript(script).isOk(), script.constData()); }

    // Keeps the order of the rows, so a comparison checks the sorting as well. A sale without a
    // number becomes an empty text and still counts.
    static QStringList numbers(const QList<CustomerSaleRecord> &rows)
    {
        QStringList out;
        for (const CustomerSaleRecord &row : rows)
            out << row.orderNumber.value_or(QString());
        return out;
    }

private Q_SLOTS:
    void init() { m_store.open(QStringLiteral("history")); }

    void salesOfBothIdFormsNewestFirst()
    {
        // t1 uses one id form and t2 and t3 the other. t4 is voided and t5 belongs to customer 8,
        // so neither may ever appear. t3 is made at midnight sharp, the first moment after 5
        // March.
        exec("INSERT INTO transactions (id, orderId, orderNumber, grandTotal, items, createdAt, customerId, status) "
             "VALUES "
             "('t1', 'o1', 'A1', 1000, '[]', '2026-03-01T10:00:00.000', 'srv_7', 'completed'),"
             "('t2', 'o2', 'A2', 2000, '[]', '2026-03-05T23:30:00.000', '7', 'completed'),"
             "('t3', 'o3', 'A3', 3000, '[]', '2026-03-06T00:00:00.000', '7', 'completed'),"
             "('t4', 'o4', 'A4', 4000, '[]', '2026-03-05T12:00:00.000', '7', 'voided'),"
             "('t5', 'o5', 'A5', 5000, '[]', '2026-03-05T12:00:00.000', '8', 'completed')");
        CustomerSalesStore sales(*m_store.db());
        QCOMPARE(numbers(sales.newest("srv_7", "7", 50).value()), QStringList({ "A3", "A2", "A1" }));
        // The limit applies after sorting, so the oldest sale, A1, is the one cut off.
        QCOMPARE(numbers(sales.newest("srv_7", "7", 2).value()), QStringList({ "A3", "A2" }));

        const QDate day(2026, 3, 5);
        // Both ends are whole days. With 5 March as start and end, A2 at 23:30 is in, while A3 at
        // 00:00 on the 6th is out.
        QCOMPARE(numbers(sales.between("srv_7", "7", day, day, 200).value()), QStringList({ "A2" }));
        // A missing end leaves that side open: without an end A3 comes back, and without a start
        // A1 does.
        QCOMPARE(numbers(sales.between("srv_7", "7", day, std::nullopt, 200).value()), QStringList({ "A3", "A2" }));
        QCOMPARE(numbers(sales.between("srv_7", "7", std::nullopt, day, 200).value()), QStringList({ "A2", "A1" }));
        QCOMPARE(numbers(sales.between("srv_7", "7", std::nullopt, std::nullopt, 200).value()),
            QStringList({ "A3", "A2", "A1" }));
        // An end before the start is taken as it is and finds nothing.
        QVERIFY(sales.between("srv_7", "7", day, day.addDays(-1), 200).value().isEmpty());
    }

    void notesLeaveDeletedOnesOut()
    {
        CustomerNoteStore notes(*m_store.db());
        QVERIFY(notes.insert("cn_1", "srv_7", "lama", "2026-03-01T10:00:00.000").isOk());
        QVERIFY(notes.insert("cn_2", "7", "baru", "2026-03-02T10:00:00.000").isOk());
        QVERIFY(notes.insert("cn_3", "8", "lain", "2026-03-03T10:00:00.000").isOk());
        // One time is passed to insert and fills both createdAt and updatedAt. A new note starts
        // as pending with no retries.
        QCOMPARE(queryRows(db(),
                     "SELECT id, customerId, content, createdAt, updatedAt, sync_status, retry_count "
                     "FROM customer_notes WHERE id = 'cn_2'"),
            QStringList({ "cn_2|7|baru|2026-03-02T10:00:00.000|2026-03-02T10:00:00.000|pending|0" }));
        QList<CustomerNoteRecord> rows = notes.notesOf("srv_7", "7").value();
        QCOMPARE(rows.size(), 2);
        // The outer parentheses are needed: without them the preprocessor would split the braced
        // record at its commas into further macro arguments.
        QCOMPARE(rows.first(),
            (CustomerNoteRecord { "cn_2", "7", "baru", "2026-03-02T10:00:00.000", "2026-03-02T10:00:00.000" }));

        // Marking hides the note from notesOf but leaves its row in the table as pending_delete,
        // which the last check reads directly.
        QVERIFY(notes.markDeleted("cn_2").isOk());
        rows = notes.notesOf("srv_7", "7").value();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().id, "cn_1");
        QCOMPARE(queryRows(db(), "SELECT sync_status FROM customer_notes WHERE id = 'cn_2'"),
            QStringList({ "pending_delete" }));
    }

    void productsOfARule()
    {
        exec("INSERT INTO categories (id, name, createdAt) VALUES ('c1', 'Minuman', '2026-01-01'), "
             "('c2', 'Makanan', '2026-01-01')");
        // The doubled quote is how SQL writes a single one inside a text.
        exec("INSERT INTO products (id, name, categoryId, price, photoPath, createdAt) VALUES "
             "('p1', 'Teh', 'c1', 5000, '/tmp/teh.jpg', '2026-01-01'), ('p2', 'Kopi', 'c1', 8000, NULL, '2026-01-01'), "
             "('p3', 'O''Neil', 'c2', 9000, NULL, '2026-01-01')");
        RedeemProductStore products(*m_store.db());
        // An id without a product, here nope, is left out and does not fail the read.
        const QList<CatalogueRow> rows = products.productsWithIds({ "p3", "p1", "nope" }).value();
        QStringList ids;
        for (const CatalogueRow &row : rows)
            ids << row.id;
        // Sorted because the order of the products is not part of what is checked.
        ids.sort();
        QCOMPARE(ids, QStringList({ "p1", "p3" }));
        // The source map must hold exactly these keys. The price is seeded too but must not turn
        // up here.
        QCOMPARE(rows.first().source.keys(), QStringList({ "categoryId", "id", "image", "name", "photoPath" }));
        for (const CatalogueRow &row : rows) {
            if (row.id != "p1")
                continue;
            QCOMPARE(row.name, std::optional<QString>("Teh"));
            QCOMPARE(row.categoryId, QString("c1"));
            QCOMPARE(row.photoPath, std::optional<QString>("/tmp/teh.jpg"));
            // No image was seeded, so the field must be absent and not an empty text.
            QCOMPARE(row.image, std::optional<QString>());
        }
        // No ids means no products, and the read still succeeds.
        QVERIFY(products.productsWithIds({}).value().isEmpty());
    }
};

QIV_TEST_CLASS(TestCustomerHistoryStores)
#include "tst_customer_history_stores.moc"
