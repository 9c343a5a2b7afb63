#include "cloud/api_sync_service.h"
#include "cloud/cloud_client.h"
#include "models/order_constants.h"
#include "orders/order_provider.h"
#include "p2p/local_sync_service.h"
#include "printing/print_queue.h"
#include "store/database/local_database.h"
#include "store/sales/order_revision_service.h"
#include "store/sales/transaction_dao.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/cloud_fixture.h"
#include "support/log_capture.h"
#include "support/order_provider_collaborators.h"
#include "support/test_registry.h"
#include "sync/sync_manager_service.h"
#include "utils/clock.h"

#include <QTest>

#include <memory>

using Answer = StandInCloud::Answer;
using namespace std::chrono_literals;

namespace {

// Time that init() fixes the clock at. The created_at text expected in
// liveOrderMapAndSecondBatch() is this value written out with milliseconds, so the two must change
// together.
const QDateTime kHoldNow(QDate(2026, 12, 13), QTime(10, 0));

// A successful but empty promo list. With it as the promo source, the discounts in these tests
// come from the order itself and the expected totals do not depend on promo rules.
QCoro::Task<Result<QList<PromoRule>>> noRules()
{
    co_return Result<QList<PromoRule>>(QList<PromoRule> {});
}

// Leaves categoryName unset and fills only the category id. Tests that need station routing by
// category set the name themselves, and the one about reloaded orders relies on the name being
// found again from the id.
Product holdProduct(const QString &id, double price)
{
    Product p;
    p.id = id;
    p.name = QStringLiteral("Produk ") + id;
    p.categoryId = QStringLiteral("c");
    p.price = price;
    return p;
}

// Nasi (10,000) x2 with notes and two options, Es Teh (8,000) x1 in a
// package whose share is 1,000, and a 2,000 promo on the order.
Order tableOrder(const QString &id)
{
    OrderItem rice(id + QStringLiteral("-l1"), holdProduct(QStringLiteral("pn"), 10000), 2, QStringLiteral("pedas"),
        { SelectedModifier { QStringLiteral("x1"), QStringLiteral("Keju"), 2000 },
            SelectedModifier { QStringLiteral("x2"), QStringLiteral("Telur"), 3000 } });
    OrderItem tea(id + QStringLiteral("-l2"), holdProduct(QStringLiteral("pp"), 8000), 1);
    // The package id, share and label must survive a reload and be copied to a line split off from
    // this one. The share is a discount of the package and not of a single line, so two lines with
    // pk1 still count 1,000 once.
    tea.packageInstanceId = QStringLiteral("pk1");
    tea.packageDiscountShare = 1000;
    tea.packageLabel = QStringLiteral("Paket Hemat");
    Order order(id, QStringLiteral("dine_in"), { rice, tea }, QStringLiteral("A-") + id);
    // Table t1 is one of the two seeded tables. Tests that hold many orders, or that are not about
    // tables, reset both table fields so that their orders do not share one.
    order.tableId = QStringLiteral("t1");
    order.tableName = QStringLiteral("Meja 1");
    order.customerName = QStringLiteral("Budi");
    order.guestCount = 3;
    order.discountAmount = 2000;
    order.promoId = QStringLiteral("promo_1");
    order.promoName = QStringLiteral("Hemat");
    return order;
}

// Gives the ids in line order, so comparing two of these lists checks the sequence of the lines as
// well as their identity.
QStringList lineIds(const Order &order)
{
    QStringList ids;
    for (const OrderItem &item : order.items)
        ids.append(item.id);
    return ids;
}

// Reading a string out of a JSON null or number would throw. The marker turns a wrong type into an
// ordinary failed comparison that shows what was found.
QString str(const OrderedJson &value)
{
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QStringLiteral("<not text>");
}

// Returns null when the order is not held. The pointer refers to an element of the provider's held
// list, so use it before a call that can change that list; the tests pass it straight to
// recallOrderDirect() and do not keep it afterwards.
const Order *heldById(const OrderProvider &provider, const QString &id)
{
    for (const Order &held : provider.holdOrders()) {
        if (held.id == id)
            return &held;
    }
    return nullptr;
}

} // namespace

// One object serves all the test functions, so whatever a test changes in these members has to be
// rebuilt in init() or released in cleanup(). Providers are local to a test and are gone before
// cleanup() destroys the parts they were built from.
class TestOrderProviderHold : public QObject
{
    Q_OBJECT

    std::unique_ptr<CloudFixture> m_cloud;
    // Not owned: it points at the database inside m_cloud, so it is valid only between the middle
    // of init() and the reset of m_cloud in cleanup().
    LocalDatabase *m_local = nullptr;
    std::unique_ptr<LocalSyncService> m_peer;
    // Built from the cloud fixture and the peer service by reference, and must therefore be
    // destroyed before both.
    std::unique_ptr<OrderEngineParts> m_parts;
    // Type and payload of the events handed to the peer service, in order of arrival since init().
    QList<QPair<QString, OrderedJson>> m_events;

    sql::Database &db() { return *m_local->database(); }
    StandInCloud &cloud() { return m_cloud->cloud(); }

    // Can be called repeatedly in one test. The new provider shares the database and collaborators
    // of the earlier ones but has its own memory, so anything it knows about held orders after
    // init() was read from storage.
    std::unique_ptr<OrderProvider> makeProvider()
    {
        OrderProvider::Collaborators with = m_parts->collaborators();
        with.promoSource = [] { return noRules(); };
        // The start is left to the awaited init() call below. The provider is therefore fully
        // loaded when it is returned, and the first check cannot run ahead of a load still in
        // progress.
        with.startImmediately = false;
        auto provider = std::make_unique<OrderProvider>(with);
        QCoro::waitFor(provider->init());
        return provider;
    }

    // Returns -1 when there is no row or the first column is null. A result of 0 therefore proves
    // that a row with a real zero exists, which completionRetriedUntilConfirmed() uses to check a
    // record and its counter in one step. Exactly one value is bound, so the query needs one
    // placeholder.
    double number(const char *sqlText, const QString &bound)
    {
        sql::Statement row = db().prepare(sqlText);
        row.bindAll(bound);
        return row.step() == sql::Step::Row && !row.isNull(0) ? row.real(0) : -1;
    }
    // Returns the marker when no row matches, so a test can check that a sale is absent with the
    // same call that reads its status.
    QString text(const char *sqlText, const QString &bound)
    {
        sql::Statement row = db().prepare(sqlText);
        row.bindAll(bound);
        return row.step() == sql::Step::Row ? row.text(0) : QStringLiteral("<none>");
    }
    double stockOf(const QString &productId) { return number("SELECT stock FROM products WHERE id = ?", productId); }
    // Reads the provider's in-memory table list. The stored state is in table_states and is
    // queried separately where both must agree.
    QString tableStatus(const OrderProvider &provider, const QString &tableId)
    {
        for (const RestaurantTable &table : provider.tables()) {
            if (table.id == tableId)
                return table.status;
        }
        return QStringLiteral("<none>");
    }

