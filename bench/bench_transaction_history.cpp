// The transaction history page over a till that holds 36,000 sales of the
// last 90 days and 30,000 older ones (about 2 KB of JSON each: 4 lines,
// 1.3 payments, eight-hour shifts): the worker's read of the window (5,000
// newest of the last 90 days) on a read-only connection, first and again
// with nothing changed, the filters, groups and sums the screen's thread
// computes from it, the longest stall of the screen's thread while a sync
// event reloads the page, when the page opens and when "3 Bulan" is tapped,
// and the bare SELECT of the same rows.
#include "../tests/support/memory_secret_store.h"
#include "cloud/api_sync_service.h"
#include "cloud/cloud_client.h"
#include "cloud/known_secrets.h"
#include "cloud/table_guard.h"
#include "config/device_id_service.h"
#include "config/preferences.h"
#include "features/transactions/history_table_model.h"
#include "features/transactions/transaction_screen.h"
#include "services/transactions/history_filters.h"
#include "services/transactions/history_list.h"
#include "services/transactions/history_loads.h"
#include "store/database/local_database.h"
#include "store/sales/transaction_dao.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/sql/transaction.h"
#include "support/bench_bare_select.h"
#include "support/bench_main.h"
#include "support/bench_scratch_database.h"
#include "support/bench_stores.h"
#include "support/bench_ui_stall.h"
#include "sync/sync_manager_service.h"
#include "utils/iso_time.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QApplication>
#include <QTableView>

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
    HistoryLoads::Window window;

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
            // Shifts of eight hours, starting on the hour.
            const QString shift
                = IsoTime::toLocalIso(QDateTime(created.date(), QTime(created.time().hour() / 8 * 8, 0)));
            sql::Statement insert = db->prepare(
                "INSERT INTO transactions (id, orderId, orderNumber, orderType, cashierName, status, grandTotal, tax, "
                "payments, items, createdAt, paidAt, shiftId, tableName) "
                "VALUES (?, ?, ?, 'dine_in', 'Sari', 'completed', 277500, 27500, ?, ?, ?, ?, ?, 'Meja 4')");
            insert.bindAll(QStringLiteral("tx_%1").arg(i), QStringLiteral("o_%1").arg(i), QStringLiteral("A%1").arg(i),
                i % 10 < 3 ? two : one, items, iso, iso, shift);
            (void)insert.exec();
        }
        (void)tx.commit();
        from = kNow.addSecs(-qint64(HistoryFilters::kWindowDays) * 86400);
    }
};

HistoryFixture &historyFixture()
{
    static HistoryFixture f;
    return f;
}

// The worker's first load: a connection of its own, every row decoded, and
// the keys the filters compare.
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
        const HistoryLoads::Window window = HistoryLoads::Window::of(std::move(sales).value());
        benchmark::DoNotOptimize(window.keys.size());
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

// What the screen's thread computes once per load and filter change:
// filters, shift groups and the totals strip, over the 5,000 sales of the
// window ("3 Bulan"), with the keys the worker worked out.
void BM_HistoryFilterAndGroup(benchmark::State &state)
{
    HistoryFixture &f = historyFixture();
    if (f.window.sales.isEmpty()) {
        sql::Database db;
        (void)db.openReadOnly(f.local->filePath());
        f.window = HistoryLoads::Window::of(
            TransactionDao(db).getAll(HistoryFilters::kLoadLimit, { std::nullopt, f.from, std::nullopt }).value());
    }
    HistoryFilters::Filters filters;
    filters.range = *HistoryFilters::presetRange(QStringLiteral("3m"), kNow, std::nullopt);
    for (auto _ : state) {
        const QList<int> shown = HistoryFilters::select(f.window.sales, f.window.keys, filters, kNow);
        const HistoryList::View view = HistoryList::build(f.window.sales, f.window.tallies, shown);
        benchmark::DoNotOptimize(view.shifts.size());
    }
    state.counters["shown"] = double(HistoryFilters::select(f.window.sales, f.window.keys, filters, kNow).size());
}

