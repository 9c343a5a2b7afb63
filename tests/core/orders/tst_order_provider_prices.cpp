/*
 * Checks which prices OrderProvider gives the lines of an order, and which of them survive when a
 * delivery service's price map is set, when that order ends, and when a line is edited. Every
 * test, and every data row, runs on a fresh provider built in init() with a fixed clock and no
 * promos, so totals follow from line prices, modifiers and quantities. A test opens an order or
 * plants one, acts through the provider's calls, then reads currentOrder() back. Lines are found
 * by position, so the sequence in which a test adds them matters to its checks.
 */
#include "orders/order_provider.h"
#include "p2p/local_sync_service.h"
#include "support/cloud_fixture.h"
#include "support/order_provider_collaborators.h"
#include "support/test_registry.h"
#include "utils/clock.h"

#include <QTest>

#include <memory>

namespace {

Product pricedProduct(const QString &id, double price)
{
    Product product;
    product.id = id;
    product.name = QStringLiteral("Produk ") + id;
    product.price = price;
    return product;
}

QCoro::Task<Result<QList<PromoRule>>> noPricePromos()
{
    // An empty list inside a successful result: the provider sees a fetch that worked and found no
    // promos, not a failed one.
    co_return Result<QList<PromoRule>>(QList<PromoRule> {});
}

} // namespace

// A delivery service's price stands in for the catalogue price only: a price
// that was set on purpose (a free product, a package component's share, a
// negotiated price) stays what it was set to.
class TestOrderProviderPrices : public QObject
{
    Q_OBJECT

    std::unique_ptr<CloudFixture> m_cloud;
    std::unique_ptr<LocalSyncService> m_peer;
    // Built from references to the cloud and peer objects, so it is declared after them and before
    // the provider that uses it.
    std::unique_ptr<OrderEngineParts> m_parts;
    std::unique_ptr<OrderProvider> m_orders;

    // The reference points into the current order's item list, so call this again after anything
    // that may change the order. The index must be in range, since at() only asserts it in debug
    // builds.
    const OrderItem &line(int index) const { return m_orders->currentOrder()->items.at(index); }

    // Prices are keyed by product id and set once the "online" order is open. With { "p", 15500 },
    // a "p" added at a catalogue price of 12,500 is expected to sell at 15,500.
    void startDeliveryOrder(const QHash<QString, double> &prices)
    {
        QCoro::waitFor(m_orders->createOrder(QStringLiteral("online")));
        m_orders->setDeliveryPriceOverrides(prices);
    }

    // A free product as a points claim adds it: at 0, its price final.
    void addFreeLine(const QString &productId)
    {
        // The fifth argument is the id of a line to edit; std::nullopt adds a new line. AlreadySet
        // keeps the 0 from being taken for a catalogue price that a delivery price may replace.
        m_orders->addItemWithModifiers(pricedProduct(productId, 0), {}, QString::fromLatin1(OrderItem::kFreeNotes), 1,
            std::nullopt, OrderProvider::ItemPrice::AlreadySet);
    }