    // The marker covers two cases: a table that is unknown, and a table that has no active order.
    QString activeOrderOf(const OrderProvider &provider, const QString &tableId)
    {
        for (const RestaurantTable &table : provider.tables()) {
            if (table.id == tableId)
                return table.activeOrderId.value_or(QStringLiteral("<none>"));
        }
        return QStringLiteral("<none>");
    }

    // Returns JSON null when nothing was posted to the path. A body that does not parse gives a
    // discarded value instead of an exception, so an is_object() check catches both cases.
    OrderedJson lastBody(const QString &path)
    {
        const QList<StandInCloud::Request> sent = cloud().requests("POST", path);
        if (sent.isEmpty())
            return nullptr;
        return OrderedJson::parse(sent.last().body.toStdString(), nullptr, false);
    }

    // The order of each job queued for a station printer, oldest first.
    QList<Order> stationJobs(const QString &printerId)
    {
        // The rowid order makes index 0 the ticket of the first hold and index 1 that of the next,
        // which the tests rely on when they tell batches apart. Status is not filtered, so a job
        // counts whether or not it was printed.
        sql::Statement rows = db().prepare("SELECT payload FROM print_queue WHERE printerId = ? ORDER BY rowid");
        rows.bindAll(printerId);
        QList<Order> jobs;
        while (rows.step() == sql::Step::Row)
            jobs.append(PrintQueue::orderFromPayload(OrderedJson::parse(rows.text(0).toStdString())));
        return jobs;
    }

    // A kitchen printer that takes only the lines of the given category.
    bool addKitchen(const QString &category)
    {
        PrinterConfig kitchen;
        kitchen.id = QStringLiteral("dapur");
        kitchen.name = QStringLiteral("Dapur");
        kitchen.type = QStringLiteral("lan");
        // The loopback address and the disabled reconnect keep the tests away from real printers.
        // They examine the jobs put in the queue, so no ticket has to come out.
        kitchen.ipAddress = QStringLiteral("127.0.0.1");
        kitchen.port = 9;
        kitchen.role = QStringLiteral("dapur");
        // The tests pair the value makanan with the category name Makanan, so the match has to
        // ignore case. With Semua the station also receives lines whose product has no category
        // name.
        kitchen.kategoriProduk = { category };
        kitchen.autoReconnect = false;
        kitchen.autoPrintOrder = true;
        return QCoro::waitFor(m_parts->printers.savePrinter(kitchen)).isOk();
    }

    // Places a finished order in the cart directly instead of building it item by item, so ids,
    // options and package data are exactly those the test gave. Returns what holdOrder() reports:
    // false means the order was not stored.
    bool hold(OrderProvider &provider, const Order &order, const QString &cashier = QStringLiteral("Sari"))
    {
        provider.setCurrentOrderForTesting(order);
        return QCoro::waitFor(provider.holdOrder(cashier));
    }

private Q_SLOTS:
    // Order matters here: the clock is fixed before anything can read it, the cloud fixture
    // supplies the database, and the parts are built last because they need both the fixture and
    // the peer service.
    void init()
    {
        Clock::setFixed(kHoldNow);
        m_cloud = std::make_unique<CloudFixture>();
        QVERIFY(m_cloud->isReady());
        m_cloud->signIn(QStringLiteral("tok"));
        // Limits how long a request without an answer can keep a test waiting.
        m_cloud->client().setTimeoutCap(2000ms);
        // The sequence endpoint answers with a server error, while the other endpoints scripted
        // here accept what they get. The table claim has no answer in this list, so the two tests
        // that claim a table script it themselves.
        cloud().setAnswer("POST", "/transaction-sequences/generate", Answer::json(500, "{}"));
        cloud().setAnswer("POST", "/orders/sync", Answer::json(200, "{}"));
        cloud().setAnswer("POST", "/orders/*/complete", Answer::json(200, "{}"));
        cloud().setAnswer("POST", "/orders/*/split-lock", Answer::json(200, "{}"));
        cloud().setAnswer("POST", "/tables/*/release", Answer::json(200, "{}"));
        m_local = &m_cloud->database();
        QVERIFY2(m_local->database(), qPrintable(m_local->lastError()));
        // These quantities are the base of the stock checks: pn starts at 20 and pp at 10, so
        // holding one tableOrder() leaves 18 and 9. Both tables start as available in
        // table_states, which allows a test to see them become occupied and free again.
        QVERIFY(db().execScript(
            "INSERT INTO products (id, categoryId, name, price, stock, trackingMode, createdAt) VALUES "
            "('pn', 'c', 'Produk pn', 10000, 20, 'product', 'x'), ('pp', 'c', 'Produk pp', 8000, 10, 'product', 'x');"
            "INSERT INTO restaurant_tables (id, name, capacity, isActive) VALUES ('t1', 'Meja 1', 4, 1), "
            "('t2', 'Meja 2', 4, 1);"
            "INSERT INTO table_states (table_id, table_name, status) VALUES ('t1', 'Meja 1', 'available'), "
            "('t2', 'Meja 2', 'available');"));
        m_peer = std::make_unique<LocalSyncService>();
        m_parts = std::make_unique<OrderEngineParts>(*m_cloud, *m_peer);
        // The events of the previous test are still in the list, because the test object is
        // reused.
        m_events.clear();
        // The peer service is the context object as well as the sender, so the connection ends
        // with it in cleanup() and the captured this is not called later.
        QObject::connect(m_peer.get(), &LocalSyncService::eventHanded, m_peer.get(),
            [this](const QString &type, const OrderedJson &payload) {
                m_events.append({ type, payload });
            });
    }

    void cleanup()
    {
        // The push cycle a hold starts must end before its database goes.
        QTRY_VERIFY(!m_parts->sync.isPushing());
        // Users go before what they use: the parts first, then the pointer into the fixture, the
        // peer service, and last the fixture that owns the database. The clock is released at the
        // end so that the fixed time does not carry over to other tests in the same process.
        m_parts.reset();
        m_local = nullptr;
        m_peer.reset();
        m_cloud.reset();
        Clock::reset();
    }