// The page as the till shows it, offscreen at 1280 x 800, on its opening
// filter ("today", 300 sales) or on "3 Bulan" (5,000): a sync event reloads
// the window silently, with nothing new (arg 0) or one new sale (arg 1).
// Measured: the longest gap between two turns of the screen's event loop,
// from the event until the reload has shown (or, with nothing new, for as
// long as the worker's read takes and then some).
struct HistoryPageRig
{
    Preferences preferences;
    MemorySecretStore secrets;
    DeviceIdService deviceIds { preferences };
    KnownSecrets knownSecrets;
    CloudClient client { preferences, deviceIds, secrets, knownSecrets };
    TableGuard guard;
    BenchCloudStores stores;
    ApiSyncService api;
    SyncManagerService sync;
    std::unique_ptr<TransactionScreen> screen;

    // The page is made and shown at once, unless `opened` is false (then `open()` does).
    explicit HistoryPageRig(HistoryFixture &f, bool opened = true)
        : preferences(f.dir.filePath(QStringLiteral("page.ini"))),
          stores(*f.local),
          api(client, *f.local, stores.cloud(), guard),
          sync(*f.local, stores.sync(), api),
          databasePath(f.local->filePath())
    {
        if (opened)
            open();
    }

    void open()
    {
        TransactionScreen::Collaborators with;
        with.sync = &sync;
        with.readWindow = HistoryLoads::onWorker(databasePath);
        screen = std::make_unique<TransactionScreen>(std::move(with));
        screen->resize(1280, 800);
        screen->show();
    }

    QString databasePath;

    // The newest row of the newest shift reads `number`.
    bool newestIs(const QString &number) const
    {
        const QList<QTableView *> tables = screen->findChildren<QTableView *>(QStringLiteral("shiftTable"));
        return !tables.isEmpty() && tables.first()->model()->rowCount() > 0
            && tables.first()->model()->index(0, HistoryTableModel::Number).data().toString() == number;
    }

    // Waits (unmeasured) until the page shows its first sales; skips the run when it never does.
    bool awaitFirstRows(benchmark::State &state)
    {
        QElapsedTimer opening;
        opening.start();
        if (longestGapUntil(
                opening, [&] { return shownRows() > 0; }, 200'000'000)
            >= 0)
            return true;
        state.SkipWithError("the page never showed its sales");
        return false;
    }

    int shownRows() const
    {
        int rows = 0;
        for (QTableView *table : screen->findChildren<QTableView *>(QStringLiteral("shiftTable")))
            rows += table->model()->rowCount();
        return rows;
    }
};

void BM_HistorySilentReloadStall(benchmark::State &state)
{
    HistoryFixture &f = historyFixture();
    const bool threeMonths = state.range(0) == 1;
    const bool newSale = state.range(1) == 1;
    HistoryPageRig rig(f);
    if (!rig.awaitFirstRows(state))
        return;
    if (threeMonths) {
        auto *chip = rig.screen->findChild<QAbstractButton *>(QStringLiteral("presetChip_3m"));
        if (!chip) {
            state.SkipWithError("no 3 month preset");
            return;
        }
        chip->click();
        QElapsedTimer shown;
        shown.start();
        (void)longestGapUntil(
            shown, [] { return true; }, 200'000'000);
    }
    qint64 worst = 0;
    int added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString number = QStringLiteral("N") + QString::number(added);
        if (newSale) {
            sql::Statement insert = f.local->database()->prepare(
                "INSERT INTO transactions (id, orderId, orderNumber, orderType, cashierName, status, grandTotal, "
                "payments, items, createdAt, paidAt, shiftId) SELECT 'new_' || ?1, 'new_' || ?1, 'N' || ?1, orderType, "
                "cashierName, status, grandTotal, payments, items, ?2, ?2, shiftId FROM transactions WHERE id = "
                "'tx_0'");
            const QString at = IsoTime::toLocalIso(kNow.addSecs(-60 + added));
            insert.bindAll(QString::number(added), at);
            (void)insert.exec();
            ++added;
        }
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        Q_EMIT rig.sync.onSyncComplete();
        const qint64 gap = newSale ? longestGapUntil(
                               clock, [&] { return rig.newestIs(number); }, 100'000'000)
                                   : longestGapUntil(
                                       clock, [] { return true; }, 300'000'000);
        if (gap < 0) {
            state.SkipWithError("the reload never showed the new sale");
            return;
        }
        worst = std::max(worst, gap);
    }
    state.counters["stall_ms"] = double(worst) / 1e6;
    state.counters["rows"] = rig.shownRows();
    if (newSale) {
        (void)f.local->database()->execScript("DELETE FROM transactions WHERE id LIKE 'new_%'");
    }
}

