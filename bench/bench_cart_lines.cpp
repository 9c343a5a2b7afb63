// The cart's two hot paths on a large order: one more unit through
// OrderProvider::addItem on a 200-line cart with 50 active automatic
// promotions (the promotion check that follows every line change included:
// the rows are read, and the applied promotion re-checked or the best
// automatic one chosen, before addItem returns), and the merge of identical
// lines of a 200-line order that the payment page gets.
#include "services/pos/cart_rules.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/sql/transaction.h"
#include "support/bench_main.h"
#include "support/bench_order_engine.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kLines = 200;
constexpr int kAutomaticPromos = 50;

Product benchProduct(int n)
{
    Product product;
    product.id = QStringLiteral("p_%1").arg(n);
    product.name = QStringLiteral("Nasi Goreng Spesial %1").arg(n);
    product.categoryId = QStringLiteral("c1");
    product.categoryName = QStringLiteral("Makanan");
    product.price = 25000 + 500 * (n % 7);
    return product;
}

// 200 lines: every fifth with options, some notes, a third of them
// duplicates of an earlier line (different ids), as a long table order is.
Order benchOrder()
{
    QList<OrderItem> lines;
    for (int l = 0; l < kLines; ++l) {
        const int n = l % 140;
        OrderItem line(QStringLiteral("line_%1").arg(l), benchProduct(n), 1 + l % 3);
        if (n % 5 == 0) {
            line.modifiers = { SelectedModifier { QStringLiteral("x1"), QStringLiteral("Keju"), 3000 },
                SelectedModifier { QStringLiteral("x2"), QStringLiteral("Telur"), 4000 } };
        }
        if (n % 11 == 0)
            line.notes = QStringLiteral("pedas");
        lines.append(line);
    }
    return Order(QStringLiteral("o"), QStringLiteral("dine_in"), lines, QStringLiteral("A-1"));
}

struct Fixture : BenchOrderEngine
{
    Fixture()
    {
        sql::Database *db = local->database();
        sql::Transaction tx(*db);
        for (int i = 0; i < kAutomaticPromos; ++i) {
            const bool perProduct = i % 2 == 0;
            const QString products = QStringLiteral("[\"p_%1\",\"p_%2\"]").arg(i % 140).arg((i * 7) % 140);
            (void)db
                ->prepare("INSERT INTO promos (id, name, type, value, minOrder, isActive, isAutomatic, scope, "
                          "productId, createdAt) VALUES (?, ?, ?, ?, ?, 1, 1, ?, ?, 'x')")
                .bindAll(QStringLiteral("promo_%1").arg(i), QStringLiteral("Promo %1").arg(i),
                    QString(i % 3 == 0 ? "percent" : "nominal"), double(i % 3 == 0 ? 5 + i % 10 : 1000 * i),
                    double(perProduct ? 1 : 100000 * i), QString(perProduct ? "per_produk" : "per_transaksi"),
                    perProduct ? QVariant(products) : QVariant())
                .exec();
        }
        (void)tx.commit();
        startEngine();
        provider->setCurrentOrderForTesting(benchOrder());
    }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

// One more unit of the last plain line: the whole cart is searched, copied
// and announced, and the automatic promotion it carries is re-checked.
void BM_AddItemOnLargeCart(benchmark::State &state)
{
    Fixture &f = fixture();
    const Product last = benchProduct(139);
    for (auto _ : state) {
        f.provider->addItem(last);
        if (f.provider->currentOrder()->items.size() != kLines) {
            state.SkipWithError("the cart grew");
            break;
        }
    }
    if (!f.provider->currentOrder()->promoId)
        state.SkipWithError("no automatic promotion was applied");
}

// The same on a cart that carries no promotion yet, so every automatic
// promotion is weighed rather than the applied one re-checked.
void BM_AddItemChoosingAutomaticPromo(benchmark::State &state)
{
    Fixture &f = fixture();
    const Product last = benchProduct(139);
    const Order fresh = benchOrder();
    for (auto _ : state) {
        state.PauseTiming();
        f.provider->setCurrentOrderForTesting(fresh);
        state.ResumeTiming();
        f.provider->addItem(last);
        if (!f.provider->currentOrder()->promoId) {
            state.SkipWithError("no automatic promotion was applied");
            break;
        }
    }
}

void BM_MergeIdenticalItems(benchmark::State &state)
{
    const Order order = benchOrder();
    for (auto _ : state) {
        const Order merged = CartRules::mergeIdenticalItems(order);
        if (merged.items.size() != 140) {
            state.SkipWithError("unexpected merge");
            break;
        }
        benchmark::DoNotOptimize(merged);
    }
}

} // namespace

// Repetitions give the median that the cart's budget is stated in.
BENCHMARK(BM_AddItemOnLargeCart)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_AddItemChoosingAutomaticPromo)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(BM_MergeIdenticalItems)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly(true);

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
