#include "orders/order_provider.h"
#include "services/p2p/local_sync_service.h"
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
    std::unique_ptr<OrderEngineParts> m_parts;
    std::unique_ptr<OrderProvider> m_orders;

    const OrderItem &line(int index) const { return m_orders->currentOrder()->items.at(index); }

private Q_SLOTS:
    void init()
    {
        Clock::setFixed(QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
        m_cloud = std::make_unique<CloudFixture>();
        m_peer = std::make_unique<LocalSyncService>();
        m_parts = std::make_unique<OrderEngineParts>(*m_cloud, *m_peer);
        OrderProvider::Collaborators with = m_parts->collaborators();
        with.promoSource = [] { return noPricePromos(); };
        with.startImmediately = false;
        m_orders = std::make_unique<OrderProvider>(with);
        QCoro::waitFor(m_orders->init());
        QCoro::waitFor(m_orders->createOrder(QStringLiteral("online")));
        m_orders->setDeliveryPriceOverrides(QHash<QString, double> { { "p", 15500 }, { "free", 15500 } });
    }

    void cleanup()
    {
        m_orders.reset();
        m_parts.reset();
        m_peer.reset();
        m_cloud.reset();
        Clock::reset();
    }

    void setPricesStay()
    {
        using ItemPrice = OrderProvider::ItemPrice;
        m_orders->addItem(pricedProduct("p", 12500));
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
        m_orders->addItemWithModifiers(
            pricedProduct("p", 8000), {}, std::nullopt, 1, std::nullopt, OrderProvider::ItemPrice::AlreadySet);
        m_orders->addItemWithModifiers(pricedProduct("q", 4000), {});
        const QString packageLine = line(0).id;
        m_orders->setItemPackageInfo(packageLine, 2000, QStringLiteral("pkg_x_1"), QStringLiteral("Hemat"));
        m_orders->addItemWithModifiers(
            line(0).product, { SelectedModifier { "k", "Keju", 3000 } }, std::nullopt, 1, packageLine);
        QCOMPARE(line(0).id, packageLine);
        QCOMPARE(line(0).product.price, 8000.0);
        QCOMPARE(line(0).packageInstanceId, std::optional<QString>(QStringLiteral("pkg_x_1")));
        QCOMPARE(line(0).modifiers.size(), 1);
    }
};

QIV_TEST_CLASS(TestOrderProviderPrices)
#include "tst_order_provider_prices.moc"
