#include "orders/digital_receipt.h"
#include "orders/held_order_printing.h"
#include "orders/held_order_void.h"
#include "orders/order_voids.h"
#include "orders/saved_orders_loader.h"
#include "printing/multi_printer_manager.h"
#include "printing/print_queue.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/fake_lan_printer.h"
#include "support/held_order_seed.h"
#include "support/sale_completion_rig.h"
#include "support/test_registry.h"
#include "utils/clock.h"
#include "utils/currency_formatter.h"

#include <QTest>

#include <memory>

using Answer = StandInCloud::Answer;
using namespace HeldOrderSeed;

namespace {

// Noon on a fixed day. Sale times are offsets from it, so -600 seconds means 11:50 and the table
// rows' 11:00 lies an hour back.
const QDateTime kActionsNow(QDate(2026, 5, 6), QTime(12, 0));

} // namespace

// What can be done with a held order behind the saved-orders screen: void
// it at once or ask the owner, print its bill, send lines again to the
// stations, and word its chat receipt.
class TestHeldOrderActions : public QObject
{
    Q_OBJECT

    std::unique_ptr<SaleCompletionRig> m_rig;

    // This reference and the one below point into the rig, so they hold only between init() and
    // cleanup().
    LocalDatabase &database() { return m_rig->database(); }
    StandInCloud &cloud() { return m_rig->standIn(); }

    // Bundles borrowed pointers to the rig's parts. Nothing is owned here, so a HeldOrderVoid
    // built from the bundle must be finished before cleanup() destroys the rig.
    HeldOrderVoid::Collaborators voids()
    {
        HeldOrderVoid::Collaborators with;
        with.orders = &m_rig->orders();
        with.database = &database();
        with.activeOrders = &m_rig->cloud().stores().activeOrders;
        with.sales = &m_rig->parts().sales;
        with.stock = &m_rig->parts().stock;
        with.cloud = &m_rig->cloud().api();
        with.sync = &m_rig->parts().sync;
        return with;
    }

    Order heldOrder(const QString &id)
    {
        SavedOrdersLoader loader(database());
        const Result<SavedOrdersLoader::Snapshot> loaded
            = loader.load(std::nullopt, SavedOrdersLoader::Defaults::of(m_rig->orders()));
        // A failed load falls through to the same placeholder as an unknown id, so a test stops at
        // its own check and not on a bad access.
        if (loaded) {
            for (const Order &order : loaded.value().orders) {
                if (order.id == id)
                    return order;
            }
        }
        return Order(QStringLiteral("<none>"), {}, {}, {});
    }

    // Nasi x2 and Es Teh x1 on table t1, held as sale "v1" and sent from
    // this till (both lines journalled).
    Order tableSale()
    {
        // The table is written as occupied by v1 before that sale exists. Both tables matter:
        // restaurant_tables defines the table, table_states holds who sits there and is checked
        // again after a void.
        if (!database().database()->execScript(
                "INSERT INTO restaurant_tables (id, name, capacity, isActive) VALUES ('t1', 'Meja 1', 4, 1);"
                "INSERT INTO table_states (table_id, table_name, status, active_order_id, occupied_since) VALUES "
                "('t1', 'Meja 1', 'occupied', 'v1', '2026-05-06T11:00:00');"))
            return Order(QStringLiteral("<none>"), {}, {}, {});
        // The chain stops at the first write that fails and returns the placeholder. The sale is
        // dated 11:50, and each line id is the sale id plus the product id, which is why the
        // journal calls name v1-nasi and v1-teh.
        if (!seat(QStringLiteral("v1"), -600,
                { line(QStringLiteral("nasi"), "Nasi Goreng", 2, 10000, 1),
                    line(QStringLiteral("teh"), "Es Teh", 1, 5000, 1) })
            || !journal(database(), QStringLiteral("v1"), QStringLiteral("v1-nasi"), QStringLiteral("nasi"), 1)
            || !journal(database(), QStringLiteral("v1"), QStringLiteral("v1-teh"), QStringLiteral("teh"), 1))
            return Order(QStringLiteral("<none>"), {}, {}, {});
        // The rows went in by SQL, behind the back of the order state. Both loads are awaited so
        // that tables() and holdOrders() know t1 and v1 before a void tries to change them.
        QCoro::waitFor(m_rig->orders().loadTablesFromDb());
        QCoro::waitFor(m_rig->orders().loadHoldOrdersFromDb());
        return heldOrder(QStringLiteral("v1"));
    }