    // A restart rebuilds the held order from its unpaid sale: same lines
    // (with their journal ids), same totals, table occupied.
    void holdSurvivesRestart()
    {
        auto first = makeProvider();
        const Order order = tableOrder(QStringLiteral("o1"));
        QVERIFY(hold(*first, order));
        QVERIFY(!first->currentOrder());
        QCOMPARE(first->holdOrders().size(), 1);
        QCOMPARE(tableStatus(*first, "t1"), "occupied");
        // Two rice leave 20 - 2 = 18 and one tea leaves 10 - 1 = 9. The deduction happens at the
        // hold and does not wait for payment.
        QCOMPARE(stockOf("pn"), 18.0);
        QCOMPARE(stockOf("pp"), 9.0);
        QCOMPARE(text("SELECT status FROM transactions WHERE id = ?", "o1"), "unpaid");
        QCOMPARE(text("SELECT active_order_id FROM table_states WHERE table_id = ?", "t1"), "o1");
        QCOMPARE(number("SELECT guest_count FROM table_states WHERE table_id = ?", "t1"), 3.0);

        // The first provider still exists, but the second one shares no memory with it, so what
        // follows can only come from the database.
        auto restarted = makeProvider();
        QCOMPARE(restarted->holdOrders().size(), 1);
        const Order &back = restarted->holdOrders().first();
        QCOMPARE(back.id, order.id);
        QCOMPARE(back.orderNumber, order.orderNumber);
        QCOMPARE(back.status, QString(OrderStatuses::Hold));
        // A rebuilt order counts as recalled, because its lines were already sent. It is still in
        // batch 1; the batch number moves to 2 when the order is put back in the cart.
        QVERIFY(back.wasRecalled);
        QCOMPARE(back.currentBatch, 1);
        QCOMPARE(back.tableId, order.tableId);
        QCOMPARE(back.customerName, order.customerName);
        QCOMPARE(lineIds(back), lineIds(order));
        QCOMPARE(back.items.at(0).modifiers, order.items.at(0).modifiers);
        QCOMPARE(back.items.at(0).notes, order.items.at(0).notes);
        // The share is stored with its line. The order discount checked next would be 1,000 too
        // high if it were added again to a stored discount that already contains it.
        QCOMPARE(back.items.at(1).packageDiscountShare, std::optional<double>(1000));
        // The package share is inside the stored discount and must not count twice.
        QCOMPARE(back.orderDiscount(), order.orderDiscount());
        QCOMPARE(back.grandTotal(), order.grandTotal());
        QCOMPARE(tableStatus(*restarted, "t1"), "occupied");
    }

    // The sale stored for a held line carries the bare product price; the
    // live order carries the options in price and notes.
    void liveOrderMapAndSecondBatch()
    {
        auto provider = makeProvider();
        const Order order = tableOrder(QStringLiteral("o2"));
        QVERIFY(hold(*provider, order));

        const std::optional<Transaction> sale = m_parts->sales.getById("o2").value();
        QVERIFY(sale);
        // The sale line keeps 10,000 and 2 x 10,000 = 20,000, with the options listed separately
        // in extras. The same line in the live order has 10,000 + 2,000 + 3,000 = 15,000 per unit
        // and 30,000 in total.
        QCOMPARE(sale->items.at(0).price, 10000.0);
        QCOMPARE(sale->items.at(0).total, 20000.0);
        QCOMPARE(sale->items.at(0).extras->size(), 2);
        QCOMPARE(sale->items.at(0).batchCashierName, std::optional<QString>("Sari"));
        QCOMPARE(sale->discount, order.orderDiscount());

        const OrderedJson sent = lastBody("/orders/sync");
        QVERIFY(sent.is_object());
        QStringList keys;
        for (const auto &entry : sent.items())
            keys.append(QString::fromStdString(entry.key()));
        // OrderedJson keeps the order of insertion, so this comparison fixes the sequence of the
        // keys as well as their names. A field added to the live order has to be added here in the
        // same position.
        QCOMPARE(keys,
            QStringList({ "id", "order_number", "order_type", "table_id", "table_name", "customer_name", "cashier_name",
                "items", "subtotal", "discount", "tax", "service_charge", "grand_total", "revision_number", "device_id",
                "status", "created_at" }));
        QCOMPARE(sent["revision_number"].get<int>(), 1);
        QCOMPARE(str(sent["cashier_name"]), QString("Sari"));
        QCOMPARE(str(sent["device_id"]), QString(CloudFixture::kDeviceId));
        QCOMPARE(str(sent["created_at"]), QString("2026-12-13T10:00:00.000"));
        const OrderedJson &rice = sent["items"][0];
        // The option names follow the customer's note after a separator. The tea line has neither
        // notes nor options and sends null for both, not an empty text or list.
        QCOMPARE(str(rice["notes"]), QString("pedas | + Keju, + Telur"));
        QCOMPARE(rice["price"].get<double>(), 15000.0);
        QCOMPARE(rice["total"].get<double>(), 30000.0);
        QCOMPARE(int(rice["extras"].size()), 2);
        QVERIFY(sent["items"][1]["notes"].is_null());
        QVERIFY(sent["items"][1]["extras"].is_null());
        // The quantity is a floating-point number in the JSON. A whole number is written as 2.0,
        // which a comparison of values alone would not tell apart from 2.
        QCOMPARE(JsonUtil::dump(rice["quantity"]), QByteArray("2.0"));

        // Recall, add a line, hold again: only that line is journalled,
        // announced to the peers and deducted.
        provider->recallOrderDirect(*heldById(*provider, "o2"));
        // The recall opens batch 2. Lines added from here on belong to it, and that separates them
        // from the lines already sent in batch 1.
        QCOMPARE(provider->currentOrder()->currentBatch, 2);
        // The same product as the tea already sent, yet it becomes a third line: a sent line does
        // not absorb new units.
        provider->addItem(holdProduct("pp", 8000));
        QVERIFY(QCoro::waitFor(provider->holdOrder("Rina")));
        // The cloud receives the whole order with its three lines under the next revision number,
        // while the journal, stock and peers handle just the new line. Tea goes from 9 to 8 and
        // rice stays at 18.
        QCOMPARE(lastBody("/orders/sync")["revision_number"].get<int>(), 2);
        QCOMPARE(int(lastBody("/orders/sync")["items"].size()), 3);
        QCOMPARE(stockOf("pp"), 8.0);
        QCOMPARE(stockOf("pn"), 18.0);
        // The count covers both holds, so the first hold announced nothing as an added item and
        // the single event belongs to the new tea.
        QCOMPARE(m_events.size(), 1);
        QCOMPARE(m_events.first().first, "item_added");
        QCOMPARE(number("SELECT COUNT(*) FROM order_items WHERE orderId = ?", "o2"), 3.0);

        // Held again without changes: nothing new in the journal or the stock.
        provider->recallOrderDirect(*heldById(*provider, "o2"));
        QVERIFY(QCoro::waitFor(provider->holdOrder("Rina")));
        QCOMPARE(number("SELECT COUNT(*) FROM order_items WHERE orderId = ?", "o2"), 3.0);
        QCOMPARE(stockOf("pp"), 8.0);
        QCOMPARE(m_events.size(), 1);
        // Three holds give three posts: an unchanged order is still sent to the cloud although
        // nothing else is written for it.
        QCOMPARE(cloud().requestCount("POST", "/orders/sync"), 3);
    }

