#include "cloud/api_sync_service.h"
#include "cloud/cloud_client.h"
#include "models/order_constants.h"
#include "orders/order_provider.h"
#include "p2p/local_sync_service.h"
#include "p2p/p2p_event_processor.h"
#include "store/database/local_database.h"
#include "store/sales/order_revision_service.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/cloud_fixture.h"
#include "support/log_capture.h"
#include "support/order_provider_collaborators.h"
#include "support/reply_watch.h"
#include "support/test_registry.h"
#include "utils/clock.h"

#include <QCoroTimer>
#include <QTest>

#include <memory>

using Answer = StandInCloud::Answer;

namespace {

// Local order numbers begin with this date, so 13 December 2026 gives the 261213 that the
// numbering tests expect.
const QDateTime kNow(QDate(2026, 12, 13), QTime(10, 0));

// `pending` counts the reads not yet answered, so a test can wait for a late
// answer to have landed instead of sleeping past it.
QCoro::Task<Result<QList<PromoRule>>> rulesAfter(QList<PromoRule> rules, int delayMs, int &pending)
{
    // Goes up before the first suspension and down only after the delay, so the count is already 1
    // when the call that started a delayed read returns. The rules are taken by value, so a test
    // may change its own list while the read is still sleeping.
    ++pending;
    if (delayMs > 0)
        co_await QCoro::sleepFor(std::chrono::milliseconds(delayMs));
    --pending;
    co_return Result<QList<PromoRule>>(rules);
}

// The name is built from the id, so product "pp" is called "Produk pp" in the payloads the tests
// compare.
Product product(const QString &id, double price)
{
    Product p;
    p.id = id;
    p.name = QStringLiteral("Produk ") + id;
    p.categoryId = QStringLiteral("c");
    p.price = price;
    return p;
}

// Left at its defaults this is an automatic promotion on the whole order with no minimum. For the
// whole order minOrder is compared with money (99,999 misses 100,000); for "per_produk" it is a
// number of units (two units miss a minimum of 3).
PromoRule rule(const QString &id, const QString &type, double value, double minOrder = 0, bool automatic = true,
    const QString &scope = QStringLiteral("per_transaksi"), const QStringList &products = {})
{
    PromoRule r;
    r.id = id;
    r.name = QStringLiteral("Promo ") + id;
    r.type = type;
    r.value = value;
    r.minOrder = minOrder;
    r.isAutomatic = automatic;
    r.scope = scope;
    r.productIds = products;
    return r;
}

// Makes one line whose unit price is the subtotal divided by the quantity: 30,000 with 2 units
// becomes 2 × 15,000. The quantity must not be 0.
Order orderWorth(double subtotal, const QString &productId = QStringLiteral("pa"), double quantity = 1)
{
    return Order(QStringLiteral("o"), QStringLiteral("lainnya"),
        { OrderItem(QStringLiteral("l"), product(productId, subtotal / quantity), quantity) }, QString());
}

} // namespace

// The promotion tables carry rules as column values, which QTest stores and fetches through Qt's
// meta-type system.
Q_DECLARE_METATYPE(QList<PromoRule>)
Q_DECLARE_METATYPE(PromoRule)

class TestOrderProvider : public QObject
{
    Q_OBJECT

    std::unique_ptr<CloudFixture> m_cloud;
    // Borrowed from the cloud fixture, which owns the database; valid only between init() and
    // cleanup().
    LocalDatabase *m_local = nullptr;
    std::unique_ptr<LocalSyncService> m_peer;
    std::unique_ptr<OrderEngineParts> m_parts;
    // What the provider hands to the peer channel, as event type and payload in the order handed
    // over. Tests use it to prove that an edit sent a notice, or that it sent none.
    QList<QPair<QString, OrderedJson>> m_events;
    // Copied at the moment a promotion read starts, together with the delay below. A change
    // therefore counts for later reads and leaves one already under way as it was.
    QList<PromoRule> m_rules;
    int m_promoDelayMs = 0;
    int m_promoReadsPending = 0;

    // Dereferences the connection without a check; init() has already failed the test if the
    // database did not open.
    sql::Database &db() { return *m_local->database(); }

    // Starts the provider by hand and waits for init(), so settings, counter and device number are
    // loaded when it returns. The provider uses the parts owned by the fixture members, so it has
    // to be gone before cleanup(); keeping it in a local variable of the test sees to that.
    std::unique_ptr<OrderProvider> makeProvider()
    {
        OrderProvider::Collaborators with = m_parts->collaborators();
        with.promoSource = [this] { return rulesAfter(m_rules, m_promoDelayMs, m_promoReadsPending); };
        with.startImmediately = false;
        auto provider = std::make_unique<OrderProvider>(with);
        QCoro::waitFor(provider->init());
        return provider;
    }

    // Reads the stock straight from the table and not through the provider, so a cancelled
    // quantity counts only once it has been stored. A missing product gives -1, to tell it from a
    // stock of 0.
    double stockOf(const QString &productId)
    {
        sql::Statement row = db().prepare("SELECT stock FROM products WHERE id = ?");
        row.bindAll(productId);
        return row.step() == sql::Step::Row ? row.real(0) : -1;
    }

    // A held order taken up again: line "l1" (3 of "pp") went out in batch 1.
    Order recalledOrder()
    {
        Order order(QStringLiteral("o-recalled"), QStringLiteral("dine_in"),
            { OrderItem(QStringLiteral("l1"), product(QStringLiteral("pp"), 8000), 3) }, QStringLiteral("A-1"));
        // QVERIFY returns from its function without a value, which a function returning an Order
        // does not allow, so it sits in a lambda. A failure is still recorded, but it ends only
        // the lambda.
        [&] { QVERIFY(m_parts->journal.saveInitialOrder(order)); }();
        // Batch 2 is now open while "l1" keeps batch 1. That difference is what marks "l1" as
        // already sent and lines of batch 2 as new.
        return order.copyWith({ .currentBatch = 2, .wasRecalled = true });
    }

