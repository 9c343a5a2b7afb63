/*
 * Feeds single entries of the cloud's event log to the sync engine and checks both the business
 * row and the sync_event_log row that result. The sync_id of an entry is what makes it apply once:
 * when it is in the log already, the entry is refused. An entry can therefore end in three ways:
 * applied and recorded, recorded with the local row left alone, or refused without a trace. Tables
 * are seeded with rig.exec before the entry is applied, and rig.rows returns the outcome as one
 * text per row.
 */
#include "store/sql/database.h"
#include "support/pull_rig.h"
#include "support/test_registry.h"
#include "sync/sync_manager_service.h"

#include <QTest>

namespace {

// The text has to be valid JSON, since the parsed value is taken without a check.
OrderedJson eventEntry(const QByteArray &json)
{
    return JsonUtil::parse(json).value();
}

// True means the entry is now in the log, even when no business row changed. False covers both a
// repeated sync_id and an entry that cannot be used, so tests tell the two apart by looking at the
// tables.
bool applied(PullRig &rig, const QByteArray &json)
{
    return QCoro::waitFor(rig.engine().applyEventLog(eventEntry(json)));
}

} // namespace

class TestEventLogApplication : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The entry is sent in an untidy form on purpose: the record id is a number and the action is
    // in lower case. They are stored as the text 42 and as INSERT.
    void entryIsAppliedOnceAndRecorded()
    {
        PullRig rig;
        const QByteArray entry
            = R"({"table_name":"categories","record_id":42,"action":"insert","sync_id":"e1",)"
              R"("payload":{"name":"Makanan"},"device_id":"till-2","created_at":"2026-03-01T10:00:00"})";
        QVERIFY(applied(rig, entry));
        // The very same entry again is refused because e1 is in the log.
        QVERIFY(!applied(rig, entry));
        // The payload has no icon, so the folder sign is filled in.
        QCOMPARE(rig.rows("SELECT id, name, icon FROM categories"), QStringList { "42|Makanan|📁" });
        QCOMPARE(rig.rows("SELECT sync_id, table_name, record_id, action, source, device_id, created_at "
                          "FROM sync_event_log"),
            QStringList { "e1|categories|42|INSERT|server|till-2|2026-03-01T10:00:00" });
    }

    // A page is written as one; an entry that fails inside it is dropped
    // alone and the same entry twice in a page is applied once.
    void pageAppliesEachEntryOnce()
    {
        PullRig rig;
        QList<OrderedJson> page;
        // The second entry is a product without a payload and fails. The third repeats e1 with
        // another name, so a result of 1|B would mean that it was applied again. The last has no
        // payload either, but a category can do without one and is named Unnamed.
        for (const QByteArray &json :
            { QByteArray(R"({"table_name":"categories","record_id":"1","action":"INSERT","sync_id":"e1",)"
                         R"("payload":{"name":"A"}})"),
                QByteArray(R"({"table_name":"products","record_id":"p1","action":"INSERT","sync_id":"e2"})"),
                QByteArray(R"({"table_name":"categories","record_id":"1","action":"UPDATE","sync_id":"e1",)"
                           R"("payload":{"name":"B"}})"),
                QByteArray(R"({"table_name":"categories","record_id":"2","action":"INSERT","sync_id":"e3"})") })
            page.append(eventEntry(json));
        const std::optional<int> written = QCoro::waitFor(rig.engine().applyEventPage(page));
        // Two entries were written, e1 and e3; the failed one and the repeat are not counted.
        QCOMPARE(written, std::optional<int>(2));
        QCOMPARE(rig.rows("SELECT id, name FROM categories ORDER BY id"), (QStringList { "1|A", "2|Unnamed" }));
        QCOMPARE(rig.rows("SELECT sync_id FROM sync_event_log ORDER BY id"), (QStringList { "e1", "e3" }));
    }

    // A recorded sync_id is refused from then on. An entry that could not be used must therefore
    // leave no log row, or sending it again would have no effect.
    void unusableEntriesAreNotRecorded_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::newRow("empty record id") << QByteArray(
            R"({"table_name":"categories","record_id":"","action":"INSERT","sync_id":"e1"})");
        QTest::newRow("record id is an object")
            << QByteArray(R"({"table_name":"categories","record_id":{"id":1},"action":"INSERT","sync_id":"e1"})");
        QTest::newRow("unknown action") << QByteArray(
            R"({"table_name":"categories","record_id":"1","action":"MERGE","sync_id":"e1"})");
        // The record id "1" would do, but a promo goes by the id inside its payload, and "x" is
        // not a number.
        QTest::newRow("promo id is text")
            << QByteArray(R"({"table_name":"promos","record_id":"1","action":"UPDATE","sync_id":"e1",)"
                          R"("payload":{"id":"x"}})");
        // 1e19 does not fit a signed 64-bit number. The whole sale is refused, not stored with a
        // wrong quantity.
        QTest::newRow("sale line quantity past any whole number")
            << QByteArray(R"({"table_name":"transactions","record_id":"t9","action":"INSERT","sync_id":"e1",)"
                          R"("payload":{"items":[{"product_id":"p1","quantity":1e19}]}})");
        // The payload gives a product name but neither category_id nor price, and no product row
        // may be left behind.
        QTest::newRow("category without a required name column")
            << QByteArray(R"({"table_name":"products","record_id":"p1","action":"INSERT","sync_id":"e1",)"
                          R"("payload":{"name":"Teh"}})");
    }
    void unusableEntriesAreNotRecorded()
    {
        QFETCH(QByteArray, entry);
        PullRig rig;
        QVERIFY(!applied(rig, entry));
        QCOMPARE(rig.rows("SELECT COUNT(*) FROM sync_event_log"), QStringList { "0" });
        QCOMPARE(rig.rows("SELECT COUNT(*) FROM products"), QStringList { "0" });
        QCOMPARE(rig.rows("SELECT COUNT(*) FROM transactions"), QStringList { "0" });
    }

    // The cloud's stock of a product counted per unit does not know of this
    // till's held orders and unsent sales yet: they are taken off as the
    // catalogue pull does, so a sold-out product stays sold out.
    void productStockLeavesOutPendingSales_data()
    {
        // The held 3 and the unsent 2 come off the cloud's 9, which leaves 4. With tracking mode
        // none the 9 is stored as sent.
        QTest::addColumn<QString>("tracking");
        QTest::addColumn<QString>("stock");
        QTest::newRow("counted per unit") << "product"
                                          << "4";
        QTest::newRow("not counted") << "none"
                                     << "9";
    }
    void productStockLeavesOutPendingSales()
    {
        QFETCH(QString, tracking);
        QFETCH(QString, stock);
        PullRig rig;
        // The uploaded sale is already part of the cloud's figure and must not be taken off twice.
        // The 5 of p2 share a sale with p1 and check that lines are summed per product.
        rig.exec("INSERT INTO transactions (id, orderId, createdAt, items, status, synced, sync_status) VALUES "
                 "('held', 'o1', 'x', '[{\"productId\":\"p1\",\"quantity\":3}]', 'unpaid', 0, 'pending'),"
                 "('unsent', 'o2', 'x', '[{\"productId\":\"p1\",\"quantity\":2},"
                 "{\"productId\":\"p2\",\"quantity\":5}]', 'completed', 0, 'pending'),"
                 "('uploaded', 'o3', 'x', '[{\"productId\":\"p1\",\"quantity\":1}]', 'completed', 1, 'synced')");
        QVERIFY(applied(rig,
            R"({"table_name":"products","record_id":"p1","action":"UPDATE","sync_id":"e1",)"
            R"("payload":{"name":"Nasi Goreng","price":15000,"category_id":"c","stock":9,"tracking_mode":")"
                + tracking.toLatin1() + R"("}})"));
        QCOMPARE(rig.rows("SELECT stock FROM products WHERE id = 'p1'"), QStringList { stock });
    }

    // A table this till does not know has nothing to change here, but the entry is still recorded
    // and so is not worked on again.
    void unknownCloudTableCountsAsApplied()
    {
        PullRig rig;
        QVERIFY(applied(rig,
            R"({"table_name":"users; DROP TABLE products","record_id":"1","action":"DELETE",)"
            R"("sync_id":"e1"})"));
        // The table name is stored as plain text and not run as SQL. The count below can only read
        // 0 from a products table that still exists.
        QCOMPARE(rig.rows("SELECT table_name FROM sync_event_log"), QStringList { "users; DROP TABLE products" });
        QCOMPARE(rig.rows("SELECT COUNT(*) FROM products"), QStringList { "0" });
    }

    // Rows that are pending or failed hold local changes the cloud has not taken in, so the
    // cloud's version must not overwrite them. The entry is recorded all the same and will not be
    // applied later either.
    void pendingRowsAreLeftAloneButRecorded_data()
    {
        QTest::addColumn<QByteArray>("setup");
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QByteArray>("check");
        QTest::addColumn<QString>("expected");
        QTest::newRow("sale") << QByteArray(
            "INSERT INTO transactions (id, orderId, createdAt, grandTotal, sync_status) "
            "VALUES ('t1', 'o1', 'x', 5000, 'pending')")
                              << QByteArray(R"({"table_name":"transactions","record_id":"t1","action":"UPDATE",)"
                                            R"("sync_id":"e1","payload":{"grand_total":99}})")
                              << QByteArray("SELECT grandTotal, sync_status FROM transactions") << "5000.0|pending";
        QTest::newRow("failed customer")
            << QByteArray("INSERT INTO customers (id, name, sync_status) VALUES ('k1', 'Ani', 'failed')")
            << QByteArray(R"({"table_name":"customers","record_id":"k1","action":"UPDATE","sync_id":"e1",)"
                          R"("payload":{"name":"Budi"}})")
            << QByteArray("SELECT name, sync_status FROM customers") << "Ani|failed";
    }
    void pendingRowsAreLeftAloneButRecorded()
    {
        QFETCH(QByteArray, setup);
        QFETCH(QByteArray, entry);
        QFETCH(QByteArray, check);
        QFETCH(QString, expected);
        PullRig rig;
        rig.exec(setup);
        QVERIFY(applied(rig, entry));
        QCOMPARE(rig.rows(check), QStringList { expected });
        QCOMPARE(rig.rows("SELECT sync_id FROM sync_event_log"), QStringList { "e1" });
    }

    void saleFromAnotherTill()
    {
        PullRig rig;
        // The two products are known to the cloud in different ways: p_local through its sync_id
        // 142, and srv_42 through the server id in its own id.
        rig.exec("INSERT INTO products (id, categoryId, name, price, createdAt, sync_id) VALUES "
                 "('p_local', 'c', 'Kopi', 1, 'x', '142'), ('srv_42', 'c', 'Teh', 1, 'x', NULL)");
        QVERIFY(applied(rig,
            R"({"table_name":"transactions","record_id":"abcdef123456","action":"INSERT",)"
            R"("sync_id":"e1","payload":{"grand_total":"15000","items":[)"
            R"({"product_id":42,"product_name":"Teh","quantity":1.5,"unit_price":"10000"},)"
            R"({"product_id":142,"quantity":2},{"product_id":7}],)"
            R"("payments":[{"payment_method":"qris","amount":15000}]}})"));
        // Most columns come from defaults: the order number is TRX- plus the first eight
        // characters of the record id, and a total sent as text becomes a number. The sale is
        // stored as synced, so this till does not upload another till's sale.
        QCOMPARE(rig.rows("SELECT orderId, orderNumber, orderType, cashierName, grandTotal, status, sync_status, "
                          "synced FROM transactions"),
            QStringList { "abcdef123456|TRX-abcdef12|dine_in|Kasir|15000.0|completed|synced|1" });
        // 42 is not found through "142": products are matched whole.
        QCOMPARE(rig.rows("SELECT items FROM transactions"),
            QStringList { R"([{"productId":"srv_42","productName":"Teh","quantity":1.5,"price":10000.0,"total":0.0,)"
                          R"("notes":""},{"productId":"p_local","productName":"Item","quantity":2,"price":0.0,)"
                          R"("total":0.0,"notes":""},{"productId":"7","productName":"Item","quantity":1,)"
                          R"("price":0.0,"total":0.0,"notes":""}])" });
        // The label repeats the method, as the payload brings none.
        QCOMPARE(rig.rows("SELECT payments FROM transactions"),
            QStringList { R"([{"method":"qris","amount":15000.0,"reference":"","methodLabel":"qris"}])" });
    }

    // The product's status before the entry decides about the recipe. It has to be looked up
    // before the row is written, because the write sets it to synced in both cases.
    void productRecipeFollowsThePendingState_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QStringList>("recipe");
        QTest::newRow("synced: replaced") << "synced" << QStringList { "prm_p1_m2|m2|3.0|kg" };
        QTest::newRow("pending: kept") << "pending" << QStringList { "old|m1|1.0|pcs" };
    }
    void productRecipeFollowsThePendingState()
    {
        QFETCH(QString, status);
        QFETCH(QStringList, recipe);
        PullRig rig;
        rig.exec("INSERT INTO raw_materials (id, name, unit, createdAt) VALUES ('m1', 'Gula', 'g', 'x'), "
                 "('m2', 'Susu', 'l', 'x');"
                 "INSERT INTO products (id, categoryId, name, price, createdAt, sync_status) VALUES "
                 "('p1', 'c', 'Kopi', 1, 'x', '"
            + status.toLatin1()
            + "');"
              "INSERT INTO product_raw_materials (id, productId, rawMaterialId, quantityUsed, unit) "
              "VALUES ('old', 'p1', 'm1', 1, 'pcs')");
        // The payload holds two recipe lists that disagree. The one under raw_materials wins: m2
        // with 3 kg is stored, and the 9 of m1 under recipe is ignored.
        QVERIFY(applied(rig,
            R"({"table_name":"products","record_id":"p1","action":"UPDATE","sync_id":"e1",)"
            R"("payload":{"name":"Kopi Susu","price":"18000","category_id":5,)"
            R"("raw_materials":[{"raw_material_id":"m2","quantity_used":3,"unit":"kg"}],)"
            R"("recipe":[{"raw_material_id":"m1","quantity_used":9}]}})"));
        // The product row itself takes the cloud's values in both cases, pending or not. Only the
        // recipe is held back.
        QCOMPARE(rig.rows("SELECT name, price, categoryId, isAvailable, sync_status FROM products"),
            QStringList { "Kopi Susu|18000.0|5|1|synced" });
        QCOMPARE(rig.rows("SELECT id, rawMaterialId, quantityUsed, unit FROM product_raw_materials"), recipe);
    }

    void promoAndCustomerDefaults()
    {
        PullRig rig;
        // The promo is stored under 12 from the payload, not under the record id x.
        QVERIFY(applied(rig,
            R"({"table_name":"promos","record_id":"x","action":"INSERT","sync_id":"e1",)"
            R"("payload":{"id":12,"name":"Hemat","value":10,"min_order":"50000"}})"));
        QCOMPARE(rig.rows("SELECT id, type, isActive, minOrder, scope FROM promos"),
            QStringList { "12|percent|1|50000.0|per_transaksi" });
        rig.exec("INSERT INTO customers (id, name, points, visit_count, sync_status, address) "
                 "VALUES ('k1', 'Ani', 3, 4, 'synced', 'Jl. Mawar')");
        // Points arrive as text and become 12, and group 7 gets the srv_ prefix. Visit count and
        // address are not in the payload and keep their local values, so an update must not reset
        // what it does not mention.
        QVERIFY(applied(rig,
            R"({"table_name":"customers","record_id":"k1","action":"UPDATE","sync_id":"e2",)"
            R"("payload":{"name":"Ani S","group_id":7,"points":"12"}})"));
        QCOMPARE(rig.rows("SELECT name, group_id, points, visit_count, address, sync_id FROM customers"),
            QStringList { "Ani S|srv_7|12|4|Jl. Mawar|k1" });
        // The customer can be deleted because the row is synced. The new sync_id matters, since a
        // used one would be refused.
        QVERIFY(applied(rig, R"({"table_name":"customers","record_id":"k1","action":"DELETE","sync_id":"e3"})"));
        QCOMPARE(rig.rows("SELECT COUNT(*) FROM customers"), QStringList { "0" });
    }

    // A server id made of digits is stored as srv_7, while a device's own id is kept as it is,
    // even though it starts with a digit.
    void attendanceUsesTheDownloadIds_data()
    {
        QTest::addColumn<QByteArray>("recordId");
        QTest::addColumn<QString>("localId");
        QTest::newRow("server id") << QByteArray("7") << "srv_7";
        QTest::newRow("device uuid") << QByteArray("0b6f-44aa") << "0b6f-44aa";
    }
    void attendanceUsesTheDownloadIds()
    {
        QFETCH(QByteArray, recordId);
        QFETCH(QString, localId);
        PullRig rig;
        // The payload names no type and no timestamp, so check_in is filled in and created_at
        // serves as the time.
        QVERIFY(applied(rig,
            R"({"table_name":"attendances","record_id":")" + recordId
                + R"(","action":"INSERT","sync_id":"e1","payload":{"user_id":3,"user_name":"Sari",)"
                  R"("created_at":"2026-03-01T08:00:00"}})"));
        QCOMPARE(rig.rows("SELECT id, userId, userName, type, timestamp, sync_status FROM attendance"),
            QStringList { localId + "|3|Sari|check_in|2026-03-01T08:00:00|synced" });
        // The delete has to turn the record id into the local id just as the insert did. Looking
        // for a plain 7 would miss the row srv_7 and leave it behind.
        QVERIFY(applied(
            rig, R"({"table_name":"attendances","record_id":")" + recordId + R"(","action":"DELETE","sync_id":"e2"})"));
        QCOMPARE(rig.rows("SELECT COUNT(*) FROM attendance"), QStringList { "0" });
    }
};

QIV_TEST_CLASS(TestEventLogApplication)
#include "tst_event_log_application.moc"
