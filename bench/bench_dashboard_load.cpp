// One dashboard load in a till of 36,000 sales over 90 days, 400 of them
// today (about 2 KB of JSON each): the whole read on a read-only connection
// with its figures, against the bare SELECTs of the same rows; and what the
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

constexpr int kDashTodaySales = 400;
constexpr int kDashSales = 36000;
// Wednesday, mid-afternoon.
const QDateTime kDashNow(QDate(2026, 12, 16), QTime(15, 0));

QString dashBenchItems()
{
    QStringList lines;
    for (int l = 0; l < 6; ++l) {
        lines << QStringLiteral(R"({"productId":"p_%1","productName":"Nasi Goreng Spesial %1","quantity":2,)"
                                R"("price":25000,"total":50000,"notes":"pedas, tanpa bawang goreng",)"
                                R"("extras":[{"id":"x1","name":"Telur Mata Sapi"},{"id":"x2","name":"Kerupuk"}],)"
                                R"("commissionEmployee":"","batchNumber":1,"packageId":null,"packageName":null,)"
                                R"("categoryName":"Makanan Utama","discountShare":0.0})")
                     .arg(l);
    }
    return QLatin1Char('[') + lines.join(QLatin1Char(',')) + QLatin1Char(']');
}

struct DashFixture : BenchScratchDatabase
{
    DashboardFiguresRules::Bounds bounds;
    std::vector<QByteArray> bareTexts;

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
            const QDateTime created = i < kDashTodaySales
                ? midnight.addSecs(qint64(i) * 15 * 3600 / kDashTodaySales)
                : midnight.addSecs(-qint64(i - kDashTodaySales + 1) * 90 * 86400 / (kDashSales - kDashTodaySales));
            sql::Statement insert = db->prepare(
                "INSERT INTO transactions (id, orderId, orderNumber, cashierName, status, grandTotal, payments, items, "
                "createdAt) VALUES (?, ?, ?, 'Sari', ?, 277500, ?, ?, ?)");
            insert.bindAll(QStringLiteral("tx_%1").arg(i), QStringLiteral("o_%1").arg(i), QStringLiteral("A-%1").arg(i),
                i % 40 == 0 ? QStringLiteral("voided") : QStringLiteral("completed"), payments, items,
                IsoTime::toLocalIso(created));
            (void)insert.exec();
        }
        (void)tx.commit();
        const QByteArray day = "'" + bounds.dayStart.toUtf8() + "' AND createdAt < '" + bounds.dayEnd.toUtf8() + "'";
        const QByteArray week = "'" + bounds.weekStart.toUtf8() + "' AND createdAt < '" + bounds.weekEnd.toUtf8() + "'";
        bareTexts = {
            "SELECT * FROM transactions ORDER BY createdAt DESC LIMIT 200",
            "SELECT SUM(grandTotal) FROM transactions WHERE createdAt >= '" + bounds.dayStart.toUtf8()
                + "' AND status = 'completed'",
            "SELECT COUNT(*) FROM transactions WHERE createdAt >= '" + bounds.dayStart.toUtf8()
                + "' AND status = 'completed'",
            "SELECT createdAt, grandTotal FROM transactions WHERE createdAt >= " + week + " AND status = 'completed'",
            "SELECT createdAt, grandTotal, payments, items FROM transactions WHERE createdAt >= " + day
                + " AND status = 'completed'",
            "SELECT COUNT(id) FROM transactions WHERE createdAt >= " + day + " AND status = 'voided'",
        };
    }
};

DashFixture &dashFixture()
{
    static DashFixture f;
    return f;
}

void reportP95(benchmark::State &state, std::vector<qint64> &nanos)
{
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
        QElapsedTimer timer;
        timer.start();
        sql::Database connection;
        if (!connection.openReadOnly(f.local->filePath())) {
            state.SkipWithError("read-only open failed");
            return;
        }
        auto figures = DashboardLoader::read(connection, f.bounds);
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
    std::vector<const char *> texts;
    for (const QByteArray &text : f.bareTexts)
        texts.push_back(text.constData());
    std::vector<qint64> nanos;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        sql::Database connection;
        (void)connection.openReadOnly(f.local->filePath());
        readBareSelects(connection, texts);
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
    const DashboardFigures figures = DashboardLoader::read(connection, f.bounds).value();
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
    while (loader.isRunning() || screen.isLoading())
        QCoreApplication::processEvents();
    std::vector<qint64> nanos;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        loader.requestLoad();
        while (loader.isRunning())
            QCoreApplication::processEvents();
        nanos.push_back(timer.nsecsElapsed());
    }
    reportP95(state, nanos);
}

} // namespace

BENCHMARK(BM_DashboardRead)->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_DashboardBareReads)->Unit(benchmark::kMillisecond)->Iterations(60);
BENCHMARK(BM_DashboardUiUpdate)->Unit(benchmark::kMillisecond)->Iterations(60);

int main(int argc, char **argv)
{
    paintOffscreen();
    return runBenchmarks<QApplication>(argc, argv);
}
