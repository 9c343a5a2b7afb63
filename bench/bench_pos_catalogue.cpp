// The selling screen's catalogue: a full load (outlet settings, then 5,000
// products with 3,000 recipe rows and 20 delivery services of 5,000 prices
// each) against the bare SELECTs of the same rows, one keystroke of the
// search over the loaded rows, and the first paint of the small card grid.
// The catalogue management's product list over the same 5,000 products: its
// load against the bare SELECT of its rows, and one keystroke of its search.
#include "config/preferences.h"
#include "features/pos/widgets/product_grid_view.h"
#include "features/products/product_screen.h"
#include "printing/outlet_info.h"
#include "services/catalogue/product_list_rules.h"
#include "services/pos/catalogue_loader.h"
#include "services/pos/catalogue_rules.h"
#include "services/pos/product_image_cache.h"
#include "store/catalogue/pos_catalogue_store.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/sql/transaction.h"
#include "support/bench_bare_select.h"
#include "support/bench_main.h"
#include "support/bench_scratch_database.h"
#include "support/bench_stores.h"

#include <QApplication>
#include <QPixmap>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Also the count that BM_LoadData and BM_ProductListLoad check their results against.
constexpr int kProducts = 5000;
// BM_FilterCategoryAndSku relies on this number: p28 falls in c3 because 28 % 25 = 3.
constexpr int kCategories = 25;
constexpr int kRawMaterials = 300;
constexpr int kRecipeRows = 3000;
constexpr int kServices = 20;

// The yardstick for BM_LoadData. When the load reads other rows or columns, this list has to
// follow, or the two times no longer compare the same work.
const char *const kBareSelects[] = {
    "SELECT * FROM outlet_settings WHERE id = 'default'",
    "SELECT * FROM products WHERE (isRawMaterial IS NULL OR isRawMaterial = 0) ORDER BY name ASC",
    "SELECT * FROM categories ORDER BY name ASC",
    "SELECT id, stock FROM raw_materials",
    "SELECT productId, rawMaterialId, quantityUsed FROM product_raw_materials",
    "SELECT * FROM delivery_services WHERE isActive = 1 ORDER BY name ASC",
    "SELECT deliveryServiceId, productId, finalPrice FROM delivery_service_products ORDER BY rowid",
    "SELECT productId FROM product_extra_groups",
};

// One filled database for all the benchmarks here. The base class is constructed first, so its
// directory and database exist when the members and the constructor body use them.
struct Fixture : BenchScratchDatabase
{
    // Declared before outlet, which is built with it, so it is destroyed after outlet.
    Preferences preferences { dir.filePath(QStringLiteral("bench.ini")) };
    std::unique_ptr<OutletInfo> outlet;
    // The catalogue as loaded once at the end of the constructor; the search and paint benchmarks
    // work on it without touching the database.
    QList<CatalogueRow> rows;

