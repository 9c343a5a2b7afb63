/*
 * Checks the sales screen's product catalogue from stored row to tile. CatalogueLoader reads a
 * scratch database and completes each row with its servings, category name and photos;
 * CatalogueRules then filters, matches barcodes, lays out the grid and builds badges and products
 * from such rows. Two further parts are tested on their own: KeyboardWedge, which tells a
 * scanner's keys from a person's by their timing, and ProductImageCache, which loads pictures in
 * the background. Most rule tests use rows built in memory, and only the loading and sorting tests
 * fill the database.
 */
#include "services/pos/catalogue_loader.h"
#include "services/pos/catalogue_rules.h"
#include "services/pos/keyboard_wedge.h"
#include "services/pos/product_image_cache.h"
#include "store/catalogue/pos_catalogue_store.h"
#include "store/database/local_database.h"
#include "support/sample_catalogue.h"
#include "support/scratch_store.h"
#include "support/test_registry.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

namespace {

// Rows go through fromRow with the stored column names, so these tests see the same conversions as
// loaded rows. Without a sku argument the column is null.
CatalogueRow catalogueRow(
    const QString &id, const QString &name, const QVariant &sku = {}, const QString &categoryId = QStringLiteral("c1"))
{
    return CatalogueRow::fromRow({ { "id", id }, { "name", name }, { "sku", sku }, { "categoryId", categoryId } });
}

// Comparing ids alone checks both which rows are returned and their order.
QStringList catalogueIds(const QList<CatalogueRow> &rows)
{
    QStringList ids;
    for (const CatalogueRow &row : rows)
        ids << row.id;
    return ids;
}

// An unknown id gives a default row and not a crash, so compare a field whose expected value
// differs from the default or check the row count first.
CatalogueRow loadedRow(const QList<CatalogueRow> &rows, const QString &id)
{
    for (const CatalogueRow &row : rows) {
        if (row.id == id)
            return row;
    }
    return {};
}

} // namespace

class TestCatalogueRules : public QObject
{
    Q_OBJECT

    ScratchStore m_store;

private Q_SLOTS:
    // Runs before each test function and each data row, so the loading tests start with a store
    // that earlier ones have not filled.
    void init() { m_store.open(QStringLiteral("catalogue")); }
    void cleanup() { m_store.close(); }

