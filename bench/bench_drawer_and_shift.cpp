// The drawer page's summary (its sales figures and its cash entries) and a
// shift's breakdown in the shift history, inside a till that holds 36,000
// sales of the last 90 days, 400 of them in the shift, and a month's worth
// of cash entries of every till: each against the bare SELECT of the same
// rows. Every read must be served by an index; a plan that scans
// `transactions` or `cash_register_entries` fails the run with the plan.
#include "models/shift_record.h"
#include "services/shifts/cash_drawer.h"
#include "services/shifts/shift_history.h"
#include "store/database/local_database.h"
#include "store/sales/cash_entry_store.h"
#include "store/sales/sales_figures_store.h"
#include "store/sales/shift_store.h"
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

#include <cstdio>
#include <memory>
#include <optional>

namespace {

constexpr int kSales = 36000;
constexpr int kShiftSales = 400;
constexpr int kEntries = 2700;
const QDateTime kNow(QDate(2026, 12, 14), QTime(18, 0));
const QDateTime kShiftStart = kNow.addSecs(-8 * 3600);
const QString kDevice = QStringLiteral("DEV1");
const QString kCashier = QStringLiteral("Sari");
const QStringList kOtherCashiers { QStringLiteral("Sari"), QStringLiteral("Budi"), QStringLiteral("Dewi"),
    QStringLiteral("Andi") };

// The reads as the stores run them, for their plans and the bare SELECTs.
const char *kDrawerSales = "SELECT status, grandTotal, tax, serviceCharge, roundingAmount, paymentMethodType, "
                           "payments, NULL, discount FROM transactions WHERE +status IN ('completed', 'partial', "
                           "'partial_refund') AND COALESCE(paidAt, createdAt) >= :from AND (device_id = :device OR "
                           "device_id IS NULL)";
const char *kDrawerEntries = "SELECT id, createdAt, type, amount, notes, refund_items FROM cash_register_entries "
                             "WHERE createdAt >= :from AND device_id = :device ORDER BY createdAt DESC";
// Same column order as the drawer's read, with items where that one has NULL. There is no status
// filter, so unpaid sales of the shift are read too, dated by createdAt since they have no paidAt.
const char *kShiftSalesRead = "SELECT status, grandTotal, tax, serviceCharge, roundingAmount, paymentMethodType, "
                              "payments, items, discount FROM transactions WHERE COALESCE(paidAt, createdAt) >= "
                              ":from AND COALESCE(paidAt, createdAt) <= :to AND cashierName = :cashier";
// Only checkPlans uses this text; shiftBare holds the sales read alone.
const char *kShiftEntries = "SELECT id, createdAt, type, amount, notes, refund_items FROM cash_register_entries "
                            "WHERE createdAt >= :from AND createdAt <= :to AND cashierName = :cashier "
                            "ORDER BY createdAt";

// Puts the values in as quoted literals, so that the text is complete SQL: device_id = :device
// becomes device_id = 'DEV1'. Quotes inside a value are not doubled, so the values must hold none;
// a placeholder that a text lacks is passed over.
QByteArray withValues(const char *text, const QString &from, const QString &to)
{
    QByteArray out(text);
    out.replace(":from", "'" + from.toUtf8() + "'");
    out.replace(":to", "'" + to.toUtf8() + "'");
    out.replace(":device", "'" + kDevice.toUtf8() + "'");
    out.replace(":cashier", "'" + kCashier.toUtf8() + "'");
    return out;
}

struct Fixture : BenchScratchDatabase
{
    // The drawer and the history are given plain pointers to the stores. Members are destroyed in
    // reverse order of declaration, so the stores must stay declared before their users; the
    // database they read lives longest, in the base class.
    std::unique_ptr<SalesFiguresStore> sales;
    std::unique_ptr<CashEntryStore> entries;
    std::unique_ptr<ShiftStore> shifts;
    std::unique_ptr<CashDrawer> drawer;
    std::unique_ptr<ShiftHistory> history;
    ShiftRecord shift;
    QString from;
    QByteArrayList drawerBare;
    QByteArrayList shiftBare;
    // Every read's plan, and the plans at fault (empty when every read is
    // served by an index).
    QString plans;
    QString planFault;

    Fixture() : BenchScratchDatabase(QStringLiteral("*.debug=false"), kNow)
    {
        sales = std::make_unique<SalesFiguresStore>(*local);
        entries = std::make_unique<CashEntryStore>(*local);
        shifts = std::make_unique<ShiftStore>(*local);
        CashDrawer::Collaborators drawerWith;
        drawerWith.sales = sales.get();
        drawerWith.cashEntries = entries.get();
        drawerWith.deviceId = []() -> QCoro::Task<QString> { co_return kDevice; };
        drawer = std::make_unique<CashDrawer>(std::move(drawerWith));
        ShiftHistory::Collaborators historyWith;
        historyWith.shifts = shifts.get();
        historyWith.sales = sales.get();
        historyWith.cashEntries = entries.get();
        history = std::make_unique<ShiftHistory>(std::move(historyWith));

        from = IsoTime::toLocalIso(kShiftStart);
        shift.id = QStringLiteral("shift_1");
        shift.cashierName = kCashier;
        shift.startTime = from;
        shift.endTime = IsoTime::toLocalIso(kNow);
        shift.status = QStringLiteral("closed");
        seed();
        // Needs from and shift.endTime set, as do the bare texts below, because both go into the
        // SQL as literals.
        checkPlans();
        for (const char *text : { kDrawerSales, kDrawerEntries })
            drawerBare << withValues(text, from, *shift.endTime);
        shiftBare << withValues(kShiftSalesRead, from, *shift.endTime);
    }