    // Raising a sent line of an order rebuilt from the database (whose
    // products carry no category) puts the further units on a new line that
    // still reaches the station printing that category, with the line's
    // commission and package.
    void raisedSentLineReachesCategoryStation()
    {
        // Gives the id c, used by holdProduct(), the name that the rebuilt order no longer has.
        QVERIFY(db().execScript("INSERT INTO categories (id, name, createdAt) VALUES ('c', 'Makanan', 'x')"));
        QVERIFY(addKitchen(QStringLiteral("makanan")));
        Order order = tableOrder(QStringLiteral("o9"));
        for (OrderItem &item : order.items)
            item.product.categoryName = QStringLiteral("Makanan");
        order.items[0].commissionUserId = 7;
        order.items[0].commissionUserName = QStringLiteral("Dewi");
        // The new line must receive the same commission as the one it came from; the amount is
        // carried over as 500 and is not divided by quantity.
        order.items[0].commissionAmount = 500;
        {
            // The block destroys the first provider before the next one is built, so the recall
            // below works on an order read back from storage.
            auto first = makeProvider();
            QVERIFY(hold(*first, order));
        }
        QCOMPARE(stationJobs("dapur").size(), 1);

        auto provider = makeProvider();
        const Order *reloaded = heldById(*provider, "o9");
        QVERIFY(reloaded);
        // The name is present but empty, not missing. Code that checks only whether the optional
        // holds a value would take the empty text for a category and match no station.
        QCOMPARE(reloaded->items.at(0).product.categoryName, std::optional<QString>(""));
        provider->recallOrderDirect(*reloaded);
        const QString rice = order.items.at(0).id;
        const QString tea = order.items.at(1).id;
        // The quantity given is the new total for the line, not an increase. Rice was sent as 2,
        // so asking for 3 leaves that line alone and adds one of 1; tea was sent as 1, so asking
        // for 3 adds a line of 2. The new lines go to the end, at index 2 and 3.
        provider->updateItemQuantity(rice, 3);
        provider->updateItemQuantity(tea, 3);
        const QList<OrderItem> lines = provider->currentOrder()->items;
        QCOMPARE(lines.size(), 4);
        const OrderItem moreRice = lines.at(2);
        QVERIFY(moreRice.id != rice);
        QCOMPARE(moreRice.quantity, 1.0);
        QCOMPARE(moreRice.product.categoryName, std::optional<QString>("Makanan"));
        QCOMPARE(moreRice.commissionUserId, std::optional<qint64>(7));
        QCOMPARE(moreRice.commissionUserName, std::optional<QString>("Dewi"));
        QCOMPARE(moreRice.commissionAmount, std::optional<double>(500));
        QCOMPARE(moreRice.modifiers, order.items.at(0).modifiers);
        const OrderItem &moreTea = lines.at(3);
        QCOMPARE(moreTea.quantity, 2.0);
        QCOMPARE(moreTea.packageInstanceId, std::optional<QString>("pk1"));
        QCOMPARE(moreTea.packageLabel, std::optional<QString>("Paket Hemat"));
        QCOMPARE(moreTea.packageDiscountShare, std::optional<double>(1000));
        // The package discount is counted once however many lines carry it.
        QCOMPARE(provider->currentOrder()->packageDiscountTotal(), 1000.0);

        QVERIFY(QCoro::waitFor(provider->holdOrder("Rina")));
        const QList<Order> jobs = stationJobs("dapur");
        QCOMPARE(jobs.size(), 2);
        // Each ticket names the cashier who sent its batch.
        QCOMPARE(jobs.at(0).cashierName, std::optional<QString>("Sari"));
        QCOMPARE(jobs.at(1).cashierName, std::optional<QString>("Rina"));
        // The second ticket has just the further units, 1 rice and 2 tea, so the kitchen does not
        // prepare the first batch again.
        QCOMPARE(jobs.at(1).items.size(), 2);
        QCOMPARE(jobs.at(1).items.at(0).product.name, order.items.at(0).product.name);
        QCOMPARE(jobs.at(1).items.at(0).quantity, 1.0);
        QCOMPARE(jobs.at(1).items.at(1).quantity, 2.0);
        QCOMPARE(text("SELECT kategori FROM order_items WHERE id = ?", moreRice.id), "Makanan");
        // Rice: 20 - 2 - 1 = 17. Tea: 10 - 1 - 2 = 7.
        QCOMPARE(stockOf("pn"), 17.0);
        QCOMPARE(stockOf("pp"), 7.0);
    }

    // A sent line's options never change in place: the kitchen has it with
    // the old ones and their stock is taken (that goes through a void and a
    // new line). Re-saved with its options and more units, it keeps its id,
    // batch and sent quantity, and only the further units go to the current
    // batch.
    void resavedOptionsOfSentLine()
    {
        QVERIFY(addKitchen(QStringLiteral("Semua")));
        auto provider = makeProvider();
        const Order order = tableOrder(QStringLiteral("o10"));
        QVERIFY(hold(*provider, order));
        QCOMPARE(stockOf("pn"), 18.0);
        const OrderItem sent = order.items.at(0);

        provider->recallOrderDirect(*heldById(*provider, "o10"));
        const OrderItem recalled = provider->currentOrder()->items.at(0);
        const int currentBatch = provider->currentOrder()->currentBatch;
        QVERIFY(recalled.batchNumber < currentBatch);
        const QList<SelectedModifier> cheese { SelectedModifier {
            QStringLiteral("x1"), QStringLiteral("Keju"), 2000 } };
        // A full copy of the lines, so the comparison after the refused edit also covers the
        // quantity and notes that came with the changed options. The call must not apply part of
        // the edit.
        const QList<OrderItem> before = provider->currentOrder()->items;
        provider->addItemWithModifiers(sent.product, cheese, QStringLiteral("tidak pedas"), 3, sent.id);
        QCOMPARE(provider->currentOrder()->items, before);

        // Same options, new note, 3 units where 2 were sent: the sent line stays at 2 and a line
        // of 1 is added in the current batch. The new note goes on the added line.
        provider->addItemWithModifiers(sent.product, recalled.modifiers, QStringLiteral("tidak pedas"), 3, sent.id);
        const QList<OrderItem> items = provider->currentOrder()->items;
        QCOMPARE(items.size(), 3);
        const OrderItem edited = items.at(0);
        QCOMPARE(edited.id, sent.id);
        QCOMPARE(edited.modifiers, recalled.modifiers);
        QCOMPARE(edited.quantity, 2.0);
        QCOMPARE(edited.batchNumber, recalled.batchNumber);
        QCOMPARE(edited.batchCashierName, recalled.batchCashierName);
        QCOMPARE(edited.batchCreatedAt, recalled.batchCreatedAt);
        const OrderItem more = items.at(2);
        QCOMPARE(more.quantity, 1.0);
        QCOMPARE(more.batchNumber, currentBatch);
        QCOMPARE(more.modifiers, recalled.modifiers);
        QCOMPARE(more.notes, std::optional<QString>("tidak pedas"));
        QCOMPARE(
            number("SELECT COUNT(*) FROM order_items WHERE parentItemId = ? AND status = 'cancelled'", sent.id), 0.0);
        // Editing the cart takes no stock and tells the peers nothing; both wait for the hold. The
        // journal has no cancelled row under the sent line either, so the edit was not recorded as
        // a void.
        QCOMPARE(stockOf("pn"), 18.0);
        QVERIFY(m_events.isEmpty());

        // Fewer units than were sent: the sent quantity stays.
        provider->addItemWithModifiers(sent.product, recalled.modifiers, QString(), 1, sent.id);
        QCOMPARE(provider->currentOrder()->items.at(0).quantity, 2.0);
        QCOMPARE(provider->currentOrder()->items.size(), 3);

        QVERIFY(QCoro::waitFor(provider->holdOrder("Rina")));
        QCOMPARE(text("SELECT status FROM order_items WHERE id = ?", sent.id), "active");
        // The hold sends the one further unit: 18 - 1 = 17. The sent line stays active in the
        // journal, and the second ticket carries the added line alone.
        QCOMPARE(stockOf("pn"), 17.0);
        const QList<Order> jobs = stationJobs("dapur");
        QCOMPARE(jobs.size(), 2);
        QCOMPARE(jobs.at(1).items.size(), 1);
        QCOMPARE(jobs.at(1).items.at(0).quantity, 1.0);
        QCOMPARE(jobs.at(1).items.at(0).notes, std::optional<QString>("tidak pedas"));
    }