    // The columns exist from the open on; a row the cloud never filled
    // holds no values in them.
    void addTaxTextColumns()
    {
        QVERIFY(db().execScript("UPDATE outlet_settings SET taxName = NULL, taxMode = NULL, taxOrderTypes = NULL"));
    }

private Q_SLOTS:
    // Built in order of dependence: the cloud fixture owns the database, and the engine parts take
    // both the fixture and the peer service. The clock is fixed first so that nothing built here
    // sees the real time.
    void init()
    {
        Clock::setFixed(kNow);
        m_cloud = std::make_unique<CloudFixture>();
        QVERIFY(m_cloud->isReady());
        // With this refusal as the standing answer, orders get a local number unless a test queues
        // another answer.
        m_cloud->cloud().setAnswer("POST", "/transaction-sequences/generate", Answer::json(500, "{}"));
        m_local = &m_cloud->database();
        QVERIFY2(m_local->database(), qPrintable(m_local->lastError()));
        QVERIFY(db().execScript("INSERT INTO products (id, categoryId, name, price, stock, trackingMode, createdAt) "
                                "VALUES ('pp', 'c', 'Es Teh', 8000, 10, 'product', 'x');"));
        m_peer = std::make_unique<LocalSyncService>();
        m_parts = std::make_unique<OrderEngineParts>(*m_cloud, *m_peer);
        m_events.clear();
        // The peer service is also the context object, so the connection ends with it and the
        // lambda is not called after cleanup().
        QObject::connect(m_peer.get(), &LocalSyncService::eventHanded, m_peer.get(),
            [this](const QString &type, const OrderedJson &payload) {
                m_events.append({ type, payload });
            });
        m_rules.clear();
        m_promoDelayMs = 0;
    }

    // Takes things down in the reverse order of init(), since the parts refer to the peer service
    // and the fixture. The borrowed database pointer is cleared before its owner goes.
    void cleanup()
    {
        m_parts.reset();
        m_local = nullptr;
        m_peer.reset();
        m_cloud.reset();
        Clock::reset();
    }

    // --- start-up and settings -------------------------------------------

    void deviceNumber_data()
    {
        // The device number is the last part of a local order number, as in 261213042-7, so a
        // changed formula would change the numbers a till prints after a fresh start. An empty id
        // still has to give a usable number, 1.
        QTest::addColumn<QString>("deviceId");
        QTest::addColumn<int>("number");
        QTest::newRow("A") << "A" << 66;
        QTest::newRow("AB") << "AB" << 24;
        QTest::newRow("empty") << "" << 1;
    }
    void deviceNumber()
    {
        QFETCH(QString, deviceId);
        QFETCH(int, number);
        QCOMPARE(OrderProvider::deviceNumberFor(deviceId), number);
    }

    // The first start finds no stored number, derives one from the device id and stores it. The
    // second start finds 7 and keeps it, although the device id would give the first number again:
    // a stored number wins over the derived one.
    void startupStoresDeviceNumberOnce()
    {
        m_cloud->preferences().setInt("order_counter", 41);
        auto provider = makeProvider();
        const int expected = OrderProvider::deviceNumberFor(CloudFixture::kDeviceId);
        QCOMPARE(provider->orderCounter(), 41);
        QCOMPARE(provider->deviceNumber(), expected);
        QCOMPARE(m_cloud->preferences().getInt("device_number"), std::optional<qint64>(expected));
        m_cloud->preferences().setInt("device_number", 7);
        QCOMPARE(makeProvider()->deviceNumber(), 7);
    }

    void settingsFromOutletRow()
    {
        addTaxTextColumns();
        // Each text value is untidy on purpose. A blank tax name falls back to "Pajak", the mode
        // is trimmed, and the type list is split at commas with blanks dropped, so '
        // dine_in,takeaway,, ' leaves two types. The percentage 10 is kept as the rate 0.10, and a
        // service charge of 0 counts as switched off.
        QVERIFY(db().execScript("UPDATE outlet_settings SET taxPercentage = 10, serviceCharge = 0, roundingCash = 500, "
                                "taxName = '  ', taxMode = ' inclusive ', "
                                "taxOrderTypes = ' dine_in,takeaway,, ' WHERE id = 'default'"));
        auto provider = makeProvider();
        QVERIFY(provider->taxEnabled());
        QCOMPARE(provider->taxRate(), 0.10);
        QVERIFY(!provider->serviceChargeEnabled());
        QCOMPARE(provider->serviceChargeRate(), 0.0);
        QCOMPARE(provider->roundingCash(), 500);
        QCOMPARE(provider->taxName(), "Pajak");
        QCOMPARE(provider->taxMode(), "inclusive");
        QCOMPARE(provider->taxOrderTypes(), QStringList({ "dine_in", "takeaway" }));
        QVERIFY(provider->taxAppliesTo("dine_in"));
        QVERIFY(!provider->taxAppliesTo("online"));

        // A sync notice is ignored while a table is guarded.
        QVERIFY(db().execScript("UPDATE outlet_settings SET taxPercentage = 0 WHERE id = 'default'"));
        provider->guardTable("T1");
        provider->onSyncEvent();
        QVERIFY(provider->taxEnabled());
        provider->unguardTable("T1");
        // A second notice is sent after the guard is lifted, so the test does not rely on the
        // ignored one being made up for. The reload runs in the background, hence the polling
        // below.
        provider->onSyncEvent();
        QTRY_VERIFY(!provider->taxEnabled());
        // The order type is still listed in the row, but with a rate of 0 no type is taxed.
        QVERIFY(!provider->taxAppliesTo("dine_in"));
    }

    // --- cart editing -------------------------------------------------------

    void mergeRules_data()
    {
        // Each letter in "ops" is one action on the cart, and the two lists give the lines
        // expected at the end. A tap joins a matching line even when it is not the last one: "pbp"
        // ends as 2 of "pp" and 1 of "pb".
        QTest::addColumn<bool>("recalled");
        QTest::addColumn<QString>("ops");
        QTest::addColumn<QList<double>>("quantities");
        QTest::addColumn<QList<int>>("batches");
        // p: tap product pp, b: tap product pb, m: pp with an option, c: commission on the last line
        QTest::newRow("three taps") << false << "ppp" << QList<double> { 3 } << QList<int> { 1 };
        QTest::newRow("option line apart") << false << "ppm" << QList<double> { 2, 1 } << QList<int> { 1, 1 };
        QTest::newRow("two products") << false << "pbp" << QList<double> { 2, 1 } << QList<int> { 1, 1 };
        // The commission belongs to the one unit it was set on, so the next tap of the same
        // product opens a second line and does not spread the commission over two units.
        QTest::newRow("commission line kept") << false << "pcp" << QList<double> { 1, 1 } << QList<int> { 1, 1 };
        // The 3 already sent stay as they are in batch 1. The first tap opens a line in batch 2
        // and the second tap joins that one, which gives 3 and 2.
        QTest::newRow("recalled: new batch line") << true << "pp" << QList<double> { 3, 2 } << QList<int> { 1, 2 };
    }
    void mergeRules()
    {
        QFETCH(bool, recalled);
        QFETCH(QString, ops);
        QFETCH(QList<double>, quantities);
        QFETCH(QList<int>, batches);
        auto provider = makeProvider();
        if (recalled)
            provider->setCurrentOrderForTesting(recalledOrder());
        else
            QCoro::waitFor(provider->createOrder("lainnya"));
        // Works through the letters from left to right. A 'c' acts on the last line, so it needs a
        // tap before it; on an empty cart last() would have nothing to refer to.
        for (const QChar op : ops) {
            if (op == 'p')
                provider->addItem(product("pp", 8000));
            else if (op == 'b')
                provider->addItem(product("pb", 5000));
            else if (op == 'm')
                provider->addItemWithModifiers(product("pp", 8000), { SelectedModifier { "x1", "Keju", 3000 } });
            else if (op == 'c')
                provider->setItemCommission(
                    provider->currentOrder()->items.last().id, 1, "G", 9, "Budi", 500, 500, "nominal");
        }
        QList<double> gotQuantities;
        QList<int> gotBatches;
        for (const OrderItem &item : provider->currentOrder()->items) {
            gotQuantities.append(item.quantity);
            gotBatches.append(item.batchNumber);
            // Only a line added after the recall carries the time of its batch; the line already
            // sent and lines of an order never held have none.
            QCOMPARE(item.batchCreatedAt.has_value(), recalled && item.batchNumber == 2);
        }
        QCOMPARE(gotQuantities, quantities);
        QCOMPARE(gotBatches, batches);
    }

