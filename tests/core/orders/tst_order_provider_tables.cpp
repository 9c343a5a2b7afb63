#include "cloud/api_sync_service.h"
#include "cloud/cloud_client.h"
#include "orders/order_provider.h"
#include "p2p/local_sync_service.h"
#include "store/database/local_database.h"
#include "store/sales/order_revision_service.h"
#include "store/sales/transaction_dao.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "store/sql/transaction.h"
#include "support/cloud_fixture.h"
#include "support/order_provider_collaborators.h"
#include "support/test_registry.h"
#include "utils/clock.h"

#include <QTest>

#include <memory>

// The label column of convertToFreeTable_data holds this type, and QTest::addColumn needs a
// metatype for it.
Q_DECLARE_METATYPE(std::optional<QString>)

using namespace std::chrono_literals;
using Answer = StandInCloud::Answer;

namespace {

// Noon, one hour after the 11:00 that seedFloor stores for A1, so a freshly stamped time can be
// told from a seeded one.
const QDateTime kTablesNow(QDate(2026, 12, 14), QTime(12, 0));

// An unpaid sale on a table, as holding an order stores it.
Transaction unpaidSale(const QString &id, const std::optional<QString> &tableId, const QString &tableName,
    const QList<double> &quantities, const QString &customer = QString())
{
    QList<TransactionItem> items;
    for (qsizetype i = 0; i < quantities.size(); ++i) {
        // Product ids carry the sale id and the line index, so "a" with two quantities gives a-p0
        // and a-p1. The merge test reads from them which order a line came from.
        const QString product = id + QStringLiteral("-p") + QString::number(i);
        // Price is fixed at 1000 and the line total follows the quantity: 3 pieces give 3000.
        items.append(TransactionItem(product, product, quantities[i], 1000, 1000 * quantities[i]));
    }
    Transaction sale(
        id, id, id + QStringLiteral("-no"), QStringLiteral("dine_in"), QStringLiteral("Ani"), items, 0, 0, 0, {});
    sale.tableId = tableId;
    sale.tableName = tableName;
    // An empty name is stored as no name at all. Expected texts depend on it: with "Budi" a note
    // is appended to the name, without a name the note stands alone.
    sale.customerName = customer.isEmpty() ? std::nullopt : std::optional<QString>(customer);
    // With this status the provider lists the sale among its held orders once it has loaded.
    sale.status = QStringLiteral("unpaid");
    return sale;
}

// waitFor needs a default-constructible result.
QCoro::Task<std::optional<Order>> joined(OrderProvider *provider, QString cashier, QString parent, QString table)
{
    // The one table string serves as both id and name, which fits the seeded tables. The strings
    // are parameters by value, so the coroutine frame owns them while it is suspended; the
    // provider is a bare pointer and must outlive the task.
    Order order = co_await provider->joinTableOrder(cashier, parent, table, table);
    co_return std::optional<Order>(order);
}

} // namespace

// Qt Test calls init before and cleanup after each test function, and for each row of a _data
// function, so every row starts from a new fixture and clock.
class TestOrderProviderTables : public QObject
{
    Q_OBJECT

    std::unique_ptr<CloudFixture> m_cloud;
    // Not owned: it points at the database inside m_cloud and must not be used once the fixture is
    // gone.
    LocalDatabase *m_local = nullptr;
    // Handed to m_parts in init, so it has to live longer than the parts.
    std::unique_ptr<LocalSyncService> m_peer;
    // Gives the tests direct access to the sales and journal services that the provider's
    // collaborators come from.
    std::unique_ptr<OrderEngineParts> m_parts;

    // Dereferences without a check; init has already verified that the database is open.
    sql::Database &db() { return *m_local->database(); }
    StandInCloud &cloud() { return m_cloud->cloud(); }

    // Builds a provider that has finished loading. What a test wants loaded at the start must be
    // in the database before this call.
    std::unique_ptr<OrderProvider> makeProvider()
    {
        OrderProvider::Collaborators with = m_parts->collaborators();
        // Keeps the provider from starting by itself, so that the init call below is the one start
        // and the test can wait for its end.
        with.startImmediately = false;
        auto provider = std::make_unique<OrderProvider>(with);
        QCoro::waitFor(provider->init());
        return provider;
    }

    // A1 holds order "a" (occupied), B2 holds "b", C3 is free; each has a
    // table_states row.
    void seedFloor(const QList<double> &aLines, const QList<double> &bLines)
    {
        // B2 is marked as occupied by "b" even when bLines is empty and no such sale is stored.
        // Tests that seed A1 alone therefore still expect "B2:occupied:b" among the states.
        QVERIFY(db().execScript(
            "INSERT INTO restaurant_tables (id, name) VALUES ('A1', 'A1'), ('B2', 'B2'), ('C3', 'C3');"
            "INSERT INTO table_states (table_id, status, active_order_id, guest_count, occupied_since) VALUES "
            "('A1', 'occupied', 'a', 2, '2026-12-14T11:00:00.000'), ('B2', 'occupied', 'b', 3, NULL), "
            "('C3', 'available', NULL, 0, NULL);"));
        // An empty list means no sale for that table. "a" gets the customer Budi while "b" gets
        // none, which gives the tests both forms of the customer text.
        if (!aLines.isEmpty())
            QVERIFY(m_parts->sales.upsert(unpaidSale("a", "A1", "A1", aLines, "Budi")));
        if (!bLines.isEmpty())
            QVERIFY(m_parts->sales.upsert(unpaidSale("b", "B2", "B2", bLines)));
    }

    // Reads the states from the database rather than from the provider, as "id:status:order" with
    // "-" for null, for example "C3:available:-". Sorting by id puts A1 first and C3 last, which
    // first() and last() in the tests rely on.
    QStringList tableStates()
    {
        sql::Statement rows
            = db().prepare("SELECT table_id, status, IFNULL(active_order_id, '-') FROM table_states ORDER BY table_id");
        QStringList out;
        while (rows.step() == sql::Step::Row)
            out.append(rows.text(0) + ':' + rows.text(1) + ':' + rows.text(2));
        return out;
    }

    // One text for each sale, as "id:table:status:void reason", with "-" for null. An unpaid sale
    // on A1 reads "a:A1:unpaid:-".
    QStringList salesRows()
    {
        sql::Statement rows = db().prepare(
            "SELECT id, IFNULL(tableId, '-'), status, IFNULL(voidReason, '-') FROM transactions ORDER BY id");
        QStringList out;
        while (rows.step() == sql::Step::Row)
            out.append(rows.text(0) + ':' + rows.text(1) + ':' + rows.text(2) + ':' + rows.text(3));
        return out;
    }