    // A held sale on table t1, `ageSecs` seconds old.
    bool seat(const QString &id, int ageSecs, QList<TransactionItem> lines)
    {
        // The offset is added to the fixed time as it stands, so an earlier sale takes a negative
        // number: -600 gives 11:50 and -300 gives 11:55.
        Transaction row = sale(id, kActionsNow.addSecs(ageSecs), std::move(lines));
        row.orderType = QStringLiteral("dine_in");
        row.tableId = QStringLiteral("t1");
        row.tableName = QStringLiteral("Meja 1");
        return store(database(), row);
    }

    // Looks the table up in the list held in memory, not in table_states. It returns null when t1
    // is not loaded, so callers verify the pointer before reading through it.
    const RestaurantTable *tableOne()
    {
        for (const RestaurantTable &table : m_rig->orders().tables()) {
            if (table.id == QLatin1String("t1"))
                return &table;
        }
        return nullptr;
    }

    // Saves a LAN printer on the loopback address, with the id also used as its name, and returns
    // whether the save succeeded. The port decides which fake printer answers, and several
    // stations may share one.
    bool addStation(const QString &id, const QString &role, quint16 port)
    {
        PrinterConfig config;
        config.id = id;
        config.name = id;
        config.type = QStringLiteral("lan");
        config.ipAddress = QStringLiteral("127.0.0.1");
        config.port = port;
        config.role = role;
        // Each station gets this drinks category whatever its role. The reprint test relies on it:
        // a food line must still reach the bar printer.
        config.kategoriProduk = { QStringLiteral("Minuman") };
        // With reconnecting off, a station's connection changes through the calls a test makes and
        // not through retries in the background.
        config.autoReconnect = false;
        return QCoro::waitFor(m_rig->parts().printers.savePrinter(config)).isOk();
    }

    // Reads the stored queue in rowid order, which is the order of insertion, so tests can compare
    // jobs by position. Each payload is parsed back into an Order to check what would be printed,
    // not just that a row exists.
    QList<std::pair<QString, Order>> queuedJobs()
    {
        sql::Statement rows
            = database().database()->prepare("SELECT printerId, type, payload FROM print_queue ORDER BY rowid");
        QList<std::pair<QString, Order>> jobs;
        while (rows.step() == sql::Step::Row) {
            // Other job types are skipped, so the size of the result counts order_add jobs alone.
            if (rows.text(1) != QLatin1String("order_add"))
                continue;
            jobs.append({ rows.text(0), PrintQueue::orderFromPayload(OrderedJson::parse(rows.text(2).toStdString())) });
        }
        return jobs;
    }

private Q_SLOTS:
    // Qt runs this before each test function and again for each data row, so no sale, table or
    // printer carries over. The clock is fixed before the rig is built, so code that reads the
    // time during construction sees noon too.
    void init()
    {
        Clock::setFixed(kActionsNow);
        m_rig = std::make_unique<SaleCompletionRig>();
        QVERIFY(m_rig->isReady());
        // The wildcard covers a void of whichever sale id a test uses.
        cloud().setAnswer("POST", "/transactions/*/void", Answer::json(200, "{}"));
    }
    // The rig goes first, while the clock is still fixed, so its shutdown does not see the time
    // jump.
    void cleanup()
    {
        m_rig.reset();
        Clock::reset();
    }

