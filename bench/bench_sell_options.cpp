// What the selling screen's option flows cost on the UI thread, the order
// engine's promotion check included, on a 50-line cart with 50 automatic
// promotions: a custom item of quantity 100 as one line (against the same
// item added unit by unit), and a tap on a package of 10 components (read
// the components, price them, add and tag a line for each).
#include "services/pos/custom_item_rules.h"
#include "services/pos/package_plan.h"
#include "store/catalogue/package_item_store.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/sql/transaction.h"
#include "support/bench_main.h"
#include "support/bench_order_engine.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr int kCartLines = 50;
constexpr int kPromos = 50;
constexpr int kComponents = 10;
constexpr int kCustomQuantity = 100;

// Seeds the catalogue, the package and the promotions once, then keeps a ready cart as a template.
// The benchmarks share this one instance, so each iteration has to go through resetCart() before
// it adds anything, and settle() before it checks the result.
struct Fixture : BenchOrderEngine
{
    std::optional<Order> cart;
    CatalogueRow packageRow;

    Fixture() : BenchOrderEngine(QDateTime(QDate(2026, 12, 15), QTime(12, 0)))
    {
        sql::Database *db = local->database();
        sql::Transaction tx(*db);
        (void)db->prepare("INSERT OR REPLACE INTO outlet_settings (id) VALUES ('default')").exec();
        (void)db->prepare("INSERT INTO categories (id, name, createdAt) VALUES ('c1', 'Makanan', 'x')").exec();
        // Row 0 is the package at 150,000, rows 1 to 50 are the products in the cart, and rows 51
        // to 60 are the package's components: 61 rows in all.
        for (int p = 0; p < kCartLines + kComponents + 1; ++p) {
            (void)db
                ->prepare("INSERT INTO products (id, categoryId, name, price, isPackage, createdAt) "
                          "VALUES (?, 'c1', ?, ?, ?, 'x')")
                .bindAll(p == 0 ? QStringLiteral("pkg") : QStringLiteral("p_%1").arg(p),
                    QStringLiteral("Nasi Goreng Spesial %1").arg(p), double(p == 0 ? 150000 : 15000 + p * 100),
                    p == 0 ? 1 : 0)
                .exec();
        }
        // The components are p_51 to p_60, with quantities alternating between 1 and 2. None of
        // them is in the cart, so each one has to become a line of its own, which the package
        // benchmark relies on.
        for (int c = 0; c < kComponents; ++c) {
            (void)db
                ->prepare("INSERT INTO product_package_items (id, packageProductId, componentProductId, "
                          "quantity, sortOrder) VALUES (?, 'pkg', ?, ?, ?)")
                .bindAll(QStringLiteral("ppi_%1").arg(c), QStringLiteral("p_%1").arg(kCartLines + 1 + c),
                    double(1 + c % 2), c)
                .exec();
        }
        for (int i = 0; i < kPromos; ++i) {
            // Even promotions apply per product with no minimum. Odd ones apply per transaction
            // with a minimum of 10,000 to 490,000, which the cart's 1,755,000 before discounts
            // clears, so none drops out on its minimum.
            const bool perProduct = i % 2 == 0;
            // A JSON list of two product ids, bound only for the per-product promotions. Below i =
            // 40 both entries name the same product; i = 44 gives p_45 and p_5. The ids stay
            // within p_1 to p_50, so these promotions hit cart lines and no component.
            const QString products = QStringLiteral("[\"p_%1\",\"p_%2\"]").arg(i % 60 + 1).arg(i % 40 + 1);
            (void)db
                ->prepare("INSERT INTO promos (id, name, type, value, minOrder, isActive, isAutomatic, scope, "
                          "productId, createdAt) VALUES (?, ?, ?, ?, ?, 1, 1, ?, ?, 'x')")
                .bindAll(QStringLiteral("promo_%1").arg(i), QStringLiteral("Promo %1").arg(i),
                    QString(i % 3 == 0 ? "percent" : "nominal"), double(i % 3 == 0 ? 5 + i % 10 : 1000 + i * 100),
                    double(perProduct ? 0 : i * 10000), QString(perProduct ? "per_produk" : "per_transaksi"),
                    perProduct ? QVariant(products) : QVariant())
                .exec();
        }
        (void)tx.commit();

        QList<OrderItem> lines;
        for (int l = 0; l < kCartLines; ++l) {
            Product product;
            product.id = QStringLiteral("p_%1").arg(l + 1);
            product.name = QStringLiteral("Nasi Goreng Spesial %1").arg(l + 1);
            product.price = 15000 + (l + 1) * 100;
            lines.append(OrderItem(QStringLiteral("line_%1").arg(l), product, 2));
        }
        cart = Order(QStringLiteral("o"), QStringLiteral("lainnya"), lines, QStringLiteral("A-1"));
        packageRow = CatalogueRow::fromRow(
            { { "id", "pkg" }, { "name", "Paket Keluarga" }, { "price", 150000 }, { "discountAsPromoCost", 0 } });
        // Comes after the commit, so the engine cannot start on half-seeded tables.
        startEngine();
    }

