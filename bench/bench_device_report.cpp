// The device's own sales report over a month of 9,000 completed sales (300 a
// day, four lines each) times the argument, with a few voids and cash
// entries a day: the daily load of one day and the monthly load of the
// whole month, each through the report service (worker thread, read-only
// connection of its own), against the bare reads of the same rows and
// columns, with the same bound values, on a fresh read-only connection.
// Wall time, as the loads wait on their worker; the CPU column is the whole
// process's, worker included, which a busy machine disturbs less.
#include "services/reports/device_sales_report.h"
#include "services/reports/local_report_service.h"
#include "store/sales/paid_sale.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/sql/transaction.h"
#include "support/bench_main.h"
#include "support/bench_scratch_database.h"
#include "utils/iso_time.h"

#include <QCoroTask>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Seeding starts at the first of kDeviceNow's month and runs for this many days, and the monthly
// check expects exactly this many days of sales, so this count and the two dates below have to
// change together.
constexpr int kDeviceDays = 30;
constexpr int kDeviceSalesPerDay = 300;
// The last day of a 30-day month, in the evening.
const QDateTime kDeviceNow(QDate(2026, 11, 30), QTime(22, 0));
const QDate kDeviceDay(2026, 11, 20);
const QString kDeviceTill = QStringLiteral("till-1");

// The four line totals add up to 50000 + 30000 + 10000 + 10000 = 100000, the grand total and the
// cash payment that the insert below writes for each sale; change a price and those must follow.
// arg() replaces both %1 marks.
QString deviceItems(int variant)
{
    return QStringLiteral(R"([{"productId":"p1","productName":"Nasi Goreng","quantity":2,"price":25000,"total":50000},)"
                          R"({"productId":"p2","productName":"Ayam Bakar","quantity":1,"price":30000,"total":30000},)"
                          R"({"productId":"p3","productName":"Es Teh","quantity":2,"price":5000,"total":10000},)"
                          R"({"productId":"p%1","productName":"Menu %1","quantity":1,"price":10000,"total":10000}])")
        .arg(variant);
}

// One read of the bare baseline: the statement the code prepares, its bound
// values, and how each column is read (the C type the code takes it into:
// 't' text bytes, 'd' a double, 'i' an integer).
struct DeviceBareRead
{
    QByteArray sql;
    // Bound by position as text: entry 0 goes to the first placeholder, so the order here must
    // follow the question marks in sql, including one that stands in the select list.
    QStringList binds;
    // Its length, not the statement's own column count, decides how many columns runDeviceBare
    // reads, from column 0 on.
    QByteArray kinds;
};

struct DeviceFixture : BenchScratchDatabase
{
    int salesPerDay = 0;
    std::unique_ptr<LocalReportService> reports;
    std::vector<DeviceBareRead> dayReads;
    std::vector<DeviceBareRead> monthReads;