    // A new line of a recalled order edited in place keeps its batch time.
    void resavedNewLineKeepsItsBatch()
    {
        auto provider = makeProvider();
        QVERIFY(hold(*provider, tableOrder(QStringLiteral("o12"))));
        provider->recallOrderDirect(*heldById(*provider, "o12"));
        provider->addItemWithModifiers(holdProduct(QStringLiteral("pp"), 8000), {}, QString(), 1);
        OrderItem added = provider->currentOrder()->items.constLast();
        QVERIFY(added.batchCreatedAt.has_value());
        // Moves the fixed clock on by one hour in milliseconds. Without this step a batch time
        // taken again at the edit would equal the old one, and the last comparison would prove
        // nothing.
        Clock::advance(60 * 60 * 1000);
        // Unlike a sent line, this one has not reached the kitchen, so the edit changes its note
        // and quantity in place under the same id instead of adding another line.
        provider->addItemWithModifiers(
            holdProduct(QStringLiteral("pp"), 8000), {}, QStringLiteral("dingin"), 2, added.id);
        const OrderItem edited = provider->currentOrder()->items.constLast();
        QCOMPARE(edited.id, added.id);
        QCOMPARE(edited.quantity, 2.0);
        QCOMPARE(edited.batchNumber, added.batchNumber);
        QCOMPARE(edited.batchCreatedAt, added.batchCreatedAt);
    }

    // A hold whose lines the journal refuses has sent nothing to the
    // kitchen, and says so; nothing of it is stored, the order stays held here.
    void journalFailureFailsTheHold()
    {
        QVERIFY(addKitchen(QStringLiteral("Semua")));
        // Another order's journal row already under the id of one of the lines.
        const OrderItem clash(QStringLiteral("o11-l1"), holdProduct("pn", 10000), 1);
        // The id equals the one tableOrder() derives for the first line of o11, so the hold below
        // meets an existing journal row. This save has to succeed, or there would be no clash to
        // test.
        QVERIFY(m_parts->journal.saveInitialOrder(
            Order(QStringLiteral("other"), QStringLiteral("dine_in"), { clash }, QStringLiteral("X-1"))));
        auto provider = makeProvider();
        LogCapture log;
        // The capture must already exist when the hold runs, since the failure is logged during
        // it. The stock is still 20 and there is no sale row afterwards, so no part of the hold
        // remained in the database.
        QVERIFY(!hold(*provider, tableOrder(QStringLiteral("o11"))));
        QVERIFY(log.contains("Error in Revision / Print Delta Flow: "));
        QVERIFY(stationJobs("dapur").isEmpty());
        QCOMPARE(stockOf("pn"), 20.0);
        QCOMPARE(text("SELECT status FROM transactions WHERE id = ?", "o11"), "<none>");
        // The held list and the database differ at this point: the order is kept in memory
        // although no sale was stored, so the cashier does not lose it and can hold it again.
        QVERIFY(heldById(*provider, "o11"));
    }

    // One statement after another fails during a hold: the unpaid sale, its
    // journal rows and the stock of the lines sent are then all there once,
    // or none of them and holding again stores them once.
    void everyFailedStatementLeavesTheHoldWholeOrAbsent_data()
    {
        QTest::addColumn<bool>("recalled");
        QTest::newRow("first hold") << false;
        QTest::newRow("new line after a recall") << true;
    }
    void everyFailedStatementLeavesTheHoldWholeOrAbsent()
    {
        // Moves the failure one statement further in each round. A hold that reports failure must
        // leave the stored data as it was and then succeed on a second attempt; a hold that
        // reports success must have stored everything. Both kinds of round end in the same final
        // checks.
        QFETCH(bool, recalled);
        auto provider = makeProvider();
        int failedRuns = 0;
        int cleanRuns = 0;
        // Ends after three successful holds in a row, a sign that the failure point has moved past
        // the statements that can make a hold fail. One success is not enough, because a failed
        // statement may be one the hold can do without. The limit of 150 stops a loop that would
        // not settle, and the final check on cleanRuns then reports it.
        for (int failAt = 0; cleanRuns < 3 && failAt < 150; ++failAt) {
            const QString id = QStringLiteral("w%1").arg(failAt);
            Order order = tableOrder(id);
            order.tableId.reset();
            order.tableName.reset();
            if (recalled) {
                // The first two lines are stored here without a failure, so the injected one hits
                // the hold that adds the third line. The order is copied after the recall and
                // therefore has the new batch number.
                QVERIFY(hold(*provider, order));
                provider->recallOrderDirect(*heldById(*provider, id));
                order = *provider->currentOrder();
                OrderItem more(id + QStringLiteral("-l3"), holdProduct(QStringLiteral("pp"), 8000), 1);
                // Puts the line in the open batch, which marks it as not yet sent. The hold has to
                // journal and deduct this line only.
                more.batchNumber = order.currentBatch;
                order.items.append(more);
            }
            // The expected state after a failure is the state before it: the sale with two lines
            // from the first hold, or no sale row when there was none.
            const QString lines = recalled ? QStringLiteral("2") : QStringLiteral("<none>");
            const double journalBefore = number("SELECT count(*) FROM order_items WHERE orderId = ?", id);
            // Rounds share the two products and keep taking stock, so the checks compare with
            // these readings from the same round and not with the seeded quantities.
            const double rice = stockOf(QStringLiteral("pn"));
            const double tea = stockOf(QStringLiteral("pp"));

            provider->setCurrentOrderForTesting(order);
            // Set after the readings above and switched off right after the hold, so the queries
            // of the test itself are neither counted nor made to fail.
            db().failStatementAt(failAt);
            bool held = QCoro::waitFor(provider->holdOrder(QStringLiteral("Sari")));
            db().failStatementAt(-1);
            if (held) {
                ++cleanRuns;
            } else {
                ++failedRuns;
                cleanRuns = 0;
                QCOMPARE(text("SELECT json_array_length(items) FROM transactions WHERE id = ?", id), lines);
                QCOMPARE(number("SELECT count(*) FROM order_items WHERE orderId = ?", id), journalBefore);
                QCOMPARE(stockOf(QStringLiteral("pn")), rice);
                QCOMPARE(stockOf(QStringLiteral("pp")), tea);
                QVERIFY(heldById(*provider, id));
                // The failed hold took the order out of the cart, so the same copy is put back for
                // the second attempt. The final checks then show that the lines were stored once
                // and not twice.
                provider->setCurrentOrderForTesting(order);
                held = QCoro::waitFor(provider->holdOrder(QStringLiteral("Sari")));
            }
            QVERIFY2(held, qPrintable(id));
            QCOMPARE(text("SELECT status FROM transactions WHERE id = ?", id), QStringLiteral("unpaid"));
            QCOMPARE(text("SELECT json_array_length(items) FROM transactions WHERE id = ?", id),
                recalled ? QStringLiteral("3") : QStringLiteral("2"));
            QCOMPARE(number("SELECT count(*) FROM order_items WHERE orderId = ?", id), recalled ? 3.0 : 2.0);
            // A first hold takes both lines; after a recall only the new one.
            QCOMPARE(stockOf(QStringLiteral("pn")), recalled ? rice : rice - 2);
            QCOMPARE(stockOf(QStringLiteral("pp")), tea - 1);
            // A successful hold starts a push that uses the same database. If it ran on into the
            // next round, its statements could take the failure meant for the hold.
            QTRY_VERIFY(!m_parts->sync.isPushing());
        }
        // Guards against a test that passes because the injected failures never reached the hold.
        QVERIFY(failedRuns > 3);
        QCOMPARE(cleanRuns, 3);
    }