    // A fresh 50-line cart, its promotion check settled.
    void resetCart()
    {
        // Without this reset the additions of one iteration would still be in the cart at the
        // next, and the checks on line count and quantity would fail.
        provider->setCurrentOrderForTesting(*cart);
        QCoro::waitFor(provider->evaluatePromos());
        QCoreApplication::processEvents();
    }

    // Whatever the additions left queued on the UI thread runs before the clock stops.
    void settle() { QCoreApplication::processEvents(); }
};

Fixture &fixture()
{
    // Built on the first call, which each benchmark makes ahead of its loop, so the seeding is not
    // timed.
    static Fixture f;
    return f;
}

void BM_CustomItemOneLine(benchmark::State &state)
{
    Fixture &f = fixture();
    const Product item = CustomItemRules::product(QStringLiteral("Jasa Cuci"), 25000, 1765800000000);
    for (auto _ : state) {
        state.PauseTiming();
        f.resetCart();
        state.ResumeTiming();
        f.provider->addItemWithModifiers(
            item, {}, std::nullopt, kCustomQuantity, std::nullopt, OrderProvider::ItemPrice::AlreadySet);
        f.settle();
        // One line more than the template, 51, shows that the quantity of 100 went in as a single
        // new line.
        if (f.provider->currentOrder()->items.size() != kCartLines + 1)
            state.SkipWithError("unexpected cart");
    }
}

// The same item as a hundred single additions, each with its own promotion check.
void BM_CustomItemUnitByUnit(benchmark::State &state)
{
    Fixture &f = fixture();
    const Product item = CustomItemRules::product(QStringLiteral("Jasa Cuci"), 25000, 1765800000000);
    for (auto _ : state) {
        state.PauseTiming();
        f.resetCart();
        state.ResumeTiming();
        // The additions have to merge into one line at the end of the cart. The check below would
        // see a quantity of 1 if they did not merge, and 2, that of the template's last line, if
        // nothing was added.
        for (int unit = 0; unit < kCustomQuantity; ++unit)
            f.provider->addItem(item);
        f.settle();
        if (f.provider->currentOrder()->items.constLast().quantity != kCustomQuantity)
            state.SkipWithError("unexpected cart");
    }
}

void BM_PackageTenComponents(benchmark::State &state)
{
    Fixture &f = fixture();
    PackageItemStore store(*f.local);
    // A plain counter in place of a clock reading: each tap passes a new number (1, 2, 3 and so
    // on) for its instance id.
    qint64 micros = 0;
    for (auto _ : state) {
        state.PauseTiming();
        f.resetCart();
        state.ResumeTiming();
        const Result<QList<PackageComponentRecord>> components = store.components(QStringLiteral("pkg"));
        if (!components) {
            state.SkipWithError("components not read");
            // Leaves the loop because the code below needs components.value(), which a failed read
            // cannot supply.
            break;
        }
        const PackagePlan plan = PackagePlan::build(f.packageRow, components.value(), {});
        const QString instance = PackagePlan::instanceId(plan.packageId, ++micros);
        for (const PackagePlan::Line &line : plan.lines) {
            f.provider->addItemWithModifiers(
                line.product, {}, std::nullopt, line.quantity, std::nullopt, OrderProvider::ItemPrice::AlreadySet);
            // Tags the line just added by taking the last one in the cart. This holds only while
            // the addition is complete on return and appends: had it merged into an earlier line,
            // the tag would land on the wrong one.
            f.provider->setItemPackageInfo(
                f.provider->currentOrder()->items.constLast().id, plan.discountShare, instance, plan.label);
        }
        f.settle();
        if (f.provider->currentOrder()->items.size() != kCartLines + kComponents)
            state.SkipWithError("unexpected cart");
    }
}

} // namespace

BENCHMARK(BM_CustomItemOneLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CustomItemUnitByUnit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackageTenComponents)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return runBenchmarks(argc, argv);
}