    explicit DeviceFixture(int scale)
        : BenchScratchDatabase(QStringLiteral("*.debug=false"), kDeviceNow), salesPerDay(kDeviceSalesPerDay * scale)
    {
        sql::Database &db = *local->database();
        // One transaction around the whole seeding spares a commit for every insert. It has to be
        // committed before the service and the bare connections read, since other connections see
        // committed rows only.
        sql::Transaction batch(db);
        sql::Statement sale = db.prepare(
            "INSERT INTO transactions (id, orderId, orderNumber, orderType, cashierName, items, payments, subtotal, "
            "grandTotal, discount, status, createdAt, paidAt, sync_status) VALUES (?1, ?1, ?1, 'dine_in', 'Sari', "
            "?2, '[{\"method\":\"cash\",\"amount\":100000}]', 100000, 100000, 0, ?3, ?4, ?5, 'synced')");
        sql::Statement cash = db.prepare("INSERT INTO cash_register_entries (id, type, amount, notes, cashierName, "
                                         "createdAt, device_id) VALUES (?, ?, ?, 'Kas', 'Sari', ?, ?)");
        const QDate first(kDeviceNow.date().year(), kDeviceNow.date().month(), 1);
        int serial = 0;
        for (int d = 0; d < kDeviceDays; ++d) {
            const QDateTime opening(first.addDays(d), QTime(8, 0));
            // Sales from 08:00 to 22:00, each paid a few minutes after it was taken.
            for (int i = 0; i < salesPerDay; ++i, ++serial) {
                // Multiplied in 64 bits, because i times 50,400,000 ms passes the int range from i
                // = 43. At 300 sales a day the step is 168 s, so the last sale is taken at
                // 21:57:12 and paid at 22:01:12, still on the same day.
                const QDateTime created = opening.addMSecs(qint64(i) * 14 * 3600 * 1000 / salesPerDay);
                sale.bindAll(QStringLiteral("tx_%1").arg(serial), deviceItems(serial % 40), QStringLiteral("completed"),
                    IsoTime::toLocalIso(created), IsoTime::toLocalIso(created.addSecs(240)));
                (void)sale.exec();
                // SQLite refuses new values on a statement that has been stepped and not reset, so
                // the reset must come before the next bindAll.
                sale.reset();
            }
            for (int v = 0; v < 5; ++v, ++serial) {
                const QDateTime created = opening.addSecs(qint64(v) * 7200 + 600);
                // With no paidAt, COALESCE(paidAt, createdAt) in the reads below falls back to
                // createdAt, and it is the status filter that keeps these five out of the sales.
                sale.bindAll(QStringLiteral("tx_%1").arg(serial), deviceItems(v), QStringLiteral("voided"),
                    IsoTime::toLocalIso(created), QVariant());
                (void)sale.exec();
                sale.reset();
            }
            for (int c = 0; c < 4; ++c) {
                cash.bindAll(QStringLiteral("cash_%1_%2").arg(d).arg(c),
                    c % 2 ? QStringLiteral("out") : QStringLiteral("in"), c % 2 ? 20000.0 : 200000.0,
                    IsoTime::toLocalIso(opening.addSecs(qint64(c) * 3 * 3600)), kDeviceTill);
                (void)cash.exec();
                cash.reset();
            }
        }
        (void)batch.commit();
        reports = std::make_unique<LocalReportService>(local->filePath());

        const QString dayLower = DeviceSalesReport::boundText(kDeviceDay);
        const QString dayUpper = DeviceSalesReport::boundText(kDeviceDay.addDays(1));
        const QByteArray refunds = "SELECT sale_id, amount, refund_items FROM cash_register_entries "
                                   "WHERE type = 'refund' AND sale_id IS NOT NULL AND createdAt >= ?";
        // This placeholder sits in the select list, ahead of those in WHERE, so the value compared
        // with device_id comes first in the bound values of both reads that use these columns.
        const QByteArray saleColumns = "SELECT createdAt, paidAt, grandTotal, items, payments, paymentMethodType, "
                                       "status, id, (device_id IS NULL OR device_id = ?) FROM transactions WHERE ";
        const QByteArray saleKinds = "ttdtttttti";
        // The refunds have a lower bound only, so entries made after the day are read as well. The
        // unary plus keeps SQLite from using an index on status, which leaves the choice to the
        // time bounds. Shifts are taken from the day before to the day after, here 19 to 21
        // November.
        dayReads = {
            { refunds, { dayLower }, "tdt" },
            { saleColumns
                    + "COALESCE(paidAt, createdAt) >= ? AND COALESCE(paidAt, createdAt) < ? "
                      "AND +status IN (?, ?, ?, ?)",
                { kDeviceTill, dayLower, dayUpper, "completed", "partial", "partial_refund", "refunded" }, saleKinds },
            { "SELECT type, amount, device_id IS NOT NULL AND device_id = ? FROM cash_register_entries "
              "WHERE createdAt >= ? AND createdAt < ?",
                { kDeviceTill, dayLower, dayUpper }, "tdi" },
            { "SELECT COUNT(*) FROM transactions WHERE createdAt >= ? AND createdAt < ? AND status = ?",
                { dayLower, dayUpper, "voided" }, "i" },
            { "SELECT startTime, startingCash FROM shifts WHERE startTime >= ? AND startTime < ? "
              "AND status = 'closed' AND (device_id = ? OR (device_id IS NULL AND serverId IS NULL))",
                { DeviceSalesReport::boundText(kDeviceDay.addDays(-1)),
                    DeviceSalesReport::boundText(kDeviceDay.addDays(2)), kDeviceTill },
                "td" },
        };
        const QString monthLower = DeviceSalesReport::boundText(first);
        monthReads = {
            { refunds, { monthLower }, "tdt" },
            { saleColumns
                    + "COALESCE(paidAt, createdAt) >= ? AND COALESCE(paidAt, createdAt) < ? "
                      "AND +status IN (?, ?, ?)",
                { QString(), monthLower, DeviceSalesReport::boundText(first.addMonths(1)), "completed", "partial",
                    "partial_refund" },
                saleKinds },
        };
    }
};