    // A filled cart seated at a free table becomes that table's order (its
    // id, number and lines, with type, table and guest set); its hold then
    // stores one unpaid sale and sends one ticket naming the cashier.
    void filledCartIsSeatedAtTheChosenTable()
    {
        QVERIFY(db().execScript("INSERT INTO categories (id, name, createdAt) VALUES ('c', 'Makanan', 'x')"));
        QVERIFY(addKitchen(QStringLiteral("makanan")));
        cloud().setAnswer("POST", "/tables/t1/claim", Answer::json(200, R"({"message":"Meja diklaim"})"));
        auto provider = makeProvider();
        QCoro::waitFor(provider->createOrder(QStringLiteral("lainnya")));
        Product cireng = holdProduct(QStringLiteral("pn"), 10000);
        cireng.categoryName = QStringLiteral("Makanan");
        Product cake = holdProduct(QStringLiteral("pp"), 8000);
        cake.categoryName = QStringLiteral("Makanan");
        provider->addItem(cireng);
        // Three additions of two products: the equal cakes share a line, so the cart and later the
        // ticket have two lines.
        provider->addItem(cake);
        provider->addItem(cake);
        // A copy taken before seating, against which the identity and lines of the seated order
        // are compared.
        const Order cart = *provider->currentOrder();

        const QVariantMap result
            = QCoro::waitFor(provider->createOrderWithLock(QStringLiteral("dine_in"), QStringLiteral("t1"),
                QStringLiteral("Meja 1"), QStringLiteral("Sari"), {}, QStringLiteral("Pak Joko"), {}));
        QVERIFY(result.value("success").toBool());
        // The cart itself was seated. Had it been parked and a new order opened for the table, the
        // parked one would show up in this list.
        QVERIFY(provider->holdOrders().isEmpty());
        const Order seated = *provider->currentOrder();
        QCOMPARE(seated.id, cart.id);
        QCOMPARE(seated.items, cart.items);
        QCOMPARE(seated.orderType, QStringLiteral("dine_in"));
        QCOMPARE(seated.tableName, std::optional<QString>("Meja 1"));
        QCOMPARE(seated.customerName, std::optional<QString>("Pak Joko"));
        QCOMPARE(activeOrderOf(*provider, "t1"), cart.id);
        // The cloud gets the claim under the id of the cart, so its record of the table refers to
        // the order that is held afterwards.
        QCOMPARE(str(lastBody("/tables/t1/claim")["order_id"]), cart.id);

        QVERIFY(QCoro::waitFor(provider->holdOrder(QStringLiteral("Sari"))));
        // The query helper binds one value, so a condition that holds for all rows supplies the
        // placeholder. This counts the whole table and would show a second sale stored under
        // another id.
        QCOMPARE(number("SELECT COUNT(*) FROM transactions WHERE ? <> ''", "x"), 1.0);
        QCOMPARE(text("SELECT orderType || '|' || tableName || '|' || customerName || '|' || status FROM transactions "
                      "WHERE id = ?",
                     cart.id),
            "dine_in|Meja 1|Pak Joko|unpaid");
        const QList<Order> jobs = stationJobs("dapur");
        QCOMPARE(jobs.size(), 1);
        QCOMPARE(jobs.first().cashierName, std::optional<QString>("Sari"));
        QCOMPARE(jobs.first().tableName, std::optional<QString>("Meja 1"));
        QCOMPARE(jobs.first().customerName, std::optional<QString>("Pak Joko"));
        QCOMPARE(jobs.first().items.size(), 2);
        QCOMPARE(tableStatus(*provider, "t1"), "occupied");
    }

    // The cart changes while the table's claim is out (another order is
    // recalled): the claim's answer seats nothing, and the order now on the
    // till keeps its own table.
    void aCartChangedWhileTheClaimIsOutIsNotSeated()
    {
        cloud().setAnswer("POST", "/tables/t1/claim", Answer::heldBack(200, R"({"message":"Meja diklaim"})"));
        auto provider = makeProvider();
        Order other = tableOrder(QStringLiteral("o2"));
        // The other order sits at t2 so that a wrong seating would be visible: it would replace t2
        // with t1 and Budi with Pak Joko.
        other.tableId = QStringLiteral("t2");
        other.tableName = QStringLiteral("Meja 2");
        QVERIFY(hold(*provider, other));
        QCoro::waitFor(provider->createOrder(QStringLiteral("lainnya")));
        provider->addItem(holdProduct(QStringLiteral("pn"), 10000));
        const QString cartId = provider->currentOrder()->id;

        QCoro::Task<QVariantMap> claim = provider->createOrderWithLock(QStringLiteral("dine_in"), QStringLiteral("t1"),
            QStringLiteral("Meja 1"), QStringLiteral("Sari"), {}, QStringLiteral("Pak Joko"), {});
        // Runs the event loop until the claim has reached the cloud. Recalling the order earlier
        // would change the cart before the request was out, which is a different case.
        QTRY_COMPARE(cloud().heldAnswerCount(), 1);
        QCOMPARE(str(lastBody("/tables/t1/claim")["order_id"]), cartId);
        // Replaces the cart that the claim was made for. The cloud still answers with success, so
        // the provider has to notice on its own that the current order has changed.
        provider->recallOrderDirect(*heldById(*provider, QStringLiteral("o2")));
        cloud().releaseHeldAnswers();
        const QVariantMap result = QCoro::waitFor(std::move(claim));

        QVERIFY(!result.value("success").toBool());
        QCOMPARE(result.value("message").toString(), QStringLiteral("Error: order berubah saat meja diklaim"));
        const Order shown = *provider->currentOrder();
        QCOMPARE(shown.id, QStringLiteral("o2"));
        QCOMPARE(shown.tableId, std::optional<QString>("t2"));
        QCOMPARE(shown.customerName, std::optional<QString>("Budi"));
        QVERIFY(activeOrderOf(*provider, "t1") != QStringLiteral("o2"));
    }

