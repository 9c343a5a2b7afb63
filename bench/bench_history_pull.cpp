// Pulling the sales history of other tills: 5 pages x 500 sales x 5 lines
// over 5,000 local products, from a loopback cloud. Reports the share of the
// time that is the till's own work (decoding, product lookups, writes, stock)
// rather than HTTP round trips, which are timed alone over the same pages.
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/sql/transaction.h"
#include "support/bench_cloud.h"

#include <QElapsedTimer>
#include <QUrlQuery>

#include <benchmark/benchmark.h>

namespace {

constexpr int kPages = 5;
constexpr int kPerPage = 500;
constexpr int kLines = 5;
constexpr int kProducts = 5000;

QByteArray salesPage(int page)
{
    OrderedJson sales = OrderedJson::array();
    for (int i = 0; i < kPerPage; ++i) {
        const int n = (page - 1) * kPerPage + i;
        OrderedJson items = OrderedJson::array();
        for (int line = 0; line < kLines; ++line) {
            const int product = 1 + (n * 7 + line * 131) % kProducts;
            items.push_back({ { "product_id", product }, { "product_name", "Produk " + std::to_string(product) },
                { "quantity", 1 + line % 2 }, { "unit_price", "15000" }, { "total", 15000 * (1 + line % 2) },
                { "notes", "" } });
        }
        sales.push_back({ { "id", "srv-sale-" + std::to_string(n) }, { "order_id", "o-" + std::to_string(n) },
            { "order_number", "A-" + std::to_string(n) }, { "status", "completed" }, { "cashier_name", "Sari" },
            { "grand_total", 120000 }, { "created_at", "2026-12-14T10:00:00.000" }, { "items", items },
            { "payments", OrderedJson::array({ { { "method", "cash" }, { "amount", 120000 } } }) } });
    }
    return JsonUtil::dump(OrderedJson { { "data", sales }, { "last_page", kPages } });
}

void fillProducts(sql::Database &db)
{
    sql::Transaction tx(db);
    auto insert = db.prepare("INSERT INTO products (id, categoryId, name, price, stock, trackingMode, createdAt) "
                             "VALUES (?, 'c', ?, 15000, 1000000, 'product', '2026-01-01')");
    for (int i = 1; i <= kProducts; ++i) {
        insert.bindAll(QString::number(i), QStringLiteral("Produk %1").arg(i));
        (void)insert.exec();
        insert.reset();
    }
    (void)tx.commit();
}

void BM_SalesHistoryPull(benchmark::State &state)
{
    QList<QByteArray> pages;
    for (int page = 1; page <= kPages; ++page)
        pages.append(salesPage(page));
    LoopbackCloud cloud([&pages](const QByteArray &target, const QByteArray &) {
        const QUrlQuery query(QUrl(QString::fromLatin1(target)).query());
        return pages.value(query.queryItemValue(QStringLiteral("page")).toInt() - 1, QByteArray("{\"data\":[]}"));
    });
    BenchCloudTill till;
    till.signInTo(cloud);
    sql::Database &db = till.db();
    fillProducts(db);

    double httpSeconds = 0;
    double totalSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        (void)db.execScript("DELETE FROM transactions");
        QElapsedTimer http;
        http.start();
        for (int page = 1; page <= kPages; ++page)
            benchmark::DoNotOptimize(QCoro::waitFor(
                till.client.get(QStringLiteral("/transactions?date_from=2026-09-15&per_page=500&page=%1").arg(page))));
        httpSeconds += http.nsecsElapsed() / 1e9;
        state.ResumeTiming();

        QElapsedTimer total;
        total.start();
        const int pulled = QCoro::waitFor(till.api.syncTransactionsFromServer());
        totalSeconds += total.nsecsElapsed() / 1e9;
        if (pulled != kPages * kPerPage)
            state.SkipWithError("not every sale was stored");
    }
    state.counters["share_outside_http"] = totalSeconds > 0 ? (totalSeconds - httpSeconds) / totalSeconds : 0;
}
BENCHMARK(BM_SalesHistoryPull)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return runNetworkBenchmarks(argc, argv);
}
