// Pulling the sales history of other tills from a loopback cloud.
//   BM_SalesHistoryPull: 5 pages x 500 sales x 5 lines over 5,000 local
//     products into an empty till; reports the share of the time that is the
//     till's own work (decoding, product lookups, writes, stock) rather than
//     HTTP round trips, which are timed alone over the same pages.
//   BM_HistoryPullIntoStoredSales/N: 1,000 sales (2 pages, 50 of them
//     refunded) and 150 drawer entries (100 of them a refund's, named by
//     their notes) into a till already holding N sales of its own, 5 % of
//     them refunded. The cost per pulled sale should not grow with N.
//   BM_HistoryPullLongestTurn/N: the same pull, started as the sync engine
//     starts it; the longest turn of the event loop while it runs is the
//     longest the operator's screen could not answer.
//   BM_SyncManagerStart: the sync engine starting over a till of 20,000
//     uploaded sales whose history (90 days) the cloud returns whole, until
//     its first history pull is done; with the longest turn meanwhile.
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/sql/transaction.h"
#include "support/bench_cloud.h"
#include "support/bench_ui_stall.h"
#include "sync/sync_manager_service.h"

#include <QElapsedTimer>
#include <QUrlQuery>

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kPages = 5;
constexpr int kPerPage = 500;
constexpr int kLines = 5;
constexpr int kProducts = 5000;

constexpr int kPulledPages = 2;
constexpr int kPulledEntries = 150;
// Every 20th sale is refunded, pulled and stored alike.
constexpr int kRefundedEvery = 20;
constexpr int kStartSales = 20000;

OrderedJson saleLines(int n)
{
    OrderedJson items = OrderedJson::array();
    for (int line = 0; line < kLines; ++line) {
        const int product = 1 + (n * 7 + line * 131) % kProducts;
        items.push_back({ { "product_id", product }, { "product_name", "Produk " + std::to_string(product) },
            { "quantity", 1 + line % 2 }, { "unit_price", "15000" }, { "total", 15000 * (1 + line % 2) },
            { "notes", "" } });
    }
    return items;
}

// Page `page` of `pages` of the sales named `prefix` + n; with `refundedEvery`
// each such sale is refunded under the number "R-" + prefix + n.
QByteArray salesPage(const std::string &prefix, int page, int pages, int refundedEvery = 0)
{
    OrderedJson sales = OrderedJson::array();
    for (int i = 0; i < kPerPage; ++i) {
        const int n = (page - 1) * kPerPage + i;
        const bool refunded = refundedEvery > 0 && n % refundedEvery == 0;
        sales.push_back({ { "id", prefix + std::to_string(n) }, { "order_id", "o-" + std::to_string(n) },
            { "order_number", (refunded ? "R-" + prefix : std::string("A-")) + std::to_string(n) },
            { "status", refunded ? "refunded" : "completed" }, { "cashier_name", "Sari" }, { "grand_total", 120000 },
            { "created_at", "2026-12-14T10:00:00.000" }, { "items", saleLines(n) },
            { "payments", OrderedJson::array({ { { "method", "cash" }, { "amount", 120000 } } }) } });
    }
    return JsonUtil::dump(OrderedJson { { "data", sales }, { "last_page", pages } });
}