    // On an authoriser's PIN: the order leaves the held list, its table is
    // free here and in table_states, the sale is voided with reason and
    // approver, stock comes back, the cloud releases the table and hears of
    // the void, and the voided sale is pushed.
    void voidNowDoesEveryStep()
    {
        const Order order = tableSale();
        // The placeholder from tableSale() has no items, so a failed setup ends here.
        QCOMPARE(order.items.size(), 2);
        QCOMPARE(m_rig->orders().holdOrders().size(), 1);
        // Stock is read before the void and compared as a difference, so the test does not depend
        // on the seeded amount.
        const double rice = m_rig->number("SELECT stock FROM products WHERE id = ?", "nasi");

        const Result<void> voided = QCoro::waitFor(
            HeldOrderVoid(voids()).voidNow(order, QStringLiteral("Batal Pesan"), QStringLiteral("Owner")));
        QVERIFY2(voided, qPrintable(voided.errorMessage()));
        QVERIFY(m_rig->orders().holdOrders().isEmpty());
        QCOMPARE(m_rig->orders().tables().first().status, QStringLiteral("available"));
        QCOMPARE(m_rig->text("SELECT status FROM transactions WHERE id = ?", "v1"), QStringLiteral("voided"));
        QCOMPARE(m_rig->text("SELECT voidReason FROM transactions WHERE id = ?", "v1"), QStringLiteral("Batal Pesan"));
        QCOMPARE(m_rig->text("SELECT voidApprovedBy FROM transactions WHERE id = ?", "v1"), QStringLiteral("Owner"));
        // The nasi line has quantity 2 and was journalled on this till, so exactly 2 come back.
        QCOMPARE(m_rig->number("SELECT stock FROM products WHERE id = ?", "nasi"), rice + 2);
        QCOMPARE(m_rig->text("SELECT status FROM table_states WHERE table_id = ?", "t1"), QStringLiteral("available"));
        // coalesce turns SQL NULL into the word 'null', which tells a cleared column apart from
        // one holding an empty string.
        QCOMPARE(m_rig->text("SELECT coalesce(active_order_id, 'null') FROM table_states WHERE table_id = ?", "t1"),
            QStringLiteral("null"));
        // The count is compared without waiting: the release has to be done by the time voidNow
        // finishes. The void message and the upload further down may arrive later, so those checks
        // poll.
        QCOMPARE(cloud().requestCount("POST", "/tables/t1/release"), 1);
        // Only this order is void: the cloud must not close other orders of the table.
        const QByteArray release = cloud().requests("POST", "/tables/t1/release").first().body;
        QVERIFY2(release.contains("\"complete_orders\":false"), release.constData());
        QTRY_COMPARE(cloud().requestCount("POST", "/transactions/v1/void"), 1);
        const QByteArray told = cloud().requests("POST", "/transactions/v1/void").first().body;
        QVERIFY2(told.contains("Batal Pesan") && told.contains("Owner"), told.constData());
        // More than one upload may be sent, so the test waits for the first and then searches all
        // that came for a voided status. On failure it prints the first 600 bytes of the last one.
        QTRY_VERIFY(cloud().requestCount("POST", "/sync/upload") >= 1);
        const QList<StandInCloud::Request> uploads = cloud().requests("POST", "/sync/upload");
        QVERIFY2(std::any_of(uploads.cbegin(), uploads.cend(),
                     [](const StandInCloud::Request &sent) { return sent.body.contains("\"voided\""); }),
            uploads.last().body.left(600).constData());
        m_rig->settle();
    }

    // A void that cannot be written stops before anything else: the sale
    // stays unpaid (listed again), no stock comes back, the cloud hears nothing.
    void failedVoidWriteStops()
    {
        QVERIFY(store(
            database(), sale(QStringLiteral("w1"), kActionsNow, { line(QStringLiteral("nasi"), "Nasi", 1, 10000) })));
        const Order order = heldOrder(QStringLiteral("w1"));
        const double rice = m_rig->number("SELECT stock FROM products WHERE id = ?", "nasi");
        // Armed only after the order and the stock were read, so the failure lands on the void's
        // own first statement and not on the setup.
        database().database()->failStatementAt(0);
        const Result<void> voided
            = QCoro::waitFor(HeldOrderVoid(voids()).voidNow(order, QStringLiteral("x"), QStringLiteral("Owner")));
        // Disarmed before the checks, because they run SQL on the same database.
        database().database()->failStatementAt(-1);
        QVERIFY(!voided);
        QCOMPARE(m_rig->text("SELECT status FROM transactions WHERE id = ?", "w1"), QStringLiteral("unpaid"));
        QCOMPARE(m_rig->number("SELECT stock FROM products WHERE id = ?", "nasi"), rice);
        // Finding w1 through the loader again shows it is still listed as held, beyond its status
        // text being unchanged.
        QCOMPARE(heldOrder(QStringLiteral("w1")).id, QStringLiteral("w1"));
        // A void that goes through afterwards reaches the cloud; one told
        // about w1 earlier would have arrived before it.
        QVERIFY(store(
            database(), sale(QStringLiteral("w2"), kActionsNow, { line(QStringLiteral("nasi"), "Nasi", 1, 10000) })));
        QVERIFY(QCoro::waitFor(HeldOrderVoid(voids()).voidNow(
            heldOrder(QStringLiteral("w2")), QStringLiteral("x"), QStringLiteral("Owner"))));
        QTRY_COMPARE(cloud().requestCount("POST", "/transactions/w2/void"), 1);
        QCOMPARE(cloud().requestCount("POST", "/transactions/w1/void"), 0);
        m_rig->settle();
    }

