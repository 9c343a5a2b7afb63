// One dashboard load in a till of 36,000 sales over 90 days, 400 of them
// today (about 2 KB of JSON each): the whole read on a read-only connection
// with its figures, against the bare SELECTs of its own statements (same
// rows, same columns read as the same types); and what the
// UI thread does with a finished load (the page brought up to date from the figures).
// Each reports its p95 over the runs.
#include "features/dashboard/dashboard_screen.h"
#include "services/shifts/dashboard_loader.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/sql/transaction.h"
#include "support/bench_bare_select.h"
#include "support/bench_main.h"
#include "support/bench_scratch_database.h"
#include "utils/iso_time.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPromise>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Today's sales are part of the 36,000, not added to them: the first 400 row numbers are today's.
constexpr int kDashTodaySales = 400;
constexpr int kDashSales = 36000;
// Wednesday, mid-afternoon.
const QDateTime kDashNow(QDate(2026, 12, 16), QTime(15, 0));

QString dashBenchItems()
{
    QStringList lines;
    for (int l = 0; l < 6; ++l) {
        // arg() replaces every %1 in the text, so the product id and the product name of a line
        // carry the same number.
        lines << QStringLiteral(R"({"productId":"p_%1","productName":"Nasi Goreng Spesial %1","quantity":2,)"
                                R"("price":25000,"total":50000,"notes":"pedas, tanpa bawang goreng",)"
                                R"("extras":[{"id":"x1","name":"Telur Mata Sapi"},{"id":"x2","name":"Kerupuk"}],)"
                                R"("commissionEmployee":"","batchNumber":1,"packageId":null,"packageName":null,)"
                                R"("categoryName":"Makanan Utama","discountShare":0.0})")
                     .arg(l);
    }
    return QLatin1Char('[') + lines.join(QLatin1Char(',')) + QLatin1Char(']');
}

// One statement of the bare baseline, its bound values and how each column
// is read ('t' text bytes, 'd' a double, 'i' an integer; none: every column
// as text).
struct DashBareRead
{
    QByteArray sql;
    QStringList binds;
    QByteArray kinds;
};

// Seeds the till and prepares the baseline statements. The bounds are taken once from kDashNow and
// used by both the loader's read and the bare reads, so the two cover the same day and week
// whatever the real date is.
struct DashFixture : BenchScratchDatabase
{
    DashboardFiguresRules::Bounds bounds;
    std::vector<DashBareRead> bareReads;