    Fixture() : BenchScratchDatabase(QStringLiteral("*.debug=false\n*.info=false"))
    {
        outlet = std::make_unique<OutletInfo>(*local, preferences);
        sql::Database *db = local->database();
        // Covers more than 100,000 inserts, which SQLite would otherwise commit one by one.
        sql::Transaction tx(*db);
        (void)db->prepare("INSERT OR REPLACE INTO outlet_settings (id) VALUES ('default')").exec();
        const QStringList words { "Es", "Teh", "Kopi", "Nasi", "Goreng", "Ayam", "Mie", "Susu", "Bakar", "Jus" };
        for (int c = 0; c < kCategories; ++c)
            (void)db->prepare("INSERT INTO categories (id, name, createdAt) VALUES (?, ?, '2026-01-01')")
                .bindAll(QStringLiteral("c%1").arg(c), QStringLiteral("Kategori %1").arg(c))
                .exec();
        for (int r = 0; r < kRawMaterials; ++r)
            (void)db
                ->prepare("INSERT INTO raw_materials (id, name, stock, unit, createdAt) VALUES (?, ?, ?, 'kg', "
                          "'2026-01-01')")
                .bindAll(QStringLiteral("rm%1").arg(r), QStringLiteral("Bahan %1").arg(r), 10.0 + r * 0.3)
                .exec();
        for (int p = 0; p < kProducts; ++p) {
            // The last two digits of p choose the words and the number makes the name unique: p12
            // is "Kopi Teh 12". Products whose number ends in 10 start with "Es Teh", 50 of them,
            // which gives the "es te" searches something to find.
            const QString name
                = words.at(p % 10) + QLatin1Char(' ') + words.at((p / 10) % 10) + QStringLiteral(" %1").arg(p);
            // The three modes take turns, so each covers about a third of the products. The recipe
            // rows below depend on multiples of 3 being the recipe ones.
            const QString mode = p % 3 == 0 ? QStringLiteral("recipe")
                : p % 3 == 1                ? QStringLiteral("product")
                                            : QStringLiteral("none");
            (void)db
                ->prepare("INSERT INTO products (id, categoryId, name, price, sku, stock, trackingMode, photos, "
                          "createdAt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '2026-01-01')")
                .bindAll(QStringLiteral("p%1").arg(p), QStringLiteral("c%1").arg(p % kCategories), name,
                    10000.0 + (p % 40) * 500, QStringLiteral("899%1").arg(p, 10, 10, QLatin1Char('0')), p % 30, mode,
                    p % 4 == 0 ? QStringLiteral("[\"https://cdn.example.com/p.jpg\"]") : QString())
                .exec();
        }
        // The product number is always a multiple of 3, so recipes land only on products in recipe
        // mode. 5000 / 3 is 1666, so row 1666 starts over at p0 and gives it a second material,
        // rm166 after rm0. In all, 1,334 products get two rows and 332 get one.
        for (int r = 0; r < kRecipeRows; ++r)
            (void)db
                ->prepare("INSERT INTO product_raw_materials (id, productId, rawMaterialId, quantityUsed, unit) "
                          "VALUES (?, ?, ?, ?, 'kg')")
                .bindAll(QStringLiteral("r%1").arg(r), QStringLiteral("p%1").arg((r % (kProducts / 3)) * 3),
                    QStringLiteral("rm%1").arg(r % kRawMaterials), 0.2 + (r % 5) * 0.1)
                .exec();
        // Service ids start at 1, hence s + 1 both here and in the price rows.
        for (int s = 0; s < kServices; ++s) {
            (void)db->prepare("INSERT INTO delivery_services (id, name, isActive) VALUES (?, ?, 1)")
                .bindAll(s + 1, QStringLiteral("Layanan %1").arg(s))
                .exec();
            // Every service prices every product, which makes 100,000 rows, by far the largest
            // table of the load.
            for (int p = 0; p < kProducts; ++p)
                (void)db
                    ->prepare("INSERT INTO delivery_service_products (deliveryServiceId, productId, finalPrice) "
                              "VALUES (?, ?, ?)")
                    .bindAll(s + 1, QStringLiteral("p%1").arg(p), 12000.0 + p % 100)
                    .exec();
        }
        // Every seventh product from p0 on gets an extra group, 715 in all.
        for (int p = 0; p < kProducts; p += 7)
            (void)db->prepare("INSERT INTO product_extra_groups (id, productId, extraGroupId) VALUES (?, ?, 'g1')")
                .bindAll(QStringLiteral("peg%1").arg(p), QStringLiteral("p%1").arg(p))
                .exec();
        (void)tx.commit();
        // Loaded after the commit, with product sorting off, whereas loadCatalogue takes that
        // choice from the outlet settings.
        PosCatalogueStore store(*local);
        rows = CatalogueLoader::load(store, false, {}).value().products;
    }
};

// Filled on the first call and kept until the program ends. Benchmarks call it ahead of their
// timed loop, so the fill is not part of any result.
Fixture &fixture()
{
    static Fixture f;
    return f;
}

// Does one full load and returns the number of products, or -1 on failure, which can never equal
// kProducts and so fails the caller's check.
QCoro::Task<int> loadCatalogue(Fixture &f)
{
    // The settings must come first, as the load below takes productSortEnabled from them.
    co_await f.outlet->reload();
    PosCatalogueStore store(*f.local);
    Result<CatalogueLoader::Data> data = CatalogueLoader::load(store, f.outlet->productSortEnabled, {});
    co_return data ? int(data.value().products.size()) : -1;
}

void BM_LoadData(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        // waitFor runs the coroutine to its end, so the whole load falls inside the timed pass.
        if (QCoro::waitFor(loadCatalogue(f)) != kProducts)
            state.SkipWithError("unexpected result");
    }
}

void BM_BareSelectsSameRows(benchmark::State &state)
{
    sql::Database *db = fixture().local->database();
    for (auto _ : state)
        readBareSelects(*db, kBareSelects);
}

