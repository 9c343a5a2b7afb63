// One promotion evaluation of the cart (read every active promotion, re-check
// the applied one, choose the best automatic one) with 1,000 active
// promotions and a 50-line cart, against the bare SELECT of the same rows, so
// the evaluation's own cost shows as the ratio of the two.
#include "models/order.h"
#include "orders/promotion_evaluator.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/sql/transaction.h"
#include "support/bench_bare_select.h"
#include "support/bench_scratch_database.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kPromos = 1000;
constexpr int kLines = 50;

// Fills the promotions table in one transaction, then builds the cart they are weighed against.
// Neither benchmark writes to the database, so both see the same 1,000 rows.
struct Fixture : BenchScratchDatabase
{
    // Empty until the constructor has built the cart lines; the benchmark dereferences it without
    // a check.
    std::optional<Order> order;

    Fixture() : BenchScratchDatabase(QStringLiteral("*.debug=false"))
    {
        sql::Database *db = local->database();
        sql::Transaction tx(*db);
        // Every value above 0: the evaluator drops a promotion worth
        // nothing, and every one of them is to be weighed.
        for (int i = 0; i < kPromos; ++i) {
            // Even numbers are product promotions and odd ones cover the whole transaction, 500 of
            // each.
            const bool perProduct = i % 2 == 0;
            // The cart holds p_0 to p_49. The third id stays below p_40, so each product promotion
            // names at least one product in the cart: number 70 lists p_70, p_10 and p_30, and the
            // last two match.
            const QString products = QStringLiteral("[\"p_%1\",\"p_%2\",\"p_%3\"]").arg(i % 80).arg(i % 60).arg(i % 40);
            sql::Statement insert = db->prepare(
                "INSERT INTO promos (id, name, type, value, minOrder, isActive, isAutomatic, scope, productId, "
                "createdAt) VALUES (?, ?, ?, ?, ?, 1, ?, ?, ?, 'x')");
            // Percentages run from 1 to 30. Nominal values start at 100, because number 0 is a
            // percentage. Transaction minimums reach 999,000, below the cart's 50 x 2 x 25,000 =
            // 2,500,000. One in five promotions is not automatic.
            insert.bindAll(QStringLiteral("promo_%1").arg(i), QStringLiteral("Promo %1").arg(i),
                QString(i % 3 == 0 ? "percent" : "nominal"), double(i % 3 == 0 ? 1 + i % 30 : i * 100),
                double(perProduct ? i % 4 : i * 1000), i % 5 != 0 ? 1 : 0,
                QString(perProduct ? "per_produk" : "per_transaksi"), perProduct ? QVariant(products) : QVariant());
            (void)insert.exec();
        }
        (void)tx.commit();

        QList<OrderItem> lines;
        for (int l = 0; l < kLines; ++l) {
            Product product;
            product.id = QStringLiteral("p_%1").arg(l);
            product.name = QStringLiteral("Nasi Goreng Spesial");
            product.price = 25000;
            lines.append(OrderItem(QStringLiteral("line_%1").arg(l), product, 2));
        }
        order = Order(QStringLiteral("o"), QStringLiteral("lainnya"), lines, QStringLiteral("A-1"));
        // By the formulas above, promo_10 is a nominal product promotion worth 1,000 for p_10,
        // with a minimum of 2, and it is not automatic.
        order->promoId = QStringLiteral("promo_10");
    }
};

Fixture &fixture()
{
    // Built on first use and shared by both benchmarks, so the inserts run once and outside the
    // timed loops.
    static Fixture f;
    return f;
}

void BM_EvaluatePromotions(benchmark::State &state)
{
    Fixture &f = fixture();
    sql::Database *db = f.local->database();
    for (auto _ : state) {
        const Result<QList<PromoRule>> rules = PromotionEvaluator::readActive(*db);
        // A different count would mean that less or more work was measured than the bare SELECT
        // does, so the run is reported as an error instead of giving a misleading ratio.
        if (!rules || rules->size() != kPromos) {
            state.SkipWithError("unexpected rules");
            break;
        }
        for (const PromoRule &rule : *rules) {
            if (rule.id == *f.order->promoId) {
                benchmark::DoNotOptimize(PromotionEvaluator::isEligible(rule, *f.order));
                benchmark::DoNotOptimize(PromotionEvaluator::applicationOf(rule, *f.order));
                break;
            }
        }
        auto choice = PromotionEvaluator::chooseAutomatic(*rules, *f.order);
        benchmark::DoNotOptimize(choice);
    }
}

void BM_BareSelectSameRows(benchmark::State &state)
{
    // The statement is prepared once before the loop and rewound with sqlite3_reset, so the
    // baseline times stepping through the rows and not parsing the SQL.
    sql::Database *db = fixture().local->database();
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(db->handle(), "SELECT * FROM promos", -1, &stmt, nullptr);
    for (auto _ : state) {
        const int rows = readEveryRow(stmt);
        sqlite3_reset(stmt);
        if (rows != kPromos)
            state.SkipWithError("unexpected row count");
    }
    sqlite3_finalize(stmt);
}

} // namespace

BENCHMARK(BM_EvaluatePromotions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSelectSameRows)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