// The drawer entries of the pulled refunds (a "refund" and its cash "out",
// named only by their notes), then plain cash in and out.
QByteArray cashEntries(const std::string &refundPrefix)
{
    OrderedJson entries = OrderedJson::array();
    for (int k = 0; k < kPulledEntries; ++k) {
        const std::string number = "R-" + refundPrefix + std::to_string((k % 50) * kRefundedEvery);
        OrderedJson entry { { "id", 9000 + k }, { "sync_id", "CASH-B-" + std::to_string(k) }, { "amount", 15000 },
            { "cashier_name", "Sari" }, { "created_at", "2026-12-14T11:00:00.000" } };
        if (k < 50) {
            entry["type"] = "refund";
            entry["notes"] = "REFUND: " + number + " | Alasan: Salah | Disetujui: Ani | Bayar: Tunai";
        } else if (k < 100) {
            entry["type"] = "out";
            entry["notes"] = "Pengeluaran Kas – Refund " + number;
        } else {
            entry["type"] = k % 2 ? "in" : "out";
            entry["notes"] = k % 2 ? "Modal" : "Beli gas";
        }
        entries.push_back(std::move(entry));
    }
    return JsonUtil::dump(OrderedJson { { "data", entries } });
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

// `count` uploaded sales of this till named `prefix` + n over the last 90
// days, as the pull would have stored them (every 20th refunded).
void storeSales(sql::Database &db, const QString &prefix, int count)
{
    sql::Transaction tx(db);
    auto insert = db.prepare(
        "INSERT INTO transactions (id, orderId, orderNumber, cashierName, items, payments, grandTotal, status, "
        "createdAt, paidAt, sync_id, sync_status, synced) VALUES (?1, ?1, ?2, 'Sari', ?3, "
        "'[{\"method\":\"cash\",\"amount\":120000.0}]', 120000, ?4, ?5, ?5, ?1, 'synced', 1)");
    for (int n = 0; n < count; ++n) {
        const bool refunded = n % kRefundedEvery == 0;
        OrderedJson lines = OrderedJson::array();
        for (const OrderedJson &line : saleLines(n))
            lines.push_back({ { "productId", std::to_string(line["product_id"].get<int>()) },
                { "productName", line["product_name"] }, { "quantity", line["quantity"] }, { "price", 15000.0 },
                { "total", line["total"] }, { "notes", "" } });
        const QDateTime when = QDateTime(QDate(2026, 12, 14), QTime(10, 0)).addSecs(-qint64(n) * 90 * 86400 / count);
        insert.bindAll(prefix + QString::number(n),
            (refunded ? QStringLiteral("R-") + prefix : QStringLiteral("A-")) + QString::number(n),
            JsonUtil::dumpString(lines), refunded ? QStringLiteral("refunded") : QStringLiteral("completed"),
            when.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")));
        (void)insert.exec();
        insert.reset();
    }
    (void)tx.commit();
}

void BM_SalesHistoryPull(benchmark::State &state)
{
    QList<QByteArray> pages;
    for (int page = 1; page <= kPages; ++page)
        pages.append(salesPage("srv-sale-", page, kPages));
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

// A till holding `stored` sales of its own, and a cloud whose history holds
// 1,000 other sales and 150 drawer entries.
struct StoredSalesTill : BenchCloudTill
{
    QList<QByteArray> pages;
    QByteArray entries = cashEntries("srv-pull-");
    LoopbackCloud cloud { [this](const QByteArray &target, const QByteArray &) {
        if (target.startsWith("/api/cash-register"))
            return entries;
        const QUrlQuery query(QUrl(QString::fromLatin1(target)).query());
        return pages.value(query.queryItemValue(QStringLiteral("page")).toInt() - 1, QByteArray("{\"data\":[]}"));
    } };

    explicit StoredSalesTill(int stored)
    {
        for (int page = 1; page <= kPulledPages; ++page)
            pages.append(salesPage("srv-pull-", page, kPulledPages, kRefundedEvery));
        signInTo(cloud);
        fillProducts(db());
        storeSales(db(), QStringLiteral("kept-"), stored);
    }

    // The pulled rows go, so that each run pulls them anew.
    void forgetThePull()
    {
        (void)db().execScript("DELETE FROM transactions WHERE id >= 'srv-pull-' AND id < 'srv-pull.';"
                              "DELETE FROM cash_register_entries;");
        // The deletes' pages are written into the file now, not by the
        // pull's first commit.
        (void)db().execScript("PRAGMA wal_checkpoint(TRUNCATE)");
    }

    QCoro::Task<bool> pull()
    {
        const int sales = co_await api.syncTransactionsFromServer();
        const int cash = co_await api.syncCashRegisterEntriesFromServer();
        const bool whole = sales == kPulledPages * kPerPage && cash == kPulledEntries;
        co_return whole;
    }
};

void BM_HistoryPullIntoStoredSales(benchmark::State &state)
{
    StoredSalesTill till(int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        till.forgetThePull();
        state.ResumeTiming();
        if (!QCoro::waitFor(till.pull()))
            state.SkipWithError("not every sale and entry was stored");
    }
    state.counters["stored_sales"] = double(state.range(0));
    state.counters["per_pulled_sale"] = benchmark::Counter(double(kPulledPages * kPerPage) * double(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HistoryPullIntoStoredSales)
    ->Arg(0)
    ->Arg(20000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

void BM_HistoryPullLongestTurn(benchmark::State &state)
{
    StoredSalesTill till(int(state.range(0)));
    double longest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        till.forgetThePull();
        state.ResumeTiming();
        bool done = false;
        bool whole = false;
        auto run = [&]() -> QCoro::Task<void> {
            whole = co_await till.pull();
            done = true;
        };
        QElapsedTimer clock;
        clock.start();
        QCoro::Task<void> pulling = run();
        const qint64 gap = longestGapUntil(
            clock, [&] { return done; }, 0);
        if (gap < 0 || !whole) {
            state.SkipWithError("the pull did not store every sale and entry");
            return;
        }
        longest = std::max(longest, gap / 1e6);
    }
    state.counters["longest_turn_ms"] = longest;
}
BENCHMARK(BM_HistoryPullLongestTurn)->Arg(0)->Arg(20000)->Arg(40000)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_SyncManagerStart(benchmark::State &state)
{
    BenchCloudTill till;
    QList<QByteArray> pages;
    constexpr int kStartPages = kStartSales / kPerPage;
    for (int page = 1; page <= kStartPages; ++page)
        pages.append(salesPage("kept-", page, kStartPages));
    // The history pages; every other request finds nothing new.
    LoopbackCloud cloud([&pages](const QByteArray &target, const QByteArray &) {
        if (!target.startsWith("/api/transactions"))
            return QByteArray("{}");
        const QUrlQuery query(QUrl(QString::fromLatin1(target)).query());
        return pages.value(query.queryItemValue(QStringLiteral("page")).toInt() - 1, QByteArray("{\"data\":[]}"));
    });
    till.signInTo(cloud);
    fillProducts(till.db());
    storeSales(till.db(), QStringLiteral("kept-"), kStartSales);

    double longest = 0;
    for (auto _ : state) {
        SyncManagerService engine(till.local, till.stores.sync(), till.api);
        SyncManagerService::Intervals intervals;
        intervals.watchConnectivity = false;
        engine.setIntervalsForTesting(intervals);
        QElapsedTimer clock;
        clock.start();
        engine.start();
        const qint64 gap = longestGapUntil(
            clock, [&] { return engine.isInitialHistoryDone(); }, 0, 3600'000'000'000);
        engine.stop();
        if (gap < 0) {
            state.SkipWithError("the first history pull never finished");
            return;
        }
        longest = std::max(longest, gap / 1e6);
    }
    state.counters["longest_turn_ms"] = longest;
}
BENCHMARK(BM_SyncManagerStart)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    return runNetworkBenchmarks(argc, argv);
}
