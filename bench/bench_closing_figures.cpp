// The shift-closing figures of a 400-sale shift inside a till that holds
// 36,000 sales of the last 90 days and 30,000 older ones (about 2 KB of JSON
// each): the store's read and the figures, against the bare SELECT of the
// same rows. The selection must be served by the index on
// COALESCE(paidAt, createdAt); a plan that scans the table is reported as
// an error instead of a figure.
#include "services/shifts/closing_figures.h"
#include "services/shifts/shift_closing.h"
#include "store/database/local_database.h"
#include "store/sales/cash_entry_store.h"
#include "store/sales/sales_figures_store.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/sql/transaction.h"
#include "support/bench_bare_select.h"
#include "support/bench_main.h"
#include "support/bench_sale_items.h"
#include "support/bench_scratch_database.h"
#include "utils/iso_time.h"

#include <QCoroTask>

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

namespace {

// The three counts are consecutive ranges of the row number i in the fixture: 0 to 399 fall inside
// the shift, the next 36,000 in the 90 days before it, and the last 30,000 earlier still.
constexpr int kShiftSales = 400;
constexpr int kRecentSales = 36000;
constexpr int kOlderSales = 30000;
const QDateTime kNow(QDate(2026, 12, 14), QTime(18, 0));
const QDateTime kShiftStart = kNow.addSecs(-8 * 3600);
const QString kDevice = QStringLiteral("DEV1");

// The time and device are written out here instead of bound. They repeat kShiftStart (18:00 less 8
// hours is 10:00) and kDevice, so a change to either constant must be made in both texts too, or
// the baseline reads other rows than the benchmarks do.
const char *kBareSelect = "SELECT status, grandTotal, tax, serviceCharge, roundingAmount, paymentMethodType, "
                          "payments, items, discount FROM transactions WHERE COALESCE(paidAt, createdAt) >= "
                          "'2026-12-14T10:00:00.000' AND (device_id = 'DEV1' OR device_id IS NULL)";
const char *kBareEntries = "SELECT id, createdAt, type, amount, notes, refund_items FROM cash_register_entries "
                           "WHERE createdAt >= '2026-12-14T10:00:00.000' AND device_id = 'DEV1' ORDER BY createdAt";

// Seeds the till once and wires the closing service to it. The service holds plain pointers to the
// two stores, which the fixture owns; they are declared before it, so they are destroyed after it.
struct Fixture : BenchScratchDatabase
{
    std::unique_ptr<SalesFiguresStore> sales;
    std::unique_ptr<CashEntryStore> entries;
    std::unique_ptr<ShiftClosing> closing;
    QString from;
    bool usesIndex = false;