    // A sale that cannot be stored is neither printed nor deducted; the order
    // stays held (also across a reload) and a later hold stores it.
    void holdStorageFailureKeepsOrder()
    {
        auto provider = makeProvider();
        const Order order = tableOrder(QStringLiteral("o3"));
        provider->setCurrentOrderForTesting(order);
        // Position 0 makes the first statement of the hold fail, before any of the sale is
        // written. The value -1 switches the failure off again.
        db().failStatementAt(0);
        const bool stored = QCoro::waitFor(provider->holdOrder("Sari"));
        db().failStatementAt(-1);
        QVERIFY(!stored);
        QVERIFY(heldById(*provider, "o3"));
        QCOMPARE(text("SELECT status FROM transactions WHERE id = ?", "o3"), "<none>");
        QCOMPARE(number("SELECT COUNT(*) FROM order_items WHERE orderId = ?", "o3"), 0.0);
        QCOMPARE(stockOf("pn"), 20.0);
        QCOMPARE(cloud().requestCount("POST", "/orders/sync"), 0);

        // The reload reads unpaid sales, and there is none for this order. It must merge them with
        // what is in memory, since replacing the list would drop the one remaining copy of the
        // order.
        QCoro::waitFor(provider->loadHoldOrdersFromDb());
        QVERIFY(heldById(*provider, "o3"));

        provider->recallOrderDirect(*heldById(*provider, "o3"));
        QVERIFY(QCoro::waitFor(provider->holdOrder("Sari")));
        QCOMPARE(text("SELECT status FROM transactions WHERE id = ?", "o3"), "unpaid");
        QCOMPARE(stockOf("pn"), 18.0);
    }

    // Voiding a held order by the id the held list itself holds removes that
    // order only: another order whose store failed stays held, across a
    // reload too, and the voided one does not come back.
    void voidHeldOrderLeavesTheOthers()
    {
        auto provider = makeProvider();
        // Both holds fail at their first statement, so the two orders exist in memory alone and a
        // reload cannot bring back one that was dropped by mistake.
        for (const QString &id : { QStringLiteral("oa"), QStringLiteral("ob") }) {
            Order order = tableOrder(id);
            order.tableId.reset();
            order.tableName.reset();
            provider->setCurrentOrderForTesting(order);
            db().failStatementAt(0);
            const bool stored = QCoro::waitFor(provider->holdOrder("Sari"));
            db().failStatementAt(-1);
            QVERIFY(!stored);
        }
        QCOMPARE(provider->holdOrders().size(), 2);

        // The id is taken straight from the list entry that this call removes, so the call must
        // not depend on that entry once it is gone. The first entry is oa, the order held first.
        provider->voidHoldOrder(provider->holdOrders().first().id);
        QCOMPARE(provider->holdOrders().size(), 1);
        QVERIFY(heldById(*provider, "ob"));
        QCoro::waitFor(provider->loadHoldOrdersFromDb());
        QCOMPARE(provider->holdOrders().size(), 1);
        QVERIFY(heldById(*provider, "ob"));
    }

    // Offline completion leaves a retry record; the retry clears it.
    void completionRetriedUntilConfirmed()
    {
        auto provider = makeProvider();
        Order order = tableOrder(QStringLiteral("o4"));
        order.tableId.reset();
        order.tableName.reset();
        provider->setCurrentOrderForTesting(order);
        // Refused before the completion is requested, so the first attempt fails. The order leaves
        // the till regardless: completing does not wait for the cloud.
        cloud().refuseConnections();
        LogCapture log;
        provider->completeOrder();
        QVERIFY(!provider->currentOrder());
        // The completion request runs in the background, so the test waits for its failure to be
        // logged before it looks for the retry record.
        QTRY_VERIFY(log.contains("completeActiveOrder error (akan di-retry)"));
        // The failed first attempt does not count as a retry, so the new record starts at 0.
        QCOMPARE(number("SELECT retryCount FROM pending_order_completions WHERE id = ?", "o4"), 0.0);

        QVERIFY(cloud().resumeConnections());
        // The result is the number of completions confirmed in this pass. The record is gone
        // afterwards and the cloud has seen one request, because the refused attempt did not reach
        // it.
        QCOMPARE(QCoro::waitFor(m_cloud->api().retryPendingOrderCompletions()), 1);
        QCOMPARE(number("SELECT COUNT(*) FROM pending_order_completions WHERE id = ?", "o4"), 0.0);
        QCOMPARE(cloud().requestCount("POST", "/orders/o4/complete"), 1);
        QCOMPARE(cloud().requests("POST", "/orders/o4/complete").first().body, QByteArray("{}"));
    }

    // Completing one of two orders on a table leaves the other one, its
    // sale and the table alone; the last one frees the table.
    void completeKeepsOtherOrdersOfTable()
    {
        auto provider = makeProvider();
        QVERIFY(hold(*provider, tableOrder(QStringLiteral("oa"))));
        QVERIFY(hold(*provider, tableOrder(QStringLiteral("ob")), QStringLiteral("Rina")));
        QCOMPARE(provider->holdOrders().size(), 2);

        provider->recallOrderDirect(*heldById(*provider, "oa"));
        provider->completeOrder();
        QVERIFY(!heldById(*provider, "oa"));
        QVERIFY(heldById(*provider, "ob"));
        QCOMPARE(text("SELECT status FROM transactions WHERE id = ?", "ob"), "unpaid");
        // Completing an order removes its unpaid sale row, so the marker for a missing row is the
        // expected answer.
        QCOMPARE(text("SELECT status FROM transactions WHERE id = ?", "oa"), "<none>");
        QCOMPARE(tableStatus(*provider, "t1"), "occupied");
        // The table now points at the order still on it, in memory and stored.
        QCOMPARE(activeOrderOf(*provider, "t1"), QStringLiteral("ob"));
        QCOMPARE(text("SELECT active_order_id FROM table_states WHERE table_id = ?", "t1"), "ob");
        // The request goes out after completeOrder() has returned, so it is waited for. The
        // release count is read after it and must be 0, because ob is still seated at the table.
        QTRY_COMPARE(cloud().requestCount("POST", "/orders/oa/complete"), 1);
        QCOMPARE(cloud().requestCount("POST", "/tables/t1/release"), 0);

        provider->recallOrderDirect(*heldById(*provider, "ob"));
        provider->completeOrder();
        QVERIFY(provider->holdOrders().isEmpty());
        // The till and the local database show the table as free at once. The release in the cloud
        // follows in the background, and the guard on the table is lifted some time later, hence
        // the waiting checks below.
        QCOMPARE(tableStatus(*provider, "t1"), "available");
        QCOMPARE(text("SELECT status FROM table_states WHERE table_id = ?", "t1"), "available");
        QCOMPARE(text("SELECT status FROM transactions WHERE id = ?", "ob"), "<none>");
        QTRY_COMPARE(cloud().requestCount("POST", "/tables/t1/release"), 1);
        QTRY_VERIFY(provider->guardedTables().isEmpty());
        QTRY_COMPARE(number("SELECT COUNT(*) FROM pending_order_completions WHERE id <> ?", ""), 0.0);
    }

