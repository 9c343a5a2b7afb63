// Reading the history list's window (the newest 5,000 sales of the last 90
// days) through the transaction store, against the bare SELECT of the same
// rows in the same file, so the store's own cost (row mapping and JSON
// decoding of the lines and payments) shows as the ratio of the two.
#include "store/database/local_database.h"
#include "store/sales/transaction_dao.h"
#include "store/sql/database.h"
#include "store/sql/transaction.h"
#include "support/bench_bare_select.h"
#include "support/bench_scratch_database.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kSales = 100000;
constexpr int kLimit = 5000;
const QDateTime kNow(QDate(2026, 12, 14), QTime(18, 0));

// The store's own query: a range on the stored text the createdAt index
// serves, then date() for the exact calendar days.
const char *kBareSelect = "SELECT * FROM transactions WHERE createdAt >= ?1 AND date(createdAt) >= ?2 "
                          "AND createdAt < ?3 AND date(createdAt) <= ?4 ORDER BY createdAt DESC LIMIT ?5 OFFSET 0";
// date() alone, which no index serves: every query scans and sorts the year.
const char *kBareScan = "SELECT * FROM transactions WHERE date(createdAt) >= ?2 AND date(createdAt) <= ?4 "
                        "ORDER BY createdAt DESC LIMIT ?5 OFFSET 0";

struct Fixture : BenchScratchDatabase
{
    std::unique_ptr<TransactionDao> sales;

    Fixture() : BenchScratchDatabase(QStringLiteral("*.debug=false"), kNow)
    {
        sales = std::make_unique<TransactionDao>(*local);
        sql::Database *db = local->database();
        sql::Transaction tx(*db);
        for (int i = 0; i < kSales; ++i) {
            QList<TransactionItem> lines;
            for (int l = 0; l < 5; ++l) {
                TransactionItem item(
                    QStringLiteral("p_%1").arg(l), QStringLiteral("Nasi Goreng Spesial"), 2, 25000, 50000);
                item.notes = QStringLiteral("pedas");
                item.batchNumber = 1;
                lines.append(item);
            }
            Transaction sale(QStringLiteral("tx_%1").arg(i), QStringLiteral("tx_%1").arg(i),
                QStringLiteral("A-%1").arg(i), QStringLiteral("dine_in"), QStringLiteral("Sari"), lines, 250000, 27500,
                277500, { Payment(QStringLiteral("cash"), 277500) });
            // Spread over a year, so the 90-day window holds about a quarter.
            sale.createdAt = kNow.addSecs(-qint64(i) * 315);
            (void)sales->insert(sale);
        }
        (void)tx.commit();
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void BM_GetAllLast90Days(benchmark::State &state)
{
    fixture();
    TransactionDao::Filter filter { .status = std::nullopt, .dateFrom = kNow.addDays(-90), .dateTo = kNow };
    for (auto _ : state) {
        auto list = fixture().sales->getAll(kLimit, filter);
        if (!list || list->size() != kLimit)
            state.SkipWithError("unexpected result");
        benchmark::DoNotOptimize(list);
    }
}

void bareSelect(benchmark::State &state, const char *text)
{
    sql::Database *db = fixture().local->database();
    const auto day = [](const QDateTime &time) { return time.date().toString(QStringLiteral("yyyy-MM-dd")).toUtf8(); };
    const QByteArray lowest = day(kNow.addDays(-94));
    const QByteArray from = day(kNow.addDays(-90));
    const QByteArray below = day(kNow.addDays(2));
    const QByteArray to = day(kNow);
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db->handle(), text, -1, &stmt, nullptr);
    for (auto _ : state) {
        sqlite3_bind_text(stmt, 1, lowest.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(stmt, 2, from.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(stmt, 3, below.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(stmt, 4, to.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_int(stmt, 5, kLimit);
        const int rows = readEveryRow(stmt);
        sqlite3_reset(stmt);
        if (rows != kLimit)
            state.SkipWithError("unexpected row count");
    }
    sqlite3_finalize(stmt);
}

void BM_BareSelectSameRows(benchmark::State &state)
{
    bareSelect(state, kBareSelect);
}

void BM_BareScanByCalendarDay(benchmark::State &state)
{
    bareSelect(state, kBareScan);
}

// The dashboard's two figures for today, read on every refresh.
void BM_TodayCountAndTotal(benchmark::State &state)
{
    TransactionDao &sales = *fixture().sales;
    for (auto _ : state) {
        auto count = sales.getTodayCount();
        auto total = sales.getTodayTotal();
        if (!count || !total || *count == 0)
            state.SkipWithError("unexpected result");
        benchmark::DoNotOptimize(count);
        benchmark::DoNotOptimize(total);
    }
}

} // namespace

BENCHMARK(BM_GetAllLast90Days)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSelectSameRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareScanByCalendarDay)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TodayCountAndTotal)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