    // A recalled order with one line sent in batch 1 (10,000 with Keju 2,000).
    void recallWithSentLine()
    {
        OrderItem sent(QStringLiteral("sent-1"), pricedProduct("p", 10000), 1, QStringLiteral("pedas"),
            { SelectedModifier { "k", "Keju", 2000 } });
        Order order(QStringLiteral("o-sent"), QStringLiteral("lainnya"), { sent }, QStringLiteral("A-1"));
        // The order is planted as already recalled, without going through hold and recall. With
        // currentBatch at 2, the line belongs to an earlier batch than anything added from here
        // on.
        order.wasRecalled = true;
        order.currentBatch = 2;
        m_orders->setCurrentOrderForTesting(order);
    }

private Q_SLOTS:
    void init()
    {
        Clock::setFixed(QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
        m_cloud = std::make_unique<CloudFixture>();
        m_peer = std::make_unique<LocalSyncService>();
        m_parts = std::make_unique<OrderEngineParts>(*m_cloud, *m_peer);
        OrderProvider::Collaborators with = m_parts->collaborators();
        with.promoSource = [] { return noPricePromos(); };
        // The test starts the provider itself: init() is called below and waited for, so loading
        // has ended before the first action.
        with.startImmediately = false;
        m_orders = std::make_unique<OrderProvider>(with);
        QCoro::waitFor(m_orders->init());
    }

    void cleanup()
    {
        // Torn down in reverse of construction, so the provider goes before its collaborators, and
        // those before the cloud and peer they refer to.
        m_orders.reset();
        m_parts.reset();
        m_peer.reset();
        m_cloud.reset();
        Clock::reset();
    }

    void setPricesStay()
    {
        using ItemPrice = OrderProvider::ItemPrice;
        startDeliveryOrder({ { "p", 15500 }, { "free", 15500 } });
        m_orders->addItem(pricedProduct("p", 12500));
        // "free" has a delivery price of 15,500 on purpose: the line must stay at 0 although the
        // map holds a match for it.
        m_orders->addItem(pricedProduct("free", 0), ItemPrice::AlreadySet);
        m_orders->addItemWithModifiers(
            pricedProduct("p", 10000), {}, std::nullopt, 2, std::nullopt, ItemPrice::AlreadySet);
        m_orders->addItemWithModifiers(pricedProduct("p", 12500), {});
        QCOMPARE(m_orders->currentOrder()->items.size(), 4);
        QCOMPARE(line(0).product.price, 15500.0);
        QCOMPARE(line(1).product.price, 0.0);
        QCOMPARE(line(2).product.price, 10000.0);
        QCOMPARE(line(3).product.price, 15500.0);
    }

    void packageLineKeepsItsShareWhenItsOptionsChange()
    {
        startDeliveryOrder({ { "p", 15500 }, { "free", 15500 } });
        m_orders->addItemWithModifiers(
            pricedProduct("p", 8000), {}, std::nullopt, 1, std::nullopt, OrderProvider::ItemPrice::AlreadySet);
        m_orders->addItemWithModifiers(pricedProduct("q", 4000), {});
        const QString packageLine = line(0).id;
        m_orders->setItemPackageInfo(packageLine, 2000, QStringLiteral("pkg_x_1"), QStringLiteral("Hemat"));
        // Passing packageLine edits that line in place. No ItemPrice is given here, so the 8,000
        // must be kept because of what the line itself remembers, against the 15,500 in the map.
        m_orders->addItemWithModifiers(
            line(0).product, { SelectedModifier { "k", "Keju", 3000 } }, std::nullopt, 1, packageLine);
        QCOMPARE(line(0).id, packageLine);
        QCOMPARE(line(0).product.price, 8000.0);
        QCOMPARE(line(0).packageInstanceId, std::optional<QString>(QStringLiteral("pkg_x_1")));
        QCOMPARE(line(0).modifiers.size(), 1);
    }

    // A plain tap joins only a line sold at the price the tap would charge.
    void tapJoinsOnlyALineOfTheSamePrice_data()
    {
        QTest::addColumn<QString>("existing");
        QTest::addColumn<int>("lines");
        // Subtotals are the existing line plus a tap at 10,000: joined 2 x 10,000, free 0 +
        // 10,000, package 6,000 + 10,000, negotiated 8,000 + 10,000, delivery 15,500 + 10,000.
        QTest::addColumn<double>("subtotal");
        QTest::newRow("catalogue line: joined") << "catalogue" << 1 << 20000.0;
        QTest::newRow("free line: new line") << "free" << 2 << 10000.0;
        QTest::newRow("package component: new line") << "package" << 2 << 16000.0;
        QTest::newRow("negotiated price: new line") << "negotiated" << 2 << 18000.0;
        QTest::newRow("earlier delivery price: new line") << "delivery" << 2 << 25500.0;
    }

    void tapJoinsOnlyALineOfTheSamePrice()
    {
        QFETCH(QString, existing);
        using ItemPrice = OrderProvider::ItemPrice;
        const Product nasi = pricedProduct("nasi", 10000);
        if (existing == QLatin1String("delivery")) {
            startDeliveryOrder({ { "nasi", 15500 } });
            m_orders->addItem(nasi);
            // Changes the type of the open order and keeps its line, which stays at 15,500 while
            // the price map ends. The later tap therefore charges 10,000 and cannot join it.
            QCoro::waitFor(m_orders->createOrder(QStringLiteral("takeaway")));
        } else {
            QCoro::waitFor(m_orders->createOrder(QStringLiteral("lainnya")));
        }
        if (existing == QLatin1String("catalogue"))
            m_orders->addItem(nasi);
        if (existing == QLatin1String("free"))
            addFreeLine("nasi");
        if (existing == QLatin1String("package")) {
            m_orders->addItemWithModifiers(
                pricedProduct("nasi", 6000), {}, std::nullopt, 1, std::nullopt, ItemPrice::AlreadySet);
            m_orders->setItemPackageInfo(line(0).id, 1000, QStringLiteral("pkg_1"), QStringLiteral("Paket Hemat"));
        }
        if (existing == QLatin1String("negotiated"))
            m_orders->addItem(pricedProduct("nasi", 8000), ItemPrice::AlreadySet);

        m_orders->addItem(nasi);
        // The cast matches the int column, because QTEST needs the value and the column to have
        // the same type.
        QTEST(int(m_orders->currentOrder()->items.size()), "lines");
        QTEST(m_orders->currentOrder()->subtotal(), "subtotal");
        QCOMPARE(m_orders->currentOrder()->items.constLast().product.price, 10000.0);
    }

    // Chosen after the lines, the service's prices replace catalogue prices only.
    void deliveryChosenAfterTheLines()
    {
        using ItemPrice = OrderProvider::ItemPrice;
        QCoro::waitFor(m_orders->createOrder(QStringLiteral("lainnya")));
        m_orders->addItem(pricedProduct("nasi", 10000));
        addFreeLine("teh");
        m_orders->addItemWithModifiers(
            pricedProduct("ayam", 6000), {}, std::nullopt, 1, std::nullopt, ItemPrice::AlreadySet);
        m_orders->setItemPackageInfo(line(2).id, 0, QStringLiteral("pkg_1"), QStringLiteral("Paket Hemat"));
        // All three products have an entry, but only the catalogue line moves: 15,500 + 0 + 6,000
        // = 21,500. Lines already on the order are repriced at once, with no new createOrder call.
        m_orders->setDeliveryPriceOverrides(
            QHash<QString, double> { { "nasi", 15500 }, { "teh", 7000 }, { "ayam", 20000 } });
        QCOMPARE(line(0).product.price, 15500.0);
        QCOMPARE(line(1).product.price, 0.0);
        QCOMPARE(line(2).product.price, 6000.0);
        QCOMPARE(m_orders->currentOrder()->subtotal(), 21500.0);
    }

    // The service's prices end with the delivery order; its lines keep them.
    void deliveryPricesEndWithTheirOrder_data()
    {
        QTest::addColumn<QString>("leave");
        QTest::newRow("held") << "hold";
        QTest::newRow("parked for a table") << "park";
        QTest::newRow("another order recalled") << "recall";
        QTest::newRow("re-tagged as takeaway") << "retag";
    }

    void deliveryPricesEndWithTheirOrder()
    {
        QFETCH(QString, leave);
        if (leave == QLatin1String("recall")) {
            // A walk-in order held earlier, recalled while the delivery order is open.
            QCoro::waitFor(m_orders->createOrder(QStringLiteral("lainnya")));
            m_orders->addItem(pricedProduct("teh", 5000));
            QCoro::waitFor(m_orders->holdOrder(QStringLiteral("Sari")));
        }
        startDeliveryOrder({ { "nasi", 15500 } });
        m_orders->addItem(pricedProduct("nasi", 10000));
        // Copied now, because the current order may be a different one by the time the id is
        // compared.
        const QString deliveryOrder = m_orders->currentOrder()->id;
        QCOMPARE(m_orders->currentOrder()->grandTotal(), 15500.0);

        if (leave == QLatin1String("hold")) {
            QCoro::waitFor(m_orders->holdOrder(QStringLiteral("Sari")));
        } else if (leave == QLatin1String("park")) {
            QCoro::waitFor(m_orders->createOrder(QStringLiteral("dine_in"), std::nullopt, std::nullopt,
                QStringLiteral("t-1"), QStringLiteral("Meja 1")));
        } else if (leave == QLatin1String("recall")) {
            // A copy, so it does not depend on the held list while the recall changes it. The loop
            // picks the held order that is not the delivery order.
            Order walkIn = m_orders->holdOrders().constFirst();
            for (const Order &held : m_orders->holdOrders()) {
                if (held.id != deliveryOrder)
                    walkIn = held;
            }
            m_orders->recallOrderDirect(walkIn);
        }
        // Parking has already opened the dine-in order. The other rows call createOrder here,
        // which for "retag" changes the type of the delivery order itself.
        if (leave != QLatin1String("park"))
            QCoro::waitFor(
                m_orders->createOrder(QString::fromLatin1(leave == QLatin1String("retag") ? "takeaway" : "lainnya")));
        QVERIFY(!m_orders->deliveryPriceOverrides());

        // Counting from the present size suits orders with and without lines. In the re-tagged
        // order the 15,500 line must not absorb the 10,000 tap, so the count goes from 1 to 2.
        const qsizetype before = m_orders->currentOrder()->items.size();
        m_orders->addItem(pricedProduct("nasi", 10000));
        QCOMPARE(m_orders->currentOrder()->items.size(), before + 1);
        QCOMPARE(m_orders->currentOrder()->items.constLast().product.price, 10000.0);
        for (const Order &held : m_orders->holdOrders()) {
            if (held.id == deliveryOrder)
                QCOMPARE(held.grandTotal(), 15500.0);
        }
    }

    // "+" on a free line stops at what the claim's rule gives for its points.
    void freeLineStopsAtTheClaimsMaximum()
    {
        QCoro::waitFor(m_orders->createOrder(QStringLiteral("lainnya")));
        addFreeLine("teh");
        addFreeLine("kopi");
        m_orders->markFreeClaim({ line(0).id, line(1).id }, 3);
        m_orders->updateItemQuantity(line(0).id, 2);
        m_orders->updateItemQuantity(line(0).id, 3);
        QCOMPARE(line(0).quantity, 2.0);
        m_orders->updateItemQuantity(line(1).id, 2);
        QCOMPARE(line(1).quantity, 1.0);
        // Fewer is always allowed, and frees a unit for the other line.
        m_orders->updateItemQuantity(line(0).id, 1);
        m_orders->updateItemQuantity(line(1).id, 5);
        QCOMPARE(line(1).quantity, 2.0);

        // A free line loaded from a stored sale keeps the units it was given.
        OrderItem stored(QStringLiteral("f-1"), pricedProduct("teh", 0), 1, QString::fromLatin1(OrderItem::kFreeNotes));
        // Marks the 0 as a set price. No markFreeClaim call is made for this order, so there is no
        // maximum to grow into and the quantity stays 1.
        stored.priceIsFinal = true;
        m_orders->setCurrentOrderForTesting(
            Order(QStringLiteral("o-f"), QStringLiteral("lainnya"), { stored }, QStringLiteral("A-2")));
        m_orders->updateItemQuantity(QStringLiteral("f-1"), 2);
        QCOMPARE(line(0).quantity, 1.0);
    }

    // A sent line's options never change in place: after the void of the
    // line, its replacement is a new line of the current batch.
    void sentLineOptionsChangeOnlyThroughAVoid()
    {
        recallWithSentLine();
        const Product p = line(0).product;
        // Tries to edit the sent line by its id, dropping the modifier. Nothing may change: Keju
        // stays and the total is still 10,000 + 2,000.
        m_orders->addItemWithModifiers(p, {}, QStringLiteral("pedas"), 1, QStringLiteral("sent-1"));
        QCOMPARE(line(0).modifiers.size(), 1);
        QCOMPARE(m_orders->currentOrder()->grandTotal(), 12000.0);

        // Takes the old line's place, so the count stays 1, with a new id and the order's current
        // batch, 2. The product price carries over: 10,000 + 3,000 for Telur = 13,000.
        m_orders->replaceVoidedLine(
            QStringLiteral("sent-1"), { SelectedModifier { "t", "Telur", 3000 } }, QStringLiteral("pedas"), 1);
        QCOMPARE(m_orders->currentOrder()->items.size(), 1);
        QVERIFY(line(0).id != QLatin1String("sent-1"));
        QCOMPARE(line(0).batchNumber, 2);
        QCOMPARE(line(0).modifiers.constFirst().name, QStringLiteral("Telur"));
        QCOMPARE(line(0).notes, std::optional<QString>(QStringLiteral("pedas")));
        QCOMPARE(m_orders->currentOrder()->grandTotal(), 13000.0);
    }
};

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included after it;
// without that the meta-object code is missing at link time.
QIV_TEST_CLASS(TestOrderProviderPrices)
#include "tst_order_provider_prices.moc"
