// Pushing 5,000 pending sales through the bulk path (fifty per request) to a
// minimal cloud stand-in on loopback. Reports rows per second and the share
// of the time that is the till's own work (reading rows, building upload
// objects, marking them synced) rather than HTTP round trips.
#include "cloud/sale_upload.h"
#include "store/sales/transaction_dao.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/sql/transaction.h"
#include "support/bench_cloud.h"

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

} // namespace

int main(int argc, char **argv)
{
    return runNetworkBenchmarks(argc, argv);
}
