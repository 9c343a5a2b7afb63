/*
 * Checks the full downloads of products, promos and raw materials, which write a server answer
 * into the local database. A PullRig supplies the cloud and the database: a test seeds rows with
 * exec(), scripts the answer for a path, runs the download and reads the tables back as text with
 * columns joined by "|". The rules tested are which local values survive a download, how server
 * ids and missing keys are turned into columns, and how sales not yet sent lower the stock.
 * Failures differ by call: the product download throws, while the promo and raw material downloads
 * return false.
 */
#include "cloud/api_sync_service.h"
#include "support/log_capture.h"
#include "support/pull_rig.h"
#include "support/test_registry.h"

#include <QTest>

#include <QCoroTask>

#include <exception>

namespace {

// The full product download's outcome: its answer, or the text it threw
// (a throw through waitFor would never return).
struct ProductPull
{
    // Stays false when the download throws, since the assignment from co_await is then not
    // reached.
    bool ok = false;
    QString error;
};

// Catches inside the coroutine, so waitFor is handed a normal value in both cases. The service is
// held by reference across the co_await and must outlive the task; runProductPull() sees to that
// by blocking until it is done.
QCoro::Task<ProductPull> pullProducts(ApiSyncService &api)
{
    ProductPull outcome;
    try {
        outcome.ok = co_await api.syncProducts();
    } catch (const std::exception &failure) {
        outcome.error = QString::fromUtf8(failure.what());
    }
    co_return outcome;
}

ProductPull runProductPull(PullRig &rig)
{
    return QCoro::waitFor(pullProducts(rig.cloud().api()));
}

} // namespace

