// The order engine's reload after a sync event (outlet settings, floor tables
// and held orders with their journal) over 100 tables and 200 held orders of
// 10 lines (2,000 journal rows), against the bare SELECTs of the same rows,
// so the engine's own cost shows as the ratio of the two.
#include "cloud/cloud_client.h"
#include "config/preferences.h"
#include "models/transaction.h"
#include "orders/order_provider.h"
#include "orders/table_guard.h"
#include "printing/multi_printer_manager.h"
#include "services/device_id_service.h"
#include "services/p2p/local_sync_service.h"
#include "services/secret_store.h"
#include "services/settings/outlet_info.h"
#include "services/stock_helper.h"
#include "services/sync/api_sync_service.h"
#include "services/sync/sync_manager_service.h"
#include "services/transaction_sequence_service.h"
#include "store/local_database.h"
#include "store/order_revision_service.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/sql/transaction.h"
#include "store/transaction_dao.h"
#include "utils/clock.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <benchmark/benchmark.h>

#include "support/bench_order_engine.h"
#include <sqlite3.h>

#include <memory>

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

// The order engine reads no secret here; nothing is stored.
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
            const QString tableId = QStringLiteral("t%1").arg(o % kTables);
            (void)db
                ->prepare("INSERT INTO orders (id, orderNumber, status, revisionNumber, createdAt, updatedAt) "
                          "VALUES (?, ?, 'held', 1, ?, ?)")
                .bindAll(orderId, QStringLiteral("A-%1").arg(o), now, now)
                .exec();
            QList<TransactionItem> lines;
            for (int l = 0; l < kLines; ++l) {
                TransactionItem item(
                    QStringLiteral("p_%1").arg(l), QStringLiteral("Nasi Goreng Spesial"), 1, 25000, 25000);
                item.notes = QStringLiteral("pedas");
                item.batchNumber = 1;
                lines.append(item);
                (void)db
                    ->prepare("INSERT INTO order_items (id, orderId, productId, productName, kategori, qty, "
                              "price, revisionNumber, status, batchNumber) "
                              "VALUES (?, ?, ?, 'Nasi Goreng Spesial', 'Makanan', 1, 25000, 1, 'active', 1)")
                    .bindAll(QStringLiteral("%1_l%2").arg(orderId).arg(l), orderId, QStringLiteral("p_%1").arg(l))
                    .exec();
            }
            Transaction sale(orderId, orderId, QStringLiteral("A-%1").arg(o), QStringLiteral("dine_in"),
                QStringLiteral("Sari"), lines, 250000, 0, 250000, {});
            sale.status = QString(TransactionStatuses::Unpaid);
            sale.tableId = tableId;
            sale.tableName = QStringLiteral("Meja %1").arg(o % kTables + 1);
            sale.createdAt = kNow.addSecs(-o * 60);
            (void)sales->insert(sale);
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
        (void)db
            ->prepare("UPDATE transactions SET sync_status = CASE sync_status WHEN 'synced' THEN 'pending' "
                      "ELSE 'synced' END WHERE id = 'o0'")
            .exec();
        state.ResumeTiming();
        provider.onSyncEvent();
        if (provider.holdOrders().size() != kHeld)
            state.SkipWithError("unexpected result");
    }
}

void BM_BareSelectsSameRows(benchmark::State &state)
{
    sql::Database *db = fixture().local->database();
    for (auto _ : state) {
        for (const char *text : kBareSelects) {
            sqlite3_stmt *stmt = nullptr;
            sqlite3_prepare_v2(db->handle(), text, -1, &stmt, nullptr);
            const int columns = sqlite3_column_count(stmt);
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                for (int c = 0; c < columns; ++c)
                    benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
            }
            sqlite3_finalize(stmt);
        }
    }
}

} // namespace

BENCHMARK(BM_SyncEventReload)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SyncEventNothingChanged)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SyncEventAfterWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSelectsSameRows)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