    void seed()
    {
        sql::Database *db = local->database();
        const QString items = benchItems();
        const QString payments = QStringLiteral(R"([{"method":"cash","amount":200000,"reference":null,)"
                                                R"("methodLabel":"Tunai"},{"method":"qris_3","amount":77500,)"
                                                R"("reference":"QR-000123","methodLabel":"QRIS BCA"}])");
        // One transaction for all 38,700 inserts; a commit for each would make the seeding far
        // slower. Nothing is kept until the commit at the end.
        sql::Transaction tx(*db);
        for (int i = 0; i < kSales; ++i) {
            const bool inShift = i < kShiftSales;
            // Shift sales stand 72 s apart, from 10:00:00 to 17:58:48 (i = 399). The others go
            // back from the shift's start about 218 s apart: i = 400 falls at 09:56:22, i = 35999
            // exactly 90 days before the start. The 64-bit factor is needed, as 35,600 times
            // 7,776,000 is far beyond an int.
            const QDateTime created = inShift
                ? kShiftStart.addSecs(qint64(i) * 8 * 3600 / kShiftSales)
                : kShiftStart.addSecs(-qint64(i - kShiftSales + 1) * 90 * 86400 / (kSales - kShiftSales));
            const QString createdIso = IsoTime::toLocalIso(created);
            // Every 50th sale is unpaid and has no paidAt, 8 of them in the shift. The drawer's
            // status filter leaves these out, so its sales read returns 392 rows, while the
            // shift's read returns all 400.
            const bool unpaid = i % 50 == 0;
            sql::Statement insert = db->prepare(
                "INSERT INTO transactions (id, orderId, cashierName, status, grandTotal, tax, discount, payments, "
                "items, createdAt, paidAt, device_id) VALUES (?, ?, ?, ?, 277500, 27500, 0, ?, ?, ?, ?, ?)");
            // The device is NULL for every 10th sale; of the rest, those outside the shift with i
            // divisible by 3 get DEV2 and the others DEV1. Within the shift that makes 40 NULL and
            // 360 DEV1, all of which the drawer's device condition accepts.
            insert.bindAll(QStringLiteral("tx_%1").arg(i), QStringLiteral("o_%1").arg(i),
                inShift ? kCashier : kOtherCashiers.at(i % kOtherCashiers.size()),
                unpaid ? QStringLiteral("unpaid") : QStringLiteral("completed"), payments, items, createdIso,
                unpaid ? QVariant() : QVariant(createdIso),
                i % 10 == 0 ? QVariant() : QVariant(!inShift && i % 3 == 0 ? QStringLiteral("DEV2") : kDevice));
            (void)insert.exec();
        }
        // Thirty entries a day of every till (a third of another till's); the
        // last 40 fall in the shift.
        for (int e = 0; e < kEntries; ++e) {
            // Shift entries are 12 minutes apart, the last (e = 39) at 17:48; the others go back
            // 48 minutes at a time, starting at 09:12 for e = 40. Of the 40 in the shift, 27
            // belong to DEV1 and 10 are Sari's, which is what the two entry reads return.
            const QDateTime at = e < 40 ? kShiftStart.addSecs(qint64(e) * 12 * 60)
                                        : kShiftStart.addSecs(-qint64(e - 39) * 90 * 86400 / kEntries);
            sql::Statement insert
                = db->prepare("INSERT INTO cash_register_entries (id, type, amount, notes, cashierName, createdAt, "
                              "device_id) VALUES (?, ?, 25000, 'Beli es', ?, ?, ?)");
            insert.bindAll(QStringLiteral("e_%1").arg(e), e % 2 ? QStringLiteral("in") : QStringLiteral("out"),
                kOtherCashiers.at(e % kOtherCashiers.size()), IsoTime::toLocalIso(at),
                e % 3 == 2 ? QStringLiteral("DEV2") : kDevice);
            (void)insert.exec();
        }
        (void)tx.commit();
    }