    Fixture() : BenchScratchDatabase(QStringLiteral("*.debug=false"), kNow)
    {
        sales = std::make_unique<SalesFiguresStore>(*local);
        entries = std::make_unique<CashEntryStore>(*local);
        ShiftClosing::Collaborators with;
        with.session.shiftStart = [] { return std::optional<QDateTime>(kShiftStart); };
        with.sales = sales.get();
        with.cashEntries = entries.get();
        // The lambda captures nothing, so the coroutine has no captured state that could die
        // before it finishes.
        with.deviceId = []() -> QCoro::Task<QString> { co_return kDevice; };
        closing = std::make_unique<ShiftClosing>(std::move(with));
        from = IsoTime::toLocalIso(kShiftStart);
        sql::Database *db = local->database();
        const QString items = benchItems();
        const QString payments = QStringLiteral(R"([{"method":"cash","amount":200000,"reference":null,)"
                                                R"("methodLabel":"Tunai"},{"method":"qris_3","amount":100000,)"
                                                R"("reference":"QR-000123","methodLabel":"QRIS BCA"}])");
        // One transaction around all the inserts; otherwise each of the more than 66,000 rows
        // would be a commit of its own.
        sql::Transaction tx(*db);
        const int total = kShiftSales + kRecentSales + kOlderSales;
        for (int i = 0; i < total; ++i) {
            // Shift sales lie 72 seconds apart (28,800 / 400), the last at 17:58:48, before kNow.
            // Recent ones step back 216 seconds each, from just before the shift to exactly 90
            // days before it. Older ones start from there and go back a further i * 600 seconds.
            // The qint64 casts matter: 36,000 * 90 * 86,400 is about 280 billion, far beyond an
            // int.
            QDateTime created;
            if (i < kShiftSales)
                created = kShiftStart.addSecs(qint64(i) * 8 * 3600 / kShiftSales);
            else if (i < kShiftSales + kRecentSales)
                created = kShiftStart.addSecs(-qint64(i - kShiftSales + 1) * 90 * 86400 / kRecentSales);
            else
                created = kShiftStart.addDays(-90).addSecs(-qint64(i) * 600);
            const QString createdIso = IsoTime::toLocalIso(created);
            sql::Statement insert = db->prepare(
                "INSERT INTO transactions (id, orderId, cashierName, status, grandTotal, tax, payments, items, "
                "createdAt, paidAt, device_id) VALUES (?, ?, 'Sari', ?, 277500, 27500, ?, ?, ?, ?, ?)");
            // Every 50th sale is unpaid with a null paidAt, so the selection has to fall back on
            // createdAt for it. Every 10th has no device, and of the others those divisible by 3
            // belong to DEV2. Of the 400 shift sales that leaves 240 of DEV1 and 40 without a
            // device, so 280 rows are selected, 8 of them unpaid.
            insert.bindAll(QStringLiteral("tx_%1").arg(i), QStringLiteral("o_%1").arg(i),
                i % 50 == 0 ? QStringLiteral("unpaid") : QStringLiteral("completed"), payments, items, createdIso,
                i % 50 == 0 ? QVariant() : QVariant(createdIso),
                i % 10 == 0 ? QVariant() : QVariant(i % 3 == 0 ? QStringLiteral("DEV2") : kDevice));
            (void)insert.exec();
        }
        // Entries are an hour apart, starting 20 hours before the shift. Entry 20 falls exactly on
        // its start and is included by the >= comparison, so 20 of the 40 are read.
        for (int e = 0; e < 40; ++e) {
            sql::Statement insert = db->prepare("INSERT INTO cash_register_entries (id, type, amount, notes, "
                                                "createdAt, device_id) VALUES (?, ?, 25000, 'Beli es', ?, ?)");
            insert.bindAll(QStringLiteral("e_%1").arg(e), e % 2 ? QStringLiteral("in") : QStringLiteral("out"),
                IsoTime::toLocalIso(kShiftStart.addSecs(qint64(e) * 3600 - 20 * 3600)), kDevice);
            (void)insert.exec();
        }
        (void)tx.commit();

        // Asks SQLite how it would run the selection without running it. The WHERE clause has to
        // stay the same as the one in kBareSelect, or the check vouches for a different query.
        sql::Statement plan
            = db->prepare("EXPLAIN QUERY PLAN SELECT status FROM transactions WHERE COALESCE(paidAt, createdAt) >= ? "
                          "AND (device_id = ? OR device_id IS NULL)");
        plan.bindAll(from, kDevice);
        bool scans = false;
        while (plan.step() == sql::Step::Row) {
            const QString detail = plan.text(plan.columnCount() - 1);
            usesIndex = usesIndex || detail.contains(QLatin1String("idx_transactions_paid_or_created"));
            // The plan's last column is its readable text. A SCAN line that names an index is not
            // counted as a table scan.
            scans = scans
                || (detail.startsWith(QLatin1String("SCAN transactions")) && !detail.contains(QLatin1String("INDEX")));
        }
        // Both conditions are needed, because a plan can have several lines: one may name the
        // index while another scans the table.
        usesIndex = usesIndex && !scans;
    }
};

Fixture &fixture()
{
    // Built on the first call. The benchmarks call this before their timing loop, so seeding is
    // not part of any figure, and all of them share the same data.
    static Fixture f;
    return f;
}

void BM_ClosingFigures(benchmark::State &state)
{
    Fixture &f = fixture();
    if (!f.usesIndex) {
        state.SkipWithError("the selection scans transactions");
        return;
    }
    for (auto _ : state) {
        auto rows = f.sales->closingRows(f.from, kDevice);
        auto cash = f.entries->since(f.from, kDevice);
        // A failed or empty read would finish quickly and look like a good time, so it ends the
        // run with an error.
        if (!rows || !cash || rows->isEmpty()) {
            state.SkipWithError("unexpected result");
            return;
        }
        const ClosingFigures figures = ClosingFiguresRules::compute(*rows, *cash);
        benchmark::DoNotOptimize(figures.totalTransactions);
    }
}

// The figures have no empty state for waitFor to start from.
QCoro::Task<> loadInto(ShiftClosing &closing, std::optional<Result<ClosingFigures>> &out)
{
    // Both parameters are references held across the co_await, so the caller must keep them alive
    // until the coroutine ends; waitFor does that by blocking.
    out.emplace(co_await closing.loadFigures());
}

// What the closing screen awaits between the tap that opens it and its
// figures: the shift's start, the device id, both reads and the figures.
// The widgets' own refresh is not part of it.
void BM_ClosingScreenLoad(benchmark::State &state)
{
    Fixture &f = fixture();
    if (!f.usesIndex) {
        state.SkipWithError("the selection scans transactions");
        return;
    }
    for (auto _ : state) {
        std::optional<Result<ClosingFigures>> figures;
        QCoro::waitFor(loadInto(*f.closing, figures));
        // Checked from the outside in: the coroutine stored something, the load succeeded, and it
        // counted at least one sale. Each test makes the next dereference valid.
        if (!figures || !*figures || (*figures)->totalTransactions == 0) {
            state.SkipWithError("unexpected result");
            return;
        }
        benchmark::DoNotOptimize((*figures)->totalTransactions);
    }
}

void BM_BareSelectSameRows(benchmark::State &state)
{
    sql::Database &db = *fixture().local->database();
    // One text for each of the two reads that BM_ClosingFigures makes, sales first and cash
    // entries second.
    const char *const texts[] = { kBareSelect, kBareEntries };
    for (auto _ : state)
        readBareSelects(db, texts);
}

} // namespace

BENCHMARK(BM_ClosingFigures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClosingScreenLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSelectSameRows)->Unit(benchmark::kMillisecond);
int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