    // Lowering a sent line gives back the difference, 3 - 1 = 2, and removing it gives back all 3.
    // With the split flag the units leave this order without being cancelled, so there is no stock
    // movement and no notice. Raising 3 to 5 leaves the sent line alone and opens a new one for
    // the extra 2.
    void recalledEdits_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<bool>("split");
        QTest::addColumn<double>("stockBack");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QList<double>>("quantities");
        QTest::newRow("lower 3 to 1") << "qty" << 1.0 << false << 2.0 << "Ubah Qty" << QList<double> { 1 };
        QTest::newRow("set to 0") << "qty" << 0.0 << false << 3.0 << "Dibatalkan" << QList<double> {};
        QTest::newRow("remove") << "remove" << 0.0 << false << 3.0 << "Dibatalkan" << QList<double> {};
        QTest::newRow("set to 0, split payment") << "qty" << 0.0 << true << 0.0 << "" << QList<double> {};
        QTest::newRow("raise 3 to 5") << "qty" << 5.0 << false << 0.0 << "" << QList<double> { 3, 2 };
    }
    void recalledEdits()
    {
        QFETCH(QString, op);
        QFETCH(double, quantity);
        QFETCH(bool, split);
        QFETCH(double, stockBack);
        QFETCH(QString, reason);
        QFETCH(QList<double>, quantities);
        auto provider = makeProvider();
        provider->setCurrentOrderForTesting(recalledOrder());
        // Read after the recalled order was stored, so whatever storing did to the stock stays out
        // of the difference.
        const double stockBefore = stockOf("pp");
        if (op == "remove")
            provider->removeItem("l1", split);
        else
            provider->updateItemQuantity("l1", quantity, split);

        QList<double> got;
        for (const OrderItem &item : provider->currentOrder()->items)
            got.append(item.quantity);
        QCOMPARE(got, quantities);
        QCOMPARE(stockOf("pp") - stockBefore, stockBack);
        // An empty reason marks the rows where nothing was cancelled. The quantities and the stock
        // have been checked by now, so only the silence on the peer channel is left to prove.
        if (reason.isEmpty()) {
            QVERIFY(m_events.isEmpty());
            return;
        }
        QCOMPARE(m_events.size(), 1);
        QCOMPARE(m_events[0].first, "item_voided");
        const OrderedJson payload = m_events[0].second;
        QCOMPARE(QString::fromStdString(payload.value("orderId", std::string())), QStringLiteral("o-recalled"));
        QCOMPARE(QString::fromStdString(payload.value("itemId", std::string())), QStringLiteral("l1"));
        // The notice carries the same quantity that went back into stock: 2 when 3 is lowered to
        // 1, not the 1 that remains.
        QCOMPARE(payload.value("cancelledQty", 0.0), stockBack);
        QCOMPARE(QString::fromStdString(payload.value("reason", std::string())), reason);
    }

    // Both "l1" and "l2" hold the same product; only the batch tells them apart. Lowering "l2"
    // from 3 to 2 and then removing it concerns units that never went out, so neither stock nor
    // peers hear of it.
    void newLinesOfARecalledOrderCancelNothing()
    {
        auto provider = makeProvider();
        Order order = recalledOrder();
        OrderItem fresh(QStringLiteral("l2"), product(QStringLiteral("pp"), 8000), 3);
        // Equal to the order's current batch, which is what makes this line a new one.
        fresh.batchNumber = 2;
        order.items.append(fresh);
        provider->setCurrentOrderForTesting(order);
        const double stockBefore = stockOf("pp");
        provider->updateItemQuantity("l2", 2);
        QCOMPARE(provider->currentOrder()->items.last().quantity, 2.0);
        provider->removeItem("l2");
        QCOMPARE(provider->currentOrder()->items.size(), 1);
        QCOMPARE(stockOf("pp"), stockBefore);
        QVERIFY(m_events.isEmpty());
    }

    void packageRemovalAndEmptyReset()
    {
        addTaxTextColumns();
        // Tax applies to "dine_in" only, so the fallback to "lainnya" further down must also
        // switch the order's tax off.
        QVERIFY(db().execScript("UPDATE outlet_settings SET taxPercentage = 11, taxOrderTypes = 'dine_in' "
                                "WHERE id = 'default'"));
        auto provider = makeProvider();
        QCoro::waitFor(
            provider->createOrder("dine_in", QString("c1"), QString("Ani"), QString("T1"), QString("Meja 1")));
        QVERIFY(provider->currentOrder()->taxEnabled);
        for (const QString id : { "pa", "pb", "pc" }) {
            provider->addItem(product(id, 1000));
            provider->setItemPackageInfo(
                provider->currentOrder()->items.last().id, 500, QString("pk1"), QString("Paket"));
        }
        // The three lines share package "pk1", so taking out the middle one takes out all of them.
        // That empties the cart, and an emptied cart falls back to "lainnya" without table,
        // customer or tax, so the next sale does not inherit them.
        provider->removeItem(provider->currentOrder()->items.at(1).id);
        const Order order = *provider->currentOrder();
        QVERIFY(order.items.isEmpty());
        QCOMPARE(order.orderType, "lainnya");
        QVERIFY(!order.tableId && !order.customerId && !order.customerName);
        QVERIFY(!order.taxEnabled);
    }

    // While a void waits for approval, adding, changing the quantity, editing notes and removing
    // are ignored without an error. The whole order is compared with a copy taken just after the
    // mark, so a change in any compared field would show.
    void voidApprovalFreezesEdits()
    {
        auto provider = makeProvider();
        QCoro::waitFor(provider->createOrder("lainnya"));
        provider->addItem(product("pp", 8000));
        const QString lineId = provider->currentOrder()->items.first().id;
        provider->markCurrentOrderVoidApprovalPending();
        const Order frozen = *provider->currentOrder();
        provider->addItem(product("pp", 8000));
        provider->updateItemQuantity(lineId, 5);
        provider->updateItemNotes(lineId, QString("pedas"));
        provider->removeItem(lineId);
        QCOMPARE(*provider->currentOrder(), frozen);
        // Setting the customer is not frozen. Naming one turns the order into "member", and a null
        // id with an empty name turns it back into "lainnya".
        provider->setCustomer(QString("c1"), QString("Ani"));
        QCOMPARE(provider->currentOrder()->orderType, "member");
        provider->setCustomer(std::nullopt, QString(""));
        QCOMPARE(provider->currentOrder()->orderType, "lainnya");
    }

    // --- promotions ---------------------------------------------------------

    void automaticChoice_data()
    {
        // Rules are compared by what they take off this order. At 200,000 the 10 percent is worth
        // 20,000 and beats 15,000; at 100,000 it is worth 10,000 and loses. An empty id marks rows
        // where no promotion should be chosen.
        QTest::addColumn<QList<PromoRule>>("rules");
        QTest::addColumn<double>("subtotal");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("value");
        const PromoRule amount15 = rule("n15", "nominal", 15000);
        const PromoRule percent10 = rule("p10", "percent", 10);
        QTest::newRow("percent wins at 200k") << QList { amount15, percent10 } << 200000.0 << "p10"
                                              << "Promo p10"
                                              << "percent" << 10.0;
        QTest::newRow("amount wins at 100k") << QList { amount15, percent10 } << 100000.0 << "n15"
                                             << "Promo n15"
                                             << "nominal" << 15000.0;
        // 5 percent of 200,000 is 10,000, the same as the fixed amount, so the rule that comes
        // first in the list is kept.
        QTest::newRow("tie: first read") << QList { rule("n10", "nominal", 10000), rule("p5", "percent", 5) }
                                         << 200000.0 << "n10"
                                         << "Promo n10"
                                         << "nominal" << 10000.0;
        // The 50,000 is cut to the 30,000 that the matching lines cost. A product promotion gets
        // the "(Prod)" prefix and is handed over as a fixed amount.
        QTest::newRow("per product capped")
            << QList { rule("pp50", "nominal", 50000, 0, true, "per_produk", { "pa" }) } << 30000.0 << "pp50"
            << "(Prod) Promo pp50"
            << "nominal" << 30000.0;
        QTest::newRow("per product min quantity")
            << QList { rule("pq", "percent", 10, 3, true, "per_produk", { "pa" }) } << 30000.0 << ""
            << ""
            << "" << 0.0;
        QTest::newRow("other product") << QList { rule("po", "percent", 10, 0, true, "per_produk", { "zz" }) }
                                       << 30000.0 << ""
                                       << ""
                                       << "" << 0.0;
        QTest::newRow("amount capped at subtotal") << QList { rule("n50", "nominal", 50000) } << 30000.0 << "n50"
                                                   << "Promo n50"
                                                   << "nominal" << 30000.0;
        // For the whole order a percentage stays a percentage, cut to 100, so it keeps following
        // the subtotal as the cart changes.
        QTest::newRow("percent above 100 capped") << QList { rule("p150", "percent", 150) } << 30000.0 << "p150"
                                                  << "Promo p150"
                                                  << "percent" << 100.0;
        // For a product the same 150 percent is turned into money instead: all 30,000 of the
        // matching lines.
        QTest::newRow("per product percent capped")
            << QList { rule("pp150", "percent", 150, 0, true, "per_produk", { "pa" }) } << 30000.0 << "pp150"
            << "(Prod) Promo pp150"
            << "nominal" << 30000.0;
        QTest::newRow("below minimum") << QList { rule("m", "percent", 10, 100000) } << 99999.0 << ""
                                       << ""
                                       << "" << 0.0;
        QTest::newRow("not automatic") << QList { rule("h", "percent", 10, 0, false) } << 50000.0 << ""
                                       << ""
                                       << "" << 0.0;
    }
    void automaticChoice()
    {
        QFETCH(QList<PromoRule>, rules);
        QFETCH(double, subtotal);
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QString, type);
        QFETCH(double, value);
        // Two units, so a per-product minimum of 3 is not met.
        const std::optional<PromoApplication> choice
            = PromotionEvaluator::chooseAutomatic(rules, orderWorth(subtotal, "pa", 2));
        QCOMPARE(choice.has_value(), !id.isEmpty());
        if (!choice)
            return;
        QCOMPARE(choice->id, id);
        QCOMPARE(choice->name, name);
        QCOMPARE(choice->type, type);
        QCOMPARE(choice->value, value);
    }

    // The choice over many rules matches each rule's own isEligible and
    // worth on a cart where a product sits on several lines.
    void automaticChoiceOnMixedCart_data()
    {
        // The cart holds 2 + 1.5 = 3.5 units of "pa" for 43,750 and one "pb" for 7,000, which is
        // 50,750 in all. The minimums lie around these figures, so that counting only one line, or
        // counting a repeated id twice, can change the outcome.
        QTest::addColumn<PromoRule>("promo");
        QTest::newRow("product on two lines") << rule("a", "nominal", 90000, 3, true, "per_produk", { "pa" });
        QTest::newRow("id listed twice") << rule("b", "percent", 10, 4, true, "per_produk", { "pa", "pa" });
        QTest::newRow("two products") << rule("c", "percent", 10, 5, true, "per_produk", { "pb", "pa" });
        QTest::newRow("quantity short") << rule("d", "nominal", 5000, 6, true, "per_produk", { "pa", "pb" });
        QTest::newRow("no product of the cart") << rule("e", "nominal", 5000, 0, true, "per_produk", { "zz" });
        QTest::newRow("whole order") << rule("f", "nominal", 999999, 50000);
        QTest::newRow("whole order below minimum") << rule("g", "percent", 10, 100001);
    }
    void automaticChoiceOnMixedCart()
    {
        QFETCH(PromoRule, promo);
        const Order order(QStringLiteral("o"), QStringLiteral("lainnya"),
            { OrderItem(QStringLiteral("l1"), product("pa", 12500), 2),
                OrderItem(QStringLiteral("l2"), product("pb", 7000), 1),
                OrderItem(QStringLiteral("l3"), product("pa", 12500), 1.5) },
            QString());
        const std::optional<PromoApplication> choice = PromotionEvaluator::chooseAutomatic({ promo }, order);
        // The expected result comes from the single-rule functions and is not written into the
        // table, so the test demands that both ways agree. A rule that is eligible but takes
        // nothing off must not be chosen.
        const bool expected
            = PromotionEvaluator::isEligible(promo, order) && PromotionEvaluator::worth(promo, order) > 0;
        QCOMPARE(choice.has_value(), expected);
        if (choice)
            QCOMPARE(choice->value, PromotionEvaluator::applicationOf(promo, order).value);
    }

    // Plain lists are read without the JSON reader; every other form still
    // goes through it.
    void promoProductIds_data()
    {
        // A number inside the list becomes its text, so 7 is read as "7". Text that is not valid
        // JSON, such as an unclosed list or one with a trailing comma, is taken whole as a single
        // id, just like a bare id. An object is valid JSON but names no products, so it gives an
        // empty list.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("plain") << "[\"p_1\",\"p_2\"]" << QStringList { "p_1", "p_2" };
        QTest::newRow("spaced") << " [ \"p_1\" ,\n\"p 2\" ] " << QStringList { "p_1", "p 2" };
        QTest::newRow("empty") << "[]" << QStringList {};
        QTest::newRow("escaped quote") << "[\"a\\\"b\"]" << QStringList { "a\"b" };
        QTest::newRow("not ascii") << "[\"kopi \u00e9\"]" << QStringList { "kopi \u00e9" };
        QTest::newRow("number") << "[\"pp\", 7]" << QStringList { "pp", "7" };
        QTest::newRow("bare id") << "pp" << QStringList { "pp" };
        QTest::newRow("unclosed") << "[\"pp\"" << QStringList { "[\"pp\"" };
        QTest::newRow("trailing comma") << "[\"pp\",]" << QStringList { "[\"pp\",]" };
        QTest::newRow("object") << "{}" << QStringList {};
    }
    void promoProductIds()
    {
        QFETCH(QString, column);
        QFETCH(QStringList, ids);
        QCOMPARE(PromotionEvaluator::parseProductIds(column), ids);
    }

    // Row "c" is inactive and left out, which leaves three. They come back as b, d, a and not in
    // the order they were inserted; here that follows the falling values 9000, 100 and 5. The
    // order matters because chooseAutomatic() settles a tie in favour of the rule it reads first.
    void storedPromoRows()
    {
        QVERIFY(db().execScript(
            "INSERT INTO promos (id, name, type, value, minOrder, isActive, isAutomatic, scope, productId, createdAt) "
            "VALUES ('a', 'A', 'percent', 5, 0, 1, 1, 'per_produk', 'pp', 'x'), "
            "('b', 'B', 'nominal', 9000, 0, 1, 0, 'per_produk', '[\"pp\", 7]', 'x'), "
            "('c', 'C', 'nominal', 99999, 0, 0, 1, 'per_transaksi', NULL, 'x'), "
            "('d', 'D', 'nominal', 100, NULL, 1, 1, 'per_transaksi', '{}', 'x')"));
        const Result<QList<PromoRule>> rules = PromotionEvaluator::readActive(db());
        QVERIFY(rules);
        QCOMPARE(rules->size(), 3);
        QCOMPARE(rules->at(0).id, "b");
        QCOMPARE(rules->at(0).productIds, QStringList({ "pp", "7" }));
        // Rules picked by hand are read as well, since the evaluation needs their minimum to
        // decide whether an applied one may stay.
        QVERIFY(!rules->at(0).isAutomatic);
        QCOMPARE(rules->at(1).id, "d");
        QVERIFY(rules->at(1).productIds.isEmpty());
        // A missing minimum is stored as NULL and read as 0, so the promotion has no threshold.
        QCOMPARE(rules->at(1).minOrder, 0.0);
        QCOMPARE(rules->at(2).productIds, QStringList({ "pp" }));

        // Text in a number column fails the whole read. The caller gets an error and not a shorter
        // list that looks complete.
        QVERIFY(db().execScript("UPDATE promos SET value = 'banyak' WHERE id = 'a'"));
        QVERIFY(!PromotionEvaluator::readActive(db()));
    }

    // A promotion whose value is not above 0 (a slip in the back office)
    // never makes a bill dearer: the rows are left out with one log line, and
    // whatever reaches the order counts as nothing off.
    void worthlessPromotionsNeverRaiseTheBill()
    {
        QVERIFY(db().execScript(
            "INSERT INTO promos (id, name, type, value, minOrder, isActive, isAutomatic, scope, productId, createdAt) "
            "VALUES ('minus', 'Minus', 'nominal', -5000, 0, 1, 1, 'per_transaksi', NULL, 'x'), "
            "('nol', 'Nol', 'percent', 0, 0, 1, 1, 'per_transaksi', NULL, 'x'), "
            "('minpct', 'MinPct', 'percent', -10, 0, 1, 0, 'per_produk', '[\"pa\"]', 'x'), "
            "('ok', 'Ok', 'nominal', 1000, 0, 1, 1, 'per_transaksi', NULL, 'x')"));
        // Has to exist before the read, since it can only count lines logged while it is
        // listening.
        LogCapture log;
        const Result<QList<PromoRule>> rules = PromotionEvaluator::readActive(db());
        QVERIFY(rules);
        QCOMPARE(rules->size(), 1);
        QCOMPARE(rules->constFirst().id, "ok");
        QCOMPARE(log.count(QStringLiteral("value not above 0")), 1);
        // One line must name all three rows, so the ids are looked for in that line and passed as
        // the failure message to show which is missing.
        for (const char *id : { "minus", "minpct", "nol" })
            QVERIFY2(log.lines().filter(QStringLiteral("value not above 0")).join(QString()).contains(id), id);

        // The second safeguard: even a rule that did not pass through readActive() is worth 0 and
        // never a negative amount, which would be added to the bill.
        const Order bill = orderWorth(20000);
        QCOMPARE(PromotionEvaluator::worth(rule("n", "nominal", -5000), bill), 0.0);
        QCOMPARE(PromotionEvaluator::worth(rule("p", "percent", -10), bill), 0.0);
        QCOMPARE(PromotionEvaluator::worth(rule("pp", "nominal", -5000, 0, true, "per_produk", { "pa" }), bill), 0.0);
        QCOMPARE(PromotionEvaluator::applicationOf(rule("p", "percent", -10), bill).value, 0.0);

        // m_rules is empty here, so no automatic promotion interferes and the total shows only
        // what applyPromo() does. Taking off -5,000 literally would have made the bill 25,000.
        auto provider = makeProvider();
        QCoro::waitFor(provider->createOrder("lainnya"));
        provider->addItem(product("pa", 20000));
        provider->applyPromo("minus", "Minus", "nominal", -5000);
        QCOMPARE(provider->currentOrder()->grandTotal(), 20000.0);
        provider->applyPromo("minpct", "MinPct", "percent", -10);
        QCOMPARE(provider->currentOrder()->grandTotal(), 20000.0);
    }

    // Follows one cart through a change of promotion. Two taps give one line of 2 × 60,000 =
    // 120,000, which is above the 100,000 that the hand-picked rule needs; that rule is not
    // automatic, so it applies only once applyPromo() names it.
    void evaluationKeepsPromoCorrect()
    {
        m_rules = { rule("hand", "nominal", 20000, 100000, false), rule("auto", "percent", 5) };
        auto provider = makeProvider();
        QCoro::waitFor(provider->createOrder("lainnya"));
        provider->addItem(product("pp", 60000));
        provider->addItem(product("pp", 60000));
        QTRY_COMPARE(provider->currentOrder()->promoId, std::optional<QString>("auto"));
        provider->applyPromo("hand", "Promo hand", "nominal", 20000);
        QCOMPARE(provider->currentOrder()->discountAmount, 20000.0);

        // Below the hand-picked promotion's minimum: replaced by the automatic one.
        const QString lineId = provider->currentOrder()->items.first().id;
        // The subtotal drops to 60,000, so the evaluation started by this edit finds the minimum
        // no longer met.
        provider->updateItemQuantity(lineId, 1);
        QTRY_COMPARE(provider->currentOrder()->promoId, std::optional<QString>("auto"));
        QCOMPARE(provider->currentOrder()->discountPercent, 5.0);
        // The percentage must replace the fixed amount, not join it; a leftover 20,000 would be
        // taken off on top of the 5 percent.
        QCOMPARE(provider->currentOrder()->discountAmount, 0.0);

        // Removing an eligible automatic promotion brings it straight back.
        provider->removePromo();
        QTRY_COMPARE(provider->currentOrder()->promoId, std::optional<QString>("auto"));
    }

    // Goes through the provider to show that the cap reaches the bill: 150 percent of 40,000 would
    // be 60,000, but the discount stops at 40,000 and the total at 0, not below.
    void automaticPercentAbove100DiscountsAtMostTheSubtotal()
    {
        m_rules = { rule("p150", "percent", 150) };
        auto provider = makeProvider();
        QCoro::waitFor(provider->createOrder("lainnya"));
        provider->addItem(product("pa", 40000));
        QTRY_COMPARE(provider->currentOrder()->promoId, std::optional<QString>("p150"));
        QCOMPARE(provider->currentOrder()->orderDiscount(), 40000.0);
        QCOMPARE(provider->currentOrder()->grandTotal(), 0.0);
    }

    // The amount is worked out again after each edit. One unit costs 30,000 and caps the discount
    // there; with two units the lines cost 60,000, so the full 50,000 fits.
    void perProductDiscountFollowsMatchedLines()
    {
        m_rules = { rule("pp50", "nominal", 50000, 0, true, "per_produk", { "pa" }) };
        auto provider = makeProvider();
        QCoro::waitFor(provider->createOrder("lainnya"));
        provider->addItem(product("pa", 30000));
        QTRY_COMPARE(provider->currentOrder()->discountAmount, 30000.0);
        QCOMPARE(provider->currentOrder()->promoName, std::optional<QString>("(Prod) Promo pp50"));
        provider->addItem(product("pa", 30000));
        QTRY_COMPARE(provider->currentOrder()->discountAmount, 50000.0);

        // The last line goes: a product promotion has nothing left to match.
        provider->removeItem(provider->currentOrder()->items.first().id);
        QTRY_COMPARE(provider->currentOrder()->promoId, std::nullopt);
        QCOMPARE(provider->currentOrder()->discountAmount, 0.0);
    }

    // An override changes the lines in the cart when it is set and is not undone later. "pp" keeps
    // 9,500 after a list that lacks it and after the overrides are cleared, while "pc" is added
    // after the clearing and so costs its own 6,000 and not 7,000.
    void deliveryPricesStay()
    {
        auto provider = makeProvider();
        QCoro::waitFor(provider->createOrder("online"));
        provider->addItem(product("pp", 8000));
        provider->setDeliveryPriceOverrides(QHash<QString, double> { { "pp", 9500 } });
        QCOMPARE(provider->currentOrder()->items.first().product.price, 9500.0);
        provider->addItem(product("pb", 5000));
        provider->setDeliveryPriceOverrides(QHash<QString, double> { { "pc", 7000 } });
        provider->setDeliveryPriceOverrides(std::nullopt);
        provider->addItem(product("pc", 6000));
        QCOMPARE(provider->currentOrder()->items.first().product.price, 9500.0);
        QCOMPARE(provider->currentOrder()->items.last().product.price, 6000.0);
    }

    // Compared as text and not as parsed JSON, because a comparison by value could miss a changed
    // number format. The price is the product's own 8,000; the option's 3,000 stands apart in
    // "modifiers", so a receiver has to add the two.
    void itemAddedPayload()
    {
        OrderItem line("l1", product("pp", 8000), 2, QString("pedas"), { SelectedModifier { "x1", "Keju", 3000 } });
        line.batchNumber = 2;
        line.batchCashierName = QString("Sari");
        const OrderedJson payload = P2PEventProcessor::buildItemAddedPayload("Sari", { line }, "o1");
        // Keys in the order receivers and the stored log expect; 2 prints as 2.0.
        QCOMPARE(JsonUtil::dumpString(payload),
            QStringLiteral("{\"orderId\":\"o1\",\"cashierName\":\"Sari\",\"items\":[{\"itemId\":\"l1\","
                           "\"productId\":\"pp\",\"productName\":\"Produk pp\",\"price\":8000.0,\"quantity\":2.0,"
                           "\"notes\":\"pedas\",\"modifiers\":[{\"id\":\"x1\",\"name\":\"Keju\",\"price\":3000.0}],"
                           "\"batchNumber\":2,\"batchCashierName\":\"Sari\"}]}"));
    }

    // A promotion read that answers after the open order changed belongs to
    // another order: dropped, even when the same order came back meanwhile.
    void staleEvaluationIsDropped_data()
    {
        QTest::addColumn<bool>("sameOrderBack");
        QTest::newRow("another order opened") << false;
        QTest::newRow("same order closed and opened again") << true;
    }
    void staleEvaluationIsDropped()
    {
        QFETCH(bool, sameOrderBack);
        m_rules = { rule("auto", "percent", 10) };
        // Long enough for the order to be swapped while the first read is still sleeping.
        m_promoDelayMs = 200;
        auto provider = makeProvider();
        QCoro::waitFor(provider->createOrder("dine_in", {}, {}, QString("T1")));
        provider->addItem(product("pp", 8000)); // evaluation for this order is still reading
        QCOMPARE(m_promoReadsPending, 1);
        const Order first = *provider->currentOrder();
        // From here on reads answer at once and without rules, so a promotion found at the end can
        // only come from the first, late answer. That read carries its own copy of the rule and is
        // not affected by the clearing.
        m_promoDelayMs = 0;
        m_rules.clear();
        // The reopened order has the same id as before, so comparing ids alone would let the late
        // answer through; closing the order has to make it stale as well.
        if (sameOrderBack) {
            provider->setCurrentOrderForTesting(std::nullopt);
            provider->setCurrentOrderForTesting(first);
        } else {
            QCoro::waitFor(provider->createOrder("dine_in", {}, {}, QString("T2")));
            provider->addItem(product("pp", 8000));
            QCOMPARE(provider->holdOrders().size(), 1);
        }
        QCoro::waitFor(provider->evaluatePromos());
        // The check on the promotion means something only after the late answer has landed; before
        // that it would pass without proving anything.
        QTRY_COMPARE(m_promoReadsPending, 0);
        QCOMPARE(provider->currentOrder()->promoId, std::nullopt);
        // The late answer must not reach the parked order either, although that is the order it
        // was asked for.
        if (!sameOrderBack)
            QCOMPARE(provider->holdOrders().first().promoId, std::nullopt);
    }

    // --- creation and numbering ------------------------------------------------

    void numbering_data()
    {
        // A local number is the date, the counter in three digits and the device number: counter
        // 41 moves to 42 and gives 261213042-7. A cloud sequence of 99 moves the counter there, so
        // the next local number uses 100. If the cloud's number is empty its sequence is ignored
        // too, and the counter stays at 42.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("number");
        QTest::addColumn<qint64>("counter");
        QTest::addColumn<QString>("nextLocal");
        QTest::newRow("no cloud") << 500 << QByteArray("{}") << "261213042-7" << qint64(42) << "261213043-7";
        QTest::newRow("cloud number") << 200 << QByteArray(R"({"order_number":"A-0099","sequence":99})") << "A-0099"
                                      << qint64(99) << "261213100-7";
        QTest::newRow("empty cloud number") << 200 << QByteArray(R"({"order_number":"","sequence":99})")
                                            << "261213042-7" << qint64(42) << "261213043-7";
    }
    void numbering()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, number);
        QFETCH(qint64, counter);
        QFETCH(QString, nextLocal);
        m_cloud->signIn("tok");
        m_cloud->preferences().setInt("order_counter", 41);
        m_cloud->preferences().setInt("device_number", 7);
        m_cloud->cloud().enqueueAnswer("POST", "/transaction-sequences/generate", Answer::json(status, body));
        auto provider = makeProvider();
        QCoro::waitFor(provider->createOrder("takeaway"));
        // createOrder() returns before the number is known, so the number is polled for; the
        // counter is settled by the time it appears.
        QTRY_COMPARE(provider->currentOrder()->orderNumber, number);
        QCOMPARE(provider->orderCounter(), counter);
        QCOMPARE(m_cloud->preferences().getInt("order_counter"), std::optional<qint64>(counter));
        QCOMPARE(QCoro::waitFor(provider->generateOrderNumber()), nextLocal);
    }

    // A sale held (or paid) before the cloud's number came is stored with
    // the next local number, and the late answer leaves it alone.
    void heldBeforeTheCloudNumbersKeepsALocalNumber()
    {
        m_cloud->signIn("tok");
        m_cloud->preferences().setInt("order_counter", 41);
        m_cloud->preferences().setInt("device_number", 7);
        // The answer is kept back until the test lets it go, so the order is certainly held before
        // the cloud's number can arrive.
        m_cloud->cloud().enqueueAnswer("POST", "/transaction-sequences/generate",
            Answer::heldBack(200, R"({"order_number":"A-0099","sequence":99})"));
        auto provider = makeProvider();
        QCoro::waitFor(provider->createOrder("takeaway"));
        const QString id = provider->currentOrder()->id;
        // Waits until the request has reached the cloud. Holding earlier could pass without there
        // being a late answer at all.
        QTRY_COMPARE(m_cloud->cloud().heldAnswerCount(), 1);
        provider->addItem(product("pp", 8000));
        QVERIFY(QCoro::waitFor(provider->holdOrder("Kasir")));
        sql::Statement row = db().prepare("SELECT orderNumber FROM transactions WHERE id = ?");
        row.bindAll(id);
        QCOMPARE(row.step(), sql::Step::Row);
        QCOMPARE(row.text(0), QStringLiteral("261213042-7"));
        // Set up before the release, so that no reply can finish uncounted. The number of answers
        // sent so far is the starting point for the comparison below.
        ReplyWatch replies(m_cloud->client().networkAccessManager());
        const int answeredBefore = m_cloud->cloud().answersSent();
        m_cloud->cloud().releaseHeldAnswers();
        QTRY_COMPARE(m_cloud->cloud().answersSent("POST", "/transaction-sequences/generate"), 1);
        // The provider has taken in the late number once its reply is let go.
        QTRY_VERIFY(replies.released() >= m_cloud->cloud().answersSent() - answeredBefore);
        QCOMPARE(provider->holdOrders().first().orderNumber, QStringLiteral("261213042-7"));
        // Asking for the number again returns the stored one and uses up no further number.
        QCOMPARE(provider->numberOrderNow(id), QStringLiteral("261213042-7"));
    }

    void retagAndPark()
    {
        auto provider = makeProvider();
        QCoro::waitFor(provider->createOrder("dine_in", {}, {}, QString("T1"), QString("Meja 1")));
        provider->addItem(product("pp", 8000));
        const QString firstId = provider->currentOrder()->id;
        QTRY_VERIFY(!provider->currentOrder()->orderNumber.isEmpty());

        // No table is given, so the open cart is the same sale under a new type: it keeps its id,
        // its line and table "T1". Only the request for another table further down opens a new
        // order and parks this one.
        QCoro::waitFor(provider->createOrder("takeaway", QString("c1"), QString("Ani")));
        QCOMPARE(provider->currentOrder()->id, firstId);
        QCOMPARE(provider->currentOrder()->orderType, "takeaway");
        QCOMPARE(provider->currentOrder()->tableId, std::optional<QString>("T1"));
        QCOMPARE(provider->currentOrder()->items.size(), 1);

        QCoro::waitFor(provider->createOrder("dine_in", {}, {}, QString("T2")));
        QVERIFY(provider->currentOrder()->id != firstId);
        QVERIFY(provider->currentOrder()->items.isEmpty());
        // Held as "Simpan" holds it: stored, so the next reload keeps it.
        QCoro::waitFor(provider->loadHoldOrdersFromDb());
        QCOMPARE(provider->holdOrders().size(), 1);
        QCOMPARE(provider->holdOrders().first().id, firstId);
        QCOMPARE(provider->holdOrders().first().status, "hold");
        QCOMPARE(provider->holdOrders().first().items.size(), 1);

        QCoro::waitFor(provider->createOrder("dine_in", {}, {}, QString("T3"))); // empty: nothing parked
        QCOMPARE(provider->holdOrders().size(), 1);
    }

    // A table is claimed only for "dine_in" and only when signed in, so "takeaway" succeeds
    // without a request and the signed-out row fails without one. The message comes from the cloud
    // if it sent one; otherwise each outcome has its own text, and a 502 is reported with its
    // status.
    void createWithLock_data()
    {
        QTest::addColumn<QString>("orderType");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QVariant>("claimedBy");
        QTest::newRow("takeaway") << "takeaway" << true << 200 << QByteArray("{}") << true << "Order dimulai"
                                  << QVariant();
        QTest::newRow("claimed") << "dine_in" << true << 200 << QByteArray(R"({"message":"Meja diklaim"})") << true
                                 << "Meja diklaim" << QVariant();
        QTest::newRow("taken") << "dine_in" << true << 409
                               << QByteArray(R"({"message":"Dipakai kasir lain","claimed_by":"Budi"})") << false
                               << "Dipakai kasir lain" << QVariant("Budi");
        QTest::newRow("taken, no text") << "dine_in" << true << 409 << QByteArray("{}") << false << "Meja sudah diklaim"
                                        << QVariant();
        QTest::newRow("server error") << "dine_in" << true << 502 << QByteArray("{}") << false << "Server error 502"
                                      << QVariant();
        QTest::newRow("signed out") << "dine_in" << false << 200 << QByteArray("{}") << false << "Tidak terautentikasi"
                                    << QVariant();
    }
    void createWithLock()
    {
        QFETCH(QString, orderType);
        QFETCH(bool, signedIn);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        QFETCH(QString, message);
        QFETCH(QVariant, claimedBy);
        if (signedIn)
            m_cloud->signIn("tok");
        // The space in the table id shows that the id is encoded in the request path and arrives
        // unchanged at the cloud.
        m_cloud->cloud().setAnswer("POST", "/tables/T 1/claim", Answer::json(status, body));
        auto provider = makeProvider();
        QCoro::waitFor(provider->createOrder("lainnya"));
        provider->addItem(product("pp", 8000));
        // The number comes in late and changes the order. Without this wait it could arrive after
        // the copy below and make an untouched cart look changed.
        QTRY_VERIFY(!provider->currentOrder()->orderNumber.isEmpty());
        const Order before = *provider->currentOrder();

        const QVariantMap result = QCoro::waitFor(
            provider->createOrderWithLock(orderType, QString("T 1"), QString("Meja 1"), "Sari", {}, QString("Ani"), 4));
        QCOMPARE(result.value("success").toBool(), success);
        QCOMPARE(result.value("message").toString(), message);
        QCOMPARE(result.value("claimed_by"), claimedBy);
        const int claims = m_cloud->cloud().requestCount("POST", "/tables/T 1/claim");
        QCOMPARE(claims, orderType == "dine_in" && signedIn ? 1 : 0);
        // A refused claim leaves the open cart exactly as it was, so the cashier can choose
        // another table without losing anything.
        if (!success) {
            QCOMPARE(*provider->currentOrder(), before);
            return;
        }
        QCOMPARE(provider->currentOrder()->orderType, orderType);
        QCOMPARE(provider->currentOrder()->guestCount, std::optional<int>(4));
        // Reloads from the database, so the list shows what was really stored and not what the
        // provider still had in memory.
        QCoro::waitFor(provider->loadHoldOrdersFromDb());
        if (claims == 1) {
            // The cart is seated at the table it claimed, and nothing is parked.
            QCOMPARE(provider->currentOrder()->id, before.id);
            QCOMPARE(provider->currentOrder()->orderNumber, before.orderNumber);
            QCOMPARE(provider->currentOrder()->items, before.items);
            QCOMPARE(provider->currentOrder()->tableId, std::optional<QString>("T 1"));
            QCOMPARE(provider->currentOrder()->customerName, std::optional<QString>("Ani"));
            QVERIFY(provider->holdOrders().isEmpty());
        } else {
            // Not for a table: the cart with a line was held, not dropped, and a reload keeps it.
            QVERIFY(provider->currentOrder()->id != before.id);
            QCOMPARE(provider->holdOrders().size(), 1);
            QCOMPARE(provider->holdOrders().first().id, before.id);
            QCOMPARE(provider->holdOrders().first().items.size(), 1);
        }
        if (claims == 1) {
            const OrderedJson sent
                = OrderedJson::parse(m_cloud->cloud().requests("POST", "/tables/T 1/claim").first().body.toStdString());
            // The claim names the order that ends up at the table. An id made only for the request
            // would leave the table tied to an order that does not exist on this till.
            QCOMPARE(QString::fromStdString(sent["order_id"].get<std::string>()), provider->currentOrder()->id);
            QCOMPARE(sent["guest_count"].get<int>(), 4);
            QCOMPARE(sent["order_type"].get<std::string>(), "dine_in");
        }
    }
};

// Q_OBJECT is used in a source file and not in a header, so the moc output has to be included
// here, after the class is complete.
QIV_TEST_CLASS(TestOrderProvider)
#include "tst_order_provider.moc"