    // Returns nullptr for an unknown id. The pointer leads into the provider's own list, so look
    // the table up again after an operation instead of keeping it.
    static const RestaurantTable *table(const OrderProvider &provider, const QString &id)
    {
        for (const RestaurantTable &t : provider.tables()) {
            if (t.id == id)
                return &t;
        }
        return nullptr;
    }

    // Returns nullptr when the order is not held, which tests use to show that an order is gone.
    // The same caution applies as for table: copy the order if it must survive a change of the
    // list.
    static const Order *held(const OrderProvider &provider, const QString &id)
    {
        for (const Order &order : provider.holdOrders()) {
            if (order.id == id)
                return &order;
        }
        return nullptr;
    }

private Q_SLOTS:
    void init()
    {
        // The clock is fixed before anything else is built, so that nothing made below sees the
        // real time.
        Clock::setFixed(kTablesNow);
        m_cloud = std::make_unique<CloudFixture>();
        QVERIFY(m_cloud->isReady());
        // Limits how long a request without an answer can hold up a test.
        m_cloud->client().setTimeoutCap(2000ms);
        // Asking the cloud for an order number fails by default. Tests that split or join still
        // expect a new order, so creating one must not depend on this answer.
        cloud().setAnswer("POST", "/transaction-sequences/generate", Answer::json(500, "{}"));
        m_local = &m_cloud->database();
        QVERIFY2(m_local->database(), qPrintable(m_local->lastError()));
        m_peer = std::make_unique<LocalSyncService>();
        // Built last, because it takes the fixture and the peer service by reference.
        m_parts = std::make_unique<OrderEngineParts>(*m_cloud, *m_peer);
    }

    void cleanup()
    {
        // Runs against the order of init: the parts go before the peer and the fixture they were
        // built on, and the borrowed database pointer is cleared before its owner goes. The real
        // clock comes back last.
        m_parts.reset();
        m_local = nullptr;
        m_peer.reset();
        m_cloud.reset();
        Clock::reset();
    }

    // --- loading, status and counts --------------------------------------------