    // Only lines that went to the kitchen had stock taken, so only they
    // get it back.
    void discardRestoresSentLinesOnly()
    {
        auto provider = makeProvider();
        QVERIFY(hold(*provider, tableOrder(QStringLiteral("o5"))));
        provider->recallOrderDirect(*heldById(*provider, "o5"));
        // This tea is in the cart but was not held, so no stock was taken for it.
        provider->addItem(holdProduct("pp", 8000));
        QCOMPARE(provider->currentOrder()->items.size(), 3);
        QCoro::waitFor(provider->discardRecalledOrder(*provider->currentOrder()));
        QVERIFY(!provider->currentOrder());
        // Rice returns from 18 to 20 and tea from 9 to 10. Giving back the unsent line as well
        // would leave tea at 11.
        QCOMPARE(stockOf("pn"), 20.0);
        QCOMPARE(stockOf("pp"), 10.0);
    }

    // The rest of a split payment becomes a held order of its own, with new
    // line ids so its journal save cannot clash with the paid order's rows.
    void splitOrderGetsNewLineIds()
    {
        auto provider = makeProvider();
        const Order paid = tableOrder(QStringLiteral("o6"));
        // The journal now has a row under the id of the chosen line. A split order that reused the
        // id would run into it when its own lines are saved.
        QVERIFY(m_parts->journal.saveInitialOrder(paid));
        const OrderItem chosen = paid.items.at(0);

        OrderProvider::SplitTaxSettings tax;
        tax.taxEnabled = true;
        tax.taxRate = 0.1;
        const std::optional<Order> split = QCoro::waitFor(provider->createSplitOrder("Sari", std::nullopt,
            QStringLiteral("Budi"), { chosen }, "dine_in", true, QStringLiteral("t2"), QStringLiteral("Meja 2"), tax));
        QVERIFY(split);
        QVERIFY(split->id != paid.id);
        QCOMPARE(split->items.size(), 1);
        QVERIFY(split->items.first().id != chosen.id);
        QCOMPARE(split->items.first().product, chosen.product);
        QCOMPARE(split->items.first().modifiers, chosen.modifiers);
        // One unit with options costs 15,000, two cost 30,000, and a tenth of that is 3,000. The
        // stored grand total is therefore 33,000.
        QCOMPARE(split->taxAmount(), 3000.0);
        QVERIFY(heldById(*provider, split->id));
        QCOMPARE(number("SELECT COUNT(*) FROM order_items WHERE orderId = ?", split->id), 1.0);
        const std::optional<Transaction> sale = m_parts->sales.getById(split->id).value();
        QVERIFY(sale);
        // The line total includes the options here, unlike the sale of a held order, where the
        // same line has 20,000. The discount is 0 because the promo of the paid order is not
        // carried over and the chosen line has no package share.
        QCOMPARE(sale->items.first().total, 30000.0);
        QCOMPARE(sale->discount, 0.0);
        QCOMPARE(number("SELECT grandTotal FROM transactions WHERE id = ?", split->id), 33000.0);
        QCOMPARE(text("SELECT active_order_id FROM table_states WHERE table_id = ?", "t2"), split->id);

        const OrderedJson sent = lastBody("/orders/sync");
        // The body sent for a split differs from that of a hold: it has no created_at, the price
        // is the bare 10,000 while the total includes the options, and the notes do not list them.
        QVERIFY(!sent.contains("created_at"));
        QCOMPARE(sent["revision_number"].get<int>(), 1);
        QCOMPARE(sent["items"][0]["price"].get<double>(), 10000.0);
        QCOMPARE(sent["items"][0]["total"].get<double>(), 30000.0);
        QCOMPARE(str(sent["items"][0]["notes"]), QString("pedas"));
    }

    // The lock has to reach three places: the order in the cart, the local row in active_orders
    // and the cloud. The row is inserted by hand because the order was not held and the flag needs
    // an existing row to be set on.
    void splitLockMarksOrderMirrorAndCloud()
    {
        auto provider = makeProvider();
        provider->setCurrentOrderForTesting(tableOrder(QStringLiteral("o7")));
        QVERIFY(db().execScript("INSERT INTO active_orders (id, status) VALUES ('o7', 'unpaid')"));
        QCoro::waitFor(provider->setOrderSplitLock("o7", true));
        QVERIFY(provider->currentOrder()->splitPaymentPending);
        QCOMPARE(number("SELECT splitPaymentPending FROM active_orders WHERE id = ?", "o7"), 1.0);
        QVERIFY(lastBody("/orders/o7/split-lock")["locked"] == true);
    }

    // An unknown id does not fail: it gives zero percentages and the type cash, so the caller
    // always has usable values.
    void paymentMethodConfig_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<double>("mdr");
        QTest::addColumn<double>("fee");
        QTest::addColumn<QString>("type");
        QTest::newRow("stored") << "pm1" << 0.7 << 1.5 << "qris";
        QTest::newRow("unknown id") << "nope" << 0.0 << 0.0 << "cash";
    }
    void paymentMethodConfig()
    {
        QFETCH(QString, id);
        QFETCH(double, mdr);
        QFETCH(double, fee);
        QFETCH(QString, type);
        QVERIFY(db().execScript("INSERT INTO payment_methods (id, name, type, mdrPercentage, mdrFeePercentage) "
                                "VALUES ('pm1', 'QRIS', 'qris', 0.7, 1.5)"));
        auto provider = makeProvider();
        const QVariantMap config = QCoro::waitFor(provider->getPaymentMethodConfig(id));
        QCOMPARE(config.value("mdrPercentage").toDouble(), mdr);
        QCOMPARE(config.value("mdrFeePercentage").toDouble(), fee);
        QCOMPARE(config.value("type").toString(), type);
    }

    // After dispose() sync notices no longer rebuild the held orders.
    void disposeStopsReloads()
    {
        auto provider = makeProvider();
        QVERIFY(hold(*provider, tableOrder(QStringLiteral("o8"))));
        // The push started by the hold must be over before the rows are deleted, so that the
        // notice sent below is the one being tested.
        QTRY_VERIFY(!m_parts->sync.isPushing());
        provider->dispose();
        // With the sales gone, a reload would find nothing to rebuild the order from. The order
        // still being listed after the notice shows that no reload took place.
        QVERIFY(db().execScript("DELETE FROM transactions"));
        m_parts->sync.notifyLocalChange();
        QCOMPARE(provider->holdOrders().size(), 1);
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so the generated
// moc code has to be included at the end, after the full declaration.
QIV_TEST_CLASS(TestOrderProviderHold)
#include "tst_order_provider_hold.moc"
