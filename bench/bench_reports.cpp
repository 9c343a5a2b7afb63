// The on-device reports over a year of sales (100,000 completed sales of four
// lines each, a busier year than the 80,000 a report must count in under a
// second) and over its last 30 days, through the report service (worker
// thread, read-only connection, every sale of the range), against the bare
// read of the reports' own statement and a json_each aggregate of the same
// rows in the same file; then the CSV and the PDF of 20,000 rows.
#include "services/reports/local_report_service.h"
#include "services/reports/report_configs.h"
#include "services/reports/report_csv.h"
#include "services/reports/report_pdf.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/sql/transaction.h"
#include "support/bench_bare_select.h"
#include "support/bench_main.h"
#include "support/bench_scratch_database.h"
#include "utils/iso_time.h"

#include <QCoroTask>
#include <QGuiApplication>

#include <optional>

namespace {

constexpr int kReportSales = 100000;
const QDateTime kReportNow(QDate(2026, 12, 14), QTime(18, 0));

// Holds the year of sales and the service that reads them. The report configs refer to the
// service, so they are declared after it and destroyed first.
struct ReportFixture : BenchScratchDatabase
{
    std::unique_ptr<LocalReportService> reports;
    std::unique_ptr<ReportConfigs> configs;

    ReportFixture() : BenchScratchDatabase(QStringLiteral("*.debug=false"), kReportNow)
    {
        sql::Database &db = *local->database();
        sql::Transaction batch(db);
        sql::Statement insert = db.prepare(
            "INSERT INTO transactions (id, orderId, orderNumber, orderType, cashierName, items, payments, subtotal, "
            "grandTotal, discount, status, createdAt, paidAt, sync_status) VALUES (?1, ?1, ?1, ?2, ?3, ?4, ?5, "
            "100000, 100000, 0, 'completed', ?6, ?6, 'synced')");
        // The four line totals, 50,000 + 30,000 + 10,000 + 10,000, match the 100,000 stored as the
        // sale's total. QString::arg replaces both %1 marks at once, so sale 45 gets product p5
        // named Menu 5.
        const QString items = QStringLiteral(
            "[{\"productId\":\"p1\",\"productName\":\"Nasi Goreng\",\"quantity\":2,\"price\":25000,\"total\":50000},"
            "{\"productId\":\"p2\",\"productName\":\"Ayam Bakar\",\"quantity\":1,\"price\":30000,\"total\":30000},"
            "{\"productId\":\"p3\",\"productName\":\"Es Teh\",\"quantity\":2,\"price\":5000,\"total\":10000},"
            "{\"productId\":\"p%1\",\"productName\":\"Menu %1\",\"quantity\":1,\"price\":10000,\"total\":10000}]");
        for (int i = 0; i < kReportSales; ++i) {
            const QString id = QStringLiteral("tx_%1").arg(i);
            const QString payments = i % 3 == 0
                ? QStringLiteral("[{\"method\":\"qris_7\",\"amount\":100000,\"methodLabel\":\"QRIS\"}]")
                : QStringLiteral("[{\"method\":\"cash\",\"amount\":100000,\"methodLabel\":\"Tunai\"}]");
            // At 315 seconds apart, the oldest sale lies about 364.6 days back, early on 15
            // December 2025. That is the first day of the 365-day range, so the year's reports
            // count all 100,000 sales. The 30-day range holds about 8,160 of them.
            insert.bindAll(id, i % 2 ? QStringLiteral("takeaway") : QStringLiteral("dine_in"),
                i % 4 ? QStringLiteral("Sari") : QStringLiteral("Budi"), items.arg(i % 40), payments,
                IsoTime::toLocalIso(kReportNow.addSecs(-qint64(i) * 315)));
            (void)insert.exec();
            // One prepared statement serves all the rows. SQLite refuses new bindings on a
            // statement that has been stepped and not reset.
            insert.reset();
        }
        (void)batch.commit();
        // Created after the commit, since the service is given the file's path and another
        // connection sees committed rows only.
        reports = std::make_unique<LocalReportService>(local->filePath());
        configs = std::make_unique<ReportConfigs>(*reports);
    }
};

ReportFixture &reportFixture()
{
    // Shared by all the benchmarks of this program, so the 100,000 inserts are paid for once, by
    // whichever runs first.
    static ReportFixture f;
    return f;
}

// The optional gives waitFor an empty value to start from, so the caller checks both that it is
// filled and that the result inside succeeded. The task is taken by value and so lives in this
// coroutine until it is done.
QCoro::Task<std::optional<Result<QVariantMap>>> boxedReport(QCoro::Task<Result<QVariantMap>> task)
{
    co_return co_await std::move(task);
}

void runReport(benchmark::State &state, const ReportConfig::Fetcher &fetch, int days)
{
    const QDate to = kReportNow.date();
    // Both ends of the range count, hence the minus one: 30 days up to 14 December start on 15
    // November.
    const QDate from = to.addDays(-(days - 1));
    for (auto _ : state) {
        const std::optional<Result<QVariantMap>> result = QCoro::waitFor(boxedReport(fetch(from, to)));
        if (!result || !*result)
            state.SkipWithError("report failed");
        benchmark::DoNotOptimize(result);
    }
}

void BM_ReportProducts(benchmark::State &state)
{
    runReport(state, reportFixture().configs->products().fetcher, int(state.range(0)));
}
void BM_ReportDaily(benchmark::State &state)
{
    runReport(state, reportFixture().configs->daily().fetcher, int(state.range(0)));
}
void BM_ReportPayments(benchmark::State &state)
{
    runReport(state, reportFixture().configs->payments().fetcher, int(state.range(0)));
}
void BM_ReportSummary(benchmark::State &state)
{
    // The summary is asked of the service directly, not through a report config. The lambda may
    // hold a reference because the fixture is static and outlives the run.
    const LocalReportService &reports = *reportFixture().reports;
    runReport(
        state, [&reports](QDate from, QDate to) { return reports.summary(from, to); }, int(state.range(0)));
}

// What SQLite alone takes to sum the lines of every sale of the range by
// product.
void BM_BareJsonEachProducts(benchmark::State &state)
{
    reportFixture();
    sql::Database &db = *reportFixture().local->database();
    const QDate to = kReportNow.date();
    // The bounds are bare dates compared as text with full timestamps. A date sorts before any
    // time on that day, so the lower bound takes in the whole first day, and the day after the
    // last serves as an exclusive upper bound.
    const QByteArray from = to.addDays(-(int(state.range(0)) - 1)).toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
    const QByteArray upper = to.addDays(1).toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
    sqlite3_stmt *stmt = nullptr;
    // json_each turns each sale's items array into one row per line, and GROUP BY 1 groups by the
    // product name. Over the year that gives 43 groups: the three fixed products and the 40
    // numbered menus.
    sqlite3_prepare_v2(db.handle(),
        "SELECT json_extract(j.value, '$.productName'), SUM(json_extract(j.value, '$.quantity')), "
        "SUM(json_extract(j.value, '$.total')) FROM (SELECT items FROM transactions WHERE createdAt >= ?1 AND "
        "createdAt < ?2 ORDER BY createdAt DESC) t, json_each(t.items) j GROUP BY 1",
        -1, &stmt, nullptr);
    for (auto _ : state) {
        // SQLITE_STATIC tells SQLite not to copy the text, so both byte arrays must stay unchanged
        // until the statement is finalized. Binding again works because the previous iteration
        // ended with a reset.
        sqlite3_bind_text(stmt, 1, from.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(stmt, 2, upper.constData(), -1, SQLITE_STATIC);
        if (readEveryRow(stmt) == 0)
            state.SkipWithError("no rows");
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
}

// The reports' own read of the same range, bound alike, on a read-only
// connection of its own as the worker opens one, every column read as the
// type the code reads it as: what the reports cost beyond it is theirs.
void BM_BareReportRead(benchmark::State &state)
{
    // Builds the fixture before the clock starts. The loop below asks for it too, and without this
    // call a first use there would time 100,000 inserts.
    reportFixture();
    const QDate to = kReportNow.date();
    const QDate from = to.addDays(-(int(state.range(0)) - 1));
    const auto day = [](const QDate &date) { return date.toString(QStringLiteral("yyyy-MM-dd")).toUtf8(); };
    const QByteArray key = "COALESCE(paidAt, createdAt)";
    const QByteArray local = "strftime('%Y-%m-%dT%H:%M:%f', " + key + ", 'localtime')";
    // The first two bounds are a wide window on the stored text; the CASE then applies the exact
    // days. From character 20 on, after the seconds, a Z, plus or minus marks a time with a zone,
    // which is converted to local time first. At UTC+7, 2026-03-10T20:30:00Z belongs to 11 March,
    // so the window must be wider than the range.
    const QByteArray sales = "SELECT id, orderNumber, orderType, cashierName, customerName, items, payments, "
                             "grandTotal, discount, status, createdAt, paidAt, pointsEarned, pointsRedeemed, "
                             "mdrAmount, roundingAmount FROM transactions WHERE "
        + key + " >= ?1 AND " + key + " < ?2 AND CASE WHEN substr(" + key + ", 20) GLOB '*[Zz+-]*' THEN " + local
        + " >= ?3 AND " + local + " < ?4 ELSE " + key + " >= ?3 AND " + key
        + " < ?4 END AND CAST(status AS TEXT) IN ('completed', 'partial', 'partial_refund') ORDER BY " + key + " DESC";
    // 't' text bytes, 'd' a double, 'i' an integer.
    const QByteArray kinds = "tttttttddtttiidd";
    // In the order of the placeholders: the wide window, then the exact range. For 30 days that is
    // 14 November and 16 December, then 15 November and 15 December, with both upper bounds
    // exclusive.
    const QList<QByteArray> binds { day(from.addDays(-1)), day(to.addDays(2)), day(from), day(to.addDays(1)) };
    for (auto _ : state) {
        // Opened anew in each iteration, so the cost of opening is part of the figure. Both
        // statements are finalized before the connection goes out of scope.
        sql::Database connection;
        if (!connection.openReadOnly(reportFixture().local->filePath())) {
            state.SkipWithError("read-only open failed");
            return;
        }
        // There is no upper date bound, so refunds entered after the range ends are read as well.
        // The row count is not checked, because the fixture writes no refund entries.
        sqlite3_stmt *refunds = nullptr;
        sqlite3_prepare_v2(connection.handle(),
            "SELECT sale_id, amount, refund_items FROM cash_register_entries WHERE type = 'refund' AND sale_id IS "
            "NOT NULL AND createdAt >= ?",
            -1, &refunds, nullptr);
        sqlite3_bind_text(refunds, 1, binds[2].constData(), int(binds[2].size()), SQLITE_STATIC);
        readEveryRow(refunds);
        sqlite3_finalize(refunds);
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(connection.handle(), sales.constData(), int(sales.size()), &stmt, nullptr);
        for (int i = 0; i < binds.size(); ++i)
            sqlite3_bind_text(stmt, i + 1, binds[i].constData(), int(binds[i].size()), SQLITE_STATIC);
        int rows = 0;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            // Letter c of kinds describes column c of the SELECT, 16 of each. A column added to
            // the query needs its letter at the same position.
            for (int c = 0; c < kinds.size(); ++c) {
                if (kinds[c] == 'd') {
                    benchmark::DoNotOptimize(sqlite3_column_double(stmt, c));
                } else if (kinds[c] == 'i') {
                    benchmark::DoNotOptimize(sqlite3_column_int64(stmt, c));
                } else {
                    // The text is asked for before its length, so that the byte count refers to
                    // the UTF-8 form just produced.
                    benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
                    benchmark::DoNotOptimize(sqlite3_column_bytes(stmt, c));
                }
            }
            ++rows;
        }
        sqlite3_finalize(stmt);
        if (rows == 0)
            state.SkipWithError("no rows");
    }
}

QVariantList twentyThousandRows()
{
    QVariantList rows;
    for (int i = 0; i < 20000; ++i)
        rows << QVariantMap { { QStringLiteral("order_number"), QStringLiteral("A-%1").arg(i) },
            { QStringLiteral("status"), i % 2 ? QStringLiteral("voided") : QStringLiteral("refunded") },
            { QStringLiteral("cashier_name"), QStringLiteral("Kasir Pagi") },
            { QStringLiteral("created_at"), QStringLiteral("2026-03-10T09:20:00.000") },
            { QStringLiteral("grand_total"), 125000.0 + i } };
    return rows;
}

void BM_ReportCsv20000(benchmark::State &state)
{
    // The rows are built before the loop, so the measurement covers writing the CSV and not
    // filling 20,000 maps.
    const QVariantList rows = twentyThousandRows();
    const ReportConfig &config = reportFixture().configs->voidRefund();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReportCsv::buildCsvBytes(config.columns, rows));
}

void BM_ReportPdf20000(benchmark::State &state)
{
    const QVariantList rows = twentyThousandRows();
    const ReportConfig &config = reportFixture().configs->voidRefund();
    // Looked up once before the loop, which keeps the cost of finding the font out of the PDF's
    // figure.
    const QString family = ReportPdf::fontFamily();
    for (auto _ : state)
        benchmark::DoNotOptimize(ReportPdf::build(config.title, config.columns, rows, kReportNow, family));
}

} // namespace

// The reports run on a worker thread: the process's CPU time counts their
// work where the waiting thread's would not.
BENCHMARK(BM_ReportProducts)->Arg(365)->Arg(30)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
// The arguments are the lengths of the range in days, which the benchmark reads back through
// state.range(0).
BENCHMARK(BM_ReportDaily)->Arg(365)->Arg(30)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportPayments)->Arg(365)->Arg(30)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportSummary)->Arg(365)->Arg(30)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
// This query runs on the benchmark's own thread, so the default CPU time already covers it.
BENCHMARK(BM_BareJsonEachProducts)->Arg(365)->Arg(30)->Unit(benchmark::kMillisecond);
// Counted by process CPU time, like the reports, so that the figures can be compared directly.
BENCHMARK(BM_BareReportRead)->Arg(365)->Arg(30)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportCsv20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportPdf20000)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv)
{
    // Must come before runBenchmarks creates the application, since Qt chooses its platform plugin
    // when the QGuiApplication is constructed.
    paintOffscreen();
    return runBenchmarks<QGuiApplication>(argc, argv);
}
