// The station print queue under load: routing a 30-line held order to four
// station printers (four queued jobs), and one worker run with 1,000 due
// jobs and 10,000 finished ones in the table. A run prints one job, so its
// cost must stay flat however long the queue behind it is.
#include "config/preferences.h"
#include "models/order.h"
#include "printing/multi_printer_manager.h"
#include "printing/outlet_info.h"
#include "printing/printer_connection.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/transaction.h"
#include "support/bench_main.h"
#include "support/bench_scratch_database.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A printer that is always on and takes bytes at once, so the run measures
// the queue and the layouts, not a network.
class InstantConnection : public PrinterConnection
{
public:
    QCoro::Task<bool> connect() override { co_return true; }
    QCoro::Task<bool> isConnected() override { co_return true; }
    QCoro::Task<bool> printBytes(QByteArray) override { co_return true; }
    QCoro::Task<> disconnect() override { co_return; }
};

// These strings serve three purposes: the fixture saves one printer per entry with the entry as
// both id and role, and the worker benchmark passes them to enqueueJob as the target.
const QStringList kRoles { "dapur", "bar", "checker", "label" };

// Quantities cycle 1, 2, 3, so the 30 lines add up to 60 units. Even lines are Makanan and odd
// ones Minuman, 15 of each, which gives the bar's category setting something to tell apart.
Order thirtyLineOrder()
{
    QList<OrderItem> lines;
    for (int i = 0; i < 30; ++i) {
        Product product;
        product.id = QStringLiteral("p%1").arg(i);
        product.name = QStringLiteral("Menu %1").arg(i);
        product.categoryId = QStringLiteral("c");
        product.categoryName = i % 2 ? QStringLiteral("Minuman") : QStringLiteral("Makanan");
        product.price = 18000;
        lines.append(OrderItem(QStringLiteral("l%1").arg(i), product, 1 + i % 3));
    }
    Order order(QStringLiteral("o1"), QStringLiteral("dine_in"), lines, QStringLiteral("A-001"));
    order.cashierName = QStringLiteral("Sari");
    return order;
}

// The manager is built on references to the database, the preferences and the outlet, so they are
// created before it and must outlive it. The destructor drops the manager first, whatever order
// the members are declared in.
struct Fixture : BenchScratchDatabase
{
    std::unique_ptr<Preferences> prefs;
    std::unique_ptr<OutletInfo> outlet;
    std::unique_ptr<MultiPrinterManager> manager;

    Fixture() : BenchScratchDatabase(QStringLiteral("*.debug=false"))
    {
        prefs = std::make_unique<Preferences>(dir.filePath(QStringLiteral("prefs.ini")));
        outlet = std::make_unique<OutletInfo>(*local, *prefs);
        manager = std::make_unique<MultiPrinterManager>(*local, *prefs, *outlet);
        // Both intervals are far longer than a run, so that timed work is what the benchmark asks
        // for by calling the manager, not a timer that fires while waitFor turns the event loop.
        manager->setQueueInterval(std::chrono::hours(1));
        manager->setReconnectInterval(std::chrono::hours(1));
        // Set before the first connectPrinter below, so that the printers get the instant
        // connection and nothing is sent to the loopback address in their settings.
        manager->setConnectionFactory([](const PrinterConfig &) { return std::make_shared<InstantConnection>(); });
        (void)QCoro::waitFor(manager->initialize());
        for (const QString &role : kRoles) {
            PrinterConfig printer;
            printer.id = role;
            printer.name = role;
            printer.type = QStringLiteral("lan");
            printer.ipAddress = QStringLiteral("127.0.0.1");
            printer.role = role;
            printer.autoReconnect = false;
            printer.autoPrintOrder = true;
            printer.kategoriProduk
                = { role == QLatin1String("bar") ? QStringLiteral("minuman") : QStringLiteral("Semua") };
            (void)QCoro::waitFor(manager->savePrinter(printer));
            (void)QCoro::waitFor(manager->connectPrinter(role));
        }
    }
    ~Fixture() { manager.reset(); }
};

void BM_QueueHeldOrderToStations(benchmark::State &state)
{
    // A local fixture gives each call of this function a new scratch database. Within one call the
    // jobs pile up, since nothing here processes or deletes them between iterations.
    Fixture f;
    const Order order = thirtyLineOrder();
    for (auto _ : state) {
        const Result<void> queued = QCoro::waitFor(f.manager->queueOrderToStations(order));
        benchmark::DoNotOptimize(queued.isOk());
    }
}
BENCHMARK(BM_QueueHeldOrderToStations)->Unit(benchmark::kMillisecond);

void BM_WorkerRunOverThousandJobs(benchmark::State &state)
{
    Fixture f;
    const OrderedJson payload = MultiPrinterManager::orderToPayload(thirtyLineOrder());
    sql::Database *db = f.local->database();
    {
        sql::Transaction tx(*db);
        // The 11,000 jobs are dealt out in turn, 2,750 to each role, inside one transaction so
        // that they share a single commit. The update below then finishes the first 10,000, and
        // the 1,000 left waiting are 250 per role.
        for (int i = 0; i < 11000; ++i)
            (void)f.manager->enqueueJob(payload, kRoles[i % 4], QStringLiteral("order_add"));
        (void)tx.commit();
    }
    (void)db->execScript("UPDATE print_queue SET status = 'completed' WHERE rowid <= 10000");
    // A run takes one job off the queue, so one is put back with the clock paused. Without it the
    // backlog would shrink from 1,000 as the iterations go on, and later runs would measure a
    // shorter queue.
    for (auto _ : state) {
        QCoro::waitFor(f.manager->processQueue());
        state.PauseTiming();
        (void)f.manager->enqueueJob(payload, QStringLiteral("dapur"), QStringLiteral("order_add"));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WorkerRunOverThousandJobs)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