    // The sale must be written void before anything else moves: a write
    // that fails, or a sale a history pull settled as paid meanwhile, leaves
    // the order held on its table (here and in table_states), the stock as
    // it is, and the cloud unasked.
    void refusedVoidOnATableChangesNothing_data()
    {
        // Picks the cause of the refusal: false makes the database write fail, true marks the sale
        // as completed first. The expected state is the same for both except for the sale's own
        // status.
        QTest::addColumn<bool>("paidMeanwhile");
        QTest::newRow("write fails") << false;
        QTest::newRow("sale paid meanwhile") << true;
    }
    void refusedVoidOnATableChangesNothing()
    {
        QFETCH(bool, paidMeanwhile);
        const Order order = tableSale();
        QCOMPARE(order.items.size(), 2);
        const double rice = m_rig->number("SELECT stock FROM products WHERE id = ?", "nasi");
        // The order was read before this update and still looks unpaid. The void is thus handed a
        // stale copy and has to find out from the database that the sale was paid.
        if (paidMeanwhile)
            QVERIFY(database().database()->execScript("UPDATE transactions SET status = 'completed'"));
        else
            database().database()->failStatementAt(0);
        const Result<void> voided
            = QCoro::waitFor(HeldOrderVoid(voids()).voidNow(order, QStringLiteral("x"), QStringLiteral("Owner")));
        // Done for both rows; when the sale was paid meanwhile nothing was armed and the call
        // changes nothing the test depends on.
        database().database()->failStatementAt(-1);
        QVERIFY(!voided);
        QCOMPARE(m_rig->text("SELECT status FROM transactions WHERE id = ?", "v1"),
            paidMeanwhile ? QStringLiteral("completed") : QStringLiteral("unpaid"));
        QCOMPARE(m_rig->number("SELECT stock FROM products WHERE id = ?", "nasi"), rice);
        // The held list in memory must keep the order as well; removing it before the write was
        // known to succeed would show up here as 0.
        QCOMPARE(m_rig->orders().holdOrders().size(), 1);
        QVERIFY(tableOne());
        QCOMPARE(tableOne()->status, QStringLiteral("occupied"));
        QCOMPARE(tableOne()->activeOrderId.value_or(QString()), QStringLiteral("v1"));
        QCOMPARE(m_rig->text("SELECT status FROM table_states WHERE table_id = ?", "t1"), QStringLiteral("occupied"));
        QCOMPARE(
            m_rig->text("SELECT active_order_id FROM table_states WHERE table_id = ?", "t1"), QStringLiteral("v1"));
        QCOMPARE(cloud().requestCount("POST", "/tables/t1/release"), 0);
        QCOMPARE(cloud().requestCount("POST", "/transactions/v1/void"), 0);
    }

    // A void gives back only the stock this till's journal took: an order
    // mirrored from another till was deducted there.
    void voidOfAMirroredOrderGivesNoStockBack()
    {
        QVERIFY(store(database(),
            sale(QStringLiteral("m1"), kActionsNow, { line(QStringLiteral("nasi"), "Nasi", 3, 10000, 1) })));
        // Marks the sale as mirrored, and no journal entry is written for it. If the void went by
        // the line's quantity alone, rice would rise by 3; it must stay the same.
        QVERIFY(mirror(database(), QStringLiteral("m1"), 0, 0));
        const Order order = heldOrder(QStringLiteral("m1"));
        QCOMPARE(order.items.size(), 1);
        const double rice = m_rig->number("SELECT stock FROM products WHERE id = ?", "nasi");
        const Result<void> voided
            = QCoro::waitFor(HeldOrderVoid(voids()).voidNow(order, QStringLiteral("x"), QStringLiteral("Owner")));
        QVERIFY2(voided, qPrintable(voided.errorMessage()));
        QCOMPARE(m_rig->text("SELECT status FROM transactions WHERE id = ?", "m1"), QStringLiteral("voided"));
        QCOMPARE(m_rig->number("SELECT stock FROM products WHERE id = ?", "nasi"), rice);
        // Stock and cloud are separate matters: the void of a mirrored order is still reported.
        QTRY_COMPARE(cloud().requestCount("POST", "/transactions/m1/void"), 1);
        m_rig->settle();
    }

    // A line a peer added to a held order was deducted on that till: the
    // void here gives back only the lines this till took the stock of.
    void voidGivesBackNoStockForAPeersLine()
    {
        const Order order = tableSale();
        QCOMPARE(order.items.size(), 2);
        // The flag is cleared in the database after the order was loaded, so the void must go by
        // the stored row and not by the order in hand. Both lines have journal entries, yet only
        // nasi comes back (+2) and teh stays as it was.
        QVERIFY(database().database()->execScript("UPDATE order_items SET stockTaken = 0 WHERE id = 'v1-teh'"));
        const double rice = m_rig->number("SELECT stock FROM products WHERE id = ?", "nasi");
        const double tea = m_rig->number("SELECT stock FROM products WHERE id = ?", "teh");
        const Result<void> voided
            = QCoro::waitFor(HeldOrderVoid(voids()).voidNow(order, QStringLiteral("x"), QStringLiteral("Owner")));
        QVERIFY2(voided, qPrintable(voided.errorMessage()));
        QCOMPARE(m_rig->number("SELECT stock FROM products WHERE id = ?", "nasi"), rice + 2);
        QCOMPARE(m_rig->number("SELECT stock FROM products WHERE id = ?", "teh"), tea);
        m_rig->settle();
    }