DeviceFixture &deviceFixture(int scale)
{
    // The library may call a benchmark several times while it settles the iteration count, and
    // scale 16 means 144,000 completed sales, so each scale is seeded once, on first use, and kept
    // until the process ends.
    static std::map<int, std::unique_ptr<DeviceFixture>> fixtures;
    std::unique_ptr<DeviceFixture> &fixture = fixtures[scale];
    if (!fixture)
        fixture = std::make_unique<DeviceFixture>(scale);
    return *fixture;
}

// An optional can start out empty, which gives waitFor a value to begin with where the Result
// itself has no default state. The caller therefore tests twice: the optional for a value, then
// the result for success.
template <typename T> QCoro::Task<std::optional<Result<T>>> boxedDevice(QCoro::Task<Result<T>> task)
{
    co_return co_await std::move(task);
}

void BM_DeviceDailyLoad(benchmark::State &state)
{
    DeviceFixture &f = deviceFixture(int(state.range(0)));
    DeviceSalesReport::Till till;
    till.deviceId = kDeviceTill;
    for (auto _ : state) {
        const auto result = QCoro::waitFor(boxedDevice(f.reports->deviceDaily(kDeviceDay, till)));
        // Exact counts, so that a report that fails or misses a row is not timed as if it were
        // fast. At argument 4 the day must give 1,200 sales, with the five voids counted apart.
        if (!result || !*result || (*result)->totalTx != f.salesPerDay || (*result)->voidCount != 5) {
            state.SkipWithError("unexpected daily figures");
            return;
        }
        benchmark::DoNotOptimize(result);
    }
}

void BM_DeviceMonthlyLoad(benchmark::State &state)
{
    DeviceFixture &f = deviceFixture(int(state.range(0)));
    for (auto _ : state) {
        const auto result = QCoro::waitFor(boxedDevice(f.reports->deviceMonthly(kDeviceNow.date(), kDeviceNow.date())));
        if (!result || !*result || (*result)->totalTx != kDeviceDays * f.salesPerDay) {
            state.SkipWithError("unexpected monthly figures");
            return;
        }
        benchmark::DoNotOptimize(result);
    }
}

// Each statement prepared, bound, stepped to its end with every column read
// into the type the code reads it as, and finalized.
void runDeviceBare(benchmark::State &state, bool month)
{
    DeviceFixture &f = deviceFixture(int(state.range(0)));
    const std::vector<DeviceBareRead> &reads = month ? f.monthReads : f.dayReads;
    for (auto _ : state) {
        // Opened anew in each iteration, so the timing includes the open, and no page cache is
        // carried over in the connection.
        sql::Database connection;
        if (!connection.openReadOnly(f.local->filePath())) {
            state.SkipWithError("read-only open failed");
            return;
        }
        for (const DeviceBareRead &read : reads) {
            sqlite3_stmt *stmt = nullptr;
            sqlite3_prepare_v2(connection.handle(), read.sql.constData(), -1, &stmt, nullptr);
            for (int i = 0; i < read.binds.size(); ++i) {
                const QByteArray value = read.binds[i].toUtf8();
                // SQLite numbers parameters from 1, hence i + 1. SQLITE_TRANSIENT makes it copy
                // the bytes, which is needed because value is gone before the first step.
                sqlite3_bind_text(stmt, i + 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
            }
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                for (int c = 0; c < read.kinds.size(); ++c) {
                    switch (read.kinds[c]) {
                    case 'd':
                        benchmark::DoNotOptimize(sqlite3_column_double(stmt, c));
                        break;
                    case 'i':
                        benchmark::DoNotOptimize(sqlite3_column_int64(stmt, c));
                        break;
                    default:
                        // The text is fetched before its length, so that the length is that of the
                        // UTF-8 form just produced; a NULL column gives a null pointer and length
                        // 0.
                        benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
                        benchmark::DoNotOptimize(sqlite3_column_bytes(stmt, c));
                        break;
                    }
                }
            }
            sqlite3_finalize(stmt);
        }
    }
}

void BM_DeviceDailyBareSelects(benchmark::State &state)
{
    runDeviceBare(state, false);
}

void BM_DeviceMonthlyBareSelects(benchmark::State &state)
{
    runDeviceBare(state, true);
}

} // namespace

// Arguments 1, 4 and 16 give 9,000, 36,000 and 144,000 completed sales in the month; the four
// benchmarks share these three databases.
BENCHMARK(BM_DeviceDailyLoad)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_DeviceDailyBareSelects)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_DeviceMonthlyLoad)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();
BENCHMARK(BM_DeviceMonthlyBareSelects)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