    DashFixture() : BenchScratchDatabase(QStringLiteral("*.debug=false"), kDashNow)
    {
        bounds = DashboardFiguresRules::bounds(kDashNow);
        sql::Database *db = local->database();
        const QString items = dashBenchItems();
        const QString payments = QStringLiteral(R"([{"method":"cash","amount":200000,"reference":null,)"
                                                R"("methodLabel":"Tunai"},{"method":"qris_3","amount":100000,)"
                                                R"("reference":"QR-000123","methodLabel":"QRIS BCA"}])");
        const QDateTime midnight(kDashNow.date(), QTime(0, 0));
        sql::Transaction tx(*db);
        for (int i = 0; i < kDashSales; ++i) {
            // Today's sales are 135 seconds apart from midnight, the last at 14:57:45, before
            // kDashNow. The others go back evenly, about 218 seconds each, and the last is exactly
            // 90 days before midnight. Without the qint64 cast the product would overflow an int.
            const QDateTime created = i < kDashTodaySales
                ? midnight.addSecs(qint64(i) * 15 * 3600 / kDashTodaySales)
                : midnight.addSecs(-qint64(i - kDashTodaySales + 1) * 90 * 86400 / (kDashSales - kDashTodaySales));
            sql::Statement insert = db->prepare(
                "INSERT INTO transactions (id, orderId, orderNumber, cashierName, status, grandTotal, payments, items, "
                "createdAt) VALUES (?, ?, ?, 'Sari', ?, 277500, ?, ?, ?)");
            // Every 40th sale is voided, which makes 10 of today's 400. No paidAt is stored, so
            // COALESCE(paidAt, createdAt) yields createdAt for all of these sales.
            insert.bindAll(QStringLiteral("tx_%1").arg(i), QStringLiteral("o_%1").arg(i), QStringLiteral("A-%1").arg(i),
                i % 40 == 0 ? QStringLiteral("voided") : QStringLiteral("completed"), payments, items,
                IsoTime::toLocalIso(created));
            (void)insert.exec();
        }
        (void)tx.commit();
        // The code's own statements, bound alike, every column read as the
        // type the code reads it as.
        const QByteArray refunds = "SELECT sale_id, amount, refund_items FROM cash_register_entries "
                                   "WHERE type = 'refund' AND sale_id IS NOT NULL AND createdAt >= ?";
        // The unary plus on status keeps SQLite from using an index on that column, so the status
        // list cannot draw the planner away from the date range. The end of the range is
        // exclusive.
        const QByteArray paid = "FROM transactions WHERE COALESCE(paidAt, createdAt) >= ? AND "
                                "COALESCE(paidAt, createdAt) < ? AND +status IN (?, ?, ?)";
        const QStringList paidStatuses { "completed", "partial", "partial_refund" };
        // The refund and paid-sale statements appear twice, for the week and for the day; the
        // day's also reads items. Each string of kinds needs one letter per selected column, in
        // the same order: "tdttt" stands for the time, the total as a double, then payments,
        // status and id. A column added to a SELECT without its letter would not be read.
        bareReads = {
            { "SELECT * FROM transactions ORDER BY createdAt DESC LIMIT 200 OFFSET 0", {}, {} },
            { refunds, { bounds.weekStart }, "tdt" },
            { "SELECT COALESCE(paidAt, createdAt), grandTotal, payments, status, id " + paid,
                QStringList { bounds.weekStart, bounds.weekEnd } + paidStatuses, "tdttt" },
            { refunds, { bounds.dayStart }, "tdt" },
            { "SELECT COALESCE(paidAt, createdAt), grandTotal, payments, items, status, id " + paid,
                QStringList { bounds.dayStart, bounds.dayEnd } + paidStatuses, "tdtttt" },
            { "SELECT COUNT(id) FROM transactions WHERE createdAt >= ? AND createdAt < ? AND status = ?",
                { bounds.dayStart, bounds.dayEnd, "voided" }, "i" },
        };
    }
};

DashFixture &dashFixture()
{
    static DashFixture f;
    return f;
}

// Sorts the samples in place, so their order in time is lost to the caller. For 60 runs the index
// is 60 * 95 / 100 = 57, the 58th smallest, which leaves two slower ones above it. The index stays
// below the size for any count above zero.
void reportP95(benchmark::State &state, std::vector<qint64> &nanos)
{
    // Without samples there is no last element for the maximum to read.
    if (nanos.empty())
        return;
    std::sort(nanos.begin(), nanos.end());
    state.counters["p95_ms"] = double(nanos[nanos.size() * 95 / 100]) / 1e6;
    state.counters["max_ms"] = double(nanos.back()) / 1e6;
}

// The worker's whole read, on a read-only connection of its own as the
// loader opens one.
void BM_DashboardRead(benchmark::State &state)
{
    DashFixture &f = dashFixture();
    std::vector<qint64> nanos;
    for (auto _ : state) {
        // Started before the connection is opened, so p95 includes the opening. The connection is
        // closed at the end of the pass, after the sample was taken, and the next pass starts with
        // a new one.
        QElapsedTimer timer;
        timer.start();
        sql::Database connection;
        if (!connection.openReadOnly(f.local->filePath())) {
            state.SkipWithError("read-only open failed");
            return;
        }
        auto figures = DashboardLoader::read(connection, f.bounds);
        // Voided sales are left out of the count: 400 - 400 / 40 = 390. Any other number means the
        // read covered the wrong rows, and its time would mean nothing.
        if (!figures || figures->todayCount != kDashTodaySales - kDashTodaySales / 40) {
            state.SkipWithError("unexpected figures");
            return;
        }
        nanos.push_back(timer.nsecsElapsed());
    }
    reportP95(state, nanos);
}

