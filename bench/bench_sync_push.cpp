// Pushing 5,000 pending sales through the bulk path (fifty per request) to a
// minimal cloud stand-in on loopback. Reports rows per second and the share
// of the time that is the till's own work (reading rows, building upload
// objects, marking them synced) rather than HTTP round trips.
//   BM_PushCycleOverSentSales/N: the push cycle the sync engine runs every
//     8 s, on a till holding 20,000 sales it uploaded long ago and N new
//     ones (0: an idle till); the cloud takes the new ones.
//   BM_PushDueListsOverSentSales: the reads alone of such a cycle that find
//     what is left to send (the sales due, plain and forced) and the count
//     the sync badge shows.
#include "cloud/sale_upload.h"
#include "store/sales/transaction_dao.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/sql/transaction.h"
#include "support/bench_cloud.h"
#include "utils/clock.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>

namespace {

constexpr int kSales = 5000;

// Answers every POST with a "success" entry per uploaded item.
QByteArray successForEach(const QByteArray &, const QByteArray &body)
{
    OrderedJson results = OrderedJson::array();
    auto parsed = JsonUtil::parse(body);
    if (parsed.isOk() && parsed.value().contains("items")) {
        for (const auto &item : parsed.value()["items"])
            results.push_back({ { "sync_id", item.value("sync_id", "") }, { "status", "success" } });
    }
    return JsonUtil::dump(OrderedJson { { "results", results } });
}

void fill(sql::Database &db)
{
    sql::Transaction tx(db);
    auto insert = db.prepare("INSERT INTO transactions (id, orderId, orderNumber, items, payments, subtotal, "
                             "grandTotal, createdAt) VALUES (?, 'o', ?, ?, '[{\"method\":\"cash\",\"amount\":45000}]', "
                             "45000, 45000, ?)");
    const QString items = QStringLiteral(R"([{"productId":"p1","productName":"Kopi Susu","quantity":2,"price":15000,)"
                                         R"("total":30000},{"productId":"p2","productName":"Roti","quantity":1,)"
                                         R"("price":15000,"total":15000}])");
    for (int i = 0; i < kSales; ++i) {
        insert.bindAll(QStringLiteral("t%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("A-%1").arg(i), items,
            QStringLiteral("2026-12-14T%1:%2:00.000")
                .arg(8 + i / 600, 2, 10, QLatin1Char('0'))
                .arg((i / 10) % 60, 2, 10, QLatin1Char('0')));
        (void)insert.exec();
        insert.reset();
    }
    (void)tx.commit();
}

// The same reading, building and marking as the bulk path, without the network.
void localWork(sql::Database &db)
{
    for (;;) {
        auto rows = db.prepare("SELECT id FROM transactions WHERE synced IS NULL OR synced = 0 "
                               "ORDER BY createdAt ASC LIMIT 50")
                        .fetchAllMaps();
        if (!rows.isOk() || rows.value().isEmpty())
            return;
        TransactionDao sales(db);
        OrderedJson items = OrderedJson::array();
        for (const QVariantMap &row : rows.value()) {
            const auto stored = sales.read(row.value(QStringLiteral("id")).toString());
            if (stored.isOk() && stored.value())
                items.push_back(SaleUpload::of(*stored.value(), true, QStringLiteral("dev")).value());
        }
        benchmark::DoNotOptimize(JsonUtil::dump(OrderedJson { { "items", items } }));
        for (const auto &item : items) {
            auto mark = db.prepare("UPDATE transactions SET synced = 1, sync_status = 'synced' WHERE id = ?");
            mark.bindAll(QString::fromStdString(item["sync_id"].get<std::string>()));
            (void)mark.exec();
        }
    }
}

void BM_BulkPush5000(benchmark::State &state)
{
    BenchCloudTill till;
    sql::Database &db = till.db();
    fill(db);
    LoopbackCloud cloud(&successForEach);
    till.signInTo(cloud);

    double localSeconds = 0;
    double totalSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        (void)db.execScript("UPDATE transactions SET synced = 0, sync_status = 'pending'");
        QElapsedTimer local;
        local.start();
        localWork(db);
        localSeconds += local.nsecsElapsed() / 1e9;
        (void)db.execScript("UPDATE transactions SET synced = 0, sync_status = 'pending'");
        state.ResumeTiming();

        QElapsedTimer total;
        total.start();
        int pushed = 0;
        for (;;) {
            const int marked = QCoro::waitFor(till.api.uploadPendingTransactions());
            if (marked == 0)
                break;
            pushed += marked;
        }
        totalSeconds += total.nsecsElapsed() / 1e9;
        if (pushed != kSales)
            state.SkipWithError("not every sale was marked synced");
    }
    state.counters["rows_per_s"] = benchmark::Counter(double(kSales) * state.iterations() / totalSeconds);
    state.counters["share_outside_http"] = totalSeconds > 0 ? localSeconds / totalSeconds : 0;
}
BENCHMARK(BM_BulkPush5000)->Unit(benchmark::kMillisecond)->Iterations(3);

constexpr int kSentSales = 20000;
constexpr int kNewSales = 5;

// `count` uploaded sales over the 90 days before 2026-12-14, then `fresh`
// new ones of that day, not uploaded yet.
void fillSent(sql::Database &db, int count, int fresh)
{
    sql::Transaction tx(db);
    auto insert = db.prepare("INSERT INTO transactions (id, orderId, orderNumber, items, payments, subtotal, "
                             "grandTotal, createdAt, sync_id, sync_status, synced) VALUES (?1, ?1, ?2, "
                             "'[{\"productId\":\"p1\",\"productName\":\"Kopi Susu\",\"quantity\":2,"
                             "\"price\":15000,\"total\":30000}]', '[{\"method\":\"cash\",\"amount\":30000}]', "
                             "30000, 30000, ?3, ?1, ?4, ?5)");
    const QDateTime day(QDate(2026, 12, 14), QTime(8, 0));
    for (int i = 0; i < count + fresh; ++i) {
        const bool sent = i < count;
        const QDateTime when = sent ? day.addSecs(-qint64(count - i) * 90 * 86400 / count) : day.addSecs(i - count);
        insert.bindAll(QStringLiteral("s%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("A-%1").arg(i),
            when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")),
            sent ? QStringLiteral("synced") : QStringLiteral("pending"), sent ? 1 : 0);
        (void)insert.exec();
        insert.reset();
    }
    (void)tx.commit();
}

void BM_PushCycleOverSentSales(benchmark::State &state)
{
    BenchCloudTill till;
    fillSent(till.db(), kSentSales, int(state.range(0)));
    LoopbackCloud cloud(&successForEach);
    till.signInTo(cloud);
    SyncManagerService engine(till.local, till.stores.sync(), till.api);
    for (auto _ : state) {
        state.PauseTiming();
        (void)till.db().execScript("UPDATE transactions SET synced = 0, sync_status = 'pending' WHERE createdAt >= "
                                   "'2026-12-14T08:00:00.000'");
        state.ResumeTiming();
        QCoro::waitFor(engine.triggerPushNow());
    }
    const Result<int> left = engine.getPendingSyncCount();
    if (!left || *left != 0)
        state.SkipWithError("the new sales were not all sent");
}
BENCHMARK(BM_PushCycleOverSentSales)->Arg(0)->Arg(kNewSales)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_PushDueListsOverSentSales(benchmark::State &state)
{
    BenchCloudTill till;
    fillSent(till.db(), kSentSales, kNewSales);
    SyncQueueStore queue(till.local);
    const QDateTime now = Clock::now();
    for (auto _ : state) {
        const auto due = queue.due(SyncQueueStore::Table::Transactions, false, now);
        const auto forced = queue.due(SyncQueueStore::Table::Transactions, true, now);
        const Result<int> pending = queue.pendingCount();
        if (!due || due->size() != kNewSales || !forced || forced->size() != kNewSales || !pending
            || *pending != kNewSales) {
            state.SkipWithError("the due lists did not find the new sales");
            return;
        }
    }
}
BENCHMARK(BM_PushDueListsOverSentSales)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char **argv)
{
    return runNetworkBenchmarks(argc, argv);
}
