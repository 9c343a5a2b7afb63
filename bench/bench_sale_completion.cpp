// "Proses Bayar" up to the moment the success view can show, for a 30-line
// cash order, with two LAN printers (receipt and kitchen) listening on
// loopback. Printing runs on after the timed part, as on the till: only its
// start (building the receipt up to the first connect) is on the clock. The
// bound for a cashier not to notice is 100 ms of UI-thread time.
#include "cloud/transaction_sequence_service.h"
#include "orders/order_provider.h"
#include "orders/payment_printing.h"
#include "orders/sale_completion.h"
#include "p2p/local_sync_service.h"
#include "printing/multi_printer_manager.h"
#include "printing/outlet_info.h"
#include "store/sales/order_revision_service.h"
#include "store/sales/stock_helper.h"
#include "store/sales/transaction_dao.h"
#include "support/bench_cloud.h"
#include "sync/sync_manager_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <benchmark/benchmark.h>

namespace {

constexpr int kLines = 30;

// A printer that swallows whatever it is sent.
class SinkPrinter : public QTcpServer
{
public:
    SinkPrinter()
    {
        // Port 0 lets the system pick a free port, so the two printers cannot collide. The port is
        // known only once listen() has run, which is why the benchmark asks serverPort() after
        // construction.
        listen(QHostAddress::LocalHost, 0);
        connect(this, &QTcpServer::newConnection, this, [this] {
            // Several connections may be waiting when the signal arrives, so the loop takes them
            // until nextPendingConnection() returns null.
            while (QTcpSocket *socket = nextPendingConnection()) {
                // The bytes are read and dropped so that the receive buffer does not fill up and
                // stall the sending side.
                connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
                // Accepted sockets are children of the server. Without this they would pile up
                // over the iterations until the printer itself is destroyed.
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
};

QCoro::Task<Result<QList<PromoRule>>> completionBenchNoPromos()
{
    co_return Result<QList<PromoRule>>(QList<PromoRule> {});
}

// Line ids carry the order id ("o3-l7"), so they stay unique across iterations. Unit prices run
// from 12,500 to 27,000 and quantities cycle through 1, 2 and 3, which makes 60 units worth
// 1,195,000 before modifiers. The tender of 5,000,000 typed in by the benchmark leaves a wide
// margin above that.
Order thirtyLines(const QString &id)
{
    QList<OrderItem> lines;
    for (int i = 0; i < kLines; ++i) {
        Product product;
        product.id = QStringLiteral("p%1").arg(i % 10);
        product.name = QStringLiteral("Menu %1").arg(i);
        product.categoryName = i % 2 ? QStringLiteral("Makanan") : QStringLiteral("Minuman");
        product.price = 12500 + 500 * i;
        OrderItem line(QStringLiteral("%1-l%2").arg(id).arg(i), product, 1 + i % 3, std::nullopt,
            { SelectedModifier { QStringLiteral("x1"), QStringLiteral("Keju"), 2000 } });
        lines.append(line);
    }
    return Order(id, QStringLiteral("lainnya"), lines, QStringLiteral("B-") + id);
}

void BM_ProcessPaymentToSuccess(benchmark::State &state)
{
    // The services below hold on to one another by reference or pointer, so each is declared after
    // those it uses and destroyed before them. Keep that order when adding one.
    BenchCloudTill till;
    SyncManagerService sync(till.local, till.stores.sync(), till.api);
    TransactionSequenceService sequences(till.client);
    TransactionDao sales(till.local);
    StockHelper stock(till.local);
    OrderRevisionService journal(till.local, stock);
    OutletInfo outlet(till.local, till.preferences);
    MultiPrinterManager printers(till.local, till.preferences, outlet);
    LocalSyncService peers;
    SinkPrinter receipt;
    SinkPrinter kitchen;
    for (const auto &[id, role, port] : { std::tuple { "kasir", "kasir", receipt.serverPort() },
             std::tuple { "dapur", "dapur", kitchen.serverPort() } }) {
        PrinterConfig config;
        config.id = QString::fromLatin1(id);
        config.name = config.id;
        config.type = QStringLiteral("lan");
        config.ipAddress = QStringLiteral("127.0.0.1");
        config.port = port;
        config.role = QString::fromLatin1(role);
        config.autoReconnect = false;
        config.autoPrintPayment = true;
        (void)QCoro::waitFor(printers.savePrinter(config));
    }
    OrderProvider::Collaborators parts;
    parts.database = &till.local;
    parts.peerSync = &peers;
    parts.tableGuard = &till.guard;
    parts.preferences = &till.preferences;
    parts.deviceIds = &till.deviceIds;
    parts.sequences = &sequences;
    parts.sales = &sales;
    parts.journal = &journal;
    parts.stock = &stock;
    parts.printers = &printers;
    parts.sync = &sync;
    parts.cloud = &till.api;
    parts.promoSource = [] { return completionBenchNoPromos(); };
    // With the automatic start off, init() is awaited explicitly below, so the provider's start-up
    // is over before the first timed sale.
    parts.startImmediately = false;
    OrderProvider orders(parts);
    QCoro::waitFor(orders.init());
    SaleCompletion::Collaborators with { &till.local, &sales, &orders, &sync, &till.api, &till.deviceIds, &stock, {} };

    double worst = 0;
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The running number gives each iteration a new order id (o0, o1 and so on), so no sale is
        // stored under the id of an earlier one.
        PaymentModel payment(thirtyLines(QStringLiteral("o%1").arg(run++)), 100, 0);
        payment.selectMethod(QString(PaymentModel::kCash));
        payment.setTenderText(QStringLiteral("5000000"));
        const SaleCompletion::Request request { payment, QStringLiteral("Sari"), std::nullopt, std::nullopt };
        state.ResumeTiming();

        // The benchmark library reports a time over all iterations, so a separate stopwatch is
        // needed to catch the slowest single sale.
        QElapsedTimer clock;
        clock.start();
        // waitFor() runs the event loop until the coroutine ends, so other events handled
        // meanwhile count as UI-thread time too. The temporary SaleCompletion lives until the end
        // of this statement, and so outlasts the coroutine.
        const SaleCompletion::Outcome outcome = QCoro::waitFor(SaleCompletion(with).complete(request));
        const Order paid = PaymentPrinting::receiptOrder(request.payment.order(), QStringLiteral("Sari"));
        KasirPayment kasir;
        kasir.paymentMethod = QStringLiteral("cash");
        PaymentPrinting::printReceipts(&printers, paid, kasir, false);
        PaymentPrinting::printStations(&printers, paid);
        worst = std::max(worst, clock.nsecsElapsed() / 1e6);

        state.PauseTiming();
        if (!outcome.stored)
            state.SkipWithError("the sale was not stored");
        // Lets the started prints and uploads finish outside the clock.
        QElapsedTimer drain;
        drain.start();
        // Events must be processed here, not just waited for: leftovers would otherwise run inside
        // the next iteration's waitFor() and be charged to that sale.
        while (drain.elapsed() < 200)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        state.ResumeTiming();
    }
    state.counters["worst_ms"] = worst;
    // Judged on the slowest sale, not the mean: a single run of 100 ms or more turns this to 0.
    state.counters["under_100ms"] = worst < 100 ? 1 : 0;
}
// The count is fixed because the drain costs 200 ms per iteration, about 4 seconds for 20, which
// the library does not see when it picks a count by itself.
BENCHMARK(BM_ProcessPaymentToSuccess)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    return runNetworkBenchmarks(argc, argv);
}