    // Every void of one order on a table (the held-order void, the selling
    // screen's whole-order void and its last-line void): a second held order
    // on the table keeps it, here and in table_states, and the cloud hears
    // no release; a table left empty is freed and released without
    // completing the cloud's other orders on it.
    void voidsOnATable_data()
    {
        // The columns choose the void path, whether a second held order v2 sits on t1, and whether
        // v2 is open in the cart at that moment.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("shared");
        QTest::addColumn<bool>("otherInCart");
        // Three kinds, each with a shared and a lone table, give six rows; the one added after the
        // loop makes seven.
        for (const char *kind : { "held order", "whole order", "last line" }) {
            QTest::addRow("%s, shared table", kind) << QString::fromLatin1(kind) << true << false;
            QTest::addRow("%s, table alone", kind) << QString::fromLatin1(kind) << false << false;
        }
        // Only the held-order kind can have this row, since the other two kinds need the cart for
        // v1 itself.
        QTest::newRow("held order, the table's other order in the cart") << "held order" << true << true;
    }
    void voidsOnATable()
    {
        QFETCH(QString, kind);
        QFETCH(bool, shared);
        QFETCH(bool, otherInCart);
        QVERIFY(database().database()->execScript(
            "INSERT INTO restaurant_tables (id, name, capacity, isActive) VALUES ('t1', 'Meja 1', 4, 1);"
            "INSERT INTO table_states (table_id, table_name, status, active_order_id, occupied_since) VALUES "
            "('t1', 'Meja 1', 'occupied', 'v1', '2026-05-06T11:00:00');"));
        // v1 is the older order and the one table_states names as active, so on a shared table the
        // void has to hand the table over to v2.
        QVERIFY(seat(QStringLiteral("v1"), -600, { line(QStringLiteral("nasi"), "Nasi Goreng", 2, 10000, 1) }));
        QVERIFY(journal(database(), QStringLiteral("v1"), QStringLiteral("v1-nasi"), QStringLiteral("nasi"), 1));
        // v2 is dated 11:55 and gets no journal entry; it is there only to keep the table busy.
        if (shared)
            QVERIFY(seat(QStringLiteral("v2"), -300, { line(QStringLiteral("teh"), "Es Teh", 1, 5000, 1) }));
        QCoro::waitFor(m_rig->orders().loadTablesFromDb());
        QCoro::waitFor(m_rig->orders().loadHoldOrdersFromDb());
        const Order order = heldOrder(QStringLiteral("v1"));
        QCOMPARE(order.items.size(), 1);
        const double rice = m_rig->number("SELECT stock FROM products WHERE id = ?", "nasi");
        // Recalling v2 takes it off the held list and into the cart. It still occupies the table,
        // so a void that looked only at held orders would free t1 wrongly.
        if (otherInCart)
            m_rig->orders().recallOrderDirect(heldOrder(QStringLiteral("v2")));

        if (kind == QLatin1String("held order")) {
            const Result<void> voided = QCoro::waitFor(
                HeldOrderVoid(voids()).voidNow(order, QStringLiteral("Batal"), QStringLiteral("Owner")));
            QVERIFY2(voided, qPrintable(voided.errorMessage()));
        } else {
            OrderVoids::Collaborators with;
            with.orders = &m_rig->orders();
            with.database = &database();
            with.activeOrders = &m_rig->cloud().stores().activeOrders;
            with.activeOrders = &m_rig->cloud().stores().activeOrders;
            with.sales = &m_rig->parts().sales;
            with.stock = &m_rig->parts().stock;
            with.journal = &m_rig->parts().journal;
            with.cloud = &m_rig->cloud().api();
            with.sync = &m_rig->parts().sync;
            OrderVoids orderVoids(with);
            // These two voids work on the order open on the selling screen, so v1 is recalled into
            // the cart first.
            m_rig->orders().recallOrderDirect(order);
            // A copy, because the void empties the cart, as checked below, while the order passed
            // in is still in use.
            const Order open = *m_rig->orders().currentOrder();
            if (kind == QLatin1String("whole order")) {
                const Result<void> voided
                    = QCoro::waitFor(orderVoids.voidWholeOrder(open, QStringLiteral("Batal"), QStringLiteral("Owner")));
                QVERIFY2(voided, qPrintable(voided.errorMessage()));
            } else {
                // v1 has a single line, so voiding that line must void the whole sale. The outcome
                // has to say so through lastItem and voided, with no error.
                const OrderVoids::ItemVoidOutcome outcome = QCoro::waitFor(orderVoids.voidItem(
                    open, open.items.constFirst(), QStringLiteral("Batal"), QStringLiteral("Owner")));
                QVERIFY(outcome.lastItem && outcome.voided && !outcome.error);
            }
            QVERIFY(!m_rig->orders().currentOrder());
        }
        // Read before the event loop turns again: a sync event's reload lists
        // every unpaid sale as held, the order in the cart too.
        const qsizetype heldAfterVoid = m_rig->orders().holdOrders().size();
        QCOMPARE(m_rig->text("SELECT status FROM transactions WHERE id = ?", "v1"), QStringLiteral("voided"));
        // The same 2 must come back whichever path was taken; 4 would mean that stock was returned
        // twice.
        QCOMPARE(m_rig->number("SELECT stock FROM products WHERE id = ?", "nasi"), rice + 2);
        // The cloud hears of the void after the table was dealt with.
        QTRY_COMPARE(cloud().requestCount("POST", "/transactions/v1/void"), 1);
        QVERIFY(tableOne());
        if (shared) {
            QCOMPARE(m_rig->text("SELECT status FROM transactions WHERE id = ?", "v2"), QStringLiteral("unpaid"));
            // v2 counts as held unless it is in the cart: 1 on a plain shared table, 0 when it was
            // recalled.
            QCOMPARE(heldAfterVoid, otherInCart ? 0 : 1);
            QCOMPARE(tableOne()->status, QStringLiteral("occupied"));
            QCOMPARE(tableOne()->activeOrderId.value_or(QString()), QStringLiteral("v2"));
            QCOMPARE(
                m_rig->text("SELECT status FROM table_states WHERE table_id = ?", "t1"), QStringLiteral("occupied"));
            QCOMPARE(
                m_rig->text("SELECT active_order_id FROM table_states WHERE table_id = ?", "t1"), QStringLiteral("v2"));
            // Zero can be trusted at this point because the void message, sent after the table
            // step, has already arrived.
            QCOMPARE(cloud().requestCount("POST", "/tables/t1/release"), 0);
        } else {
            QCOMPARE(tableOne()->status, QStringLiteral("available"));
            QCOMPARE(
                m_rig->text("SELECT status FROM table_states WHERE table_id = ?", "t1"), QStringLiteral("available"));
            QTRY_COMPARE(cloud().requestCount("POST", "/tables/t1/release"), 1);
            const QByteArray release = cloud().requests("POST", "/tables/t1/release").first().body;
            QVERIFY2(release.contains("\"complete_orders\":false"), release.constData());
        }
        m_rig->settle();
    }

