// The inventory table of one day: 100,000 older sales (times the argument,
// over the same 200 days) and 300 of today, 5,000 products (a fifth kept in
// stock on the product, the rest through a recipe) and 50 raw materials,
// counted as the page counts them, against the bare SELECT of today's sales.
// The file has no statistics, as a till's has not: the day's read must stay
// flat however many older sales the table holds.
#include "services/catalogue/inventory_counter.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/sql/transaction.h"
#include "support/bench_bare_select.h"
#include "support/bench_main.h"
#include "support/bench_scratch_database.h"
#include "support/bench_stores.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

// Has to stay a multiple of 5: BM_InventoryCount expects exactly kInventoryProducts / 5 tracked
// products among its lines.
constexpr int kInventoryProducts = 5000;
constexpr int kInventoryMaterials = 50;
constexpr int kOlderSales = 100000;
constexpr int kTodaysSales = 300;
// A fixed moment instead of the clock, so the rows written and the period counted are the same on
// every run.
const QDateTime kInventoryNow(QDate(2026, 3, 1), QTime(18, 0));

// Builds the items JSON of one sale, four lines whose products lie 13 apart. Sale 0 gets p0, p13,
// p26 and p39 with quantities 1, 2, 3 and 1; the modulo wraps later sales back into the product
// range.
QString inventorySaleItems(int sale)
{
    QString items = QStringLiteral("[");
    for (int line = 0; line < 4; ++line) {
        if (line > 0)
            items += QLatin1Char(',');
        // The first arg() fills both %1 places, id and name, and the second fills the quantity.
        items += QStringLiteral("{\"productId\":\"p%1\",\"productName\":\"Produk %1\",\"quantity\":%2,\"price\":15000,"
                                "\"total\":30000,\"extras\":[]}")
                     .arg((sale * 7 + line * 13) % kInventoryProducts)
                     .arg(1 + line % 3);
    }
    return items + QLatin1Char(']');
}

struct InventoryFixture : BenchScratchDatabase
{
    explicit InventoryFixture(int scale) : BenchScratchDatabase(QStringLiteral("*.debug=false\n*.info=false"))
    {
        // Scale multiplies the older sales only; today's stay at 300, so a change in time between
        // scales comes from the size of the table.
        const int olderSales = kOlderSales * scale;
        sql::Database *db = local->database();
        // One transaction spans the whole fill, as SQLite would otherwise commit each of the many
        // inserts by itself.
        sql::Transaction tx(*db);
        (void)db->prepare("INSERT INTO categories (id, name, createdAt) VALUES ('c', 'Menu', '2026-01-01')").exec();
        for (int m = 0; m < kInventoryMaterials; ++m) {
            (void)db
                ->prepare("INSERT INTO raw_materials (id, name, stock, unit, createdAt) VALUES (?, ?, 1000, "
                          "'gr', '2026-01-01')")
                .bindAll(QStringLiteral("rm%1").arg(m), QStringLiteral("Bahan %1").arg(m))
                .exec();
        }
        for (int p = 0; p < kInventoryProducts; ++p) {
            const bool tracked = p % 5 == 0;
            (void)db
                ->prepare("INSERT INTO products (id, categoryId, name, price, stock, trackingMode, createdAt) "
                          "VALUES (?, 'c', ?, 15000, 40, ?, '2026-01-01')")
                .bindAll(QStringLiteral("p%1").arg(p), QStringLiteral("Produk %1").arg(p),
                    tracked ? QStringLiteral("product") : QStringLiteral("recipe"))
                .exec();
            // Stock of these products is kept on their own row, so they get no recipe.
            if (tracked)
                continue;
            for (int r = 0; r < 2; ++r) {
                // The two materials are 17 apart modulo 50 and so never the same, which keeps the
                // row ids distinct: p49 uses rm49 and rm16.
                const int material = (p + r * 17) % kInventoryMaterials;
                (void)db
                    ->prepare("INSERT INTO product_raw_materials (id, productId, rawMaterialId, quantityUsed, unit) "
                              "VALUES (?, ?, ?, 2.5, 'gr')")
                    .bindAll(QStringLiteral("prm_p%1_rm%2").arg(p).arg(material), QStringLiteral("p%1").arg(p),
                        QStringLiteral("rm%1").arg(material))
                    .exec();
            }
        }
        const QDateTime firstOlder = kInventoryNow.addDays(-200);
        for (int s = 0; s < olderSales + kTodaysSales; ++s) {
            const bool today = s >= olderSales;
            // Today's sales come one a minute from 08:00 to 12:59, before kInventoryNow. Older
            // ones are 170 seconds apart at scale 1 and closer at higher scales, always spanning
            // about 197 days and ending some three days before today. The qint64 is needed: 99,999
            // * 170,000 does not fit an int.
            const QDateTime at = today ? QDateTime(kInventoryNow.date(), QTime(8, 0)).addSecs((s - olderSales) * 60)
                                       : firstOlder.addMSecs(qint64(s) * 170000 / scale);
            const QString time = at.toString(Qt::ISODateWithMs);
            (void)db
                ->prepare("INSERT INTO transactions (id, orderId, items, status, createdAt, paidAt) "
                          "VALUES (?, ?, ?, 'completed', ?, ?)")
                .bindAll(QStringLiteral("t%1").arg(s), QStringLiteral("o%1").arg(s), inventorySaleItems(s), time, time)
                .exec();
        }
        (void)tx.commit();
    }
};

// Keeps one filled database per scale until the program ends. Both benchmarks share it, and
// repeated calls of a benchmark function do not fill it again.
InventoryFixture &inventoryFixture(int scale)
{
    static std::map<int, std::unique_ptr<InventoryFixture>> fixtures;
    // A new scale gets an empty pointer here, which the next lines fill.
    std::unique_ptr<InventoryFixture> &fixture = fixtures[scale];
    if (!fixture)
        fixture = std::make_unique<InventoryFixture>(scale);
    return *fixture;
}

void BM_InventoryCount(benchmark::State &state)
{
    InventoryFixture &f = inventoryFixture(int(state.range(0)));
    BenchCatalogueRecords records(*f.local);
    for (auto _ : state) {
        Result<QList<InventoryCounter::Line>> lines = records.inventoryLines(kInventoryNow);
        // 50 materials and 1,000 tracked products make 1,050 lines. The result is tested first, so
        // size() is read only from a successful one.
        if (!lines || lines->size() != kInventoryMaterials + kInventoryProducts / 5)
            state.SkipWithError("unexpected result");
        benchmark::DoNotOptimize(lines);
    }
}

void BM_InventoryBareSelectToday(benchmark::State &state)
{
    InventoryFixture &f = inventoryFixture(int(state.range(0)));
    // Taking the start from InventoryCounter itself keeps this SELECT on the same period as the
    // count it is compared with.
    const QByteArray since = InventoryCounter::periodStart(kInventoryNow).toUtf8();
    // The times are compared as ISO text. The plus before status keeps SQLite from using an index
    // on that column, leaving the time condition to choose the access path.
    const QByteArray text = "SELECT items FROM transactions WHERE COALESCE(paidAt, createdAt) >= '" + since
        + "' AND +status = 'completed'";
    // Points into the buffer of text, which must stay alive and unchanged while the loop runs.
    const char *const selects[] = { text.constData() };
    for (auto _ : state)
        readBareSelects(*f.local->database(), selects);
}

// 100,000, 400,000 and 1,600,000 older sales; the time should hardly move between them.
BENCHMARK(BM_InventoryCount)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InventoryBareSelectToday)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