    void checkPlans()
    {
        sql::Database *db = local->database();
        for (const char *text : { kDrawerSales, kDrawerEntries, kShiftSalesRead, kShiftEntries }) {
            sql::Statement plan
                = db->prepare(QByteArray("EXPLAIN QUERY PLAN ") + withValues(text, from, *shift.endTime));
            QStringList details;
            bool scans = false;
            while (plan.step() == sql::Step::Row) {
                const QString detail = plan.text(plan.columnCount() - 1);
                details << detail;
                // A covering-index scan still reads every row of the table.
                scans = scans || detail.startsWith(QLatin1String("SCAN transactions"))
                    || detail.startsWith(QLatin1String("SCAN cash_register_entries"));
            }
            plans += QString::fromUtf8(text).left(60) + QStringLiteral("...\n  ") + details.join(QStringLiteral("\n  "))
                + QLatin1Char('\n');
            // No plan rows at all counts as a fault too, so a statement that yields nothing cannot
            // pass as one served by an index.
            if (scans || details.isEmpty())
                planFault += QString::fromUtf8(text) + QStringLiteral("\n  ") + details.join(QStringLiteral("\n  "))
                    + QLatin1Char('\n');
        }
    }
};

Fixture &fixture()
{
    // Built on the first call, which main makes after creating the QCoreApplication and before
    // running the benchmarks, so no benchmark's time includes the seeding.
    static Fixture f;
    return f;
}

// The drawer's results have no empty state for waitFor to start from.
QCoro::Task<> loadSummaryInto(CashDrawer &drawer, QString from, std::optional<Result<DrawerFigures>> &out)
{
    out.emplace(co_await drawer.loadSummary(std::move(from)));
}

// from is taken by value, so the coroutine owns it across its suspensions. out is a reference and
// must outlive the load, which holds because the caller blocks in waitFor.
QCoro::Task<> loadEntriesInto(CashDrawer &drawer, QString from, std::optional<Result<QList<CashEntry>>> &out)
{
    out.emplace(co_await drawer.loadEntries(std::move(from)));
}

// Skips the benchmark when a plan is at fault, so that no time is reported for a read that scans.
// Callers must return on true, as SkipWithError does not leave the function.
bool planRefused(benchmark::State &state)
{
    if (fixture().planFault.isEmpty())
        return false;
    state.SkipWithError("a read scans transactions or cash_register_entries");
    return true;
}

void BM_DrawerSummary(benchmark::State &state)
{
    Fixture &f = fixture();
    if (planRefused(state))
        return;
    for (auto _ : state) {
        std::optional<Result<DrawerFigures>> figures;
        QCoro::waitFor(loadSummaryInto(*f.drawer, f.from, figures));
        std::optional<Result<QList<CashEntry>>> entries;
        QCoro::waitFor(loadEntriesInto(*f.drawer, f.from, entries));
        // The order matters: first that the load filled the optional, then that it succeeded, and
        // only then its content. The seeded shift has sales and entries, so an empty answer is
        // wrong.
        if (!figures || !*figures || !entries || !*entries || (*figures)->count == 0 || (*entries)->isEmpty()) {
            state.SkipWithError("unexpected result");
            return;
        }
        benchmark::DoNotOptimize((*figures)->sales);
        benchmark::DoNotOptimize((*entries)->size());
    }
}

void BM_DrawerBareSelect(benchmark::State &state)
{
    Fixture &f = fixture();
    sql::Database &db = *f.local->database();
    const char *const texts[] = { f.drawerBare.at(0).constData(), f.drawerBare.at(1).constData() };
    for (auto _ : state)
        readBareSelects(db, texts);
}

void BM_ShiftBreakdown(benchmark::State &state)
{
    Fixture &f = fixture();
    if (planRefused(state))
        return;
    for (auto _ : state) {
        // breakdown returns its result directly, with no coroutine to wait for. The seeded shift
        // holds 392 completed sales, so a count of zero means that the read went wrong.
        const ShiftHistoryRules::Breakdown breakdown = f.history->breakdown(f.shift);
        if (breakdown.completed == 0) {
            state.SkipWithError("unexpected result");
            return;
        }
        benchmark::DoNotOptimize(breakdown.cash);
    }
}

void BM_ShiftBareSelect(benchmark::State &state)
{
    Fixture &f = fixture();
    sql::Database &db = *f.local->database();
    const char *const texts[] = { f.shiftBare.at(0).constData() };
    for (auto _ : state)
        readBareSelects(db, texts);
}

} // namespace

BENCHMARK(BM_DrawerSummary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawerBareSelect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShiftBreakdown)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShiftBareSelect)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // waitFor runs a Qt event loop, which needs the application object, so this comes before the
    // fixture and the benchmarks.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The plans are checked once, before any figure; a scan fails the run.
    std::fprintf(stderr, "%s", qPrintable(fixture().plans));
    const QString fault = fixture().planFault;
    if (!fault.isEmpty())
        std::fprintf(stderr, "FULL SCAN in a read's plan:\n%s", qPrintable(fault));
    // Run even after a fault: the two benchmarks that call planRefused skip themselves, the bare
    // ones still report, and the exit code below tells the calling script that a plan was wrong.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return fault.isEmpty() ? 0 : 1;
}