// The page's opening on "today" (300 sales): from making the page until it
// shows its rows, the worker's read included.
void BM_HistoryOpeningStall(benchmark::State &state)
{
    HistoryFixture &f = historyFixture();
    qint64 worst = 0;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        HistoryPageRig rig(f, false);
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        rig.open();
        const qint64 gap = longestGapUntil(
            clock, [&] { return rig.shownRows() > 0; }, 100'000'000);
        if (gap < 0) {
            state.SkipWithError("the page never showed its sales");
            return;
        }
        worst = std::max(worst, gap);
        rows = rig.shownRows();
        state.PauseTiming();
        rig.screen.reset();
        state.ResumeTiming();
    }
    state.counters["stall_ms"] = double(worst) / 1e6;
    state.counters["rows"] = rows;
}

// A tap on "3 Bulan" while the page shows "today": 300 rows become 5,000,
// every shift of the window a card of its own, until the last card shows. Between taps "Hari Ini"
// takes the page back (not measured).
void BM_HistoryPresetTapStall(benchmark::State &state)
{
    HistoryFixture &f = historyFixture();
    HistoryPageRig rig(f);
    if (!rig.awaitFirstRows(state))
        return;
    auto *threeMonths = rig.screen->findChild<QAbstractButton *>(QStringLiteral("presetChip_3m"));
    auto *today = rig.screen->findChild<QAbstractButton *>(QStringLiteral("presetChip_today"));
    if (!threeMonths || !today) {
        state.SkipWithError("no preset chips");
        return;
    }
    const int todayRows = rig.shownRows();
    // The page builds a long window's cards over several turns: a tap is
    // measured until every row of the window shows, counted once unmeasured.
    int windowRows = 0;
    {
        QElapsedTimer first;
        first.start();
        threeMonths->click();
        (void)longestGapUntil(
            first, [&] { return rig.shownRows() > todayRows; }, 1'000'000'000);
        windowRows = rig.shownRows();
        today->click();
        QElapsedTimer back;
        back.start();
        (void)longestGapUntil(
            back, [&] { return rig.shownRows() == todayRows; }, 50'000'000);
    }
    qint64 worst = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        threeMonths->click();
        const qint64 gap = longestGapUntil(
            clock, [&] { return rig.shownRows() == windowRows; }, 100'000'000);
        if (gap < 0) {
            state.SkipWithError("the tap never showed the window");
            return;
        }
        worst = std::max(worst, gap);
        state.PauseTiming();
        today->click();
        QElapsedTimer back;
        back.start();
        (void)longestGapUntil(
            back, [&] { return rig.shownRows() == todayRows; }, 50'000'000);
        state.ResumeTiming();
    }
    state.counters["stall_ms"] = double(worst) / 1e6;
    state.counters["rows"] = windowRows;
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
BENCHMARK(BM_HistorySilentReloadStall)
    ->ArgNames({ "three_months", "new_sale" })
    ->ArgsProduct({ { 0, 1 }, { 0, 1 } })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);
BENCHMARK(BM_HistoryOpeningStall)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_HistoryPresetTapStall)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_HistoryBareSelectSameRows)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    paintOffscreen();
    return runBenchmarks<QApplication>(argc, argv);
}