    // A name matches on any part of it, a sku only as a whole, both without regard to case. An
    // empty query leaves just the category filter, and "all" switches that one off.
    void searchAndCategoryFilter_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("capitals find mixed case") << "all"
                                                  << "ES TEH" << QStringList { "teh" };
        QTest::newRow("sku in another case") << "all"
                                             << "abc-01" << QStringList { "kopi" };
        QTest::newRow("sku prefix is not a match") << "all"
                                                   << "ABC" << QStringList {};
        // The query is not trimmed: " teh" is found inside "Es Teh Manis" because a blank stands
        // before Teh, while " kopi" is not in "Kopi".
        QTest::newRow("a leading blank is kept") << "all"
                                                 << " teh" << QStringList { "teh" };
        QTest::newRow("leading blank the names lack") << "all"
                                                      << " kopi" << QStringList {};
        // "Es Teh Manis" contains an a as well but belongs to c1, so this row fails if the
        // category is ignored during a search.
        QTest::newRow("category then search") << "c2"
                                              << "a" << QStringList { "nasi" };
        QTest::newRow("category alone") << "c1"
                                        << "" << QStringList { "teh", "kopi" };
    }
    void searchAndCategoryFilter()
    {
        QFETCH(QString, category);
        QFETCH(QString, query);
        QFETCH(QStringList, ids);
        const QList<CatalogueRow> rows { catalogueRow("teh", "Es Teh Manis"), catalogueRow("kopi", "Kopi", "ABC-01"),
            catalogueRow("nasi", "Nasi Goreng", {}, "c2") };
        QCOMPARE(catalogueIds(CatalogueRules::filter(rows, category, query)), ids);
    }

    void barcodeMatchesSkuExactly()
    {
        // The stored " 8991 " has blanks around it, B has no sku, and X1 and x1 differ only in
        // case.
        const QList<CatalogueRow> rows { catalogueRow("a", "A", " 8991 "), catalogueRow("b", "B"),
            catalogueRow("c", "C", "X1"), catalogueRow("d", "D", "x1") };
        // The result holds positions in the list, not ids. Blanks around the stored sku are
        // ignored.
        QCOMPARE(CatalogueRules::skuMatches(rows, "8991"), QList<int> { 0 });
        // Two products with one code: neither is the scanned one.
        QCOMPARE(CatalogueRules::skuMatches(rows, "X1").size(), 2);
        // Part of a code is no match; otherwise a scan cut short could pick the wrong product.
        QVERIFY(CatalogueRules::skuMatches(rows, "899").isEmpty());
    }

    // Rows on both sides of a limit fix where it lies: at medium size, 600 still gives 3 columns
    // and 601 gives 4.
    void gridShapes_data()
    {
        QTest::addColumn<QString>("size");
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("aspect");
        QTest::newRow("medium at 600") << "medium" << 600.0 << 3 << 0.75;
        QTest::newRow("medium at 601") << "medium" << 601.0 << 4 << 0.75;
        QTest::newRow("small at 380") << "small" << 380.0 << 2 << 0.75;
        // The card shape depends on the column count as well as the size: small cards are 0.75
        // with 2 columns but 0.72 with 6.
        QTest::newRow("small at 801") << "small" << 801.0 << 6 << 0.72;
        QTest::newRow("large at 601") << "large" << 601.0 << 3 << 0.8;
    }
    void gridShapes()
    {
        QFETCH(QString, size);
        QFETCH(double, width);
        QFETCH(int, columns);
        QFETCH(double, aspect);
        QCOMPARE(CatalogueRules::gridColumns(size, width), columns);
        // The expected column count is passed on here, so a fault in gridColumns does not also
        // show up as a wrong shape.
        QCOMPARE(CatalogueRules::cardAspect(size, columns), aspect);
    }

    void initialsAndBadges()
    {
        // Two words give their first letters and one word its first two; a blank name falls back
        // to P, and a double blank does not count as an empty word.
        QCOMPARE(CatalogueRules::initials("Es Teh Manis"), QString("ET"));
        QCOMPARE(CatalogueRules::initials("kopi"), QString("KO"));
        QCOMPARE(CatalogueRules::initials("a"), QString("A"));
        QCOMPARE(CatalogueRules::initials("  "), QString("P"));
        QCOMPARE(CatalogueRules::initials("es  teh"), QString("ET"));

        const auto badge = [](const QVariantMap &row) { return CatalogueRules::cardBadge(CatalogueRow::fromRow(row)); };
        // The step from Plenty to Low lies between 6 and 5.
        QCOMPARE(badge({ { "trackingMode", "product" }, { "stock", 6 } })->level, CatalogueRules::StockLevel::Plenty);
        QCOMPARE(badge({ { "trackingMode", "product" }, { "stock", 5 } })->level, CatalogueRules::StockLevel::Low);
        // A tracked product with no stored stock shows 0 and does not lose its badge.
        QCOMPARE(badge({ { "trackingMode", "product" } })->text, QString("0"));
        QCOMPARE(badge({ { "trackingMode", "recipe" }, { "maxServings", 0 } })->text, QString("Sisa 0"));
        // For a recipe, -1 means that no figure is known, so there is no badge, whereas 0 is a
        // real figure and shows "Sisa 0".
        QVERIFY(!badge({ { "trackingMode", "recipe" }, { "maxServings", -1 } }));

        QCOMPARE(CatalogueRules::quantityText(1.5), QString("1.5"));
        QCOMPARE(CatalogueRules::quantityText(3), QString("3"));
        QCOMPARE(CatalogueRules::plainDecimal(2), QString("2"));
        // Four steps from small lead back to small, so the size button goes round and has no end.
        QCOMPARE(CatalogueRules::nextGridSize(
                     CatalogueRules::nextGridSize(CatalogueRules::nextGridSize(CatalogueRules::nextGridSize("small")))),
            QString("small"));
    }

    void tileProductTakesDeliveryPriceAndRefusesBadRows()
    {
        const QList<CategoryRecord> categories { CategoryRecord::fromRow({ { "id", "c1" }, { "name", "Minuman" } }) };
        // The row has no name and no availability column, so the product must come out as "Produk"
        // and available.
        QVariantMap row { { "id", "p1" }, { "categoryId", "c1" }, { "price", 12500.0 } };
        const Product product = CatalogueRules::productForTile(
            CatalogueRow::fromRow(row), categories, QHash<QString, double> { { "p1", 15500 } });
        // The price from the delivery table, 15500, replaces the row's own 12500.
        QCOMPARE(product.price, 15500.0);
        QCOMPARE(product.name, QString("Produk"));
        QCOMPARE(product.categoryName, std::optional<QString>("Minuman"));
        QVERIFY(product.isAvailable);
        // A price that is not a number must throw and not become 0, or the product could be sold
        // for nothing. No delivery price is passed here, so the row's own price is the one read.
        row.insert("price", "dua ribu");
        QVERIFY_THROWS_EXCEPTION(
            std::invalid_argument, CatalogueRules::productForTile(CatalogueRow::fromRow(row), categories, {}));
    }

    // The servings are the smallest whole number of portions any ingredient allows. In the first
    // row 2 / 0.25 = 8 and 10 / 3 = 3.33, so the answer is 3.
    void recipeServings_data()
    {
        QTest::addColumn<QList<double>>("stocks");
        QTest::addColumn<QList<double>>("uses");
        QTest::addColumn<int>("servings");
        QTest::newRow("0.25 of 2 and 3 of 10") << QList<double> { 2, 10 } << QList<double> { 0.25, 3 } << 3;
        // Binary division gives 5.999...: the stock holds six servings.
        QTest::newRow("1.2 kg at 0.2 kg") << QList<double> { 1.2 } << QList<double> { 0.2 } << 6;
        // In binary 0.3 / 0.1 also falls just short of 3, so plain truncation would lose a serving
        // here.
        QTest::newRow("0.3 at 0.1") << QList<double> { 0.3 } << QList<double> { 0.1 } << 3;
        // An ingredient that uses nothing sets no limit; when no ingredient sets one, the result
        // is 0 and not endless stock.
        QTest::newRow("every use is 0") << QList<double> { 5 } << QList<double> { 0 } << 0;
        // A result of -1 must not come from here, since that value stands for "no figure" and
        // would hide the badge.
        QTest::newRow("negative stock is 0, never -1") << QList<double> { -4 } << QList<double> { 2 } << 0;
    }
    void recipeServings()
    {
        QFETCH(QList<double>, stocks);
        QFETCH(QList<double>, uses);
        QFETCH(int, servings);
        QHash<QString, double> stock;
        QList<PosCatalogueStore::RecipeRow> recipe;
        // The position in the lists serves as the material's id, which ties each use to its stock.
        for (int i = 0; i < uses.size(); ++i) {
            stock.insert(QString::number(i), stocks.at(i));
            recipe.append({ QString::number(i), uses.at(i) });
        }
        QCOMPARE(CatalogueLoader::recipeServings(recipe, stock), servings);
    }

    // A stored stock of any size or sign gives a defined figure to sell.
    void productStockIsClampedForSale_data()
    {
        QTest::addColumn<QVariant>("stock");
        QTest::addColumn<int>("servings");
        QTest::newRow("whole") << QVariant(12) << 12;
        QTest::newRow("fraction") << QVariant(12.9) << 12;
        QTest::newRow("oversold, never -1") << QVariant(-1.0) << 0;
        QTest::newRow("huge") << QVariant(1e308) << std::numeric_limits<int>::max();
        QTest::newRow("hugely negative") << QVariant(-1e308) << 0;
        // 2147483648 is one more than the largest 32-bit int, the first whole number that must be
        // clamped.
        QTest::newRow("just above int") << QVariant(2147483648.0) << std::numeric_limits<int>::max();
        QTest::newRow("not a number") << QVariant(std::nan("")) << 0;
        QTest::newRow("text") << QVariant(QStringLiteral("banyak")) << 0;
        QTest::newRow("null") << QVariant() << 0;
    }
    void productStockIsClampedForSale()
    {
        QFETCH(QVariant, stock);
        QFETCH(int, servings);
        QCOMPARE(CatalogueLoader::productServings(stock), servings);
        // The badge reads the same column by its own route, so it too must yield some text for
        // each of these values, NaN and null included.
        const auto badge
            = CatalogueRules::cardBadge(CatalogueRow::fromRow({ { "trackingMode", "product" }, { "stock", stock } }));
        QVERIFY(badge);
        QVERIFY(!badge->text.isEmpty());
    }

    void loadCompletesRowsFromTheDatabase()
    {
        SampleCatalogue catalogue(*m_store.db());
        catalogue.category("c1", "Minuman");
        // Five products cover the different cases: stock on the product but null, no tracking, a
        // recipe with ingredients in an unknown category, a recipe without ingredients, and a raw
        // material.
        catalogue.product("stocked", "c1", "Teh", 5000, { { "trackingMode", "product" }, { "stock", QVariant() } });
        catalogue.product("untracked", "c1", "Air", 3000, { { "photos", "not json" } });
        catalogue.product("recipe", "gone", "Kopi", 9000,
            { { "trackingMode", "recipe" }, { "photos", "[\"https://x/a.jpg\",\"https://x/b.jpg\"]" } });
        catalogue.product("bare", "c1", "Kue", 2000, { { "trackingMode", "recipe" } });
        catalogue.product("raw", "c1", "Gula", 1, { { "isRawMaterial", 1 } });
        catalogue.rawMaterial("susu", 2);
        catalogue.rawMaterial("kopi", 10);
        catalogue.recipe("recipe", "susu", 0.25);
        catalogue.recipe("recipe", "kopi", 3);
        catalogue.deliveryService(7, "Ojek", true);
        catalogue.deliveryService(8, "Mati", false);
        catalogue.deliveryPrice(7, "recipe", 9500);
        catalogue.extraGroupLink("untracked", "g1");

        PosCatalogueStore store(*m_store.db());
        // The last argument holds the servings known from before, here 4 for "bare".
        Result<CatalogueLoader::Data> data = CatalogueLoader::load(store, false, { { "bare", 4 } });
        // The checks below read through data directly, so a failed load has to end the test here.
        QVERIFY2(data.isOk(), qPrintable(data.errorMessage()));
        const QList<CatalogueRow> &rows = data->products;
        // The raw material is not for sale and drops out, leaving four of the five products.
        QCOMPARE(rows.size(), 4);
        QCOMPARE(loadedRow(rows, "stocked").maxServings, std::optional<int>(0));
        // An untracked product has no figure in the typed field, while the source map carries -1
        // for the same thing. Both forms have to stay in step.
        QCOMPARE(loadedRow(rows, "untracked").maxServings, std::optional<int>());
        QCOMPARE(loadedRow(rows, "untracked").source.value("maxServings").toInt(), -1);
        // Susu allows 2 / 0.25 = 8 servings and kopi 10 / 3 = 3.33, so kopi limits it to 3.
        QCOMPARE(loadedRow(rows, "recipe").maxServings, std::optional<int>(3));
        // No recipe rows: the last figure known stays.
        QCOMPARE(loadedRow(rows, "bare").maxServings, std::optional<int>(4));
        // The category "gone" is not stored; the name is then an empty text that is present, not a
        // missing value.
        QCOMPARE(loadedRow(rows, "recipe").categoryName, std::optional<QString>(QString()));
        QCOMPARE(loadedRow(rows, "stocked").categoryName, std::optional<QString>("Minuman"));
        QCOMPARE(loadedRow(rows, "recipe").photos.size(), 2);
        // Photos that are not valid JSON give an empty list and do not make the load fail.
        QVERIFY(loadedRow(rows, "untracked").photos.isEmpty());
        QCOMPARE(data->recipeServings.value("recipe"), 3);
        // Ojek is the active service; Mati is stored as inactive and must not be offered.
        QCOMPARE(data->deliveryServices.size(), 1);
        QCOMPARE(data->deliveryPricesByService.pricesFor(7).value("recipe"), 9500.0);
        QVERIFY(data->deliveryPricesByService.pricesFor(8).isEmpty());
        QCOMPARE(data->productIdsWithExtras, QSet<QString> { "untracked" });
    }

    void sortOrderWhenAsked()
    {
        SampleCatalogue catalogue(*m_store.db());
        // The sort numbers run against the alphabet, Bakso 1 and Ayam 2, so the two orders cannot
        // be mistaken for each other. The products are also inserted with Bakso first.
        catalogue.product("b", "c", "Bakso", 1, { { "sortOrder", 1 } });
        catalogue.product("a", "c", "Ayam", 1, { { "sortOrder", 2 } });
        PosCatalogueStore store(*m_store.db());
        QCOMPARE(catalogueIds(CatalogueLoader::load(store, true, {})->products), QStringList({ "b", "a" }));
        QCOMPARE(catalogueIds(CatalogueLoader::load(store, false, {})->products), QStringList({ "a", "b" }));
    }

    void wedgeHoldsThenReplaysAPersonsKeys()
    {
        // Times are passed in as milliseconds and advanced by hand, so the test needs no waiting.
        // The first argument says whether the key is Enter.
        KeyboardWedge wedge;
        qint64 now = 1000000;
        KeyboardWedge::Outcome first = wedge.onKeyPress(false, "k", false, now);
        // One key alone could be the start of a scan, so it is kept back from the field at first.
        QVERIFY(first.consumed);
        // A gap of 150 ms is too long for a scanner: the held "k" is handed back and the "o" goes
        // through normally.
        KeyboardWedge::Outcome second = wedge.onKeyPress(false, "o", false, now += 150);
        QVERIFY(second.replayHeld);
        QVERIFY(!second.consumed);
        // A short Enter gives back what was held and reaches the field.
        KeyboardWedge fresh;
        QVERIFY(fresh.onKeyPress(false, "1", false, now).consumed);
        const KeyboardWedge::Outcome enter = fresh.onKeyPress(true, {}, false, now + 5);
        QVERIFY(enter.replayHeld && !enter.consumed && !enter.code);
        // A scan: fast keys, then Enter.
        KeyboardWedge scanner;
        for (QChar c : QStringLiteral("8991"))
            QVERIFY(scanner.onKeyPress(false, c, false, now += 10).consumed);
        const KeyboardWedge::Outcome code = scanner.onKeyPress(true, {}, false, now += 10);
        // Four keys and Enter, each 10 ms apart, count as a scan: the code is reported, Enter is
        // swallowed and the held keys are dropped, so they do not end up in a text field.
        QVERIFY(code.consumed && code.dropHeld);
        QCOMPARE(code.code, std::optional<QString>("8991"));
        QVERIFY(scanner.onTimeout().replayHeld);
    }

    void picturesStayInsideTheTillsFolders()
    {
        QTemporaryDir allowed;
        QTemporaryDir elsewhere;
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString inside = allowed.filePath("a.png");
        const QString outside = elsewhere.filePath("b.png");
        QVERIFY(image.save(inside));
        QVERIFY(image.save(outside));
        // Only an existing file within a permitted folder passes; a file elsewhere, the folder
        // itself and a missing file are all refused.
        QVERIFY(ProductImageCache::isAllowedFile(inside, { allowed.path() }));
        QVERIFY(!ProductImageCache::isAllowedFile(outside, { allowed.path() }));
        QVERIFY(!ProductImageCache::isAllowedFile(allowed.path(), { allowed.path() }));
        QVERIFY(!ProductImageCache::isAllowedFile(allowed.filePath("gone.png"), { allowed.path() }));

        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // The picture is wider than the box, 1200 by 600 for 300 by 300, so that filling the box
        // and fitting into it give different heights.
        QVERIFY(QImage(1200, 600, QImage::Format_RGB32).save(&buffer, "PNG"));
        const QImage decoded = ProductImageCache::decode(bytes, QSize(300, 300), {});
        // The height shows that the picture fills the box: fitting it inside would give 300 by
        // 150.
        QCOMPARE(decoded.height(), 300);
        ProductImageCache::Limits tight;
        // The picture has 1200 * 600 = 720000 pixels, far above this limit, and must be turned
        // down with a null image.
        tight.maxPixels = 1000;
        QVERIFY(ProductImageCache::decode(bytes, QSize(300, 300), tight).isNull());
        QVERIFY(ProductImageCache::decode("not a picture", QSize(300, 300), {}).isNull());

        ProductImageCache cache({ allowed.path() }, nullptr);
        // A first request returns a null image and the outcome shows later in state(), so a null
        // alone does not mean failure. QTRY_COMPARE keeps the event loop running while it waits.
        QVERIFY(cache.request(outside, QSize(300, 300)).isNull());
        QTRY_COMPARE(cache.state(outside, QSize(300, 300)), ProductImageCache::State::Failed);
        QVERIFY(cache.request(inside, QSize(300, 300)).isNull());
        QTRY_COMPARE(cache.state(inside, QSize(300, 300)), ProductImageCache::State::Ready);
        // Once the state is Ready the same request returns the picture, which keeps its height of
        // 20.
        QCOMPARE(cache.request(inside, QSize(300, 300)).height(), 20); // never enlarged
    }
};

QIV_TEST_CLASS(TestCatalogueRules)
#include "tst_catalogue_rules.moc"
