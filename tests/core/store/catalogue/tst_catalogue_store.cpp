/*
 * Saves, edits, reads and deletes products, categories and raw materials through the catalogue
 * stores, then checks the tables with raw SQL instead of trusting the stores' own reads. `init`
 * gives each test a fresh store with two raw materials that the product recipes refer to. Most
 * product tests start from `storeProduct` and change a few fields. The last test also goes through
 * the form rules, from the row that was read to the write that is saved.
 */
#include "services/catalogue/product_form_rules.h"
#include "store/catalogue/catalogue_store.h"
#include "store/catalogue/raw_material_store.h"
#include "store/database/local_database.h"
#include "support/query_rows.h"
#include "support/scratch_store.h"
#include "support/seed_sql.h"
#include "support/test_registry.h"

#include <QTest>

namespace {

// A full write with two recipe lines and a queued photo. `create` picks between inserting a new
// row and updating the one with this id, so tests reuse the same values for both.
ProductWrite storeProduct(const QString &id, bool create)
{
    ProductWrite write;
    write.id = id;
    write.create = create;
    write.name = QStringLiteral("Kopi");
    write.sku = QStringLiteral("K-1");
    write.price = 18000;
    write.costPrice = 3000;
    write.categoryId = QStringLiteral("c1");
    write.trackingMode = QStringLiteral("recipe");
    write.now = QStringLiteral("2026-03-01T09:30:00.000");
    // The second line has no unit on purpose; it is stored as `pcs`, as
    // productSaveWritesAllOrNothing checks.
    write.recipe = { RecipeLine { QStringLiteral("gula"), QStringLiteral("Gula"), 20, QStringLiteral("gr") },
        RecipeLine { QStringLiteral("susu"), QStringLiteral("Susu"), 10, QString() } };
    write.photoPath = QStringLiteral("/docs/prod_1.jpg");
    write.photo = QueuedPhoto { QStringLiteral("sqf_1"), QStringLiteral("/docs/prod_1.jpg"), write.now };
    return write;
}

} // namespace

class TestCatalogueStore : public QObject
{
    Q_OBJECT

private:
    ScratchStore m_store;

    LocalDatabase &database() { return *m_store.db(); }
    // Gives one string per row with the columns joined by `|`, which is the form of the expected
    // values below.
    QStringList rows(const QByteArray &query) { return queryRows(*database().database(), query); }

private Q_SLOTS:
    // Qt Test calls this before each test function, and before each data row, with `cleanup` after
    // it.
    void init()
    {
        m_store.open(QStringLiteral("catalogue"));
        // The names equal the lower-case ids, while `storeProduct` writes "Gula" and "Susu". That
        // difference shows which name a later read returns.
        for (const char *id : { "gula", "susu" }) {
            SeedSql::exec(database(),
                "INSERT INTO raw_materials (id, name, unit, stock, cost, createdAt) VALUES (?, ?, 'gr', 5, 1, ?)",
                { QString::fromLatin1(id), QString::fromLatin1(id), QStringLiteral("2026-01-01T00:00:00.000") });
        }
    }
    void cleanup() { m_store.close(); }

    void productSaveWritesAllOrNothing()
    {
        CatalogueStore store(database());
        // Every statement of the save in turn fails, however many the save
        // has: nothing is left behind.
        int failAt = 0;
        // With a save of N statements, `failAt` 0 to N-1 each break a different one and N lets the
        // save through. For example, with 4 statements the rounds 0 to 3 fail and round 4
        // completes.
        for (;; ++failAt) {
            // Stops a save that fails for some other reason from looping for ever.
            QVERIFY2(failAt < 100, "the save never completed");
            database().database()->failStatementAt(failAt);
            if (store.saveProduct(storeProduct(QStringLiteral("p_1"), true)))
                break;
            // Disarms the fault before the counting queries run, so that they cannot trip over it.
            database().database()->failStatementAt(-1);
            QCOMPARE(rows("SELECT count(*) FROM products"), QStringList { "0" });
            QCOMPARE(rows("SELECT count(*) FROM product_raw_materials"), QStringList { "0" });
            QCOMPARE(rows("SELECT count(*) FROM sync_queue_files"), QStringList { "0" });
        }
        // The fault set for the save that completed is still waiting: that
        // save ran exactly `failAt` statements, and each of them failed once.
        QVERIFY(database().database()->consumeInjectedFault());
        QVERIFY(failAt >= 4); // the product, its two recipe rows and its photo
        // `createdAt = updatedAt` yields 1, so both carry the same time on a new row. `sync_id`
        // starts out as the product's own id.
        QCOMPARE(rows("SELECT id, name, price, costPrice, categoryId, trackingMode, stock, isAvailable, sync_status, "
                      "sync_id, isRawMaterial, createdAt = updatedAt FROM products"),
            QStringList { "p_1|Kopi|18000.0|3000.0|c1|recipe|0|1|pending|p_1|0|1" });
        // The row id is built from the product and the material, as in `prm_p_1_gula`, so it is
        // the same whenever the same pair is saved.
        QCOMPARE(rows("SELECT id, quantityUsed, unit FROM product_raw_materials ORDER BY id"),
            (QStringList { "prm_p_1_gula|20.0|gr", "prm_p_1_susu|10.0|pcs" }));
        QCOMPARE(rows("SELECT id, related_id, related_type, file_path, sync_status, retry_count FROM sync_queue_files"),
            QStringList { "sqf_1|p_1|product|/docs/prod_1.jpg|pending|0" });
        // A plain insert: the same id again fails.
        QVERIFY(!store.saveProduct(storeProduct(QStringLiteral("p_1"), true)));
    }