void BM_DashboardBareReads(benchmark::State &state)
{
    DashFixture &f = dashFixture();
    std::vector<qint64> nanos;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // Opened anew in every pass and inside the timed part, as in BM_DashboardRead, so that
        // both figures carry the same cost.
        sql::Database connection;
        (void)connection.openReadOnly(f.local->filePath());
        for (const DashBareRead &read : f.bareReads) {
            sqlite3_stmt *stmt = nullptr;
            sqlite3_prepare_v2(connection.handle(), read.sql.constData(), -1, &stmt, nullptr);
            for (int i = 0; i < read.binds.size(); ++i) {
                const QByteArray value = read.binds[i].toUtf8();
                // SQLite numbers parameters from 1. The value lives only for this pass of the
                // loop, so SQLITE_TRANSIENT is needed to make SQLite take its own copy.
                sqlite3_bind_text(stmt, i + 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
            }
            if (read.kinds.isEmpty()) {
                readEveryRow(stmt);
            } else {
                // Reading each value matters as well as stepping: SQLite converts a column to the
                // requested type only when it is asked for.
                while (sqlite3_step(stmt) == SQLITE_ROW) {
                    for (int c = 0; c < read.kinds.size(); ++c) {
                        if (read.kinds[c] == 'd') {
                            benchmark::DoNotOptimize(sqlite3_column_double(stmt, c));
                        } else if (read.kinds[c] == 'i') {
                            benchmark::DoNotOptimize(sqlite3_column_int64(stmt, c));
                        } else {
                            // The text is requested before its length, so the length is that of
                            // the UTF-8 form just produced.
                            benchmark::DoNotOptimize(sqlite3_column_text(stmt, c));
                            benchmark::DoNotOptimize(sqlite3_column_bytes(stmt, c));
                        }
                    }
                }
            }
            sqlite3_finalize(stmt);
        }
        nanos.push_back(timer.nsecsElapsed());
    }
    reportP95(state, nanos);
}

// What stays on the UI thread: a finished load delivered to the page, which
// brings its cards, panels, charts and rows up to date.
void BM_DashboardUiUpdate(benchmark::State &state)
{
    DashFixture &f = dashFixture();
    sql::Database connection;
    (void)connection.openReadOnly(f.local->filePath());
    // Read once, before any timing. The loader's function below refers to it, so it has to outlive
    // the loader.
    const DashboardFigures figures = DashboardLoader::read(connection, f.bounds).value();
    // Replaces the read with a future that is already finished, which leaves only the delivery to
    // the page to be measured. The result is added before finish(), as a finished promise accepts
    // no more, and the future keeps it after the promise is gone.
    DashboardLoader loader([&figures](const DashboardFiguresRules::Bounds &) {
        QPromise<DashboardLoader::Outcome> done;
        done.start();
        done.addResult(DashboardLoader::Outcome { figures, QString() });
        done.finish();
        return done.future();
    });
    DashboardScreen::Collaborators with;
    with.figures = &loader;
    DashboardScreen screen(std::move(with));
    screen.resize(1280, 800);
    screen.show();
    // Lets any load begun by showing the page finish first, so that building the page for the
    // first time does not end up in the samples.
    while (loader.isRunning() || screen.isLoading())
        QCoreApplication::processEvents();
    std::vector<qint64> nanos;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // No event loop runs here, so queued events are handled only by the loop that follows; it
        // ends once the loader reports that it is idle.
        loader.requestLoad();
        while (loader.isRunning())
            QCoreApplication::processEvents();
        nanos.push_back(timer.nsecsElapsed());
    }
    reportP95(state, nanos);
}

} // namespace

// The fixed count gives p95 the same 60 samples in every run. Left to choose, the library would
// adapt the number of passes to their duration.
BENCHMARK(BM_DashboardRead)->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_DashboardBareReads)->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_DashboardUiUpdate)->Unit(benchmark::kMillisecond)->Iterations(60);

int main(int argc, char **argv)
{
    // Before the runner, because the platform is settled once the QApplication exists.
    paintOffscreen();
    return runBenchmarks<QApplication>(argc, argv);
}
