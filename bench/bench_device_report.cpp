// The device's own sales report over a month of 9,000 completed sales (300 a
// day, four lines each), with a few voids and cash entries a day: the daily
// load of one day of 300 sales and the monthly load of all 9,000, each
// through the report service (worker thread, read-only connection of its
// own), against the bare SELECTs of the same rows on a fresh read-only
// connection. Wall time: the loads wait on their worker.
#include "services/reports/device_sales_report.h"
#include "services/reports/local_report_service.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/sql/transaction.h"
#include "support/bench_bare_select.h"
#include "support/bench_main.h"
#include "support/bench_scratch_database.h"
#include "utils/iso_time.h"

#include <QCoroTask>

#include <memory>
#include <optional>
#include <vector>

namespace {

constexpr int kDeviceDays = 30;
constexpr int kDeviceSalesPerDay = 300;
// The last day of a 30-day month, in the evening.
const QDateTime kDeviceNow(QDate(2026, 11, 30), QTime(22, 0));
const QDate kDeviceDay(2026, 11, 20);

QString deviceItems(int variant)
{
    return QStringLiteral(R"([{"productId":"p1","productName":"Nasi Goreng","quantity":2,"price":25000,"total":50000},)"
                          R"({"productId":"p2","productName":"Ayam Bakar","quantity":1,"price":30000,"total":30000},)"
                          R"({"productId":"p3","productName":"Es Teh","quantity":2,"price":5000,"total":10000},)"
                          R"({"productId":"p%1","productName":"Menu %1","quantity":1,"price":10000,"total":10000}])")
        .arg(variant);
}

struct DeviceFixture : BenchScratchDatabase
{
    std::unique_ptr<LocalReportService> reports;
    std::vector<QByteArray> dayTexts;
    std::vector<QByteArray> monthTexts;

