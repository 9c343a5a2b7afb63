// The saved-orders list's reload, which runs on opening and after every sync
// event: 500 unpaid sales of 10 lines (5,000 journal rows and a live-order
// mirror row each) over a catalogue of 2,000 products, against the bare
// SELECTs of the same rows, so the list's own cost shows as the ratio.
#include "models/transaction.h"
#include "orders/saved_orders_loader.h"
#include "store/database/local_database.h"
#include "store/sales/transaction_dao.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/sql/transaction.h"
#include "support/bench_bare_select.h"
#include "support/bench_held_order.h"
#include "support/bench_main.h"
#include "support/bench_scratch_database.h"
#include "utils/json_util.h"

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

constexpr int kProducts = 2000;
constexpr int kHeld = 500;
constexpr int kLines = 10;
const QDateTime kNow(QDate(2026, 12, 14), QTime(18, 0));

// The list reads the newest 500 unpaid sales, and only their journal and
// lock rows, whatever else is stored, and the catalogue prices of the lines
// stored without one, named in one bound list.
const char *const kBareSales = "SELECT * FROM transactions WHERE status = 'unpaid' ORDER BY createdAt DESC LIMIT 500";
const char *const kBareJournal
    = "SELECT id, orderId, productId, batchNumber FROM order_items WHERE orderId IN (SELECT orderId FROM "
      "transactions WHERE status = 'unpaid' ORDER BY createdAt DESC LIMIT 500) AND status <> 'cancelled' "
      "ORDER BY orderId, rowid";
const char *const kBareCatalogue = "SELECT id, price FROM products WHERE id IN (SELECT value FROM json_each(?))";
const char *const kBareLocks
    = "SELECT id, voidApprovalPending, splitPaymentPending FROM active_orders WHERE id IN (SELECT orderId FROM "
      "transactions WHERE status = 'unpaid' ORDER BY createdAt DESC LIMIT 500)";

struct Fixture : BenchScratchDatabase
{
    SavedOrdersLoader::Defaults defaults;
    QStringList unpriced; // the products of the listed lines stored without a price

