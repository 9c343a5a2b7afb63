/*
 * Checks that a held order comes back with the bill it had where it was held, on two separate
 * paths: the order engine's reload from the database and the loader behind the saved-orders page.
 * Each test puts an order in, either as a live-order event from another till or by holding one
 * here, then reads it back through both paths and runs the same checks on each copy. The fixed
 * clock and the rig are set up anew for each test.
 */
#include "cloud/api_sync_service.h"
#include "cloud/live_order_map.h"
#include "orders/payment_model.h"
#include "orders/sale_completion.h"
#include "orders/saved_orders_loader.h"
#include "support/sale_completion_rig.h"
#include "support/test_registry.h"
#include "utils/clock.h"

#include <QTest>

#include <memory>

namespace {

const QDateTime kMirrorNow(QDate(2026, 12, 15), QTime(11, 0));

// Gives a copy, so the result outlives the list it was found in. An id that is not in the list
// gives nullopt, which the tests catch before they read the order.
std::optional<Order> heldWithId(const QList<Order> &orders, const QString &id)
{
    for (const Order &order : orders) {
        if (order.id == id)
            return order;
    }
    return std::nullopt;
}

} // namespace

// A held order reaches this till from another one through the live-order
// mirror, and its own held orders come back from their stored sales: either
// way the engine's reload, the saved-orders page and the payment charge the
// bill the order had where it was held.
class TestHeldOrderMirror : public QObject
{
    Q_OBJECT

    std::unique_ptr<SaleCompletionRig> m_rig;

    // Waits for the reload to finish before reading the list, so the order found is the one read
    // from the database and not what the engine held before.
    std::optional<Order> engineReload(const QString &id)
    {
        QCoro::waitFor(m_rig->orders().loadHoldOrdersFromDb());
        return heldWithId(m_rig->orders().holdOrders(), id);
    }

    // Reads the database with a loader of its own and takes only the defaults from the engine. A
    // failed load and a missing order both end as nullopt.
    std::optional<Order> savedOrdersPage(const QString &id)
    {
        SavedOrdersLoader loader(m_rig->database());
        const Result<SavedOrdersLoader::Snapshot> loaded
            = loader.load(std::nullopt, SavedOrdersLoader::Defaults::of(m_rig->orders()));
        if (!loaded)
            return std::nullopt;
        return heldWithId(loaded.value().orders, id);
    }

    // Takes the order through a cash payment and the sale completion's own sums, so a difference
    // between the order's total and the amount charged shows up as well.
    static double charged(const Order &order)
    {
        PaymentModel payment(order, 0, 0);
        payment.selectMethod(QString(PaymentModel::kCash));
        return SaleCompletion::amountsFor(payment, 0, 0).charged;
    }

private Q_SLOTS:
    void init()
    {
        Clock::setFixed(kMirrorNow);
        m_rig = std::make_unique<SaleCompletionRig>();
        QVERIFY(m_rig->isReady());
    }

    // The rig goes before the clock is released, so its teardown still runs at the fixed time.
    void cleanup()
    {
        m_rig.reset();
        Clock::reset();
    }

    // Another till's order of 2 × (10,000 + Keju 2,000) and 1 × 5,000 is
    // 29,000 there, in whichever form its live order was sent.
    void anotherTillsOrderCostsWhatItCostThere_data()
    {
        QTest::addColumn<bool>("splitForm");
        QTest::newRow("held or merged order") << false;
        QTest::newRow("order split off another") << true;
    }

    void anotherTillsOrderCostsWhatItCostThere()
    {
        QFETCH(bool, splitForm);
        Order tillB(QStringLiteral("b-1"), QStringLiteral("dine_in"),
            { OrderItem(QStringLiteral("b-1-a"), SaleCompletionRig::product("nasi", 10000, "Makanan"), 2,
                  QStringLiteral("pedas"), { SelectedModifier { "k", "Keju", 2000 } }),
                OrderItem(QStringLiteral("b-1-b"), SaleCompletionRig::product("teh", 5000, "Minuman"), 1) },
            QStringLiteral("B-7"));
        tillB.createdAt = kMirrorNow;
        QCOMPARE(tillB.grandTotal(), 29000.0);
        const OrderedJson live = splitForm
            ? LiveOrderMap::ofSplit(tillB, QStringLiteral("Budi"), QStringLiteral("till-B"))
            : LiveOrderMap::of(tillB, QStringLiteral("Budi"), QStringLiteral("till-B"));
        QVERIFY(QCoro::waitFor(m_rig->cloud().api().applyActiveOrderEvent(live)));

        const std::optional<Order> reloaded = engineReload(QStringLiteral("b-1"));
        const std::optional<Order> listed = savedOrdersPage(QStringLiteral("b-1"));
        // Both must hold a value before the loop, since reading an empty optional is undefined.
        QVERIFY(reloaded && listed);
        for (const Order &order : { *reloaded, *listed }) {
            QCOMPARE(order.subtotal(), 29000.0);
            QCOMPARE(charged(order), 29000.0);
            QCOMPARE(order.items.constFirst().product.price, 10000.0);
            QCOMPARE(order.items.constFirst().notes, std::optional<QString>(QStringLiteral("pedas")));
            QCOMPARE(order.items.constFirst().modifiers.size(), 1);
        }
    }

    // The points promised for a free product are still redeemed when the
    // held order is paid later, from the engine or from the saved-orders page.
    void freeProductPointsStayWithTheHeldOrder()
    {
        OrderProvider &orders = m_rig->orders();
        QCoro::waitFor(orders.createOrder(
            QStringLiteral("member"), QStringLiteral("cust_1"), QStringLiteral("Ani"), std::nullopt, std::nullopt));
        orders.addItem(SaleCompletionRig::product("nasi", 10000, "Makanan"));
        // The free line is priced 0, so the order total says nothing about the points; they have
        // to travel with the order on their own.
        orders.addItemWithModifiers(SaleCompletionRig::product("teh", 0, "Minuman"), {},
            QString::fromLatin1(OrderItem::kFreeNotes), 1, std::nullopt, OrderProvider::ItemPrice::AlreadySet);
        orders.setFreeProductRedemptionPoints(50);
        const QString id = orders.currentOrder()->id;
        QVERIFY(QCoro::waitFor(orders.holdOrder(QStringLiteral("Sari"))));

        const std::optional<Order> reloaded = engineReload(id);
        const std::optional<Order> listed = savedOrdersPage(id);
        QVERIFY(reloaded && listed);
        for (const Order &order : { *reloaded, *listed }) {
            QCOMPARE(order.pendingFreeProductPoints, 50);
            QCOMPARE(PaymentModel(order, 0, 0).pointsToRedeem(), 50);
        }
    }
};

QIV_TEST_CLASS(TestHeldOrderMirror)
#include "tst_held_order_mirror.moc"
