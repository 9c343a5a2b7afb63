// A full refund of a 30-line sale, from the cashier's confirmation to the
// written rows (the sale's status, the stock of its 30 products, the
// drawer's entries), in a till holding 36,000 sales of the last 90 days.
// Each refund gets a fresh sale, stored outside the measured time.
#include "orders/refund_computation.h"
#include "orders/refund_processing.h"
#include "store/database/local_database.h"
#include "store/sales/refund_store.h"
#include "store/sales/transaction_dao.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/sql/transaction.h"
#include "support/bench_main.h"
#include "support/bench_sale_items.h"
#include "support/bench_scratch_database.h"
#include "utils/iso_time.h"

#include <QCoroTask>

#include <benchmark/benchmark.h>

#include <memory>
#include <optional>

namespace {

constexpr int kLines = 30;
constexpr int kOlderSales = 36000;
// A fixed clock time, also handed to the scratch database, so that the ages of the stored sales do
// not depend on the day the benchmark runs.
const QDateTime kNow(QDate(2026, 12, 14), QTime(18, 0));

// The refund processing keeps a plain pointer to the store, so the store is declared before it and
// is destroyed after it.
struct Fixture : BenchScratchDatabase
{
    std::unique_ptr<TransactionDao> sales;
    std::unique_ptr<RefundStore> store;
    std::unique_ptr<RefundProcessing> refunds;
    // Numbers the sales made by storeSale. It never goes back, because the fixture is shared and a
    // repeated id would clash with a sale already stored.
    int next = 0;

    Fixture() : BenchScratchDatabase(QStringLiteral("*.debug=false"), kNow)
    {
        sales = std::make_unique<TransactionDao>(*local);
        store = std::make_unique<RefundStore>(*local);
        RefundProcessing::Collaborators with;
        with.store = store.get();
        // The same device id is written to the older sales and to each new sale, so the refund
        // runs on the device that made the sale.
        with.deviceId = []() -> QCoro::Task<QString> { co_return QStringLiteral("DEV1"); };
        with.cashierName = [] { return QStringLiteral("Sari"); };
        refunds = std::make_unique<RefundProcessing>(std::move(with));

        sql::Database *db = local->database();
        sql::Transaction tx(*db);
        (void)db->execScript("INSERT INTO categories (id, name, createdAt) VALUES ('c1', 'Makanan', 'x')");
        // These ids, p_0 to p_29, are the ones storeSale puts on its lines; the two loops must
        // keep the same naming and count.
        for (int p = 0; p < kLines; ++p) {
            sql::Statement insert = db->prepare("INSERT INTO products (id, categoryId, name, price, stock, "
                                                "trackingMode, createdAt) VALUES (?, 'c1', ?, 12500, 100000, "
                                                "'product', 'x')");
            insert.bindAll(QStringLiteral("p_%1").arg(p), QStringLiteral("Menu %1").arg(p));
            (void)insert.exec();
        }
        const QString items = benchItems();
        const QString payments = QStringLiteral(R"([{"method":"cash","amount":277500,"methodLabel":"Tunai"}])");
        for (int i = 0; i < kOlderSales; ++i) {
            // Spreads the sales evenly, 90 x 86,400 / 36,000 = 216 seconds apart: the newest is 3
            // minutes 36 seconds before kNow and the oldest exactly 90 days. The product reaches
            // about 280 billion before the division, hence the 64-bit type.
            const QString createdIso = IsoTime::toLocalIso(kNow.addSecs(-qint64(i + 1) * 90 * 86400 / kOlderSales));
            sql::Statement insert = db->prepare(
                "INSERT INTO transactions (id, orderId, orderNumber, cashierName, status, grandTotal, tax, payments, "
                "items, createdAt, paidAt, device_id) VALUES (?, ?, ?, 'Sari', 'completed', 277500, 27500, ?, ?, ?, "
                "?, 'DEV1')");
            insert.bindAll(QStringLiteral("old_%1").arg(i), QStringLiteral("old_%1").arg(i),
                QStringLiteral("A-%1").arg(i), payments, items, createdIso, createdIso);
            (void)insert.exec();
        }
        (void)tx.commit();
    }

    // A paid sale of one unit of each of the 30 products.
    Transaction storeSale()
    {
        QList<TransactionItem> lines;
        for (int p = 0; p < kLines; ++p) {
            TransactionItem line(QStringLiteral("p_%1").arg(p), QStringLiteral("Menu %1").arg(p), 1, 12500, 12500);
            line.notes = QStringLiteral("pedas");
            lines.append(line);
        }
        // The counter moves on between the two uses, so the first sale has id sale_0 and number
        // B-1. The 30 lines at 12,500 make the 375,000 used for the sale's amounts and its cash
        // payment.
        const QString id = QStringLiteral("sale_%1").arg(next++);
        Transaction sale(id, id, QStringLiteral("B-%1").arg(next), QStringLiteral("dine_in"), QStringLiteral("Sari"),
            lines, 375000, 0, 375000, { Payment(QStringLiteral("cash"), 375000) });
        sale.createdAt = kNow;
        sale.deviceId = QStringLiteral("DEV1");
        (void)sales->insert(sale);
        return sale;
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// The outcome has no empty state for waitFor to start from.
QCoro::Task<> runInto(
    RefundProcessing &refunds, RefundProcessing::Request request, std::optional<Result<RefundProcessing::Done>> &out)
{
    // Writes into the caller's optional through a reference, so that variable must live until the
    // task has finished. The benchmark ensures this by blocking in waitFor.
    out.emplace(co_await refunds.run(std::move(request), nullptr));
}

void BM_RefundThirtyLines(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        // Storing the sale and working out the request are left out of the measurement; the clock
        // starts again just before the refund itself.
        state.PauseTiming();
        const Transaction sale = f.storeSale();
        const QList<TransactionItem> lines = RefundComputation::refundableLines(sale);
        // One quantity per refundable line, matched by position. 1.0 is the full quantity sold on
        // each line, which makes this a full refund. The parentheses matter: braces would ask for
        // a list of two values.
        const QList<double> quantities(lines.size(), 1.0);
        RefundProcessing::Request request { sale, QStringLiteral("Komplain"), QStringLiteral("Owner Ola"),
            RefundComputation::refundLines(lines, quantities),
            RefundComputation::total(lines, quantities, sale.grandTotal) };
        state.ResumeTiming();
        std::optional<Result<RefundProcessing::Done>> done;
        QCoro::waitFor(runInto(*f.refunds, std::move(request), done));
        // Two failures are told apart: an empty optional means the task delivered nothing, and a
        // failed result carries its own message.
        if (!done || !*done) {
            state.SkipWithError(done ? qPrintable(done->errorMessage()) : "no outcome");
            return;
        }
        benchmark::DoNotOptimize((*done)->total);
    }
}

} // namespace

// The count is fixed because each iteration leaves another refunded sale behind. Thirty more
// beside 36,000 hardly change the size of the database.
BENCHMARK(BM_RefundThirtyLines)->Unit(benchmark::kMillisecond)->Iterations(30);
int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