class TestCatalogueFullPull : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void emptyListsTouchNothing()
    {
        PullRig rig;
        // One row in each of the three tables, so that a download that cleared a table before
        // filling it would be noticed.
        rig.exec("INSERT INTO categories (id, name, createdAt) VALUES ('c', 'Kopi', 'x');"
                 "INSERT INTO products (id, categoryId, name, price, createdAt, sync_status) "
                 "VALUES ('A', 'c', 'A', 1, 'x', 'synced');"
                 "INSERT INTO billing_units (id, name) VALUES ('u1', 'Meja 1')");
        // A null list is treated like an empty one: the download succeeds and does not take it as
        // an order to delete.
        rig.answer(QStringLiteral("/products"), R"({"categories":[],"products":null,"billing_units":[]})");
        const ProductPull pull = runProductPull(rig);
        QVERIFY2(pull.ok, qPrintable(pull.error));
        QCOMPARE(rig.rows("SELECT id FROM categories"), QStringList { "c" });
        QCOMPARE(rig.rows("SELECT id, name FROM products"), QStringList { "A|A" });
        QCOMPARE(rig.rows("SELECT id FROM billing_units"), QStringList { "u1" });
    }

    void fullPullKeepsWhatTheIncrementalPullWrote()
    {
        PullRig rig;
        rig.answer(QStringLiteral("/products"),
            R"({"products":[{"id":"A","name":"Lama","category_id":1,"price":1000,"is_price_negotiable":true,)"
            R"("max_discount_pct":12.5,"is_package":true,"updated_at":"2026-01-02T10:00:00"}]})");
        // Goes first to put down values that the second answer does not mention. The return value
        // is the number of products written.
        QCOMPARE(QCoro::waitFor(rig.cloud().api().incrementalPullProducts(QStringLiteral("2026-01-01"))), 1);
        // Leaves out the negotiable flag, the discount limit, the package flag and updated_at.
        // Name and price are replaced, 1000 by 2000, while a limit of 12.5 and the other omitted
        // values stay. The availability given as the text "1" is stored as 1.
        rig.answer(QStringLiteral("/products"),
            R"({"products":[{"id":"A","name":"Baru","category_id":1,"price":2000,"is_available":"1"}]})");
        const ProductPull pull = runProductPull(rig);
        QVERIFY2(pull.ok, qPrintable(pull.error));
        QCOMPARE(rig.rows("SELECT name, price, isAvailable, isPriceNegotiable, maxDiscountPct, isPackage, updatedAt, "
                          "sync_status, synced FROM products"),
            QStringList { "Baru|2000.0|1|1|12.5|1|2026-01-02T10:00:00|synced|1" });
    }

    void productsWithTheirGroupsRecipesAndCategories()
    {
        PullRig rig;
        // The local state before the download: one known raw material, a pending product P with
        // its own group link, and an unsynced transaction that uses 3 of A and 2 of B, neither of
        // which is stored yet.
        rig.exec("INSERT INTO raw_materials (id, name, unit, createdAt) VALUES ('m1', 'Gula', 'g', 'x');"
                 "INSERT INTO products (id, categoryId, name, price, stock, createdAt, sync_status) "
                 "VALUES ('P', 'c', 'Lokal', 1, 4, 'x', 'pending');"
                 "INSERT INTO product_extra_groups (id, productId, extraGroupId) VALUES ('P_old', 'P', 'old');"
                 "INSERT INTO transactions (id, orderId, createdAt, status, synced, items) VALUES "
                 R"(('h', 'o', 'x', 'unpaid', 0, '[{"productId":"A","quantity":3},{"productId":"B","quantity":2}]'))");
        const QByteArray group = R"({"id":9,"name":"Gula","items":[{"id":91,"name":"Extra","price":"500"}]})";
        // Has the same group id 9 as the group above but another name and option, to show which
        // copy is kept when two products send the same group.
        const QByteArray otherItems = R"({"id":9,"name":"Lain","items":[{"id":92,"name":"Kedua"}]})";
        rig.answer(QStringLiteral("/products"),
            R"({"categories":[{"id":5,"sync_id":"cat-5","name":"Kopi"}],"products":[)"
            R"({"id":"A","name":"A","category_id":5,"stock":10,"tracking_mode":"product","photo_path":"/sdcard/a.png",)"
            R"("extra_groups":[)"
                + group
                + R"(],"recipe":[{"raw_material_id":"m1","quantity_used":2},{"raw_material_id":"nope","quantity_used":1}]},)"
                  R"({"id":"B","name":"B","category_id":7,"stock":10,"tracking_mode":"recipe","extra_groups":[)"
                + otherItems
                + R"(]},)"
                  R"({"id":"P","name":"Server","category_id":5,"stock":99,"extra_groups":[)"
                + group + R"(]}],"billing_units":[{"id":4,"sync_id":"ps-2","name":"PS 2"}]})");
        // Stock is the server's figure less unsynced sales, but only where the product itself is
        // tracked: A ends at 10 - 3 = 7, while B is tracked by recipe and stays at 10. P is
        // pending, so the server's 99 does not replace its 4.
        const ProductPull pull = runProductPull(rig);
        QVERIFY2(pull.ok, qPrintable(pull.error));
        // The row is stored under its sync_id, and products that name category 5 are pointed to
        // "cat-5". Category 7 is not in the answer, so B keeps the 7 as sent. Billing unit 4 is
        // stored as "ps-2" in the same way.
        QCOMPARE(rig.rows("SELECT id, name FROM categories"), QStringList { "cat-5|Kopi" });
        // The pending product keeps its row and links; a server photo that is no address is dropped.
        QCOMPARE(rig.rows("SELECT id, name, categoryId, stock, photoPath, sync_status FROM products ORDER BY id"),
            (QStringList { "A|A|cat-5|7|<null>|synced", "B|B|7|10|<null>|synced", "P|Lokal|c|4|<null>|pending" }));
        // A link's id joins product and group, so A with group 9 gives "A_9". There is no "P_9",
        // because the links of a pending product are left alone.
        QCOMPARE(rig.rows("SELECT id FROM product_extra_groups ORDER BY id"), (QStringList { "A_9", "B_9", "P_old" }));
        // A shared group is written once, with the first product's options.
        QCOMPARE(rig.rows("SELECT name FROM extra_groups"), QStringList { "Gula" });
        // Option 92 came only with B's copy of group 9 and is not stored.
        QCOMPARE(rig.rows("SELECT id FROM extras"), QStringList { "91" });
        // The recipe line for "nope" is left out, as no such raw material exists locally; the rest
        // of the recipe is kept.
        QCOMPARE(rig.rows("SELECT id FROM product_raw_materials"), QStringList { "A_m1" });
        QCOMPARE(rig.rows("SELECT id, name FROM billing_units"), QStringList { "ps-2|PS 2" });
    }

    void failuresReachTheCaller_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        const QByteArray longBody(300, 'x');
        // Of the 300 characters in the body only the first 200 go into the error text.
        QTest::newRow("server error") << 500 << longBody << QStringLiteral("HTTP 500 — ") + QString(200, u'x');
        QTest::newRow("short body") << 404 << QByteArray("not here") << QStringLiteral("HTTP 404 — not here");
        // The request itself succeeds here, and it is the content that ends the download: a rate
        // that is not a number raises an error instead of being stored as 0.
        QTest::newRow("bad hourly rate") << 200
                                         << QByteArray(R"({"products":[{"id":"A","name":"A","hourly_rate":"mahal"}]})")
                                         << QStringLiteral("hourly_rate is not a number");
    }
    void failuresReachTheCaller()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        PullRig rig;
        rig.answer(QStringLiteral("/products"), body, status);
        const ProductPull pull = runProductPull(rig);
        QVERIFY(!pull.ok);
        QCOMPARE(pull.error, error);
        // The bad rate is found before its product is stored, so the table stays empty in that
        // case as well.
        QCOMPARE(rig.rows("SELECT COUNT(*) FROM products"), QStringList { "0" });
    }

    void productFailingPartWayEndsTheDownload()
    {
        PullRig rig;
        // The trigger makes the database refuse option 666, the last one of product B. That gives
        // a failure in the middle of a product, after option 81 of the same group.
        rig.exec("INSERT INTO raw_materials (id, name, unit, createdAt) VALUES ('m1', 'Gula', 'g', 'x');"
                 "CREATE TRIGGER refuse_option BEFORE INSERT ON extras WHEN NEW.id = '666' "
                 "BEGIN SELECT RAISE(ABORT, 'opsi ditolak'); END;");
        // A comes before the failure and C after it, so the tables show both what is kept and
        // where the download stops.
        rig.answer(QStringLiteral("/products"),
            R"({"categories":[{"id":5,"name":"Kopi"}],"products":[)"
            R"({"id":"A","name":"A","category_id":5,"recipe":[{"raw_material_id":"m1","quantity_used":1},)"
            R"({"raw_material_id":"nope","quantity_used":1}],"extra_groups":[{"id":7,"items":[{"id":71}]}]},)"
            R"({"id":"B","name":"B","category_id":5,"recipe":[{"raw_material_id":"m1","quantity_used":1}],)"
            R"("extra_groups":[{"id":8,"items":[{"id":81},{"id":666}]}]},)"
            R"({"id":"C","name":"C","category_id":5}]})");
        LogCapture log;
        const ProductPull pull = runProductPull(rig);
        QVERIFY(!pull.ok);
        // The text raised by the trigger has to reach the caller, as it is the only hint of what
        // was refused.
        QVERIFY2(pull.error.contains(QStringLiteral("opsi ditolak")), qPrintable(pull.error));
        // What came before B stays; nothing of B, and nothing after it.
        QCOMPARE(rig.rows("SELECT id FROM categories"), QStringList { "5" });
        QCOMPARE(rig.rows("SELECT id FROM products"), QStringList { "A" });
        QCOMPARE(rig.rows("SELECT id FROM product_raw_materials"), QStringList { "A_m1" });
        QCOMPARE(rig.rows("SELECT id FROM product_extra_groups"), QStringList { "A_7" });
        QCOMPARE(rig.rows("SELECT id FROM extra_groups"), QStringList { "7" });
        QCOMPARE(rig.rows("SELECT id FROM extras"), QStringList { "71" });
        // An unknown raw material is only logged and skipped. It does not end the download the way
        // the refused option does.
        QCOMPARE(log.count(QStringLiteral("lewati resep nope produk A")), 1);
    }

    void promoKeysAndKeptAutomaticFlag()
    {
        PullRig rig;
        // The stored promo is inactive and automatic, the reverse of what a new promo gets, so the
        // result shows which of the two flags is kept.
        rig.exec("INSERT INTO promos (id, name, type, value, isActive, isAutomatic, createdAt) "
                 "VALUES ('1', 'Lama', 'percent', 5, 0, 1, 'x')");
        // Each entry tries other keys for the minimum: minOrder 10 wins over min_order 99,
        // min_transaction 25000 wins over min_order 1, and min_order 7 counts when it stands
        // alone. Start dates are read in both spellings.
        rig.answer(QStringLiteral("/promos"),
            R"({"promos":[{"id":1,"name":"Otomatis","minOrder":10,"min_order":99,"startDate":"2026-01-01",)"
            R"("created_at":"2025-12-01"},)"
            R"({"id":2,"name":"Transaksi","min_transaction":"25000","min_order":1,"start_date":"2026-02-01",)"
            R"("end_date":"2026-03-01","productIds":["a","b"]},)"
            R"({"id":3,"min_order":7}]})");
        QVERIFY(QCoro::waitFor(rig.cloud().api().syncPromos()));
        // Promo 1 becomes active again but stays automatic, although the answer mentions neither
        // flag. Promos 2 and 3 come without a creation time; comparing the column with 'x' shows
        // that some other value was filled in, without tying the test to it.
        QCOMPARE(rig.rows("SELECT id, name, minOrder, isActive, isAutomatic, startDate, endDate, scope, productId, "
                          "createdAt = 'x' FROM promos ORDER BY id"),
            (QStringList { "1|Otomatis|10.0|1|1|2026-01-01|<null>|per_transaksi|<null>|0",
                R"(2|Transaksi|25000.0|1|0|2026-02-01|2026-03-01|per_transaksi|["a","b"]|0)",
                "3||7.0|1|0|<null>|<null>|per_transaksi|<null>|0" }));
        QCOMPARE(rig.rows("SELECT createdAt FROM promos WHERE id = '1'"), QStringList { "2025-12-01" });

        // An error status is reported as false here, not thrown as in the product download.
        rig.answer(QStringLiteral("/promos"), "{}", 500);
        QVERIFY(!QCoro::waitFor(rig.cloud().api().syncPromos()));
    }

    void rawMaterialStockLosesWhatPendingSalesUse()
    {
        PullRig rig;
        // A completed but unsynced sale of 2 R uses 2 * 0.75 = 1.5 of m1 through the recipe. The
        // server's stock of 5 does not know of it yet, so 5 - 1.5 = 3.5 has to be stored.
        rig.exec("INSERT INTO raw_materials (id, name, unit, sku, isTrackingActive, createdAt, sync_status) "
                 "VALUES ('m1', 'Gula', 'g', 'GL-1', 0, 'x', 'pending');"
                 "INSERT INTO products (id, categoryId, name, price, trackingMode, createdAt) "
                 "VALUES ('R', 'c', 'Teh', 1, 'recipe', 'x');"
                 "INSERT INTO product_raw_materials (id, productId, rawMaterialId, quantityUsed, unit) "
                 "VALUES ('R_m1', 'R', 'm1', 0.75, 'g');"
                 "INSERT INTO transactions (id, orderId, createdAt, status, synced, items) VALUES "
                 R"(('c', 'o', 'x', 'completed', 0, '[{"productId":"R","quantity":2}]'))");
        rig.answer(QStringLiteral("/stock/raw-materials"),
            R"({"raw_materials":[{"id":"m1","name":"Gula Pasir","stock":"5","cost_price":12},{"id":"m2"}]})");
        QVERIFY(QCoro::waitFor(rig.cloud().api().syncRawMaterials()));
        // The sku and the switched-off tracking flag survive, but the unit falls back to "pcs"
        // because the answer has none. Unlike a pending product, a pending raw material is
        // overwritten and marked synced. For m2, sent with only an id, the row shows the
        // fallbacks.
        QCOMPARE(rig.rows("SELECT id, name, unit, stock, cost, costPrice, sku, isTrackingActive, sync_status "
                          "FROM raw_materials ORDER BY id"),
            (QStringList { "m1|Gula Pasir|pcs|3.5|12.0|12.0|GL-1|0|synced", "m2||pcs|0.0|0.0|0.0|<null>|1|synced" }));

        // A failed download must leave the stock as it was, and must not subtract the pending sale
        // a second time.
        rig.answer(QStringLiteral("/stock/raw-materials"), "gagal", 503);
        QVERIFY(!QCoro::waitFor(rig.cloud().api().syncRawMaterials()));
        QCOMPARE(rig.rows("SELECT stock FROM raw_materials WHERE id = 'm1'"), QStringList { "3.5" });
    }
};

QIV_TEST_CLASS(TestCatalogueFullPull)
#include "tst_catalogue_full_pull.moc"