    // Two kitchen printers and a bar printer, none reachable: three jobs of
    // the copy wait in the queue, marked [COPY] with the chosen lines only;
    // cashier and label printers get nothing, and a bar printer's categories
    // do not filter the food line.
    void reprintQueuesOneJobPerStation()
    {
        // Started first to obtain a port, then told to refuse. The five stations share that port,
        // so none of them can be reached.
        FakeLanPrinter gone;
        QVERIFY(gone.start());
        gone.refuseConnections();
        QVERIFY(addStation(QStringLiteral("dapur1"), QStringLiteral("dapur"), gone.port()));
        QVERIFY(addStation(QStringLiteral("kasir1"), QStringLiteral("kasir"), gone.port()));
        QVERIFY(addStation(QStringLiteral("dapur2"), QStringLiteral("dapur"), gone.port()));
        QVERIFY(addStation(QStringLiteral("label1"), QStringLiteral("label"), gone.port()));
        QVERIFY(addStation(QStringLiteral("bar1"), QStringLiteral("bar"), gone.port()));
        QVERIFY(store(database(),
            sale(QStringLiteral("r1"), kActionsNow,
                { line(QStringLiteral("nasi"), "Nasi Goreng", 2, 10000),
                    line(QStringLiteral("teh"), "Es Teh", 1, 5000) })));
        const Order order = heldOrder(QStringLiteral("r1"));
        // The lines are chosen by id. Passing only the first id leaves nasi in the copy and drops
        // teh.
        const Order copy = HeldOrderPrinting::stationCopy(order, { order.items.first().id });
        const HeldOrderPrinting::ReprintOutcome outcome
            = QCoro::waitFor(HeldOrderPrinting::reprintToStations(m_rig->parts().printers, copy));
        QVERIFY(!outcome.error);
        // The three queued jobs are the two dapur stations and the bar; kasir and label count in
        // neither number.
        QCOMPARE(outcome.sent, 0);
        QCOMPARE(outcome.queued, 3);
        const QList<std::pair<QString, Order>> jobs = queuedJobs();
        QCOMPARE(jobs.size(), 3);
        // The queue keeps the order in which the stations were added, with kasir1 and label1 left
        // out from between.
        QCOMPARE(jobs.at(0).first, QStringLiteral("dapur1"));
        QCOMPARE(jobs.at(1).first, QStringLiteral("dapur2"));
        QCOMPARE(jobs.at(2).first, QStringLiteral("bar1"));
        for (const auto &job : jobs) {
            QCOMPARE(job.second.orderNumber, QStringLiteral("N-r1 [COPY]"));
            QCOMPARE(job.second.items.size(), 1);
            QCOMPARE(job.second.items.first().product.name, QStringLiteral("Nasi Goreng"));
        }
        // The mark belongs to the copy alone. The held order must keep its plain number, or later
        // prints and the receipt would carry [COPY] too.
        QCOMPARE(order.orderNumber, QStringLiteral("N-r1"));
    }

