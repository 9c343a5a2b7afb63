// The transaction history page over a till that holds 36,000 sales of the
// last 90 days and 30,000 older ones (about 2 KB of JSON each: 4 lines,
// 1.3 payments): the worker's read of the window (5,000 newest of the last
// 90 days) on a read-only connection, first and again with nothing changed,
// the filters, groups and sums the screen's thread computes from it, and
// the bare SELECT of the same rows.
#include "services/transactions/history_filters.h"
#include "services/transactions/history_list.h"
#include "store/database/local_database.h"
#include "store/sales/transaction_dao.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/sql/transaction.h"
#include "support/bench_bare_select.h"
#include "support/bench_scratch_database.h"
#include "utils/iso_time.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kRecentSales = 36000;
constexpr int kOlderSales = 30000;
const QDateTime kNow(QDate(2026, 12, 14), QTime(18, 0));

QString historyBenchItems()
{
    QStringList lines;
    for (int l = 0; l < 4; ++l) {
        lines << QStringLiteral(
            R"({"productId":"p_%1","productName":"Nasi Goreng Spesial Kampung %1",)"
            R"("quantity":2,"price":25000,"total":50000,"notes":"pedas sedang, tanpa bawang goreng",)"
            R"("extras":[{"id":"x1","name":"Telur Mata Sapi"},{"id":"x2","name":"Kerupuk Udang"},)"
            R"({"id":"x3","name":"Sambal Matah"}],"commissionEmployee":"","batchNumber":1,)"
            R"("batchCashierName":"Sari","packageId":null,"packageName":null,)"
            R"("categoryName":"Makanan Utama","discountShare":0.0,"modifierNote":"level 2"})")
                     .arg(l);
    }
    return QLatin1Char('[') + lines.join(QLatin1Char(',')) + QLatin1Char(']');
}

struct HistoryFixture : BenchScratchDatabase
{
    QDateTime from;
    QList<Transaction> window;

    HistoryFixture() : BenchScratchDatabase(QStringLiteral("*.debug=false"), kNow)
    {
        sql::Database *db = local->database();
        const QString items = historyBenchItems();
        const QString one = QStringLiteral(R"([{"method":"cash","amount":277500,"reference":null,)"
                                           R"("methodLabel":"Tunai"}])");
        const QString two = QStringLiteral(R"([{"method":"cash","amount":177500,"reference":null,)"
                                           R"("methodLabel":"Tunai"},{"method":"qris_3","amount":100000,)"
                                           R"("reference":"QR-000123","methodLabel":"QRIS BCA"}])");
        sql::Transaction tx(*db);
        for (int i = 0; i < kRecentSales + kOlderSales; ++i) {
            const QDateTime created = i < kRecentSales ? kNow.addSecs(-qint64(i + 1) * 90 * 86400 / kRecentSales)
                                                       : kNow.addDays(-91).addSecs(-qint64(i) * 600);
            const QString iso = IsoTime::toLocalIso(created);
            const QString shift = IsoTime::toLocalIso(created.addSecs(-(created.time().hour() % 8) * 3600));
            sql::Statement insert = db->prepare(
                "INSERT INTO transactions (id, orderId, orderNumber, orderType, cashierName, status, grandTotal, tax, "
                "payments, items, createdAt, paidAt, shiftId, tableName) "
                "VALUES (?, ?, ?, 'dine_in', 'Sari', 'completed', 277500, 27500, ?, ?, ?, ?, ?, 'Meja 4')");
            insert.bindAll(QStringLiteral("tx_%1").arg(i), QStringLiteral("o_%1").arg(i), QStringLiteral("A%1").arg(i),
                i % 10 < 3 ? two : one, items, iso, iso, shift);
            (void)insert.exec();
        }
        (void)tx.commit();
        (void)db->execScript("ANALYZE");
        from = kNow.addSecs(-qint64(HistoryFilters::kWindowDays) * 86400);
    }
};

HistoryFixture &historyFixture()
{
    static HistoryFixture f;
    return f;
}

// The worker's first load: a connection of its own, every row decoded.
void BM_HistoryLoad(benchmark::State &state)
{
    HistoryFixture &f = historyFixture();
    for (auto _ : state) {
        sql::Database db;
        if (!db.openReadOnly(f.local->filePath())) {
            state.SkipWithError("cannot open");
            return;
        }
        TransactionDao dao(db);
        auto sales = dao.getAll(HistoryFilters::kLoadLimit, { std::nullopt, f.from, std::nullopt });
        if (!sales || sales->size() != HistoryFilters::kLoadLimit) {
            state.SkipWithError("unexpected result");
            return;
        }
        benchmark::DoNotOptimize(sales->size());
    }
}

// A silent reload after a sync event that changed nothing in the window.
void BM_HistorySilentReload(benchmark::State &state)
{
    HistoryFixture &f = historyFixture();
    TransactionDao::ReadCache cache;
    const TransactionDao::Filter filter { std::nullopt, f.from, std::nullopt };
    {
        sql::Database db;
        (void)db.openReadOnly(f.local->filePath());
        (void)TransactionDao(db).getAll(HistoryFilters::kLoadLimit, filter, cache);
    }
    for (auto _ : state) {
        sql::Database db;
        (void)db.openReadOnly(f.local->filePath());
        auto sales = TransactionDao(db).getAll(HistoryFilters::kLoadLimit, filter, cache);
        benchmark::DoNotOptimize(sales.isOk());
    }
}

// What the screen's thread computes once per load: filters, shift groups
// and the totals strip, over the 5,000 sales of the window ("3 Bulan").
void BM_HistoryFilterAndGroup(benchmark::State &state)
{
    HistoryFixture &f = historyFixture();
    if (f.window.isEmpty()) {
        sql::Database db;
        (void)db.openReadOnly(f.local->filePath());
        f.window
            = TransactionDao(db).getAll(HistoryFilters::kLoadLimit, { std::nullopt, f.from, std::nullopt }).value();
    }
    HistoryFilters::Filters filters;
    filters.range = *HistoryFilters::presetRange(QStringLiteral("3m"), kNow, std::nullopt);
    for (auto _ : state) {
        const QList<Transaction> shown = HistoryFilters::apply(f.window, filters, kNow);
        const HistoryList::View view = HistoryList::build(shown);
        benchmark::DoNotOptimize(view.shifts.size());
    }
}

void BM_HistoryBareSelectSameRows(benchmark::State &state)
{
    HistoryFixture &f = historyFixture();
    const QByteArray text = "SELECT * FROM transactions WHERE createdAt >= '"
        + f.from.addDays(-2).date().toString(Qt::ISODate).toUtf8() + "' AND date(createdAt) >= '"
        + f.from.date().toString(Qt::ISODate).toUtf8() + "' ORDER BY createdAt DESC LIMIT 5000";
    sql::Database db;
    (void)db.openReadOnly(f.local->filePath());
    const char *const texts[] = { text.constData() };
    for (auto _ : state)
        readBareSelects(db, texts);
}

} // namespace

BENCHMARK(BM_HistoryLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistorySilentReload)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryFilterAndGroup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryBareSelectSameRows)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