    void editReplacesRecipeAndKeepsOtherColumns()
    {
        CatalogueStore store(database());
        QVERIFY(store.saveProduct(storeProduct(QStringLiteral("p_1"), true)));
        // Puts values in the row that differ from what the save leaves, so the check after the
        // edit can tell a kept column from a written one.
        SeedSql::exec(database(),
            "UPDATE products SET isAvailable = 0, description = 'kept', sync_status = 'synced' WHERE id = 'p_1'");
        ProductWrite edit = storeProduct(QStringLiteral("p_1"), false);
        edit.trackingMode = QStringLiteral("product");
        edit.recipe.clear();
        edit.photo.reset();
        edit.now = QStringLiteral("2026-03-02T10:00:00.000");
        QVERIFY(store.saveProduct(edit));
        // The description survives the edit, while `isAvailable` goes from 0 to 1 and
        // `sync_status` goes back to `pending`, so the change is sent again.
        QCOMPARE(rows("SELECT trackingMode, isAvailable, description, sync_status, updatedAt FROM products"),
            QStringList { "product|1|kept|pending|2026-03-02T10:00:00.000" });
        // The empty recipe replaces the two old lines; it does not mean "leave the recipe alone".
        QCOMPARE(rows("SELECT count(*) FROM product_raw_materials"), QStringList { "0" });

        Result<QList<RecipeLine>> recipe = store.recipeRows(QStringLiteral("p_1"));
        QVERIFY(recipe);
        QVERIFY(recipe->isEmpty());
    }

    void deletesAndReads()
    {
        CatalogueStore store(database());
        QVERIFY(store.saveProduct(storeProduct(QStringLiteral("p_1"), true)));
        Result<QList<RecipeLine>> recipe = store.recipeRows(QStringLiteral("p_1"));
        QVERIFY(recipe);
        QCOMPARE(recipe->size(), 2);
        // Lower case, so the name is the raw material's current one and not the "Gula" given in
        // the write.
        QCOMPARE(recipe->at(0).rawMaterialName, std::optional<QString>(QStringLiteral("gula")));

        // Deleting a raw material takes its recipe line with it.
        RawMaterialStore materials(database());
        QVERIFY(materials.remove(QStringLiteral("susu")));
        QCOMPARE(rows("SELECT rawMaterialId FROM product_raw_materials"), QStringList { "gula" });
        // One recipe line, for gula, is still there at this point, so the count of 0 below shows
        // that the product's deletion removes it.
        QVERIFY(store.deleteProduct(QStringLiteral("p_1")));
        QCOMPARE(rows("SELECT count(*) FROM products"), QStringList { "0" });
        QCOMPARE(rows("SELECT count(*) FROM product_raw_materials"), QStringList { "0" });
        // Nothing is queued for the cloud by a delete.
        QCOMPARE(rows("SELECT count(*) FROM sync_queue_files"), QStringList { "1" });
    }

    // Binary order compares character codes: "Z" (0x5A) comes before "a" (0x61), so Zebra leads
    // apel. An order that ignores case would turn them round.
    void categoriesInBinaryNameOrder()
    {
        CatalogueStore store(database());
        CategoryWrite apel { QStringLiteral("c_2"), true, QStringLiteral("apel"), QStringLiteral("\U0001F34E"),
            QStringLiteral("2026-03-01T09:30:00.000"), {} };
        CategoryWrite zebra { QStringLiteral("c_1"), true, QStringLiteral("Zebra"), QString(),
            QStringLiteral("2026-03-01T09:30:00.000"), {} };
        QVERIFY(store.saveCategory(apel));
        QVERIFY(store.saveCategory(zebra));
        // With `create` set, an id that already exists is refused and not overwritten; the rename
        // below needs `create` off.
        QVERIFY(!store.saveCategory(zebra));
        Result<QList<CategoryRecord>> byName = store.categoriesByName();
        QVERIFY(byName);
        QCOMPARE(byName->at(0).name, std::optional<QString>(QStringLiteral("Zebra")));
        zebra.create = false;
        zebra.name = QStringLiteral("Zebra 2");
        QVERIFY(store.saveCategory(zebra));
        QCOMPARE(rows("SELECT id, name, icon, createdAt FROM categories ORDER BY id"),
            (QStringList { "c_1|Zebra 2||2026-03-01T09:30:00.000", "c_2|apel|\U0001F34E|2026-03-01T09:30:00.000" }));
    }