    // A station that is connected counts as sent, and one that cannot be reached counts as queued.
    // The second printer has the checker role, which shows that checkers receive copies as well.
    void reprintCountsConnectedPrinters()
    {
        FakeLanPrinter live;
        FakeLanPrinter gone;
        QVERIFY(live.start() && gone.start());
        gone.refuseConnections();
        QVERIFY(addStation(QStringLiteral("dapur1"), QStringLiteral("dapur"), live.port()));
        // Saving and connecting are separate steps here; the test connects this printer itself so
        // that the reprint finds it ready.
        QVERIFY(QCoro::waitFor(m_rig->parts().printers.connectPrinter(QStringLiteral("dapur1"))));
        QVERIFY(addStation(QStringLiteral("checker1"), QStringLiteral("checker"), gone.port()));
        QVERIFY(store(
            database(), sale(QStringLiteral("r2"), kActionsNow, { line(QStringLiteral("nasi"), "Nasi", 1, 10000) })));
        const Order order = heldOrder(QStringLiteral("r2"));
        const HeldOrderPrinting::ReprintOutcome outcome = QCoro::waitFor(HeldOrderPrinting::reprintToStations(
            m_rig->parts().printers, HeldOrderPrinting::stationCopy(order, { order.items.first().id })));
        QCOMPARE(outcome.sent, 1);
        QCOMPARE(outcome.queued, 1);
    }

    // Walks through three outcomes on one order while printers are added: none set up gives
    // NoPrinter, one that refuses gives Failed, and a working one beside it gives Printed. The
    // refusing printer stays in place, so one success is enough.
    void billOnCashierPrinters()
    {
        QVERIFY(store(
            database(), sale(QStringLiteral("b1"), kActionsNow, { line(QStringLiteral("nasi"), "Nasi", 1, 10000) })));
        const Order order = heldOrder(QStringLiteral("b1"));
        MultiPrinterManager &printers = m_rig->parts().printers;
        QCOMPARE(
            QCoro::waitFor(HeldOrderPrinting::printBill(printers, order)), HeldOrderPrinting::BillOutcome::NoPrinter);

        FakeLanPrinter gone;
        QVERIFY(gone.start());
        gone.refuseConnections();
        QVERIFY(addStation(QStringLiteral("kasir1"), QStringLiteral("kasir"), gone.port()));
        QCOMPARE(QCoro::waitFor(HeldOrderPrinting::printBill(printers, order)), HeldOrderPrinting::BillOutcome::Failed);

        FakeLanPrinter live;
        QVERIFY(live.start());
        QVERIFY(addStation(QStringLiteral("kasir2"), QStringLiteral("kasir"), live.port()));
        QCOMPARE(
            QCoro::waitFor(HeldOrderPrinting::printBill(printers, order)), HeldOrderPrinting::BillOutcome::Printed);
        // The data travels over a socket and reaches the fake printer only when the event loop
        // runs, so the check polls.
        QTRY_VERIFY(!live.jobs().isEmpty());
    }

