#include "cloud/api_sync_service.h"
#include "store/sales/pending_deductions.h"
#include "store/sql/database.h"
#include "support/log_capture.h"
#include "support/pull_rig.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// The extra text is pasted in just before the closing brace, so it has to begin with its own
// comma. Price 1000 and stock 10 are the figures the expected rows start from.
QByteArray productJson(const QByteArray &id, const QByteArray &extra = {})
{
    return R"({"id":")" + id + R"(","name":"Produk )" + id + R"(","category_id":1,"price":1000,"stock":10)" + extra
        + "}";
}

// The tail lands after the closed products array, as a sibling key, and needs a leading comma too.
// With no products the answer still carries an empty array, not a missing key.
QByteArray productsAnswer(const QList<QByteArray> &products, const QByteArray &tail = {})
{
    QByteArray list;
    for (const QByteArray &product : products)
        list += (list.isEmpty() ? "" : ",") + product;
    return R"({"products":[)" + list + "]" + tail + "}";
}

} // namespace

// A slot builds its own PullRig, so no rows, answers or request counts pass from one test to the
// next. Qt Test finds the data of a slot by the _data suffix, so the two have to be renamed
// together.
class TestCataloguePulls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Sales h and c take 2 and 1 from the cloud's 10, which leaves 7. A product tracked by recipe
    // keeps the 10, because its sales use up raw materials and not the product's own stock.
    void productStockLosesWhatHeldSalesHold_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<QString>("stock");
        QTest::newRow("tracked by product") << QByteArray("product") << "7";
        QTest::newRow("tracked by recipe") << QByteArray("recipe") << "10";
    }
    void productStockLosesWhatHeldSalesHold()
    {
        QFETCH(QByteArray, mode);
        QFETCH(QString, stock);
        PullRig rig;
        // Only h and c may count: unpaid or completed, and not yet synced. The cloud has already
        // taken off u, and v was voided; counting either would remove 5 more and show up at once
        // in the result.
        rig.exec(R"(INSERT INTO transactions (id, orderId, createdAt, status, synced, items) VALUES )"
                 R"(('h', 'o', 'x', 'unpaid', 0, '[{"productId":"A","quantity":2}]'),)"
                 R"(('c', 'o', 'x', 'completed', 0, '[{"productId":"A","quantity":1}]'),)"
                 R"(('u', 'o', 'x', 'completed', 1, '[{"productId":"A","quantity":5}]'),)"
                 R"(('v', 'o', 'x', 'voided', 0, '[{"productId":"A","quantity":5}]'))");
        rig.answer(
            QStringLiteral("/products"), productsAnswer({ productJson("A", ",\"tracking_mode\":\"" + mode + "\"") }));
        QCOMPARE(QCoro::waitFor(rig.cloud().api().incrementalPullProducts(QStringLiteral("2026-01-01"))), 1);
        // The answer says nothing about availability, and the pull stores that as 0.
        QCOMPARE(rig.rows("SELECT stock, trackingMode, isAvailable, sync_status FROM products"),
            QStringList { stock + "|" + QString::fromLatin1(mode) + "|0|synced" });
    }

    void fullListDeletesWhatTheCloudDropped()
    {
        PullRig rig;
        // A and B are synced, so the cloud is known to have had them. P is pending, so its absence
        // from the answer proves nothing.
        rig.exec("INSERT INTO products (id, categoryId, name, price, createdAt, sync_status) VALUES "
                 "('A', 'c', 'A', 1, 'x', 'synced'), ('B', 'c', 'B', 1, 'x', 'synced'), "
                 "('P', 'c', 'P', 1, 'x', 'pending')");
        rig.answer(QStringLiteral("/products"), productsAnswer({ productJson("A") }));
        // With a date the answer holds what changed since then. B missing from it means unchanged,
        // not deleted, so all three rows stay.
        QCOMPARE(QCoro::waitFor(rig.cloud().api().incrementalPullProducts(QStringLiteral("2026-01-01"))), 1);
        QCOMPARE(rig.rows("SELECT id FROM products ORDER BY id"), (QStringList { "A", "B", "P" }));
        // Without a date the same answer is the whole list, and B, synced but no longer listed, is
        // deleted. P stays because it still waits for its upload.
        QCOMPARE(QCoro::waitFor(rig.cloud().api().incrementalPullProducts()), 1);
        QCOMPARE(rig.rows("SELECT id FROM products ORDER BY id"), (QStringList { "A", "P" }));
    }

    // Updating a row that others point at must not take the pointing rows along, as removing and
    // inserting it again could do. Both ends of the recipe link are pulled here, first the raw
    // material, then the product.
    void pulledRowsKeepTheRecipesPointingAtThem()
    {
        PullRig rig;
        rig.exec("INSERT INTO raw_materials (id, name, unit, createdAt, sync_status, sync_id) "
                 "VALUES ('m1', 'Gula', 'g', 'x', 'synced', 'm1');"
                 "INSERT INTO products (id, categoryId, name, price, createdAt, sync_status) "
                 "VALUES ('A', 'c', 'A', 1, 'x', 'synced');"
                 "INSERT INTO product_raw_materials (id, productId, rawMaterialId, quantityUsed, unit) "
                 "VALUES ('A_m1', 'A', 'm1', 2, 'g')");
        rig.answer(
            QStringLiteral("/stock/raw-materials"), R"({"raw_materials":[{"id":"m1","name":"Gula","stock":50}]})");
        // This product has no recipe key. An absent key leaves the stored recipe as it is, unlike
        // a list that is sent, which replaces the parts.
        rig.answer(QStringLiteral("/products"), productsAnswer({ productJson("A") }));
        QCOMPARE(QCoro::waitFor(rig.cloud().api().incrementalPullRawMaterials()), 1);
        QCOMPARE(QCoro::waitFor(rig.cloud().api().incrementalPullProducts(QStringLiteral("2026-01-01"))), 1);
        QCOMPARE(rig.rows("SELECT id FROM product_raw_materials"), QStringList { "A_m1" });
        QCOMPARE(rig.rows("SELECT stock FROM raw_materials"), QStringList { "50.0" });
    }

    void productPartsAreReplaced()
    {
        PullRig rig;
        // The link A_old is there before product A is, and has to go when A arrives with its own
        // extra_groups list. B is stored up front so that A's bundle can refer to it.
        rig.exec("INSERT INTO raw_materials (id, name, unit, createdAt) VALUES ('m1', 'Gula', 'g', 'x');"
                 "INSERT INTO products (id, categoryId, name, price, createdAt, sync_status) "
                 "VALUES ('B', 'c', 'B', 1, 'x', 'synced');"
                 "INSERT INTO product_extra_groups (id, productId, extraGroupId) VALUES ('A_old', 'A', 'old')");
        // Numbers arrive in mixed shapes: quantities and prices as text, flags as true or 1, a
        // duration with a fraction. Material "missing" and product B2 exist nowhere, so those two
        // parts are left out while the rest of A is kept.
        rig.answer(QStringLiteral("/products"),
            productsAnswer({ productJson("B"),
                productJson("A",
                    R"(,"is_package":true,"is_billing":1,"hourly_rate":25000,"default_duration_minutes":90.7,)"
                    R"("max_discount_pct":12.5,"recipe":[{"raw_material_id":"m1","quantity_used":"0.25"},)"
                    R"({"raw_material_id":"missing","quantity_used":1}],)"
                    R"("bundle_items":[{"product_id":"B","quantity":2},{"product_id":"B2"}],)"
                    R"("extra_groups":[{"id":9,"name":"Gula","items":[{"id":91,"name":"Extra","price":"500",)"
                    R"("stock_mode":"recipe","raw_materials":[{"raw_material_id":"m1","quantity_used":3}]}]}])"),
                productJson("C", R"(,"hourly_rate":"mahal")") }));
        // The count is 3 although two products are stored: C is in the answer and is counted even
        // though its hourly_rate is a word.
        QCOMPARE(QCoro::waitFor(rig.cloud().api().incrementalPullProducts(QStringLiteral("2026-01-01"))), 3);
        // C cannot be read and is skipped alone.
        QCOMPARE(rig.rows("SELECT id, isPackage, isBilling, hourlyRate, defaultDurationMinutes, maxDiscountPct "
                          "FROM products ORDER BY id"),
            (QStringList { "A|1|1|25000.0|90|12.5", "B|0|0|<null>|<null>|<null>" }));
        // Part ids are built from the ids on both sides, here A and m1. The same link therefore
        // gets the same id at the next pull.
        QCOMPARE(rig.rows("SELECT id, rawMaterialId, quantityUsed FROM product_raw_materials"),
            QStringList { "A_m1|m1|0.25" });
        // The B2 item is absent, and B keeps sort order 0, its place in the list.
        QCOMPARE(rig.rows("SELECT id, componentProductId, quantity, sortOrder FROM product_package_items"),
            QStringList { "A_pkg_B|B|2.0|0" });
        QCOMPARE(rig.rows("SELECT id, extraGroupId FROM product_extra_groups"), QStringList { "A_9|9" });
        QCOMPARE(rig.rows("SELECT id, groupId, price, stockMode FROM extras"), QStringList { "91|9|500.0|recipe" });
        // The answer names no unit for the option's material, so pcs is stored, not the g that the
        // raw material itself uses.
        QCOMPARE(rig.rows("SELECT id, extraId, rawMaterialId, quantityUsed, unit FROM extra_raw_materials"),
            QStringList { "exrm_91_m1|91|m1|3.0|pcs" });
    }

    // A whole number past what a double holds exactly is unreadable, never
    // wrapped: a sort order reads as none, and a billing duration makes its
    // product unreadable as any wrong strict field does.
    void wholeNumbersOutOfRangeAreUnreadable()
    {
        // 1e19 lies above the largest signed 64-bit number, about 9.22e18, and
        // 18446744073709551615 is 2^64 - 1, which would turn into -1 if wrapped.
        PullRig rig;
        rig.answer(QStringLiteral("/products"),
            productsAnswer({ productJson("D", R"(,"sort_order":1e19)"),
                productJson("E", R"(,"is_billing":1,"default_duration_minutes":1e19)"),
                productJson("F", R"(,"sort_order":-1e19,"is_billing":1,"default_duration_minutes":45)"),
                productJson("G", R"(,"sort_order":18446744073709551615)") }));
        QCoro::waitFor(rig.cloud().api().incrementalPullProducts(QStringLiteral("2026-01-01")));
        // D, F and G are stored with sort order 0 in place of the unreadable one, and F still gets
        // its duration of 45. E is missing altogether because its duration is the field that could
        // not be read.
        QCOMPARE(rig.rows("SELECT id, sortOrder, defaultDurationMinutes FROM products ORDER BY id"),
            (QStringList { "D|0|<null>", "F|0|45", "G|0|<null>" }));
    }

    void productFailingPartWayIsSkippedWhole()
    {
        PullRig rig;
        // The trigger makes the database itself refuse option 666. That brings on a failure in the
        // middle of a product, after earlier rows of it have been written, which no malformed
        // answer field would do.
        rig.exec("INSERT INTO raw_materials (id, name, unit, createdAt) VALUES ('m1', 'Gula', 'g', 'x');"
                 "CREATE TRIGGER refuse_option BEFORE INSERT ON extras WHEN NEW.id = '666' "
                 "BEGIN SELECT RAISE(ABORT, 'opsi ditolak'); END;");
        const QByteArray recipe = R"(,"recipe":[{"raw_material_id":"m1","quantity_used":1})";
        // B fails on its second option, when its row, recipe, group 8 and option 81 are already
        // in. A before it and C after it share group 7 and option 71, so the undoing of B must
        // neither take A's rows along nor stop the walk before C.
        rig.answer(QStringLiteral("/products"),
            productsAnswer({ productJson("A",
                                 recipe
                                     + R"(,{"raw_material_id":"nope","quantity_used":1}],)"
                                       R"("extra_groups":[{"id":7,"items":[{"id":71}]}])"),
                productJson("B", recipe + R"(],"extra_groups":[{"id":8,"items":[{"id":81},{"id":666}]}])"),
                productJson("C", recipe + R"(],"extra_groups":[{"id":7,"items":[{"id":71}]}])") }));
        // The capture has to exist before the pull, or the skip messages checked below would be
        // missed.
        LogCapture log;
        QCOMPARE(QCoro::waitFor(rig.cloud().api().incrementalPullProducts(QStringLiteral("2026-01-01"))), 3);
        // Nothing of B stays: not its row, recipe, group, options or links.
        QCOMPARE(rig.rows("SELECT id FROM products ORDER BY id"), (QStringList { "A", "C" }));
        // A's recipe also named the material "nope". That one row is skipped and A_m1 stays,
        // whereas a refused database write costs B everything.
        QCOMPARE(rig.rows("SELECT id FROM product_raw_materials ORDER BY id"), (QStringList { "A_m1", "C_m1" }));
        QCOMPARE(rig.rows("SELECT id FROM product_extra_groups ORDER BY id"), (QStringList { "A_7", "C_7" }));
        // Group 8 came in with B alone and goes with it.
        QCOMPARE(rig.rows("SELECT id FROM extra_groups"), QStringList { "7" });
        QCOMPARE(rig.rows("SELECT id FROM extras"), QStringList { "71" });
        // The skip message names the product, and the trigger's own text is logged too, so the
        // cause can be found from the log.
        QCOMPARE(log.count(QStringLiteral("lewati produk B — ")), 1);
        QVERIFY(log.contains(QStringLiteral("opsi ditolak")));
        // Written twice when B failed, A's skipped recipe row is still told once.
        QCOMPARE(log.count(QStringLiteral("lewati resep nope produk A")), 1);
    }

    // An absent key says nothing about billing units and the local ones stay. An empty list says
    // there are none and clears them. A filled list replaces them, and the row id is taken from
    // sync_id, ps-2, ahead of the numeric id 4.
    void billingUnitsOnlyWhenListed_data()
    {
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<QStringList>("units");
        QTest::newRow("key absent") << QByteArray() << QStringList { "u1|Meja Biliar" };
        QTest::newRow("empty list") << QByteArray(R"(,"billing_units":[])") << QStringList {};
        QTest::newRow("listed") << QByteArray(R"(,"billing_units":[{"id":4,"sync_id":"ps-2","name":"PS 2"}])")
                                << QStringList { "ps-2|PS 2" };
    }
    void billingUnitsOnlyWhenListed()
    {
        QFETCH(QByteArray, tail);
        QFETCH(QStringList, units);
        PullRig rig;
        rig.exec("INSERT INTO billing_units (id, name) VALUES ('u1', 'Meja Biliar')");
        rig.answer(QStringLiteral("/products"), productsAnswer({}, tail));
        // The result counts products, so it is 0 even when billing units were cleared or written.
        QCOMPARE(QCoro::waitFor(rig.cloud().api().incrementalPullProducts(QStringLiteral("2026-01-01"))), 0);
        QCOMPARE(rig.rows("SELECT id, name FROM billing_units"), units);
    }

    void rawMaterialMadeHereWaitsForItsUpload()
    {
        PullRig rig;
        // Both rows are pending and both ids are in the answer; what differs is sync_id. Without
        // one, rm1 has not been matched to a cloud row yet, so the equal id is no proof that they
        // are the same material.
        rig.exec("INSERT INTO raw_materials (id, name, unit, createdAt, sync_status, sync_id) VALUES "
                 "('rm1', 'Lokal', 'g', 'x', 'pending', NULL), ('rm2', 'Lama', 'g', 'x', 'pending', 'rm2')");
        rig.answer(QStringLiteral("/stock/raw-materials"),
            R"({"raw_materials":[{"id":"rm1","name":"Server"},{"id":"rm2","name":"Server"},{"id":""}]})");
        // Only rm2 counts: rm1 is left alone and the entry with an empty id is passed over.
        QCOMPARE(QCoro::waitFor(rig.cloud().api().incrementalPullRawMaterials()), 1);
        QCOMPARE(rig.rows("SELECT id, name, sync_status FROM raw_materials ORDER BY id"),
            (QStringList { "rm1|Lokal|pending", "rm2|Server|synced" }));
    }

    // The cloud answers its whole list each cycle. The same answer again
    // (without creation times, as the cloud sends them) writes nothing: the
    // file keeps its change mark, which is what the screens reload on. What
    // changed is written and counted alone: a held sale's use, a new stock.
    void steadyRawMaterialListWritesNothing()
    {
        PullRig rig;
        const QByteArray list = R"({"id":"kopi","name":"Kopi","unit":"kg","stock":5,"cost_price":180000},)"
                                R"({"id":"teh","name":"Teh","unit":"kg","stock":2,"cost_price":90000},)"
                                R"({"id":"gula","name":"Gula","unit":"kg","stock":10,"cost_price":16000})";
        rig.answer(QStringLiteral("/stock/raw-materials"), R"({"raw_materials":[)" + list + "]}");
        // All three are new to this database, so all three are written.
        QCOMPARE(QCoro::waitFor(rig.cloud().api().incrementalPullRawMaterials()), 3);
        // The held sale of two T uses 2 × 0.5 = 1 kg of teh. The cloud's list is unchanged, yet
        // the stock to store for teh is now 2 - 1 = 1.
        rig.exec(R"(INSERT INTO products (id, categoryId, name, price, createdAt, trackingMode) )"
                 R"(VALUES ('T', 'c', 'Es Teh', 8000, 'x', 'recipe');)"
                 R"(INSERT INTO product_raw_materials (id, productId, rawMaterialId, quantityUsed, unit) )"
                 R"(VALUES ('T_teh', 'T', 'teh', 0.5, 'kg');)"
                 R"(INSERT INTO transactions (id, orderId, createdAt, status, synced, items) VALUES )"
                 R"(('h', 'o', 'x', 'unpaid', 0, '[{"productId":"T","quantity":2}]'))");
        LogCapture logs;
        QCOMPARE(QCoro::waitFor(rig.cloud().api().incrementalPullRawMaterials()), 1);
        QCOMPARE(logs.count("[API] incrementalPullRawMaterials: 1 bahan baku updated"), 1);
        // createdAt is read as well, so that the later comparison also catches a pull that stamps
        // a fresh creation time on unchanged rows. Sorted by id, teh comes third, at index 2.
        const QStringList held = rig.rows("SELECT id, stock, createdAt FROM raw_materials ORDER BY id");
        QCOMPARE(held.at(2).section(u'|', 0, 1), QStringLiteral("teh|1.0"));

        // The mark is taken after the last write of the setup, since any write between here and
        // the pull would change it for the wrong reason.
        const std::optional<sql::Database::ChangeMark> before = rig.db().changeMark();
        QVERIFY(before);
        logs.clear();
        // The stock must be compared after the held sale is taken off. Comparing the stored 1 with
        // the cloud's raw 2 would find a difference each cycle and write the row again.
        QCOMPARE(QCoro::waitFor(rig.cloud().api().incrementalPullRawMaterials()), 0);
        QVERIFY(rig.db().changeMark() == before);
        QCOMPARE(rig.rows("SELECT id, stock, createdAt FROM raw_materials ORDER BY id"), held);
        QCOMPARE(logs.count("bahan baku updated"), 0);

        // QByteArray::replace changes the array in place, hence the copy of the const list. The
        // pattern fits the teh entry alone, and its new stock of 1.5 less the held 1 gives 0.5.
        rig.answer(QStringLiteral("/stock/raw-materials"),
            R"({"raw_materials":[)" + QByteArray(list).replace(R"("stock":2,)", R"("stock":1.5,)") + "]}");
        QCOMPARE(QCoro::waitFor(rig.cloud().api().incrementalPullRawMaterials()), 1);
        QCOMPARE(rig.rows("SELECT stock FROM raw_materials WHERE id = 'teh'"), QStringList { "0.5" });
    }

    void promoAndCategoryRows()
    {
        PullRig rig;
        // The promo sends neither type nor scope, so percent and per_transaksi are filled in. Its
        // list of product ids is stored as JSON text in the one productId column.
        rig.answer(QStringLiteral("/promos"),
            R"({"promos":[{"id":3,"name":"Diskon","min_order":25000,"isActive":true,"productIds":["a","b"]}]})");
        // Categories are read from the /products answer, here one without a products key. The
        // second entry has no id and no name: its sync_id becomes the id and the name is stored
        // empty.
        rig.answer(QStringLiteral("/products"), R"({"categories":[{"id":5,"name":"Kopi"},{"sync_id":"cat-x"}]})");
        QCOMPARE(QCoro::waitFor(rig.cloud().api().incrementalPullPromos(std::nullopt)), 1);
        QCOMPARE(QCoro::waitFor(rig.cloud().api().incrementalPullCategories(std::nullopt)), 2);
        QCOMPARE(rig.rows("SELECT id, type, minOrder, isActive, scope, productId FROM promos"),
            QStringList { R"(3|percent|25000.0|1|per_transaksi|["a","b"])" });
        QCOMPARE(rig.rows("SELECT id, name FROM categories ORDER BY id"), (QStringList { "5|Kopi", "cat-x|" }));
    }

    void photoDownloadsAreCappedPerCycle()
    {
        PullRig rig;
        QList<QByteArray> products;
        // The photo addresses point at the rig's own server, which lets the test count the
        // downloads.
        for (int index = 0; index < 8; ++index)
            products.append(productJson("P" + QByteArray::number(index),
                ",\"photo_path\":\"" + rig.server().url(QStringLiteral("/img/p%1.png").arg(index)).toLatin1() + "\""));
        rig.answer(QStringLiteral("/products"), productsAnswer(products));
        QCOMPARE(QCoro::waitFor(rig.cloud().api().incrementalPullProducts(QStringLiteral("2026-01-01"))), 8);
        // Eight photos are wanted and five requested. The cap limits downloads only: all eight
        // products are stored in the same cycle.
        QCOMPARE(rig.server().requestCount("GET", "/img/*"), 5);
        // Not downloaded (or failed): the address stays, so a later cycle tries again.
        QCOMPARE(rig.rows("SELECT COUNT(*) FROM products WHERE photoPath LIKE 'http%'"), QStringList { "8" });
    }

    void productMadePendingDuringAPhotoKeepsItsRow()
    {
        PullRig rig;
        rig.exec("INSERT INTO products (id, categoryId, name, price, createdAt, sync_status) "
                 "VALUES ('B', 'c', 'Lokal', 1, 'x', 'synced')");
        // B is read before A's photo is fetched, and edited on the till while it comes.
        QObject::connect(&rig.server(), &StandInCloud::requestReceived, &rig.server(), [&rig] {
            // The request for /products raises the signal as well, so the edit waits until an
            // image request has been counted.
            if (rig.server().requestCount("GET", "/img/*") > 0)
                rig.exec("UPDATE products SET sync_status = 'pending' WHERE id = 'B'");
        });
        rig.answer(QStringLiteral("/products"),
            productsAnswer({ productJson("B"),
                productJson(
                    "A", ",\"photo_path\":\"" + rig.server().url(QStringLiteral("/img/a.png")).toLatin1() + "\"") }));
        QCOMPARE(QCoro::waitFor(rig.cloud().api().incrementalPullProducts(QStringLiteral("2026-01-01"))), 2);
        // A pull that relied on the state read at its start would overwrite Lokal with Produk B
        // and mark the row synced, and the till's edit would never be uploaded.
        QCOMPARE(rig.rows("SELECT id, name, sync_status FROM products ORDER BY id"),
            (QStringList { "A|Produk A|synced", "B|Lokal|pending" }));
    }

    void pendingDeductions()
    {
        PullRig rig;
        // The sales cover the odd cases: a line with quantity 0, a line without a product id, and
        // t3, whose status partial is neither held nor completed and whose 9 Q must not count.
        rig.exec(
            R"(INSERT INTO products (id, categoryId, name, price, createdAt, trackingMode) VALUES )"
            R"(('R', 'c', 'R', 1, 'x', 'recipe'), ('Q', 'c', 'Q', 1, 'x', 'product');)"
            R"(INSERT INTO raw_materials (id, name, unit, createdAt) VALUES ('M', 'M', 'g', 'x');)"
            R"(INSERT INTO product_raw_materials (id, productId, rawMaterialId, quantityUsed, unit) )"
            R"(VALUES ('r1', 'R', 'M', 0.25, 'g');)"
            R"(INSERT INTO extras (id, name, price, createdAt, stockMode) VALUES ('E', 'E', 0, 'x', 'recipe');)"
            R"(INSERT INTO extra_raw_materials (id, extraId, rawMaterialId, quantityUsed) VALUES ('x1', 'E', 'M', 1);)"
            R"(INSERT INTO transactions (id, orderId, createdAt, status, synced, items) VALUES )"
            R"(('t1', 'o', '1', 'unpaid', 0, '[{"productId":"R","quantity":2,"extras":[{"id":"E"}]}]'),)"
            R"(('t2', 'o', '2', 'completed', 0, '[{"productId":"Q","quantity":1,"extras":[{"id":"E"}]},)"
            R"({"productId":"Q","quantity":0,"extras":[{"id":"E"}]},{"quantity":3}]'),)"
            R"(('t3', 'o', '3', 'partial', 0, '[{"productId":"Q","quantity":9}]'))");
        const auto products = ApiSyncService::computePendingProductDeductions(rig.db());
        // R is listed although it is tracked by recipe. The tracking mode plays no part in this
        // sum; the pull applies it when it stores the stock.
        QCOMPARE(products.value(QStringLiteral("R")), 2.0);
        QCOMPARE(products.value(QStringLiteral("Q")), 1.0);
        // Exactly two entries: the line of 3 without a product id must not make one under an empty
        // key.
        QCOMPARE(products.size(), 2);
        const auto materials = ApiSyncService::computePendingRawMaterialDeductions(rig.db());
        // 2 × 0.25 from R's recipe, 2 × 1 and 1 × 1 from the option.
        QCOMPARE(materials.value(QStringLiteral("M")), 3.5);

        // Damaged items end the walk with what was summed before them: the
        // sales are walked oldest first, so t1's two R count and t3 is never read.
        rig.exec("UPDATE transactions SET items = 'rusak' WHERE id = 't2'");
        const auto partial = ApiSyncService::computePendingProductDeductions(rig.db());
        QCOMPARE(partial.value(QStringLiteral("R")), 2.0);
        QCOMPARE(partial.size(), 1);
    }

    // An id above 0 wins over the time, and an id of 0 or below falls back to the time if there is
    // one. The colons of the time have to be percent-encoded as %3A.
    void syncLogQuery_data()
    {
        QTest::addColumn<qint64>("afterId");
        QTest::addColumn<QString>("afterTime");
        QTest::addColumn<QString>("query");
        QTest::newRow("id 0 and a time") << qint64(0) << "2026-03-01T10:00:00"
                                         << "limit=200&after=2026-03-01T10%3A00%3A00";
        QTest::newRow("id 1 and a time") << qint64(1) << "2026-03-01T10:00:00"
                                         << "limit=200&after_id=1";
        QTest::newRow("neither") << qint64(-1) << QString() << "limit=200";
    }
    void syncLogQuery()
    {
        QFETCH(qint64, afterId);
        QFETCH(QString, afterTime);
        QFETCH(QString, query);
        PullRig rig;
        // A null last_id gives an empty lastId, and a missing has-more flag reads as false.
        // Neither makes the page a failed one.
        rig.answer(QStringLiteral("/sync/logs"), R"({"sync_logs":[{"sync_id":"a"}],"last_id":null})");
        const auto page = QCoro::waitFor(rig.cloud().api().pullSyncLogs(
            afterId, afterTime.isEmpty() ? std::nullopt : std::optional<QString>(afterTime)));
        QCOMPARE(rig.server().requests("GET", "/sync/logs").first().query, query);
        QCOMPARE(page.logs.size(), size_t(1));
        QVERIFY(!page.lastId);
        QVERIFY(!page.hasMore);
        QVERIFY(!page.failed);
    }

    void syncLogFailures()
    {
        PullRig rig;
        // The spy has to be connected before the first call, as it records nothing emitted
        // earlier.
        QSignalSpy expired(rig.cloud().api().events(), &ApiSyncEvents::sessionExpired);
        // A 401 does two things: the page comes back failed and empty, and sessionExpired is
        // emitted once.
        rig.answer(QStringLiteral("/sync/logs"), R"({"message":"Unauthenticated"})", 401);
        auto page = QCoro::waitFor(rig.cloud().api().pullSyncLogs(5, std::nullopt));
        QVERIFY(page.failed);
        QVERIFY(page.logs.empty());
        QCOMPARE(expired.count(), 1);
        // Entries that are plain numbers fail the whole page, so the caller can tell a broken
        // answer from a page with nothing new.
        rig.answer(QStringLiteral("/sync/logs"), R"({"sync_logs":[1,2]})");
        page = QCoro::waitFor(rig.cloud().api().pullSyncLogs(5, std::nullopt));
        QVERIFY(page.failed);
        QVERIFY(page.logs.empty());

        // Without a token the call fails before it reaches the network: the server still counts
        // the two requests made above.
        QCoro::waitFor(rig.cloud().api().clearToken());
        page = QCoro::waitFor(rig.cloud().api().pullSyncLogs(5, std::nullopt));
        QVERIFY(page.failed);
        QCOMPARE(rig.server().requestCount("GET", "/sync/logs"), 2);
    }
};

QIV_TEST_CLASS(TestCataloguePulls)
#include "tst_catalogue_pulls.moc"
