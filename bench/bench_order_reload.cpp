// The order engine's reload after a sync event (outlet settings, floor tables
// and held orders with their journal) over 100 tables and 200 held orders of
// 10 lines (2,000 journal rows), against the bare SELECTs of the same rows,
// so the engine's own cost shows as the ratio of the two.
#include "models/transaction.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/sql/transaction.h"
#include "support/bench_bare_select.h"
#include "support/bench_held_order.h"
#include "support/bench_main.h"
#include "support/bench_order_engine.h"

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

namespace {

constexpr int kTables = 100;
constexpr int kHeld = 200;
constexpr int kLines = 10;
const QDateTime kNow(QDate(2026, 12, 14), QTime(18, 0));

const char *const kBareSelects[] = {
    "SELECT * FROM outlet_settings WHERE id = 'default'",
    "SELECT * FROM restaurant_tables WHERE isActive = 1 ORDER BY name",
    "SELECT * FROM table_states",
    "SELECT * FROM transactions WHERE status = 'unpaid' ORDER BY createdAt DESC LIMIT 200",
    "SELECT id, orderId, productId, batchNumber FROM order_items ORDER BY rowid",
};

struct Fixture : BenchOrderEngine
{
    Fixture() : BenchOrderEngine(kNow)
    {
        sql::Database *db = local->database();
        sql::Transaction tx(*db);
        (void)db->prepare("INSERT OR REPLACE INTO outlet_settings (id) VALUES ('default')").exec();
        for (int t = 0; t < kTables; ++t) {
            (void)db->prepare("INSERT INTO restaurant_tables (id, name, capacity, isActive) VALUES (?, ?, 4, 1)")
                .bindAll(QStringLiteral("t%1").arg(t), QStringLiteral("Meja %1").arg(t + 1))
                .exec();
        }
        const QString now = kNow.toString(Qt::ISODateWithMs);
        for (int o = 0; o < kHeld; ++o) {
            const QString orderId = QStringLiteral("o%1").arg(o);
            QList<TransactionItem> lines;
            for (int l = 0; l < kLines; ++l) {
                TransactionItem item(
                    QStringLiteral("p_%1").arg(l), QStringLiteral("Nasi Goreng Spesial"), 1, 25000, 25000);
                item.notes = QStringLiteral("pedas");
                item.batchNumber = 1;
                lines.append(item);
            }
            Transaction sale(orderId, orderId, QStringLiteral("A-%1").arg(o), QStringLiteral("dine_in"),
                QStringLiteral("Sari"), lines, 250000, 0, 250000, {});
            sale.tableId = QStringLiteral("t%1").arg(o % kTables);
            sale.tableName = QStringLiteral("Meja %1").arg(o % kTables + 1);
            sale.createdAt = kNow.addSecs(-o * 60);
            insertHeldOrder(*db, *sales, sale, now);
        }
        (void)tx.commit();
        startEngine();
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

QCoro::Task<void> reload(OrderProvider &provider)
{
    co_await provider.loadSettingsFromDb();
    co_await provider.loadTablesFromDb();
    co_await provider.loadHoldOrdersFromDb();
}

void BM_SyncEventReload(benchmark::State &state)
{
    OrderProvider &provider = *fixture().provider;
    for (auto _ : state) {
        QCoro::waitFor(reload(provider));
        if (provider.holdOrders().size() != kHeld || provider.tables().size() != kTables)
            state.SkipWithError("unexpected result");
    }
}

// What a sync event costs when nothing was written since the last one, the
// usual case: the push cycle announces an event every few seconds.
void BM_SyncEventNothingChanged(benchmark::State &state)
{
    OrderProvider &provider = *fixture().provider;
    provider.onSyncEvent();
    for (auto _ : state) {
        provider.onSyncEvent();
        if (provider.holdOrders().size() != kHeld)
            state.SkipWithError("unexpected result");
    }
}

// A sync event after the push cycle marked one sale uploaded: the file
// changed, so everything is read again.
void BM_SyncEventAfterWrite(benchmark::State &state)
{
    OrderProvider &provider = *fixture().provider;
    sql::Database *db = fixture().local->database();
    for (auto _ : state) {
        state.PauseTiming();
        toggleUploadMark(*db, QStringLiteral("o0"));
        state.ResumeTiming();
        provider.onSyncEvent();
        if (provider.holdOrders().size() != kHeld)
            state.SkipWithError("unexpected result");
    }
}

void BM_BareSelectsSameRows(benchmark::State &state)
{
    sql::Database *db = fixture().local->database();
    for (auto _ : state)
        readBareSelects(*db, kBareSelects);
}

} // namespace

BENCHMARK(BM_SyncEventReload)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SyncEventNothingChanged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SyncEventAfterWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSelectsSameRows)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