    // Expected rule: only digits are kept, a leading 0 gives way to 62, a number already starting
    // with 62 stays, and others get 62 in front. For example, 0812-3456 becomes 08123456 and then
    // 628123456.
    void phoneNumbers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("leading 0 and hyphens") << "0812-3456"
                                               << "628123456";
        QTest::newRow("+62 and blanks") << "+62 812 3456"
                                        << "628123456";
        QTest::newRow("neither") << "812345"
                                 << "62812345";
        // With no digits left the result is the bare prefix, not an empty string, so a caller
        // cannot detect missing input by testing for empty.
        QTest::newRow("no digit") << "abc"
                                  << "62";
    }
    void phoneNumbers()
    {
        QFETCH(QString, typed);
        // QTEST compares the result with the "sent" column of the current row.
        QTEST(DigitalReceipt::normalizePhone(typed), "sent");
    }

    // Lines of 2 x 15,000 with a 3,000 option and 1.5 x 4,000; the link on
    // the public address, never the server's.
    void chatMessageOfHeldOrder()
    {
        // The option costs 1,500 per portion, so the line comes to 2 x (15,000 + 1,500) = 33,000,
        // the sum expected in the message.
        OrderItem rice(QStringLiteral("l1"), SaleCompletionRig::product(QStringLiteral("nasi"), 15000, "Makanan"), 2,
            std::nullopt, { SelectedModifier { QStringLiteral("x1"), QStringLiteral("Keju"), 1500 } });
        // A fractional quantity: 1.5 x 4,000 = 6,000. The message must show it as "1.5x", while
        // the whole quantity above prints as "2x" without decimals.
        OrderItem tea(QStringLiteral("l2"), SaleCompletionRig::product(QStringLiteral("teh"), 4000, "Minuman"), 1.5);
        Order order(QStringLiteral("o9"), QStringLiteral("dine_in"), { rice, tea }, QStringLiteral("A-12"));
        order.tableName = QStringLiteral("Meja 3");
        DigitalReceipt::Settings settings;
        // The origin ends in a slash and the link must not double it. The path uses the order id
        // o9, not the order number A-12.
        settings.publicOrigin = QStringLiteral("https://struk.contoh.id/");
        const QString link = DigitalReceipt::receiptLink(settings, order.id);
        QCOMPARE(link, QStringLiteral("https://struk.contoh.id/n/o9"));
        // The total is formatted from the order itself, so the text is checked without fixing how
        // the grand total is worked out. The line sums are written out and use a dot between
        // thousands.
        const QString expected = QStringLiteral("*Warung Sari*\n"
                                                "Struk Pesanan: A-12\n"
                                                "Meja: Meja 3\n"
                                                "--------------------------------\n"
                                                "2x Nasi Goreng  Rp 33.000\n"
                                                "1.5x Es Teh  Rp 6.000\n"
                                                "--------------------------------\n"
                                                "TOTAL: ")
            + CurrencyFormatter::format(order.grandTotal())
            + QStringLiteral("\n\nStruk digital: https://struk.contoh.id/n/o9\n\nTerima kasih atas kunjungan Anda 🙏\n");
        QCOMPARE(DigitalReceipt::heldOrderMessage(QStringLiteral("Warung Sari"), order, link), expected);
        // The table name is optional; without it the whole "Meja: " line must go, not just its
        // value.
        order.tableName.reset();
        QVERIFY(!DigitalReceipt::heldOrderMessage(QStringLiteral("W"), order, link).contains("Meja: "));
    }

    // The chat app's own link opens when a handler takes it; the web links
    // are tried only when it does not, and a link without a handler never
    // counts as opened.
    void firstLinkWithAHandlerOpens()
    {
        DigitalReceipt::Settings settings;
        // The order of the list is the order of preference: the app's own scheme comes first, then
        // the https links.
        const QList<QUrl> links = DigitalReceipt::chatLinks(settings, QStringLiteral("628123"), QStringLiteral("hai"));
        QStringList opened;
        // Stands in for the real opener and records only the scheme, so no app or browser starts.
        // The list is shared by the three cases and cleared between them.
        auto open = [&opened](const QUrl &url) {
            opened.append(url.scheme());
            return true;
        };
        // Each link has a handler here, yet just one entry is expected: the search must stop at
        // the first link that opens.
        QVERIFY(DigitalReceipt::openFirst(
            links, [](const QUrl &) { return true; }, open));
        QCOMPARE(opened, QStringList({ "whatsapp" }));
        opened.clear();
        // The app's link is refused by the handler check, so it must be passed over without being
        // opened, and a single https link follows.
        QVERIFY(DigitalReceipt::openFirst(
            links, [](const QUrl &url) { return url.scheme() == "https"; }, open));
        QCOMPARE(opened, QStringList({ "https" }));
        opened.clear();
        // With no handler at all, the opener must not be called. It would have returned true and
        // made the result look like a success.
        QVERIFY(!DigitalReceipt::openFirst(
            links, [](const QUrl &) { return false; }, open));
        QVERIFY(opened.isEmpty());
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in a source file.
// Qt Test finds the private slots through the generated meta-object and pairs each _data slot with
// its test by name, so both must be renamed together.
QIV_TEST_CLASS(TestHeldOrderActions)
#include "tst_held_order_actions.moc"
