// The pull side of the sync engine against a loopback cloud that answers at
// once: a full product list of 2,000 products (two option groups of five
// options and a two-line recipe each) beside bare inserts of the same rows
// in one transaction; one 200-entry page of mixed change-log entries; the
// pending stock deductions over 1,000 held sales of five lines; and one idle
// pull cycle, outlet settings download included. "CPU" is the main (UI)
// thread's time; HTTP runs on Qt's network thread.
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/sql/transaction.h"
#include "support/bench_cloud.h"
#include "sync/sync_manager_service.h"

#include <QHash>

#include <benchmark/benchmark.h>

namespace {

// These sizes fix the work of one full pull: 2,000 products, 4,000 recipe lines, 4,000 groups,
// 4,000 product-to-group links and 20,000 options, 34,000 rows together. The JSON answer and the
// bare inserts both use them, so the two stay comparable when a number changes.
constexpr int kProducts = 2000;
constexpr int kGroupsPerProduct = 2;
constexpr int kOptionsPerGroup = 5;
// Recipes pick their materials modulo this number, so the ids they name, rm0 to rm19, all exist
// once the till is built.
constexpr int kRawMaterials = 20;

// One till: database, cloud client, facade and engine over the loopback cloud.
struct PullBenchTill : BenchCloudTill
{
    SyncManagerService engine { local, stores.sync(), api };
    // Every GET gets the body set for its path at once, "{}" otherwise.
    QHash<QByteArray, QByteArray> bodies;
    // The handler captures this and reads bodies on each request, so bodies is declared first and
    // outlives the server, and a till must not be copied or moved. A benchmark may fill bodies
    // after construction, as long as it does so before the request.
    LoopbackCloud cloud { [this](const QByteArray &target, const QByteArray &) {
        // Answers are looked up by path alone: a target such as "/api/products?x=1" finds the body
        // set for "/api/products". Without a question mark indexOf() gives -1 and the whole target
        // is the key.
        const int query = target.indexOf('?');
        return bodies.value(query < 0 ? target : target.left(query), "{}");
    } };