    void rawMaterialEditKeepsStock()
    {
        RawMaterialStore store(database());
        RawMaterialWrite material { QStringLiteral("rm_1"), true, QStringLiteral("Kopi"), QString(),
            QStringLiteral("kg"), 15, 7.5, true, QStringLiteral("2026-03-01T09:30:00.000") };
        QVERIFY(store.save(material));
        // Stands for stock that moved after the material was created; the edit below carries 99
        // and must not overwrite the 3.
        SeedSql::exec(database(), "UPDATE raw_materials SET stock = 3, sync_status = 'synced' WHERE id = 'rm_1'");
        material.create = false;
        material.stock = 99;
        material.trackingActive = false;
        material.now = QStringLiteral("2026-03-02T10:00:00.000");
        QVERIFY(store.save(material));
        // The one cost of 15 fills both `cost` and `costPrice`. The edit moves `updatedAt` and
        // `sync_status` but leaves `createdAt` as it was.
        QCOMPARE(rows("SELECT id, stock, cost, costPrice, isTrackingActive, sync_status, sync_id, createdAt, updatedAt "
                      "FROM raw_materials WHERE id = 'rm_1'"),
            QStringList { "rm_1|3.0|15.0|15.0|0|pending|rm_1|2026-03-01T09:30:00.000|2026-03-02T10:00:00.000" });
        Result<QList<RawMaterialRecord>> all = store.rows();
        QVERIFY(all);
        QCOMPARE(all->constFirst().id, QStringLiteral("rm_1"));
    }

    // The form opened on a product with 12 in stock; the till may sell while
    // it is open. An empty `typed` leaves the stock field as the form showed it.
    void productEditWritesOnlyTheStockItChanged_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("soldMeanwhile");
        QTest::addColumn<QString>("stored");
        QTest::newRow("saved untouched") << QString() << 0 << "12|18000.0|3000.0";
        // 12 minus the 2 sold gives 10. Writing back the 12 the form showed would undo the sale.
        QTest::newRow("sold while open") << QString() << 2 << "10|18000.0|3000.0";
        // A typed count is taken as it is: 15 is stored, not 13, even though 2 were sold
        // meanwhile.
        QTest::newRow("counted anew while selling") << "15" << 2 << "15|18000.0|3000.0";
    }
    void productEditWritesOnlyTheStockItChanged()
    {
        QFETCH(QString, typed);
        QFETCH(int, soldMeanwhile);
        QFETCH(QString, stored);
        CatalogueStore store(database());
        ProductWrite created = storeProduct(QStringLiteral("p_1"), true);
        // Tracked by its own stock and not through a recipe, so the stock field matters to the
        // form.
        created.trackingMode = QStringLiteral("product");
        created.recipe.clear();
        created.photo.reset();
        created.stock = 12;
        QVERIFY(store.saveProduct(created));
        const Result<QList<ProductRecord>> read = store.productRows();
        QVERIFY(read && read->size() == 1);

        ProductFormRules::Input input = ProductFormRules::initial(read->constFirst());
        if (!typed.isEmpty())
            input.stock = typed;
        // The order matters: the sale comes after the form has read the row and before it is
        // saved, so the table and `read` now disagree.
        SeedSql::exec(database(), "UPDATE products SET stock = stock - ?", { soldMeanwhile });
        ProductFormRules::Context context;
        // The row as it was when the form opened, still with 12. This is what lets an untouched
        // field be told from a changed one.
        context.product = read->constFirst();
        context.now = QDateTime(QDate(2026, 3, 2), QTime(10, 0));
        // An input the rules would refuse makes the test stop here, before anything is saved.
        QVERIFY(!ProductFormRules::refusal(input));
        QVERIFY(store.saveProduct(ProductFormRules::write(input, context)));
        // Price and cost price are the same in all three rows, since the form left them alone.
        QCOMPARE(rows("SELECT stock, price, costPrice FROM products"), QStringList { stored });
    }
};

QIV_TEST_CLASS(TestCatalogueStore)
#include "tst_catalogue_store.moc"
