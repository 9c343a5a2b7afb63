#include "features/pos/pos_screen.h"
#include "features/shell/connectivity_watcher.h"
#include "services/p2p/local_sync_service.h"
#include "services/pos/product_image_cache.h"
#include "store/local_database.h"
#include "support/order_provider_collaborators.h"
#include "support/sample_catalogue.h"
#include "support/scratch_store.h"
#include "support/test_registry.h"
#include "utils/clock.h"

#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

// The selling screen after a page it handed the order to has closed.
class TestPosScreenHandOver : public QObject
{
    Q_OBJECT

    ScratchStore m_store;
    QTemporaryDir m_pictures;
    LocalSyncService m_peers;
    std::unique_ptr<CloudFixture> m_cloud;
    std::unique_ptr<OrderEngineParts> m_engine;
    std::unique_ptr<OrderProvider> m_orders;
    std::unique_ptr<ConnectivityWatcher> m_online;
    std::unique_ptr<ProductImageCache> m_images;
    std::unique_ptr<PosScreen> m_screen;
    QPointer<QWidget> m_paymentPage;

private Q_SLOTS:
    void init()
    {
        m_store.open(QStringLiteral("handover"));
        Clock::setFixed(QDateTime(QDate(2026, 12, 15), QTime(10, 0)));
        m_cloud = std::make_unique<CloudFixture>(CloudFixture::over(m_store.prefs(), m_store.db()));
        m_engine = std::make_unique<OrderEngineParts>(*m_cloud, m_peers);
        m_orders = std::make_unique<OrderProvider>(m_engine->collaborators());
        m_online = std::make_unique<ConnectivityWatcher>(false);
        m_images = std::make_unique<ProductImageCache>(QStringList { m_pictures.path() }, nullptr);
        SampleCatalogue catalogue(*m_store.db());
        catalogue.category("c1", "Minuman");
        catalogue.product("teh", "c1", "Es Teh Manis", 15000);
    }

    void cleanup()
    {
        m_screen.reset();
        m_images.reset();
        m_online.reset();
        m_orders.reset();
        m_engine.reset();
        m_cloud.reset();
        Clock::reset();
        m_store.close();
    }

    // Paid: the page closes on an order engine without an open order; the
    // screen starts a new "lainnya" order and reloads its catalogue.
    void paymentPageClosedAfterTheSale()
    {
        PosScreen::Collaborators with;
        with.orders = m_orders.get();
        with.database = m_store.db();
        with.outlet = &m_engine->outlet;
        with.sync = &m_engine->sync;
        with.printers = &m_engine->printers;
        with.connectivity = m_online.get();
        with.images = m_images.get();
        with.reloadOutlet = []() -> QCoro::Task<void> { co_return; };
        with.buildPaymentPage = [this](const Order &) {
            auto *page = new QWidget;
            m_paymentPage = page;
            return page;
        };
        m_screen = std::make_unique<PosScreen>(
            true, [] {}, std::move(with));
        m_screen->resize(1024, 700);
        m_screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_screen.get()));
        QTRY_VERIFY(m_screen->loadsApplied() > 0 && m_orders->currentOrder().has_value());
        QTRY_VERIFY(!m_engine->sync.isPulling());
        QTest::qWait(250);

        Product teh;
        teh.id = "teh";
        teh.name = "Es Teh Manis";
        teh.price = 15000;
        m_orders->addItem(teh);
        const QString paidId = m_orders->currentOrder()->id;
        bool returned = false;
        auto payment = [](PosScreen *pos, bool *done) -> QCoro::Task<void> {
            co_await pos->showPaymentDialog();
            *done = true;
        }(m_screen.get(), &returned);
        QTRY_VERIFY(m_paymentPage && m_paymentPage->isVisible());
        const int loads = m_screen->loadsApplied();
        m_orders->clearCurrentOrder();
        m_paymentPage->close();
        QTRY_VERIFY(returned);
        QVERIFY(m_screen->loadsApplied() > loads);
        QVERIFY(m_orders->currentOrder());
        QVERIFY(m_orders->currentOrder()->id != paidId);
        QCOMPARE(m_orders->currentOrder()->orderType, QString("lainnya"));
    }
};

QIV_TEST_CLASS(TestPosScreenHandOver)
#include "tst_pos_screen_hand_over.moc"