// One keystroke: the search grows from "es t" to "es te" over every row.
void BM_FilterKeystroke(benchmark::State &state)
{
    // A reference to the fixture's rows, so the loop times only the filter and the list it
    // returns.
    const QList<CatalogueRow> &rows = fixture().rows;
    const QString query = QStringLiteral("es te");
    for (auto _ : state) {
        const QList<CatalogueRow> found = CatalogueRules::filter(rows, QStringLiteral("all"), query);
        // Using the size keeps the compiler from dropping the filter call as unused.
        benchmark::DoNotOptimize(found.size());
    }
}

// A category filter together with an sku typed in full.
void BM_FilterCategoryAndSku(benchmark::State &state)
{
    const QList<CatalogueRow> &rows = fixture().rows;
    for (auto _ : state) {
        // This sku belongs to p28, "899" followed by 28 padded to ten digits, and p28 is in c3, so
        // both conditions meet on one product.
        const QList<CatalogueRow> found
            = CatalogueRules::filter(rows, QStringLiteral("c3"), QStringLiteral("8990000000028"));
        benchmark::DoNotOptimize(found.size());
    }
}

// The product area shown for the first time with the small cards: the grid
// builds what the window and the 800 pixels below it need, then paints.
void BM_FirstPaintSmallGrid(benchmark::State &state)
{
    const QList<CatalogueRow> &rows = fixture().rows;
    // Made once, outside the timing, and handed to the grid of each pass.
    ProductImageCache images({}, nullptr);
    for (auto _ : state) {
        // A new grid in every pass, because a second paint of the same one would find its tiles
        // already built.
        ProductGridView grid(&images, ProductGridView::Columns::Catalogue);
        grid.resize(1000, 700);
        ProductGridView::Content content;
        // QList shares its data on copy, so this does not duplicate the 5,000 rows.
        content.rows = rows;
        grid.setContent(std::move(content));
        // grab() renders the widget into a pixmap without showing a window.
        const QPixmap painted = grid.grab();
        benchmark::DoNotOptimize(painted.cacheKey());
        // Reported beside the time, to show how many of the 5,000 rows got a tile. Each pass
        // overwrites it, so the last one counts.
        state.counters["tiles"] = grid.builtTileCount();
    }
}

// Unlike the selling screen's SELECT, this one does not leave out raw materials.
const char *const kProductListSelects[] = {
    "SELECT * FROM products ORDER BY createdAt DESC",
    "SELECT id, name, icon FROM categories",
};

// The product list page reading its rows again (the refresh button).
void BM_ProductListLoad(benchmark::State &state)
{
    Fixture &f = fixture();
    CatalogueServices services;
    services.records = std::make_shared<BenchCatalogueRecords>(*f.local);
    // Built and sized before the loop, so only the reading and refilling of an existing page is
    // timed.
    ProductScreen screen(services);
    screen.resize(900, 700);
    for (auto _ : state) {
        screen.loadData();
        // No search or category is set here, so every product has to be visible.
        if (screen.visibleCount() != kProducts)
            state.SkipWithError("unexpected result");
    }
}

void BM_ProductListBareSelect(benchmark::State &state)
{
    sql::Database *db = fixture().local->database();
    for (auto _ : state)
        readBareSelects(*db, kProductListSelects);
}

// One keystroke in the product list's search, category filter on "all".
void BM_ProductListKeystroke(benchmark::State &state)
{
    Fixture &f = fixture();
    // Read and converted once before the loop; a keystroke works on items already in memory.
    const QList<ProductListItem> items = ProductListRules::items(BenchCatalogueRecords(*f.local).products().value());
    const QString query = QStringLiteral("es te");
    for (auto _ : state) {
        const QList<int> shown = ProductListRules::visible(items, QStringLiteral("all"), query);
        benchmark::DoNotOptimize(shown.size());
    }
}

} // namespace

BENCHMARK(BM_LoadData)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSelectsSameRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterCategoryAndSku)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPaintSmallGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductListLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductListBareSelect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductListKeystroke)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Comes before runBenchmarks because Qt chooses its platform plugin while the QApplication is
    // constructed. The grid and the product screen are widgets, which need a QApplication rather
    // than a plain core application.
    paintOffscreen();
    return runBenchmarks<QApplication>(argc, argv);
}