    Fixture() : BenchScratchDatabase(QStringLiteral("*.debug=false\n*.info=false"), kNow)
    {
        defaults.taxAppliesTo = [](const QString &) { return true; };
        defaults.taxRate = 0.11;
        defaults.serviceChargeRate = 0.05;
        defaults.taxMode = QStringLiteral("before_discount");
        defaults.taxName = QStringLiteral("PB1");
        TransactionDao sales(*local);
        sql::Database *db = local->database();
        sql::Transaction tx(*db);
        (void)db->prepare("INSERT INTO categories (id, name, createdAt) VALUES ('c', 'Makanan', 'x')").exec();
        for (int p = 0; p < kProducts; ++p) {
            (void)db
                ->prepare("INSERT INTO products (id, categoryId, name, price, stock, createdAt) "
                          "VALUES (?, 'c', ?, ?, 100, 'x')")
                .bindAll(QStringLiteral("p_%1").arg(p), QStringLiteral("Produk %1").arg(p), 1000.0 * (p % 50 + 1))
                .exec();
        }
        const QString now = kNow.toString(Qt::ISODateWithMs);
        for (int o = 0; o < kHeld; ++o) {
            const QString orderId = QStringLiteral("o%1").arg(o);
            QList<TransactionItem> lines;
            for (int l = 0; l < kLines; ++l) {
                const QString productId = QStringLiteral("p_%1").arg((o * kLines + l) % kProducts);
                // One line in ten was stored without a price: the catalogue supplies it.
                const double price = l == 0 ? 0 : 25000;
                // The newest orders are the ones listed.
                if (price == 0 && o < SavedOrdersLoader::kLimit)
                    unpriced.append(productId);
                TransactionItem item(productId, QStringLiteral("Nasi Goreng Spesial"), 1, price, price);
                item.notes = QStringLiteral("pedas");
                item.batchNumber = l < 5 ? 1 : 2;
                item.extras = QList<QVariantMap> { { { "id", "x1" }, { "name", "Keju" }, { "price", 2000 } } };
                lines.append(item);
            }
            Transaction sale(orderId, orderId, QStringLiteral("A-%1").arg(o), QStringLiteral("dine_in"),
                QStringLiteral("Sari"), lines, 250000, 0, 250000, {});
            sale.tableName = QStringLiteral("Meja %1").arg(o % 100 + 1);
            sale.createdAt = kNow.addSecs(-o * 60);
            insertHeldOrder(*db, sales, sale, now);
            (void)db->prepare("INSERT INTO active_orders (id, voidApprovalPending) VALUES (?, ?)")
                .bindAll(orderId, o % 7 == 0 ? 1 : 0)
                .exec();
        }
        (void)tx.commit();
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void checkLoaded(benchmark::State &state, const Result<SavedOrdersLoader::Snapshot> &loaded)
{
    if (!loaded || loaded.value().orders.size() != std::min(kHeld, SavedOrdersLoader::kLimit)
        || loaded.value().orders.first().items.size() != kLines
        || loaded.value().orders.first().items.first().product.price <= 0)
        state.SkipWithError("unexpected result");
}

// The first load, on opening the page: every row decoded.
void BM_SavedOrdersFirstLoad(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        SavedOrdersLoader loader(*f.local);
        checkLoaded(state, loader.load(std::nullopt, f.defaults));
    }
}

// A reload after a sync event with the page open and nothing written since:
// the usual case, as the push cycle announces an event every few seconds.
void BM_SavedOrdersSyncReload(benchmark::State &state)
{
    Fixture &f = fixture();
    SavedOrdersLoader loader(*f.local);
    (void)loader.load(std::nullopt, f.defaults);
    for (auto _ : state)
        checkLoaded(state, loader.load(std::nullopt, f.defaults));
}

// A sync event after the push cycle marked one sale uploaded: the file
// changed, so everything is read again, and that one row rebuilt.
void BM_SavedOrdersAfterWrite(benchmark::State &state)
{
    Fixture &f = fixture();
    SavedOrdersLoader loader(*f.local);
    (void)loader.load(std::nullopt, f.defaults);
    sql::Database *db = f.local->database();
    for (auto _ : state) {
        state.PauseTiming();
        toggleUploadMark(*db, QStringLiteral("o0"));
        state.ResumeTiming();
        checkLoaded(state, loader.load(std::nullopt, f.defaults));
    }
}

// The same rows and columns, numbers read as numbers as the loader reads
// them: text read from a number column would be work the list never does.
// The texts that become strings of their own in what the list hands back
// (an order's id and number, a line's journal id) or key its look-ups (a
// lock's order, a price's product) are read as strings: left as bytes, the
// read would skip work no list can. Texts it parses (the lines and times),
// shares between rows (cashier, type, table, a journal's order id) or only
// compares stay bytes.
void BM_BareSelectsSameRows(benchmark::State &state)
{
    sql::Database *db = fixture().local->database();
    const QByteArray unpriced = JsonUtil::textList(fixture().unpriced).toUtf8();
    const auto read
        = [db](const char *text, std::initializer_list<const char *> keptTexts, const QByteArray *bound = nullptr) {
              sqlite3_stmt *stmt = nullptr;
              sqlite3_prepare_v2(db->handle(), text, -1, &stmt, nullptr);
              if (bound)
                  sqlite3_bind_text(stmt, 1, bound->constData(), int(bound->size()), SQLITE_STATIC);
              readEveryRowKeepingTexts(stmt, keptTexts);
              sqlite3_finalize(stmt);
          };
    for (auto _ : state) {
        read(kBareSales, { "id", "orderNumber" });
        read(kBareJournal, { "id" });
        read(kBareLocks, { "id" });
        read(kBareCatalogue, { "id" }, &unpriced);
    }
}

} // namespace

BENCHMARK(BM_SavedOrdersFirstLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavedOrdersSyncReload)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavedOrdersAfterWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSelectsSameRows)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