    DeviceFixture() : BenchScratchDatabase(QStringLiteral("*.debug=false"), kDeviceNow)
    {
        sql::Database &db = *local->database();
        sql::Transaction batch(db);
        sql::Statement sale = db.prepare(
            "INSERT INTO transactions (id, orderId, orderNumber, orderType, cashierName, items, payments, subtotal, "
            "grandTotal, discount, status, createdAt, paidAt, sync_status) VALUES (?1, ?1, ?1, 'dine_in', 'Sari', "
            "?2, '[{\"method\":\"cash\",\"amount\":100000}]', 100000, 100000, 0, ?3, ?4, ?5, 'synced')");
        sql::Statement cash = db.prepare("INSERT INTO cash_register_entries (id, type, amount, notes, cashierName, "
                                         "createdAt) VALUES (?, ?, ?, 'Kas', 'Sari', ?)");
        const QDate first(kDeviceNow.date().year(), kDeviceNow.date().month(), 1);
        int serial = 0;
        for (int d = 0; d < kDeviceDays; ++d) {
            const QDateTime opening(first.addDays(d), QTime(8, 0));
            // Sales from 08:00 to 22:00, each paid a few minutes after it was taken.
            for (int i = 0; i < kDeviceSalesPerDay; ++i, ++serial) {
                const QDateTime created = opening.addSecs(qint64(i) * 14 * 3600 / kDeviceSalesPerDay);
                sale.bindAll(QStringLiteral("tx_%1").arg(serial), deviceItems(serial % 40), QStringLiteral("completed"),
                    IsoTime::toLocalIso(created), IsoTime::toLocalIso(created.addSecs(240)));
                (void)sale.exec();
                sale.reset();
            }
            for (int v = 0; v < 5; ++v, ++serial) {
                const QDateTime created = opening.addSecs(qint64(v) * 7200 + 600);
                sale.bindAll(QStringLiteral("tx_%1").arg(serial), deviceItems(v), QStringLiteral("voided"),
                    IsoTime::toLocalIso(created), QVariant());
                (void)sale.exec();
                sale.reset();
            }
            for (int c = 0; c < 4; ++c) {
                cash.bindAll(QStringLiteral("cash_%1_%2").arg(d).arg(c),
                    c % 2 ? QStringLiteral("out") : QStringLiteral("in"), c % 2 ? 20000.0 : 200000.0,
                    IsoTime::toLocalIso(opening.addSecs(qint64(c) * 3 * 3600)));
                (void)cash.exec();
                cash.reset();
            }
        }
        (void)batch.commit();
        reports = std::make_unique<LocalReportService>(local->filePath());

        const QByteArray dayLower = "'" + DeviceSalesReport::boundText(kDeviceDay).toUtf8() + "'";
        const QByteArray dayUpper = "'" + DeviceSalesReport::boundText(kDeviceDay.addDays(1)).toUtf8() + "'";
        dayTexts = {
            "SELECT createdAt, paidAt, grandTotal, items FROM transactions WHERE COALESCE(paidAt, createdAt) >= "
                + dayLower + " AND COALESCE(paidAt, createdAt) < " + dayUpper + " AND status = 'completed'",
            "SELECT type, amount FROM cash_register_entries WHERE createdAt >= " + dayLower + " AND createdAt < "
                + dayUpper,
            "SELECT COUNT(*) FROM transactions WHERE createdAt >= " + dayLower + " AND createdAt < " + dayUpper
                + " AND status = 'voided'",
        };
        monthTexts = {
            "SELECT createdAt, paidAt, grandTotal, items FROM transactions WHERE createdAt >= '"
                + DeviceSalesReport::boundText(first).toUtf8() + "' AND createdAt < '"
                + DeviceSalesReport::boundText(first.addMonths(1)).toUtf8() + "' AND status = 'completed'",
        };
    }
};

DeviceFixture &deviceFixture()
{
    static DeviceFixture f;
    return f;
}

template <typename T> QCoro::Task<std::optional<Result<T>>> boxedDevice(QCoro::Task<Result<T>> task)
{
    co_return co_await std::move(task);
}

void BM_DeviceDailyLoad(benchmark::State &state)
{
    const LocalReportService &reports = *deviceFixture().reports;
    for (auto _ : state) {
        const auto result = QCoro::waitFor(boxedDevice(reports.deviceDaily(kDeviceDay)));
        if (!result || !*result || (*result)->totalTx != kDeviceSalesPerDay || (*result)->voidCount != 5) {
            state.SkipWithError("unexpected daily figures");
            return;
        }
        benchmark::DoNotOptimize(result);
    }
}

void BM_DeviceMonthlyLoad(benchmark::State &state)
{
    const LocalReportService &reports = *deviceFixture().reports;
    for (auto _ : state) {
        const auto result = QCoro::waitFor(boxedDevice(reports.deviceMonthly(kDeviceNow.date(), kDeviceNow.date())));
        if (!result || !*result || (*result)->totalTx != kDeviceDays * kDeviceSalesPerDay) {
            state.SkipWithError("unexpected monthly figures");
            return;
        }
        benchmark::DoNotOptimize(result);
    }
}

void runDeviceBare(benchmark::State &state, const std::vector<QByteArray> &texts)
{
    const DeviceFixture &f = deviceFixture();
    std::vector<const char *> raw;
    for (const QByteArray &text : texts)
        raw.push_back(text.constData());
    for (auto _ : state) {
        sql::Database connection;
        if (!connection.openReadOnly(f.local->filePath())) {
            state.SkipWithError("read-only open failed");
            return;
        }
        readBareSelects(connection, raw);
    }
}

void BM_DeviceDailyBareSelects(benchmark::State &state)
{
    runDeviceBare(state, deviceFixture().dayTexts);
}

void BM_DeviceMonthlyBareSelects(benchmark::State &state)
{
    runDeviceBare(state, deviceFixture().monthTexts);
}

} // namespace

BENCHMARK(BM_DeviceDailyLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DeviceDailyBareSelects)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DeviceMonthlyLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DeviceMonthlyBareSelects)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