    void naturalOrder_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("shown");
        // Runs of digits compare as numbers and letters without regard to case, so "meja 2" stands
        // before "Meja 10", where plain text order would put "10" before "2".
        QTest::newRow("numbers, case, letters") << QStringList { "Meja 10", "meja 2", "Meja 1", "VIP", "1" }
                                                << QStringList { "1", "Meja 1", "meja 2", "Meja 10", "VIP" };
        // When one name is the beginning of the other, the shorter one comes first.
        QTest::newRow("prefix first") << QStringList { "Meja 1", "Meja" } << QStringList { "Meja", "Meja 1" };
        QTest::newRow("digits before letters") << QStringList { "T B", "T 3" } << QStringList { "T 3", "T B" };
        // These digits do not fit a 64-bit integer. The expected order is that of text, where "1"
        // sorts before "9", although the number starting with 1 is the larger one.
        QTest::newRow("run beyond 64 bits") << QStringList { "A99999999999999999999", "A100000000000000000000" }
                                            << QStringList { "A100000000000000000000", "A99999999999999999999" };
    }
    void naturalOrder()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, shown);
        for (qsizetype i = 0; i < stored.size(); ++i) {
            // Ids follow the stored order, so neither id nor insertion order gives the expected
            // list: in the first row the name "1" has id 4 and must still come first.
            QVERIFY(db().prepare("INSERT INTO restaurant_tables (id, name) VALUES (?, ?)")
                        .bindAll(QString::number(i), stored[i])
                        .exec());
        }
        auto provider = makeProvider();
        QStringList names;
        for (const RestaurantTable &t : provider->tables())
            names.append(t.name);
        QCOMPARE(names, shown);
    }

    void loadMergesStatesAndDefaults()
    {
        // Each table covers other defaults: T1 has an area but no zone, T2 has neither and no
        // state row, T3 has both but unreadable layout text and an empty time, and T4 is inactive.
        QVERIFY(db().execScript(
            "INSERT INTO restaurant_tables (id, name, capacity, area, zone, layout_data, isActive) VALUES "
            "('1', 'T1', 6, 'Teras', NULL, '{\"rot\":90}', 1), ('2', 'T2', 4, NULL, NULL, '[1,2]', 1), "
            "('3', 'T3', 4, 'A', 'VIP', 'not json', 1), ('4', 'T4', 4, NULL, NULL, NULL, 0);"
            "INSERT INTO table_states (table_id, status, active_order_id, guest_count, occupied_since) VALUES "
            "('1', 'occupied', 'o1', 3, '2026-12-14T10:30:00.000'), ('3', 'reserved', NULL, 0, '');"));
        auto provider = makeProvider();
        QCOMPARE(provider->tables().size(), 3); // the inactive one is left out
        const RestaurantTable &t1 = provider->tables()[0];
        // Without a zone the area is taken; with neither, as for T2, it becomes "Indoor"; T3 has
        // both and the zone wins.
        QCOMPARE(t1.zone, "Teras");
        QCOMPARE(t1.capacity, 6);
        QCOMPARE(t1.status, "occupied");
        QCOMPARE(t1.activeOrderId, std::optional<QString>("o1"));
        QCOMPARE(t1.guestCount, std::optional<int>(3));
        QCOMPARE(t1.occupiedSince, std::optional<QDateTime>(QDateTime(QDate(2026, 12, 14), QTime(10, 30))));
        QCOMPARE(t1.layoutData, std::optional<QVariantMap>(QVariantMap { { "rot", 90 } }));
        const RestaurantTable &t2 = provider->tables()[1];
        QCOMPARE(t2.zone, "Indoor");
        // T2 has no row in table_states and counts as available.
        QCOMPARE(t2.status, "available");
        // The layout "[1,2]" is valid JSON but an array, and a layout must be an object, so none
        // is kept.
        QVERIFY(!t2.layoutData);
        const RestaurantTable &t3 = provider->tables()[2];
        QCOMPARE(t3.zone, "VIP");
        // An empty text in occupied_since means no time, just as null does.
        QVERIFY(!t3.occupiedSince);
        QVERIFY(!t3.layoutData);
        // One table in each state: T2 is free, T1 occupied and T3 reserved. The inactive T4 would
        // raise the first count to 2 if it were loaded.
        QCOMPARE(provider->availableTableCount(), 1);
        QCOMPARE(provider->occupiedTableCount(), 1);
        QCOMPARE(provider->reservedTableCount(), 1);

        // An empty table list keeps what was loaded.
        QVERIFY(db().execScript("DELETE FROM restaurant_tables;"));
        QCoro::waitFor(provider->loadTablesFromDb());
        QCOMPARE(provider->tables().size(), 3);
    }

    void occupiedAgainKeepsFirstTime()
    {
        QVERIFY(db().execScript("INSERT INTO restaurant_tables (id, name) VALUES ('1', 'T1');"));
        auto provider = makeProvider();
        // No time is passed, so the provider stamps the current one, which is the fixed noon.
        provider->updateTableStatus("1", "occupied", QString("o1"), 2);
        const QDateTime first = *provider->tables()[0].occupiedSince;
        QCOMPARE(first, kTablesNow);
        // Moves the clock on, so that a second stamping would show as a different time.
        Clock::advance(60000);
        provider->updateTableStatus("1", "occupied", QString("o2"));
        QCOMPARE(provider->tables()[0].occupiedSince, std::optional<QDateTime>(first));
        QCOMPARE(provider->tables()[0].activeOrderId, std::optional<QString>("o2"));
        // The second call gave no guest count, and that clears the earlier 2. Unlike the start
        // time, the count is not carried over.
        QVERIFY(!provider->tables()[0].guestCount);
        // A time is passed here on purpose: a status other than occupied drops it.
        provider->updateTableStatus("1", "reserved", QString("o2"), 2, kTablesNow);
        QVERIFY(!provider->tables()[0].occupiedSince);
        provider->updateTableStatus("unknown", "occupied"); // ignored
        QCOMPARE(provider->reservedTableCount(), 1);
    }

    void overlappingGuardsHoldUntilBothEnd()
    {
        QVERIFY(db().execScript("INSERT INTO restaurant_tables (id, name) VALUES ('1', 'T1');"));
        auto provider = makeProvider();
        // Guards are counted for each table. Two guards and one unguard leave one, so the table
        // stays protected until the second unguard below.
        provider->guardTable("1");
        provider->guardTable("1");
        provider->unguardTable("1");
        QCOMPARE(provider->guardedTables(), QSet<QString> { "1" });
        // The provider's guard also reaches the sync service, which leaves guarded tables out when
        // it pulls states from the cloud.
        QVERIFY(m_cloud->api().isTableGuarded("1"));

        // A sync notice meanwhile does not reload the table.
        QVERIFY(db().execScript("INSERT INTO table_states (table_id, status) VALUES ('1', 'reserved');"));
        provider->onSyncEvent();
        // Gives a reload the chance to run, so that "available" below shows the row was skipped
        // and not merely unread so far.
        QCoreApplication::processEvents();
        QCOMPARE(provider->tables()[0].status, "available");

        provider->unguardTable("1");
        QVERIFY(provider->guardedTables().isEmpty());
        QVERIFY(!m_cloud->api().isTableGuarded("1"));
        provider->onSyncEvent();
        // The reserved row skipped earlier is still in the database, and the first event after the
        // last unguard picks it up.
        QTRY_COMPARE(provider->tables()[0].status, "reserved");
    }

    // --- reload after a sync event ---------------------------------------------------

    // An event with nothing new reads nothing again; a change through any
    // path (this connection, another one, a write not yet committed, the
    // engine's own state) is read by the next event.
    void syncEventReloadsWhatChanged_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("this connection") << "own";
        QTest::newRow("another connection") << "other";
        QTest::newRow("write in an open transaction") << "open transaction";
        QTest::newRow("engine state only") << "engine";
    }
    void syncEventReloadsWhatChanged()
    {
        QFETCH(QString, change);
        // A stored tax rate gives the settings something to load, so taxEnabled is true until the
        // "engine" case turns it off in memory.
        QVERIFY(db().execScript("INSERT OR REPLACE INTO outlet_settings (id, taxPercentage) VALUES ('default', 10)"));
        seedFloor({ 1 }, {});
        auto provider = makeProvider();
        int announced = 0;
        connect(provider.get(), &OrderProvider::changed, this, [&announced] { ++announced; });
        // The first event after loading still announces a change. It sets the baseline from which
        // the second one has to stay silent.
        provider->onSyncEvent();
        QVERIFY(announced > 0);
        announced = 0;
        provider->onSyncEvent();
        QCOMPARE(announced, 0);

        // Declared outside the branches, because the transaction must stay open across the next
        // event and is rolled back further down.
        std::optional<sql::Transaction> open;
        if (change == "own") {
            QVERIFY(m_parts->sales.upsert(unpaidSale("c", "C3", "C3", { 2 })));
        } else if (change == "other") {
            // A second connection to the same file, closed again at the end of this branch. The
            // provider's own connection did not make this write, yet the next event must notice
            // it.
            LocalDatabase other(m_local->filePath());
            QVERIFY(TransactionDao(other).upsert(unpaidSale("c", "C3", "C3", { 2 })));
        } else if (change == "open transaction") {
            // Opened on the provider's own connection, which is why the provider can read the sale
            // before any commit.
            open.emplace(db());
            QVERIFY(m_parts->sales.upsert(unpaidSale("c", "C3", "C3", { 2 })));
        } else {
            // Changes memory and no row. The event must still reload, and the check of taxEnabled
            // below shows that the stored setting replaced this value.
            provider->setTaxEnabled(false);
        }
        announced = 0;
        provider->onSyncEvent();
        QVERIFY(announced > 0);
        QVERIFY(provider->taxEnabled());
        // The sale "c" was written in every case but "engine".
        QCOMPARE(held(*provider, "c") != nullptr, change != "engine");

        if (open) {
            open.reset(); // rolled back: the sale is gone again
            provider->onSyncEvent();
            QVERIFY(!held(*provider, "c"));
        }
        QVERIFY(held(*provider, "a"));
    }

    // Held orders are built again from what changed only: a sale changed
    // elsewhere and a journal row changed elsewhere both show after the
    // next event, and what did not change keeps its line ids.
    void syncEventRebuildsChangedHeldOrders()
    {
        seedFloor({ 1 }, { 1, 2 });
        // Journal rows for "b" alone. They name the same products as its sale lines, so the held
        // order takes its line ids from them, while "a" has no journal.
        QVERIFY(db().execScript("INSERT INTO orders (id, orderNumber, status, revisionNumber, createdAt, updatedAt) "
                                "VALUES ('b', 'b-no', 'held', 1, '2026-12-14T11:00:00.000', "
                                "'2026-12-14T11:00:00.000');"
                                "INSERT INTO order_items (id, orderId, productId, productName, kategori, qty, price, "
                                "revisionNumber, status, batchNumber) VALUES "
                                "('jb0', 'b', 'b-p0', 'x', 'y', 1, 1000, 1, 'active', 1), "
                                "('jb1', 'b', 'b-p1', 'x', 'y', 2, 1000, 1, 'active', 1)"));
        auto provider = makeProvider();
        provider->onSyncEvent();
        QCOMPARE(held(*provider, "b")->items[1].id, QString("jb1"));
        // A copy and not a reference, since the event below may replace the held orders.
        const Order untouched = *held(*provider, "b");
        {
            // Edits the JSON of the sale "a" through a second connection. The search text has to
            // match the stored form exactly, "quantity":1.0 included, or the update changes
            // nothing and the check for 3.0 fails.
            LocalDatabase other(m_local->filePath());
            QVERIFY(other.database()->execScript(
                "UPDATE transactions SET items = replace(items, '\"quantity\":1.0', '\"quantity\":3.0') "
                "WHERE id = 'a'"));
        }
        provider->onSyncEvent();
        QCOMPARE(held(*provider, "a")->items[0].quantity, 3.0);
        // Compares the whole order, so a rebuild of "b" that gave new line ids would show up here.
        QCOMPARE(*held(*provider, "b"), untouched);

        // Changes a journal row while the sale row of "b" stays as it was. Watching the sales
        // alone would miss this.
        QVERIFY(db().execScript("UPDATE order_items SET id = 'jb1x' WHERE id = 'jb1'"));
        provider->onSyncEvent();
        QCOMPARE(held(*provider, "b")->items[0].id, QString("jb0"));
        QCOMPARE(held(*provider, "b")->items[1].id, QString("jb1x"));
    }

    // --- move ----------------------------------------------------------------------

    void moveWithoutTokenChangesNothing()
    {
        // There is no signIn in this test, so the client has no token.
        seedFloor({ 1, 2 }, {});
        auto provider = makeProvider();
        // Copies taken before the call, so that memory and database can each be compared with
        // their earlier state.
        const QList<RestaurantTable> tablesBefore = provider->tables();
        const QList<Order> heldBefore = provider->holdOrders();
        const QStringList statesBefore = tableStates();
        const QStringList salesBefore = salesRows();

        QVERIFY(!QCoro::waitFor(provider->moveTable("A1", "C3")));
        QCOMPARE(provider->tables(), tablesBefore);
        QCOMPARE(provider->holdOrders(), heldBefore);
        QCOMPARE(tableStates(), statesBefore);
        QCOMPARE(salesRows(), salesBefore);
        QVERIFY(provider->guardedTables().isEmpty());
        // The move is turned down before anything is sent; a release of A1 would give the table
        // away in the cloud although the order stays there.
        QCOMPARE(cloud().requestCount("POST", "/tables/A1/release"), 0);
    }

    void moveRefusedByTargetIsUndone()
    {
        seedFloor({ 1 }, {});
        m_cloud->signIn("tok");
        // The move releases the source, then claims the target, which another cashier holds. The
        // answer for claiming A1 is needed for the way back.
        cloud().setAnswer("POST", "/tables/A1/release", Answer::json(200, "{}"));
        cloud().setAnswer("POST", "/tables/C3/claim", Answer::json(409, R"({"claimed_by":"Kasir 2"})"));
        cloud().setAnswer("POST", "/tables/A1/claim", Answer::json(200, "{}"));
        auto provider = makeProvider();
        const QStringList statesBefore = tableStates();

        QVERIFY(!QCoro::waitFor(provider->moveTable("A1", "C3")));
        QCOMPARE(held(*provider, "a")->tableId, std::optional<QString>("A1"));
        // The move adds a note to the customer name, and undoing it must take that note off again.
        QCOMPARE(held(*provider, "a")->customerName, std::optional<QString>("Budi"));
        QCOMPARE(table(*provider, "A1")->status, "occupied");
        QCOMPARE(table(*provider, "C3")->status, "available");
        QCOMPARE(tableStates(), statesBefore);
        QCOMPARE(salesRows(), QStringList { "a:A1:unpaid:-" });
        QCOMPARE(cloud().requestCount("POST", "/tables/A1/claim"), 1); // the source is claimed back
    }

    void moveStands()
    {
        seedFloor({ 1 }, {});
        m_cloud->signIn("tok");
        // The pattern covers both the release of A1 and the claim of C3.
        cloud().setAnswer("POST", "/tables/*", Answer::json(200, "{}"));
        auto provider = makeProvider();

        QVERIFY(QCoro::waitFor(provider->moveTable("A1", "C3")));
        QCOMPARE(held(*provider, "a")->tableId, std::optional<QString>("C3"));
        // The old table is noted behind the name. A1 becomes free and C3 takes over the same order
        // id.
        QCOMPARE(held(*provider, "a")->customerName, std::optional<QString>("Budi [Pindah dari A1]"));
        QCOMPARE(table(*provider, "C3")->activeOrderId, std::optional<QString>("a"));
        QCOMPARE(tableStates(), QStringList({ "A1:available:-", "B2:occupied:b", "C3:occupied:a" }));
        QCOMPARE(salesRows(), QStringList { "a:C3:unpaid:-" });
        // Other tills see the order on its new table.
        QTRY_COMPARE(cloud().requestCount("POST", "/orders/sync"), 1);
        const OrderedJson claim
            = OrderedJson::parse(cloud().requests("POST", "/tables/C3/claim").first().body.toStdString());
        // The claim names the moved order, which keeps its id, and does not ask to join an order
        // already on the table.
        QVERIFY(claim["order_id"] == "a");
        QVERIFY(claim["allow_join"] == false);
        QVERIFY(provider->guardedTables().isEmpty());
    }

    // --- merge ---------------------------------------------------------------------

    void mergeJoinsBothOrders()
    {
        // Two lines on A1 and three on B2 must give five on the order that remains.
        seedFloor({ 1, 1 }, { 1, 1, 1 });
        m_cloud->signIn("tok");
        cloud().setAnswer("POST", "*", Answer::json(200, "{}"));
        auto provider = makeProvider();

        QCoro::waitFor(provider->mergeTables("A1", "B2"));
        QCOMPARE(provider->holdOrders().size(), 1);
        // The target's order survives. Its own lines keep places 0 to 2 and the source's lines
        // follow at 3 and 4.
        const Order &merged = provider->holdOrders().first();
        QCOMPARE(merged.id, "b");
        QCOMPARE(merged.items.size(), 5);
        QCOMPARE(merged.items[0].product.id, "b-p0");
        QCOMPARE(merged.items[3].product.id, "a-p0");
        // Lines that were moved carry a note about their origin. The order "b" had no customer, so
        // its name below is the bare note without a leading space.
        QCOMPARE(merged.items[4].notes, std::optional<QString>("[Gabungan dari A1]"));
        QCOMPARE(merged.customerName, std::optional<QString>("[Gabung dengan A1]"));
        QCOMPARE(table(*provider, "A1")->status, "available");
        QCOMPARE(table(*provider, "B2")->status, "occupied");

        // The source's sale is settled as void, so its upload closes the
        // unpaid bill the cloud may hold already.
        QCOMPARE(salesRows(), QStringList({ "a:A1:voided:Digabung ke B2", "b:B2:unpaid:-" }));
        sql::Statement upload = db().prepare("SELECT sync_status FROM transactions WHERE id = 'a'");
        QCOMPARE(upload.step(), sql::Step::Row);
        QCOMPARE(upload.text(0), QStringLiteral("pending"));
        // The stored sale must hold the same five lines as the order in memory.
        const std::optional<Transaction> stored = m_parts->sales.getById("b").value();
        QCOMPARE(stored->items.size(), 5);
        QCOMPARE(tableStates(), QStringList({ "A1:available:-", "B2:occupied:b", "C3:available:-" }));
        QCOMPARE(cloud().requestCount("POST", "/tables/A1/release"), 1);
        // B2 was already occupied by the order that stays, so no new claim is made for it.
        QCOMPARE(cloud().requestCount("POST", "/tables/B2/claim"), 0);
    }

    void mergeIntoEmptyTableRepoints()
    {
        // Nobody is signed in here and the merge still goes through, while moveTable refuses
        // without a token.
        seedFloor({ 1 }, {});
        auto provider = makeProvider();
        QCoro::waitFor(provider->mergeTables("A1", "C3"));
        // With no order on the target there is nothing to combine: "a" keeps its id and changes
        // table, and its sale stays unpaid instead of being voided.
        QCOMPARE(held(*provider, "a")->tableId, std::optional<QString>("C3"));
        QCOMPARE(held(*provider, "a")->customerName, std::optional<QString>("Budi [Digabung dari A1]"));
        QCOMPARE(salesRows(), QStringList { "a:C3:unpaid:-" });
        QCOMPARE(tableStates(), QStringList({ "A1:available:-", "B2:occupied:b", "C3:occupied:a" }));
    }

    // --- split ---------------------------------------------------------------------

    void splitMovesQuantities_data()
    {
        QTest::addColumn<double>("requested");
        QTest::addColumn<double>("left");
        QTest::newRow("2 of 3") << 2.0 << 1.0;
        QTest::newRow("all of it") << 3.0 << 0.0;
        // The request is capped at what the line has: 5 of 3 moves 3.
        QTest::newRow("more than there is") << 5.0 << 0.0;
        // 3 - 2.9995 leaves 0.0005, which is below 0.001 and counts as nothing, so the whole 3
        // moves.
        QTest::newRow("leaves less than 0.001") << 2.9995 << 0.0;
    }
    void splitMovesQuantities()
    {
        QFETCH(double, requested);
        QFETCH(double, left);
        // The second line is not part of the split, so the source order remains in every row, also
        // when its first line is used up.
        seedFloor({ 3, 1 }, {});
        m_cloud->signIn("tok");
        cloud().setAnswer("POST", "/tables/*", Answer::json(200, "{}"));
        auto provider = makeProvider();
        // The source was sent to the kitchen: its lines are in the journal.
        Order sent = *held(*provider, "a");
        // unpaidSale sets no category, so one is filled in before the lines go to the journal.
        for (OrderItem &item : sent.items)
            item.product.categoryName = QStringLiteral("Minuman");
        QVERIFY(m_parts->journal.saveInitialOrder(sent));
        // Copied before the split, because the id and full quantity are needed after the provider
        // has changed the line.
        const OrderItem line = held(*provider, "a")->items[0];

        const bool split = QCoro::waitFor(
            provider->splitTable("Citra", "A1", { { line.id, requested } }, QString("C3"), QString("C3")));
        QVERIFY(split);
        const Order &source = *held(*provider, "a");
        // The order made by the split is added at the end of the held orders.
        const Order &created = provider->holdOrders().constLast();
        QCOMPARE(created.tableId, std::optional<QString>("C3"));
        QCOMPARE(created.customerName, std::optional<QString>("[Pisah dari A1]"));
        QCOMPARE(created.items.size(), 1);
        // The moved part gets an id of its own, even when the entire line moves.
        QVERIFY(created.items[0].id != line.id);
        // When something is left, the new line has the requested amount. Otherwise it has the full
        // 3, so requests for 5 and for 2.9995 both give 3.
        QCOMPARE(created.items[0].quantity, left > 0 ? requested : line.quantity);
        QCOMPARE(created.items[0].notes, std::optional<QString>("[Pisah dari A1]"));
        QCOMPARE(source.customerName, std::optional<QString>("Budi [Sebagian dipindah ke C3]"));
        // A partly moved line stays beside the untouched one, which makes two lines. A fully moved
        // line is removed, which leaves one.
        QCOMPARE(source.items.size(), left > 0 ? 2 : 1);
        if (left > 0) {
            QCOMPARE(source.items[0].id, line.id);
            QCOMPARE(source.items[0].quantity, left);
        }
        // The new order was journaled and stored; the source row holds what is left.
        sql::Statement journal = db().prepare("SELECT COUNT(*) FROM order_items WHERE orderId = ?");
        journal.bindAll(created.id);
        QCOMPARE(journal.step(), sql::Step::Row);
        QCOMPARE(journal.integer(0), 1);
        QCOMPARE(m_parts->sales.getById(created.id).value()->items.size(), 1);
        QCOMPARE(m_parts->sales.getById("a").value()->items.size(), source.items.size());
        QCOMPARE(table(*provider, "C3")->activeOrderId, std::optional<QString>(created.id));
        QVERIFY(provider->guardedTables().isEmpty());
    }

    void splitOfEverythingFreesSource()
    {
        seedFloor({ 3 }, {});
        m_cloud->signIn("tok");
        cloud().setAnswer("POST", "/tables/*", Answer::json(200, "{}"));
        auto provider = makeProvider();
        const QString lineId = held(*provider, "a")->items[0].id;

        // The same line is named twice, 3 and then 1. The first entry uses up all three pieces, so
        // the second finds nothing and must not create more than there was.
        QVERIFY(QCoro::waitFor(provider->splitTable("Citra", "A1", { { lineId, 3 }, { lineId, 1 } }, "C3", "C3")));
        QVERIFY(!held(*provider, "a"));
        QCOMPARE(table(*provider, "A1")->status, "available");
        // A source emptied by a split has its sale row removed, whereas a merge keeps the row and
        // voids it.
        QVERIFY(!m_parts->sales.getById("a").value());
        QCOMPARE(tableStates().first(), "A1:available:-");
        QCOMPARE(cloud().requestCount("POST", "/tables/A1/release"), 1);
    }

    void splitRefusedChangesNothing()
    {
        seedFloor({ 3, 1 }, {});
        m_cloud->signIn("tok");
        // The cloud refuses the target table.
        cloud().setAnswer("POST", "/tables/C3/claim", Answer::json(409, "{}"));
        auto provider = makeProvider();
        const QList<Order> heldBefore = provider->holdOrders();
        const QList<RestaurantTable> tablesBefore = provider->tables();
        const QStringList salesBefore = salesRows();
        const QString lineId = heldBefore.first().items[0].id;

        QVERIFY(!QCoro::waitFor(provider->splitTable("Citra", "A1", { { lineId, 2 } }, "C3", "C3")));
        // Zero pieces of a real line and one of an unknown line give nothing to move, and the
        // split reports failure.
        QVERIFY(!QCoro::waitFor(provider->splitTable("Citra", "A1", { { lineId, 0 }, { "nope", 1 } }, "C3", "C3")));
        QCOMPARE(provider->holdOrders(), heldBefore);
        // The target must not remain occupied, nor the source changed, after a refused claim.
        QCOMPARE(provider->tables(), tablesBefore);
        QCOMPARE(salesRows(), salesBefore);
        QVERIFY(provider->guardedTables().isEmpty());
    }

    // --- join, clear, free ------------------------------------------------------------

    void joinOpensEmptySubOrder()
    {
        seedFloor({ 1 }, {});
        auto provider = makeProvider();
        const Order sub = *QCoro::waitFor(joined(provider.get(), "Dewi", "a", "A1"));
        QCOMPARE(sub.customerName, std::optional<QString>("[Bergabung dari Dewi]"));
        QCOMPARE(sub.parentOrderId, std::optional<QString>("a"));
        // The held order says "hold" in memory, while its sale row below says "unpaid".
        QCOMPARE(sub.status, "hold");
        QVERIFY(held(*provider, sub.id));
        // The sub-order is stored although it has no lines yet. Its total is 0 and it sits on the
        // same table as its parent.
        const std::optional<Transaction> stored = m_parts->sales.getById(sub.id).value();
        QVERIFY(stored);
        QCOMPARE(stored->status, "unpaid");
        QCOMPARE(stored->grandTotal, 0.0);
        QCOMPARE(stored->tableId, std::optional<QString>("A1"));
    }

    void clearVoidsUnpaidSales()
    {
        seedFloor({ 1 }, { 1 });
        // A second unpaid sale on A1, stored before the provider loads. Clearing must take both
        // orders of the table and leave "b" on B2 alone.
        QVERIFY(m_parts->sales.upsert(unpaidSale("a2", "A1", "A1", { 2 })));
        m_cloud->signIn("tok");
        cloud().setAnswer("POST", "*", Answer::json(200, "{}"));
        auto provider = makeProvider();

        QCoro::waitFor(provider->clearTableWithPersist("A1", "Eko"));
        QVERIFY(!held(*provider, "a"));
        QVERIFY(!held(*provider, "a2"));
        QVERIFY(held(*provider, "b"));
        QCOMPARE(table(*provider, "A1")->status, "available");
        QCOMPARE(salesRows(),
            QStringList({ "a:A1:voided:Meja dikosongkan", "a2:A1:voided:Meja dikosongkan", "b:B2:unpaid:-" }));
        // The second argument of clearTableWithPersist is recorded as the person who approved the
        // void.
        QCOMPARE(m_parts->sales.getById("a").value()->voidApprovedBy, std::optional<QString>("Eko"));
        QCOMPARE(tableStates().first(), "A1:available:-");
        const OrderedJson release
            = OrderedJson::parse(cloud().requests("POST", "/tables/A1/release").first().body.toStdString());
        // The release also tells the cloud to complete the table's orders, which matches the local
        // voiding.
        QVERIFY(release["complete_orders"] == true);
        QVERIFY(provider->guardedTables().isEmpty());
    }

    void convertToFreeTable_data()
    {
        QTest::addColumn<std::optional<QString>>("label");
        QTest::addColumn<QString>("name");
        QTest::newRow("with label") << std::optional<QString>("A1") << "Budi Dipindah dari meja [A1]";
        // An empty label drops the brackets and the space before them too.
        QTest::newRow("empty label") << std::optional<QString>("") << "Budi Dipindah dari meja";
    }
    void convertToFreeTable()
    {
        QFETCH(std::optional<QString>, label);
        QFETCH(QString, name);
        seedFloor({ 1 }, {});
        auto provider = makeProvider();
        // The result is the number of orders converted: one for A1, and none for the empty C3 at
        // the end.
        QCOMPARE(QCoro::waitFor(provider->convertTableToFreeTable("A1", label)), 1);
        const Order &order = *held(*provider, "a");
        QCOMPARE(order.orderType, "free_table");
        QVERIFY(!order.tableId);
        QCOMPARE(order.customerName, std::optional<QString>(name));
        // The sale stays unpaid and loses its table id, which reads as "-".
        QCOMPARE(salesRows().first(), "a:-:unpaid:-");
        QCOMPARE(table(*provider, "A1")->status, "available");
        QCOMPARE(QCoro::waitFor(provider->convertTableToFreeTable("C3", std::nullopt)), 0);
    }

    // --- faults of the table operations -------------------------------------------------

    void splitStoresItsOwnRemainderWhenASyncEventComesMeanwhile()
    {
        seedFloor({ 3, 1 }, {});
        m_cloud->signIn("tok");
        cloud().setAnswer("POST", "/tables/*", Answer::json(200, "{}"));
        // Holding back this answer stops the split at the point where it waits for the order
        // number, and the failure it finally gets must not stop the split.
        cloud().setAnswer("POST", "/transaction-sequences/generate", Answer::heldBack(500, "{}"));
        auto provider = makeProvider();
        const QString lineId = held(*provider, "a")->items[0].id;

        // The task runs up to its first wait without being waited for, so the test can act in the
        // middle of the split.
        QCoro::Task<bool> split = provider->splitTable("Citra", "A1", { { lineId, 3 } }, "C3", "C3");
        QTRY_COMPARE(cloud().heldAnswerCount(), 1);
        // Another till's change arrives while the order number is awaited.
        QVERIFY(db().execScript("UPDATE restaurant_tables SET capacity = 9 WHERE id = 'B2';"));
        // Noted while the split is suspended, since the guards are gone again by the time of the
        // checks.
        const bool guardedMeanwhile
            = provider->guardedTables().contains("A1") && provider->guardedTables().contains("C3");
        // The stored sale still has both lines at this moment. Reading it back now must not make
        // the split store the moved line in the source again.
        provider->onSyncEvent();
        // The cloud's table states meanwhile still show the target free (the
        // claim is not made yet): both tables of the split are left alone.
        cloud().setAnswer("GET", "/tables/states",
            Answer::json(200,
                R"({"table_states":[{"table_id":"C3","status":"available"},)"
                R"({"table_id":"A1","status":"available"},{"table_id":"B2","status":"available"}]})"));
        // The cloud sends three states, but A1 and C3 are guarded, so B2 is the one that is
        // applied.
        QCOMPARE(QCoro::waitFor(m_cloud->api().incrementalPullTableStates()), 1);
        cloud().releaseHeldAnswers();
        QVERIFY(QCoro::waitFor(std::move(split)));

        // Of two lines one moved away completely, so one is left both in memory and in the stored
        // sale.
        QCOMPARE(held(*provider, "a")->items.size(), 1);
        QCOMPARE(m_parts->sales.getById("a").value()->items.size(), 1);
        QVERIFY(guardedMeanwhile);
        QVERIFY(provider->guardedTables().isEmpty());
        QCOMPARE(table(*provider, "C3")->status, "occupied");
        QVERIFY(table(*provider, "C3")->activeOrderId.has_value());
        // Memory and database must name the same new order on C3, not the free state the cloud
        // reported meanwhile.
        QCOMPARE(tableStates().last(), "C3:occupied:" + *table(*provider, "C3")->activeOrderId);
    }

    void splitOffOrderStartsAtItsLinesBatch_data()
    {
        QTest::addColumn<bool>("tableSplit");
        QTest::newRow("split table") << true;
        QTest::newRow("split payment") << false;
    }
    void splitOffOrderStartsAtItsLinesBatch()
    {
        QFETCH(bool, tableSplit);
        Transaction sale = unpaidSale("a", "A1", "A1", { 1, 1 }, "Budi");
        // The second line belongs to a later batch than the first. The tables are seeded by hand
        // below because seedFloor would store its own sale without this change.
        sale.items[1].batchNumber = 2;
        QVERIFY(db().execScript("INSERT INTO restaurant_tables (id, name) VALUES ('A1', 'A1'), ('C3', 'C3');"
                                "INSERT INTO table_states (table_id, status, active_order_id) VALUES "
                                "('A1', 'occupied', 'a'), ('C3', 'available', NULL);"));
        QVERIFY(m_parts->sales.upsert(sale));
        m_cloud->signIn("tok");
        cloud().setAnswer("POST", "*", Answer::json(200, "{}"));
        auto provider = makeProvider();
        const OrderItem late = held(*provider, "a")->items[1];
        QCOMPARE(late.batchNumber, 2);

        int batch = 0;
        if (tableSplit) {
            QVERIFY(QCoro::waitFor(provider->splitTable("Citra", "A1", { { late.id, 1 } }, "C3", "C3")));
            batch = provider->holdOrders().constLast().currentBatch;
        } else {
            // Splitting a payment takes the line itself and returns the new order, without a
            // target table.
            const std::optional<Order> part = QCoro::waitFor(provider->createSplitOrder(
                "Citra", std::nullopt, std::nullopt, { late }, "dine_in", false, std::nullopt, std::nullopt));
            QVERIFY(part);
            batch = part->currentBatch;
        }
        // A new order that holds a line of batch 2 must start there and not at batch 1.
        QCOMPARE(batch, 2);
    }

    void vanishedSourceIsCompletedInTheCloud_data()
    {
        QTest::addColumn<bool>("merge");
        QTest::newRow("merge") << true;
        QTest::newRow("split of everything") << false;
    }
    void vanishedSourceIsCompletedInTheCloud()
    {
        QFETCH(bool, merge);
        seedFloor({ 1 }, { 1 });
        m_cloud->signIn("tok");
        // Completing "a" fails while the other posts succeed, so the operation has to finish and
        // still remember the completion.
        cloud().setAnswer("POST", "/orders/a/complete", Answer::json(500, "{}"));
        cloud().setAnswer("POST", "*", Answer::json(200, "{}"));
        auto provider = makeProvider();
        if (merge) {
            QCoro::waitFor(provider->mergeTables("A1", "B2"));
        } else {
            // The single line of "a" moves completely, so the order vanishes just as it does in a
            // merge.
            const QString lineId = held(*provider, "a")->items[0].id;
            QVERIFY(QCoro::waitFor(provider->splitTable("Citra", "A1", { { lineId, 1 } }, "C3", "C3")));
        }
        QTRY_COMPARE(cloud().requestCount("POST", "/orders/a/complete"), 1);
        // Refused for now: the record stays for the pull cycle's retry.
        sql::Statement pending = db().prepare("SELECT COUNT(*) FROM pending_order_completions WHERE id = 'a'");
        QCOMPARE(pending.step(), sql::Step::Row);
        // The failed request did not remove the record.
        QCOMPARE(pending.integer(0), 1);
        // The order that took the lines is mirrored to the other tills.
        QTRY_VERIFY(cloud().requestCount("POST", "/orders/sync") >= 1);
    }

    void tableWithASecondOrderStaysOccupied_data()
    {
        QTest::addColumn<bool>("merge");
        QTest::newRow("merge") << true;
        QTest::newRow("split of everything") << false;
    }
    void tableWithASecondOrderStaysOccupied()
    {
        QFETCH(bool, merge);
        seedFloor({ 1 }, { 1 });
        // A sub-order another cashier joined to A1.
        QVERIFY(m_parts->sales.upsert(unpaidSale("a2", "A1", "A1", { 1 })));
        m_cloud->signIn("tok");
        cloud().setAnswer("POST", "*", Answer::json(200, "{}"));
        auto provider = makeProvider();
        // Two orders sit on A1, and the operation takes the one held first. The test reads which
        // one that is instead of assuming it, and copies it because the list changes.
        const Order first = provider->holdOrders().first();
        QVERIFY(first.tableId == std::optional<QString>("A1"));
        if (merge) {
            QCoro::waitFor(provider->mergeTables("A1", "B2"));
        } else {
            QVERIFY(QCoro::waitFor(
                provider->splitTable("Citra", "A1", { { first.items[0].id, first.items[0].quantity } }, "C3", "C3")));
        }
        // Whichever order was not taken must stay and become the active one: if "a" went, A1 now
        // points to "a2".
        const QString left = first.id == "a" ? "a2" : "a";
        QVERIFY(held(*provider, left));
        QCOMPARE(table(*provider, "A1")->status, "occupied");
        QCOMPARE(table(*provider, "A1")->activeOrderId, std::optional<QString>(left));
        QCOMPARE(tableStates().first(), "A1:occupied:" + left);
        // Releasing A1 in the cloud would offer a table that still has an open order.
        QCOMPARE(cloud().requestCount("POST", "/tables/A1/release"), 0);
    }

    void moveUndoneAfterARecallLeavesTheOrderOpenOnTheSource()
    {
        seedFloor({ 1 }, {});
        m_cloud->signIn("tok");
        cloud().setAnswer("POST", "/tables/A1/release", Answer::json(200, "{}"));
        cloud().setAnswer("POST", "/tables/A1/claim", Answer::json(200, "{}"));
        // The refusal is prepared but held back, so the move stays suspended after the order has
        // already gone to C3 in memory.
        cloud().setAnswer("POST", "/tables/C3/claim", Answer::heldBack(409, R"({"message":"Dipakai"})"));
        auto provider = makeProvider();

        QCoro::Task<bool> move = provider->moveTable("A1", "C3");
        QTRY_COMPARE(cloud().heldAnswerCount(), 1);
        // The cashier recalls the moved order while the claim is pending.
        provider->recallOrderDirect(*held(*provider, "a"));
        Product tea;
        tea.id = QStringLiteral("p9");
        tea.name = QStringLiteral("Es Teh");
        tea.price = 5000;
        // Added to the recalled order while the move is still undecided.
        provider->addItem(tea);
        cloud().releaseHeldAnswers();
        QVERIFY(!QCoro::waitFor(std::move(move)));

        // The undo must not put the order back among the held ones, since it is open as the
        // current order and would then exist twice.
        QVERIFY(!held(*provider, "a"));
        QCOMPARE(provider->currentOrder()->id, "a");
        QCOMPARE(provider->currentOrder()->tableId, std::optional<QString>("A1"));
        QCOMPARE(provider->currentOrder()->customerName, std::optional<QString>("Budi"));
        // The seeded line and the added tea. The undo resets table and name but keeps what the
        // cashier entered in between, so it cannot simply restore an earlier copy.
        QCOMPARE(provider->currentOrder()->items.size(), 2);
        QCOMPARE(table(*provider, "A1")->status, "occupied");
        QCOMPARE(table(*provider, "C3")->status, "available");
    }

    void mergedLinesKeepTheirJournalRows()
    {
        seedFloor({ 1, 1 }, { 1 });
        m_cloud->signIn("tok");
        cloud().setAnswer("POST", "*", Answer::json(200, "{}"));
        auto provider = makeProvider();
        for (const QString id : { "a", "b" }) {
            Order sent = *held(*provider, id);
            for (OrderItem &item : sent.items)
                item.product.categoryName = QStringLiteral("Minuman");
            // Both orders get journal rows, two for "a" and one for "b", so the merge has rows to
            // carry over.
            QVERIFY(m_parts->journal.saveInitialOrder(sent));
        }
        QCoro::waitFor(provider->mergeTables("A1", "B2"));
        const auto count = [this](const char *orderId) {
            sql::Statement rows = db().prepare("SELECT COUNT(*) FROM order_items WHERE orderId = ?");
            rows.bindAll(QString::fromLatin1(orderId));
            // -1 marks a query without a row, so that a failure is not mistaken for a count of 0.
            return rows.step() == sql::Step::Row ? rows.integer(0) : -1;
        };
        // One row of its own and two from "a". None stay behind under the old order, so no line is
        // journaled twice.
        QCOMPARE(count("b"), 3);
        QCOMPARE(count("a"), 0);
    }

    void mirroredRowsOfOtherTillsAreFoundByTableName_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("row");
        // Expected rows read "m:table id:table name:type:status", followed by the sync status
        // unless the sale is voided. Clearing leaves the table name in place.
        QTest::newRow("clear") << "clear"
                               << "m:-:A1:dine_in:voided";
        // The row gains the id of the new table, which it did not have before, and stays "synced":
        // another till's sale is not queued for upload from here.
        QTest::newRow("move") << "move"
                              << "m:C3:C3:dine_in:unpaid:synced";
        // A free table order has neither table id nor name left.
        QTest::newRow("convert") << "convert"
                                 << "m:-:-:free_table:unpaid:synced";
    }
    void mirroredRowsOfOtherTillsAreFoundByTableName()
    {
        QFETCH(QString, operation);
        QFETCH(QString, row);
        seedFloor({ 1 }, {});
        // Written by the live-order pull: another till's order, no table id.
        Transaction mirrored = unpaidSale("m", std::nullopt, "A1", { 1 });
        // Marks the sale as made on another till. Having no table id, it can be matched to A1 by
        // its name alone.
        mirrored.deviceId = QStringLiteral("till-2");
        QVERIFY(m_parts->sales.upsert(mirrored));
        // Set directly after the upsert, so that the row starts out as synced whatever the upsert
        // stored.
        QVERIFY(db().execScript("UPDATE transactions SET sync_status = 'synced' WHERE id = 'm';"));
        m_cloud->signIn("tok");
        cloud().setAnswer("POST", "*", Answer::json(200, "{}"));
        auto provider = makeProvider();

        if (operation == QLatin1String("clear"))
            QCoro::waitFor(provider->clearTableWithPersist("A1", "Eko"));
        else if (operation == QLatin1String("move"))
            QVERIFY(QCoro::waitFor(provider->moveTable("A1", "C3")));
        else
            QVERIFY(QCoro::waitFor(provider->convertTableToFreeTable("A1", std::nullopt)) >= 1);

        sql::Statement read = db().prepare("SELECT IFNULL(tableId, '-'), IFNULL(tableName, '-'), orderType, status, "
                                           "sync_status FROM transactions WHERE id = 'm'");
        QCOMPARE(read.step(), sql::Step::Row);
        QString stored = "m:" + read.text(0) + ':' + read.text(1) + ':' + read.text(2) + ':' + read.text(3);
        // The expected text for a voided row has no sync status, so it is compared for the other
        // two operations alone.
        if (read.text(3) != QLatin1String("voided"))
            stored += ':' + read.text(4);
        QCOMPARE(stored, row);
    }
};

// The class uses Q_OBJECT inside a source file, so the moc output has to be included below, after
// the full class definition.
QIV_TEST_CLASS(TestOrderProviderTables)
#include "tst_order_provider_tables.moc"