    PullBenchTill()
    {
        signInTo(cloud);
        sql::Transaction tx(db());
        // The plain ? is parameter 1 and ?1 names it again, so one bound value fills both id and
        // sync_id.
        auto insert = db().prepare("INSERT INTO raw_materials (id, name, unit, createdAt, sync_status, sync_id) "
                                   "VALUES (?, 'Bahan', 'g', 'x', 'synced', ?1)");
        for (int i = 0; i < kRawMaterials; ++i) {
            insert.bindAll(QStringLiteral("rm%1").arg(i));
            (void)insert.exec();
            // SQLite refuses new bindings on a statement that has been stepped and not reset, so a
            // reused statement needs this before the next round.
            insert.reset();
        }
        (void)tx.commit();
    }
};

// Builds the product list as the cloud's answer. Group and option ids are counted on across
// products so that none repeats: product 3, group 1 is group 3 * 2 + 1 = 7, and its option 4 is 7
// * 5 + 4 = 39. The bare inserts use the same formulas.
QByteArray catalogueBody()
{
    OrderedJson products = OrderedJson::array();
    for (int p = 0; p < kProducts; ++p) {
        OrderedJson groups = OrderedJson::array();
        for (int g = 0; g < kGroupsPerProduct; ++g) {
            OrderedJson items = OrderedJson::array();
            for (int o = 0; o < kOptionsPerGroup; ++o)
                items.push_back({ { "id", (p * kGroupsPerProduct + g) * kOptionsPerGroup + o }, { "name", "Pilihan" },
                    { "price", 1000 }, { "stock_mode", "none" } });
            groups.push_back({ { "id", p * kGroupsPerProduct + g }, { "name", "Grup" }, { "selection_mode", "single" },
                { "is_required", g == 0 }, { "items", items } });
        }
        // The two recipe lines name neighbouring materials and wrap at the end: product 19 uses
        // rm19 and rm0. They are different for each product, so a recipe does not name the same
        // material twice.
        products.push_back({ { "id", p }, { "sync_id", QStringLiteral("prod-%1").arg(p).toStdString() },
            { "name", "Produk" }, { "category_id", 1 }, { "price", 15000 }, { "stock", 50 },
            { "tracking_mode", "recipe" }, { "is_available", true },
            { "recipe",
                OrderedJson::array(
                    { { { "raw_material_id", QStringLiteral("rm%1").arg(p % kRawMaterials).toStdString() },
                          { "quantity_used", 0.25 }, { "unit", "g" } },
                        { { "raw_material_id", QStringLiteral("rm%1").arg((p + 1) % kRawMaterials).toStdString() },
                            { "quantity_used", 1 }, { "unit", "g" } } }) },
            { "extra_groups", groups } });
    }
    return JsonUtil::dump(OrderedJson { { "products", products } });
}

// Empties what a pull writes, so that an iteration does not meet the rows of the one before and
// measure updates in place of inserts. Rows that refer to others go first, links and options
// before groups and products, so the order also holds under enforced foreign keys. The raw
// materials stay: they are inserted once, when the till is built.
void clearCatalogue(sql::Database &db)
{
    (void)db.execScript("DELETE FROM product_raw_materials; DELETE FROM product_extra_groups; DELETE FROM extras; "
                        "DELETE FROM extra_groups; DELETE FROM products;");
}

void BM_IncrementalPullProducts(benchmark::State &state)
{
    PullBenchTill till;
    till.bodies.insert("/api/products", catalogueBody());
    for (auto _ : state) {
        state.PauseTiming();
        clearCatalogue(till.db());
        state.ResumeTiming();
        // The time covers the whole path: request, answer, parsing and writing. The returned count
        // must match the list, so a pull that gave up halfway cannot pass as a fast one.
        const int pulled = QCoro::waitFor(till.api.incrementalPullProducts());
        if (pulled != kProducts)
            state.SkipWithError("not every product was pulled");
    }
}
BENCHMARK(BM_IncrementalPullProducts)->Unit(benchmark::kMillisecond)->Iterations(3);

// The owner's full download of the same answer.
void BM_FullPullProducts(benchmark::State &state)
{
    PullBenchTill till;
    till.bodies.insert("/api/products", catalogueBody());
    for (auto _ : state) {
        state.PauseTiming();
        clearCatalogue(till.db());
        state.ResumeTiming();
        // This call reports only success or failure, so unlike the incremental pull there is no
        // count to compare.
        if (!QCoro::waitFor(till.api.syncProducts()))
            state.SkipWithError("the download failed");
    }
}
BENCHMARK(BM_FullPullProducts)->Unit(benchmark::kMillisecond)->Iterations(3);

// What the pull spends on the answer alone: reading the 2,000-product JSON.
void BM_ParseCatalogueAnswer(benchmark::State &state)
{
    const QByteArray body = catalogueBody();
    // Shown beside the time so that a slower parse can be told from a larger answer.
    state.counters["bytes"] = double(body.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(JsonUtil::parse(body));
}
BENCHMARK(BM_ParseCatalogueAnswer)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same rows as the pull writes, inserted in one transaction.
void BM_BareCatalogueInserts(benchmark::State &state)
{
    // No request is made here. The till supplies the same schema and raw materials as in the pull
    // benchmarks.
    PullBenchTill till;
    sql::Database &db = till.db();
    for (auto _ : state) {
        state.PauseTiming();
        clearCatalogue(db);
        state.ResumeTiming();
        sql::Transaction tx(db);
        // Each of the five statements is prepared once per iteration, on the clock, and then
        // reused for its rows. Values that are the same in each row sit in the SQL text, so little
        // but ids is bound.
        auto product = db.prepare("INSERT INTO products (id, name, categoryId, price, stock, trackingMode, "
                                  "isAvailable, createdAt, sync_status, synced) "
                                  "VALUES (?, 'Produk', '1', 15000, 50, 'recipe', 1, 'x', 'synced', 1)");
        auto recipe = db.prepare("INSERT INTO product_raw_materials (id, productId, rawMaterialId, quantityUsed, "
                                 "unit) VALUES (?, ?, ?, 0.25, 'g')");
        auto group = db.prepare("INSERT INTO extra_groups (id, name, selectionMode, isRequired, createdAt) "
                                "VALUES (?, 'Grup', 'single', 0, 'x')");
        auto link = db.prepare("INSERT INTO product_extra_groups (id, productId, extraGroupId) VALUES (?, ?, ?)");
        auto option = db.prepare("INSERT INTO extras (id, groupId, name, price, createdAt, stockMode) "
                                 "VALUES (?, ?, 'Pilihan', 1000, 'x', 'none')");
        // Parents go in before the rows that refer to them: the product before its recipe and
        // links, a group before its link and options.
        for (int p = 0; p < kProducts; ++p) {
            const QString id = QStringLiteral("prod-%1").arg(p);
            product.bindAll(id);
            (void)product.exec();
            product.reset();
            for (int r = 0; r < 2; ++r) {
                const QString material = QStringLiteral("rm%1").arg((p + r) % kRawMaterials);
                // The row id joins the product and material ids, "prod-19_rm0" for instance, and
                // is unique because a product's two materials differ.
                recipe.bindAll(id + u'_' + material, id, material);
                (void)recipe.exec();
                recipe.reset();
            }
            for (int g = 0; g < kGroupsPerProduct; ++g) {
                const QString groupId = QString::number(p * kGroupsPerProduct + g);
                group.bindAll(groupId);
                (void)group.exec();
                group.reset();
                link.bindAll(id + u'_' + groupId, id, groupId);
                (void)link.exec();
                link.reset();
                for (int o = 0; o < kOptionsPerGroup; ++o) {
                    option.bindAll(QString::number((p * kGroupsPerProduct + g) * kOptionsPerGroup + o), groupId);
                    (void)option.exec();
                    option.reset();
                }
            }
        }
        (void)tx.commit();
    }
}
BENCHMARK(BM_BareCatalogueInserts)->Unit(benchmark::kMillisecond)->Iterations(3);

// Makes one change-log entry. The index picks the table, so a page of 200 holds 34 entries each
// for categories and products and 33 for each of the other four. Record ids repeat after 40 and
// tables after 6, so a pair of table and record comes back after 120: entries 120 to 199 update
// records that entries 0 to 79 of the same page touched already.
OrderedJson mixedEntry(int index, int round)
{
    // The round is part of the id ("r2e17"), so later pages do not repeat the ids of earlier ones.
    // Without it, a second page would carry the same entries as the first.
    const std::string syncId = QStringLiteral("r%1e%2").arg(round).arg(index).toStdString();
    const std::string record = QStringLiteral("x%1").arg(index % 40).toStdString();
    OrderedJson payload;
    std::string table;
    switch (index % 6) {
    case 0:
        table = "categories";
        payload = { { "name", "Kategori" } };
        break;
    case 1:
        table = "products";
        // The price is text here, while the promotion's value and the material's stock are
        // numbers, so a page makes the engine read both forms.
        payload = { { "name", "Produk" }, { "price", "15000" }, { "category_id", 1 },
            { "recipe", OrderedJson::array({ { { "raw_material_id", "rm1" }, { "quantity_used", 2 } } }) } };
        break;
    case 2:
        table = "promos";
        payload = { { "id", index }, { "name", "Promo" }, { "value", 10 } };
        break;
    case 3:
        table = "raw_materials";
        payload = { { "name", "Bahan" }, { "stock", 30 } };
        break;
    case 4:
        table = "transactions";
        // The amounts agree with each other: 2 and 1 units at 15,000 make the grand total of
        // 45,000, and the one cash payment covers it.
        payload = { { "grand_total", 45000 },
            { "items",
                OrderedJson::array({ { { "product_id", 7 }, { "quantity", 2 }, { "unit_price", "15000" } },
                    { { "product_id", 8 }, { "quantity", 1 }, { "unit_price", "15000" } } }) },
            { "payments", OrderedJson::array({ { { "payment_method", "cash" }, { "amount", 45000 } } }) } };
        break;
    // Index remainder 5, the only one left for a non-negative index.
    default:
        table = "customers";
        payload = { { "name", "Pelanggan" }, { "group_id", 3 }, { "points", 10 } };
        break;
    }
    return { { "table_name", table }, { "record_id", record }, { "action", "UPDATE" }, { "sync_id", syncId },
        { "payload", payload }, { "source", "server" }, { "created_at", "2026-12-14T10:00:00" } };
}

void BM_ApplyEventPage200(benchmark::State &state)
{
    PullBenchTill till;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QList<OrderedJson> page;
        // The page is built with the clock stopped, so only applying it is measured.
        for (int index = 0; index < 200; ++index)
            page.append(mixedEntry(index, round));
        ++round;
        state.ResumeTiming();
        const std::optional<int> applied = QCoro::waitFor(till.engine.applyEventPage(page));
        // An empty result counts as 0, so a page that failed as a whole is reported like one that
        // was applied in part.
        if (applied.value_or(0) != 200)
            state.SkipWithError("not every entry was applied");
    }
}
BENCHMARK(BM_ApplyEventPage200)->Unit(benchmark::kMillisecond)->Iterations(10);

// Times both deduction queries over held sales that are seeded once. The 5,000 sale lines spread
// evenly over 100 products: 50 lines of 2 units, so 100 units held per product. At 0.5 g a unit
// that is 50 g per product, and with five products to a material, 250 g per material.
void BM_PendingDeductions1000x5(benchmark::State &state)
{
    PullBenchTill till;
    sql::Database &db = till.db();
    {
        // The block closes the transaction and its prepared statements before the timed loop
        // starts, so the queries run on committed rows with no insert statement left open.
        sql::Transaction tx(db);
        auto product = db.prepare("INSERT INTO products (id, categoryId, name, price, createdAt, trackingMode) "
                                  "VALUES (?, 'c', 'Produk', 1, 'x', 'recipe')");
        auto recipe = db.prepare("INSERT INTO product_raw_materials (id, productId, rawMaterialId, quantityUsed, "
                                 "unit) VALUES (?, ?, ?, 0.5, 'g')");
        for (int p = 0; p < 100; ++p) {
            const QString id = QStringLiteral("p%1").arg(p);
            product.bindAll(id);
            (void)product.exec();
            product.reset();
            // One material per product, shared by five: p0, p20, p40, p60 and p80 all use rm0.
            const QString material = QStringLiteral("rm%1").arg(p % kRawMaterials);
            recipe.bindAll(id + u'_' + material, id, material);
            (void)recipe.exec();
            recipe.reset();
        }
        auto sale = db.prepare("INSERT INTO transactions (id, orderId, createdAt, status, items) "
                               "VALUES (?, 'o', 'x', 'unpaid', ?)");
        for (int s = 0; s < 1000; ++s) {
            // The lines of a sale are stored as JSON text in its own row, so the queries have that
            // text to read for their quantities. Sale 0 holds p0 to p4, and sale 20 starts again
            // at p0.
            OrderedJson items = OrderedJson::array();
            for (int l = 0; l < 5; ++l)
                items.push_back({ { "productId", QStringLiteral("p%1").arg((s * 5 + l) % 100).toStdString() },
                    { "productName", "Produk" }, { "quantity", 2 }, { "price", 15000.0 },
                    { "extras", OrderedJson::array() } });
            sale.bindAll(QStringLiteral("t%1").arg(s), JsonUtil::dumpString(items));
            (void)sale.exec();
            sale.reset();
        }
        (void)tx.commit();
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(ApiSyncService::computePendingProductDeductions(db));
        benchmark::DoNotOptimize(ApiSyncService::computePendingRawMaterialDeductions(db));
    }
}
BENCHMARK(BM_PendingDeductions1000x5)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_IdlePullCycle(benchmark::State &state)
{
    PullBenchTill till;
    // This path gets a well-formed answer with both lists empty. The others fall back to "{}", so
    // the cycle has nothing to apply and its fixed cost is what remains.
    till.bodies.insert("/api/v2/point-rules", R"({"earn_rules":[],"redeem_rules":[]})");
    QCoro::waitFor(till.engine.runPullCycle(true)); // the staff pulls of the first minute
    for (auto _ : state)
        QCoro::waitFor(till.engine.runPullCycle(true));
}
BENCHMARK(BM_IdlePullCycle)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_OutletSettingsDownload(benchmark::State &state)
{
    // No body is set, so the answer is "{}". The time is that of the round trip and of handling an
    // empty answer, not of storing settings.
    PullBenchTill till;
    for (auto _ : state)
        benchmark::DoNotOptimize(QCoro::waitFor(till.api.syncOutletSettings()));
}
BENCHMARK(BM_OutletSettingsDownload)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    return runNetworkBenchmarks(argc, argv);
}
