/*
 * Writes unpaid sales into a till's database and checks the held orders that SavedOrdersLoader
 * rebuilds from them. Each case gets a new rig, whose database and order engine serve the seeding,
 * the loader and the checks alike. Cases seed rows with store, journal and mirror, then read them
 * back through load or only, which create a loader per call. The reload case instead keeps one
 * loader, to show that later reads follow changes made in between.
 */
#include "orders/order_provider.h"
#include "orders/saved_orders_loader.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "support/held_order_seed.h"
#include "support/log_capture.h"
#include "support/sale_completion_rig.h"
#include "support/test_registry.h"
#include "utils/clock.h"

#include <QTest>

#include <memory>

namespace {

// Noon on 6 May 2026; the rows seeded by the cases are dated earlier than this, so none lies in
// the future.
const QDateTime kLoaderNow(QDate(2026, 5, 6), QTime(12, 0));

// A local time in May 2026, the month of the fixed clock, so cases can name just day and hour.
QDateTime may(int day, int hour, int minute = 0, int second = 0)
{
    return QDateTime(QDate(2026, 5, day), QTime(hour, minute, second));
}

// Keeps the order of the list, so one comparison checks which orders came back and how they are
// sorted.
QStringList idsOf(const QList<Order> &orders)
{
    QStringList ids;
    for (const Order &order : orders)
        ids.append(order.id);
    return ids;
}

// Line ids in the order of the lines, which shows both the id a line took and its place.
QStringList lineIdsOf(const Order &order)
{
    QStringList ids;
    for (const OrderItem &item : order.items)
        ids.append(item.id);
    return ids;
}

} // namespace

using namespace HeldOrderSeed;

// The held orders of the saved-orders list rebuilt from a till's database:
// the date range and the row limit, the journal's line ids, the price
// fallbacks, the locks of the live-order mirror and the engine's settings.
class TestSavedOrdersLoader : public QObject
{
    Q_OBJECT

    std::unique_ptr<SaleCompletionRig> m_rig;

    // The reference is good only until cleanup destroys this case's rig.
    LocalDatabase &database() { return m_rig->database(); }

    // Builds a new loader and takes the defaults from the engine on every call, so nothing is
    // carried over from an earlier read. Without a range, no dates limit the result.
    Result<SavedOrdersLoader::Snapshot> load(std::optional<SavedOrdersLoader::Range> range = std::nullopt)
    {
        SavedOrdersLoader loader(database());
        return loader.load(range, SavedOrdersLoader::Defaults::of(m_rig->orders()));
    }

    Order only(const QString &id)
    {
        const Result<SavedOrdersLoader::Snapshot> loaded = load();
        if (!loaded)
            return Order(QStringLiteral("<error>"), {}, {}, {});
        for (const Order &order : loaded.value().orders) {
            if (order.id == id)
                return order;
        }
        return Order(QStringLiteral("<none>"), {}, {}, {});
    }

private Q_SLOTS:
    void init()
    {
        // The clock is fixed before the rig is built, so whatever the rig does at start already
        // sees the fixed time.
        Clock::setFixed(kLoaderNow);
        m_rig = std::make_unique<SaleCompletionRig>();
        QVERIFY(m_rig->isReady());
    }
    void cleanup()
    {
        // The rig goes while the clock is still fixed; the reset then gives later test classes the
        // real time again.
        m_rig.reset();
        Clock::reset();
    }

    // Rows of 3 to 6 May at all hours: the range 3..5 May keeps the three of
    // those days whatever their time; no range lists all four, newest first.
    void rangeTakesWholeDays()
    {
        // One second after midnight on the first day of the range. Together with 23:59:30 on the
        // last day and 00:00:05 on the day after, it probes both edges: a range cut at some other
        // hour would lose a or c, or let d in.
        QVERIFY(store(database(),
            sale(QStringLiteral("a"), may(3, 0, 0, 1), { line(QStringLiteral("nasi"), "Nasi", 1, 10000) })));
        QVERIFY(store(
            database(), sale(QStringLiteral("b"), may(4, 12), { line(QStringLiteral("nasi"), "Nasi", 1, 10000) })));
        QVERIFY(store(database(),
            sale(QStringLiteral("c"), may(5, 23, 59, 30), { line(QStringLiteral("nasi"), "Nasi", 1, 10000) })));
        QVERIFY(store(database(),
            sale(QStringLiteral("d"), may(6, 0, 0, 5), { line(QStringLiteral("nasi"), "Nasi", 1, 10000) })));
        // Dated inside the range but completed, so its absence from both lists shows that paid
        // sales are left out whatever their date.
        Transaction paid = sale(QStringLiteral("e"), may(4, 9), { line(QStringLiteral("nasi"), "Nasi", 1, 10000) });
        paid.status = QString(TransactionStatuses::Completed);
        QVERIFY(store(database(), paid));

        // Both dates belong to the range: 3 May keeps a, and 5 May keeps c.
        const Result<SavedOrdersLoader::Snapshot> ranged
            = load(SavedOrdersLoader::Range { QDate(2026, 5, 3), QDate(2026, 5, 5) });
        QVERIFY2(ranged, qPrintable(ranged.errorMessage()));
        QCOMPARE(idsOf(ranged.value().orders), QStringList({ "c", "b", "a" }));
        const Result<SavedOrdersLoader::Snapshot> all = load();
        QVERIFY(all);
        QCOMPARE(idsOf(all.value().orders), QStringList({ "d", "c", "b", "a" }));
    }

    void onlyTheNewest500()
    {
        sql::Database *db = database().database();
        // One transaction around the 501 inserts; otherwise SQLite would commit each of them
        // separately, which is far slower.
        QVERIFY(db->execScript("BEGIN"));
        for (int i = 0; i < 501; ++i) {
            // Ids are padded to three digits and rows lie a minute apart, from s000 at 08:00 to
            // s500 at 16:20, so a higher number means a newer row.
            QVERIFY(store(database(),
                sale(QStringLiteral("s%1").arg(i, 3, 10, QLatin1Char('0')), may(1, 8).addSecs(i * 60),
                    { line(QStringLiteral("nasi"), "Nasi", 1, 10000) })));
        }
        QVERIFY(db->execScript("COMMIT"));
        const Result<SavedOrdersLoader::Snapshot> all = load();
        QVERIFY(all);
        QCOMPARE(all.value().orders.size(), 500);
        // The newest comes first, and the one row over the limit, s000, is the oldest and drops
        // out.
        QCOMPARE(all.value().orders.first().id, QStringLiteral("s500"));
        QCOMPARE(all.value().orders.last().id, QStringLiteral("s001"));
    }

    // Lines take the journal's ids in journal order under their product and
    // batch; a line beyond them gets the row's id, product and batch. A
    // cancellation row (no batch) never lends its id, though its missing
    // batch reads as batch 1.
    void journalIdsInOrderWithoutCancellations()
    {
        // Three lines share product nasi and batch 2, but the journal will hold only two ids for
        // them. The third has to fall back to o1_nasi_2, and teh, which has just a cancellation,
        // to o1_teh_1.
        QVERIFY(store(database(),
            sale(QStringLiteral("o1"), may(6, 9),
                { line(QStringLiteral("teh"), "Es Teh", 1, 5000, 1), line(QStringLiteral("nasi"), "Nasi", 1, 10000, 2),
                    line(QStringLiteral("nasi"), "Nasi", 2, 10000, 2),
                    line(QStringLiteral("nasi"), "Nasi", 1, 10000, 2) })));
        QVERIFY(journal(database(), "o1", "j-first", "nasi", 2));
        QVERIFY(journal(database(), "o1", "j-cancel", "teh", std::nullopt, "cancelled"));
        QVERIFY(journal(database(), "o1", "j-second", "nasi", 2));
        QCOMPARE(lineIdsOf(only("o1")), QStringList({ "o1_teh_1", "j-first", "j-second", "o1_nasi_2" }));
    }

    // Product ids beyond ASCII find their journal ids as well, journalled
    // in any order: alone and after one ASCII start, an accented letter, a
    // letter above the surrogates' range and one beyond the first plane,
    // whose UTF-8 bytes and UTF-16 units sort apart.
    void journalIdsOfProductsBeyondAscii()
    {
        // The last two show the difference in sorting: in UTF-16, U+FF21 is one unit, 0xFF21, and
        // sorts after the surrogate 0xD83D that starts U+1F600, while in UTF-8 its first byte 0xEF
        // sorts before 0xF0. A lookup that mixes the two orders would miss ids.
        const QStringList products { QStringLiteral("teh"), QStringLiteral("teh\u00E9"), QStringLiteral("teh\uFF21"),
            QStringLiteral("teh\U0001F600"), QStringLiteral("\uFF21"), QStringLiteral("\U0001F600") };
        QList<TransactionItem> lines;
        QStringList journalled;
        for (qsizetype at = 0; at < products.size(); ++at) {
            lines.append(line(products.at(at), "Teh", 1, 5000, 1));
            journalled.append(QStringLiteral("j%1").arg(at));
        }
        QVERIFY(store(database(), sale(QStringLiteral("o3"), may(6, 9), lines)));
        // Runs from the last index down to 0, since the decrement happens in the condition. The
        // journal is thus written in the reverse order of the lines, and ids handed out by
        // position alone would come out wrong.
        for (qsizetype at = products.size(); at-- > 0;)
            QVERIFY(journal(database(), "o3", journalled.at(at), products.at(at), 1));
        QCOMPARE(lineIdsOf(only("o3")), journalled);
    }

    // Two rows of one order draw from its one journal, newest row first:
    // each id goes to one line only, products and batches interleaved in
    // the journal still find theirs in journal order, and each line keeps
    // its own options whatever the lines around it carry.
    void rowsOfOneOrderShareItsJournal()
    {
        TransactionItem teh = line(QStringLiteral("teh"), "Es Teh", 1, 5000, 1);
        teh.extras = QList<QVariantMap> { { { "id", "es" }, { "name", "Es Batu" }, { "price", 0 } } };
        TransactionItem nasi = line(QStringLiteral("nasi"), "Nasi", 1, 10000, 1);
        nasi.extras = QList<QVariantMap> { { { "id", "telur" }, { "name", "Telur" }, { "price", 3000 } } };
        Transaction older
            = sale(QStringLiteral("s1"), may(6, 9), { teh, nasi, line(QStringLiteral("nasi"), "Nasi", 1, 10000, 1) });
        // Both rows name the order "o" while keeping their own ids s1 and s2; this is what makes
        // them share the journal entries written under "o".
        older.orderId = QStringLiteral("o");
        Transaction newer = sale(QStringLiteral("s2"), may(6, 10),
            { line(QStringLiteral("nasi"), "Nasi", 1, 10000, 1), line(QStringLiteral("nasi"), "Nasi", 1, 10000, 2) });
        newer.orderId = QStringLiteral("o");
        QVERIFY(store(database(), older));
        QVERIFY(store(database(), newer));
        // The newer row s2 draws first: its nasi of batch 1 takes j1 and that of batch 2 takes j4.
        // The older row s1 then gets j2 for teh and the remaining j3 and j5 for its two nasi
        // lines.
        QVERIFY(journal(database(), "o", "j1", "nasi", 1));
        QVERIFY(journal(database(), "o", "j2", "teh", 1));
        QVERIFY(journal(database(), "o", "j3", "nasi", 1));
        QVERIFY(journal(database(), "o", "j4", "nasi", 2));
        QVERIFY(journal(database(), "o", "j5", "nasi", 1));

        const Result<SavedOrdersLoader::Snapshot> loaded = load();
        QVERIFY(loaded);
        const QList<Order> &orders = loaded.value().orders;
        QCOMPARE(orders.size(), 2);
        QCOMPARE(lineIdsOf(orders.at(0)), QStringList({ "j1", "j4" }));
        QCOMPARE(lineIdsOf(orders.at(1)), QStringList({ "j2", "j3", "j5" }));
        const QList<OrderItem> &lines = orders.at(1).items;
        // The extras stored with a line come back as its modifiers. An option priced 0 is kept
        // too, and the last line, stored without extras, must not inherit those of the line before
        // it.
        QCOMPARE(lines.at(0).modifiers.size(), 1);
        QCOMPARE(lines.at(0).modifiers.first().name, QStringLiteral("Es Batu"));
        QCOMPARE(lines.at(1).modifiers.size(), 1);
        QCOMPARE(lines.at(1).modifiers.first().name, QStringLiteral("Telur"));
        QCOMPARE(lines.at(1).modifiers.first().price, 3000.0);
        QVERIFY(lines.at(2).modifiers.isEmpty());
    }

    // The order engine's own reload leaves cancellations out as well.
    void engineReloadSkipsCancellations()
    {
        QVERIFY(store(
            database(), sale(QStringLiteral("o2"), may(6, 9), { line(QStringLiteral("teh"), "Es Teh", 1, 5000, 1) })));
        QVERIFY(journal(database(), "o2", "j-cancel", "teh", std::nullopt, "cancelled"));
        // Goes through the engine's own load instead of SavedOrdersLoader. The order must still
        // appear, with its line, but under some id other than that of the cancelled journal row.
        QCoro::waitFor(m_rig->orders().loadHoldOrdersFromDb());
        QCOMPARE(m_rig->orders().holdOrders().size(), 1);
        QVERIFY(m_rig->orders().holdOrders().first().items.first().id != QLatin1String("j-cancel"));
    }

    // The lines are stored with quantity 3, so a total of 31500 gives 10500 each. The sources are
    // tried in turn: own price, total over quantity, then the catalogue price of 10000. An empty
    // logged column means that no fallback message is looked for.
    void unitPriceFallbacks_data()
    {
        QTest::addColumn<QString>("productId");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("expected");
        QTest::addColumn<QString>("logged");
        QTest::newRow("own price") << "nasi" << 12000.0 << 0.0 << 12000.0 << "";
        QTest::newRow("total over quantity") << "nasi" << 0.0 << 31500.0 << 10500.0 << "Price=0 fallback for ";
        QTest::newRow("catalogue") << "nasi" << 0.0 << 0.0 << 10000.0 << "Price=0 DB fallback for ";
        QTest::newRow("nothing") << "gone" << 0.0 << 0.0 << 0.0 << "";
        QTest::newRow("no product id") << "" << 0.0 << 0.0 << 0.0 << "";
    }
    void unitPriceFallbacks()
    {
        QFETCH(QString, productId);
        QFETCH(double, price);
        QFETCH(double, total);
        QFETCH(double, expected);
        QFETCH(QString, logged);
        // An empty column value becomes an absent product id, not an id that is an empty string.
        const std::optional<QString> id = productId.isEmpty() ? std::nullopt : std::optional<QString>(productId);
        QVERIFY(store(database(), sale(QStringLiteral("p"), may(6, 9), { line(id, "Nasi", 3, price, 1, total) })));
        LogCapture log;
        const Order order = only(QStringLiteral("p"));
        QCOMPARE(order.items.size(), 1);
        QCOMPARE(order.items.first().product.price, expected);
        if (!logged.isEmpty())
            QVERIFY2(log.contains(QStringLiteral("[SavedOrders] ") + logged + QStringLiteral("Nasi")),
                qPrintable(log.lines().join('\n')));
        // Checked for every row: even a product that is not in the catalogue, or no product id,
        // gives a price of 0 and not a load error.
        QVERIFY(!log.contains(QStringLiteral("Error loading")));
    }

    // A flag of -1 means that no mirror row is written at all. The last row uses 2 to show that a
    // lock needs exactly 1, not just some value other than 0.
    void locksOnlyFromFlagsOfOne_data()
    {
        QTest::addColumn<int>("voidFlag");
        QTest::addColumn<int>("splitFlag");
        QTest::addColumn<bool>("voidPending");
        QTest::addColumn<bool>("splitPending");
        QTest::newRow("no mirror row") << -1 << -1 << false << false;
        QTest::newRow("void approval") << 1 << 0 << true << false;
        QTest::newRow("split payment") << 0 << 1 << false << true;
        QTest::newRow("both") << 1 << 1 << true << true;
        QTest::newRow("flag of 2") << 2 << 2 << false << false;
    }
    void locksOnlyFromFlagsOfOne()
    {
        QFETCH(int, voidFlag);
        QFETCH(int, splitFlag);
        QVERIFY(store(
            database(), sale(QStringLiteral("l"), may(6, 9), { line(QStringLiteral("nasi"), "Nasi", 1, 10000) })));
        if (voidFlag >= 0)
            QVERIFY(mirror(database(), "l", voidFlag, splitFlag));
        const Order order = only(QStringLiteral("l"));
        // QTEST compares the value with the column of that name in the current data row.
        QTEST(order.voidApprovalPending, "voidPending");
        QTEST(order.splitPaymentPending, "splitPending");
    }

    // The rest of the row: table found by name, lines of quantity 0 left out
    // but counted for the batch and the stored count, the package share not
    // taken off twice, and the engine's tax settings.
    void rowBecomesHeldOrder()
    {
        // The sale stores only the table's name, so the id t7 has to come from these rows. The
        // engine must read them before load takes its defaults from it.
        QVERIFY(database().database()->execScript(
            "INSERT INTO restaurant_tables (id, name, capacity, isActive) VALUES ('t7', 'Meja 7', 4, 1);"
            "INSERT INTO table_states (table_id, table_name, status) VALUES ('t7', 'Meja 7', 'available');"));
        QCoro::waitFor(m_rig->orders().loadTablesFromDb());
        TransactionItem packaged = line(QStringLiteral("teh"), "Es Teh", 2, 5000, 1);
        packaged.packageInstanceId = QStringLiteral("pk");
        packaged.packageDiscountShare = 1000;
        // The second line has quantity 0 and batch 3: it yields no item, yet sets currentBatch to
        // 3 and makes the stored count 2. The total of 11111 matches no sum of the lines, 2 x 5000
        // being 10000, so it can only come from the row itself.
        Transaction row = sale(
            QStringLiteral("r"), may(6, 9), { packaged, line(QStringLiteral("nasi"), "Nasi", 0, 10000, 3) }, 11111);
        row.orderType = QStringLiteral("dine_in");
        row.tableName = QStringLiteral("Meja 7");
        row.customerName = QStringLiteral("Budi");
        row.discount = 3000; // 1,000 of it the package's
        QVERIFY(store(database(), row));

        const Result<SavedOrdersLoader::Snapshot> loaded = load();
        QVERIFY(loaded);
        const Order order = loaded.value().orders.first();
        QCOMPARE(order.tableId.value_or(QString()), QStringLiteral("t7"));
        QCOMPARE(order.items.size(), 1);
        QCOMPARE(order.currentBatch, 3);
        // The 3000 stored includes the package's 1000, which stays with its line; the order keeps
        // 2000, and orderDiscount adds the two up to 3000 again.
        QCOMPARE(order.discountAmount, 2000.0);
        QCOMPARE(order.orderDiscount(), 3000.0);
        QCOMPARE(order.status, QStringLiteral("hold"));
        QVERIFY(order.wasRecalled);
        // Tax is compared with what the engine answers now, not with fixed numbers, so the case
        // holds whatever the rig has set.
        QCOMPARE(order.taxEnabled, m_rig->orders().taxAppliesTo(QStringLiteral("dine_in")));
        QCOMPARE(order.taxRate, m_rig->orders().taxRate());
        QCOMPARE(order.createdAt, may(6, 9));
        QCOMPARE(loaded.value().storedLineCounts.value("r"), 2);
        QCOMPARE(loaded.value().storedTotals.value("r"), 11111.0);
    }

    // One loader reloads what changed since its last read: the locks, a
    // catalogue price a line took, a journal row, and the engine's tax.
    void reloadFollowsEveryInput()
    {
        // The nasi line has a price of 0 and so depends on the catalogue, and teh has no journal
        // row yet; both are changed further down.
        QVERIFY(store(database(),
            sale(QStringLiteral("c1"), may(6, 9),
                { line(QStringLiteral("nasi"), "Nasi", 1, 0, 1), line(QStringLiteral("teh"), "Es Teh", 1, 5000, 1) })));
        SavedOrdersLoader loader(database());
        SavedOrdersLoader::Defaults defaults = SavedOrdersLoader::Defaults::of(m_rig->orders());
        // Captures the loader and the defaults by reference, so a later change to defaults counts
        // at the next call without building a new loader.
        auto first = [&] {
            const Result<SavedOrdersLoader::Snapshot> loaded = loader.load(std::nullopt, defaults);
            return loaded ? loaded.value().orders.first() : Order(QStringLiteral("<error>"), {}, {}, {});
        };
        Order order = first();
        QCOMPARE(order.items.first().product.price, 10000.0);
        QCOMPARE(order.items.last().id, QStringLiteral("c1_teh_1"));
        QVERIFY(!order.voidApprovalPending);
        // A second read with nothing changed in between must give an equal order, so any
        // difference seen below comes from the change just made.
        QCOMPARE(first(), order);

        // From here one input changes at a time, with a read after each, so a failing check names
        // the input that the loader did not follow.
        QVERIFY(mirror(database(), "c1", 1, 0));
        QVERIFY(first().voidApprovalPending);
        QVERIFY(database().database()->execScript("UPDATE products SET price = 11000 WHERE id = 'nasi'"));
        QCOMPARE(first().items.first().product.price, 11000.0);
        // The line was listed as c1_teh_1 until now; once the journal has a row for its product
        // and batch, the journal's id replaces that one.
        QVERIFY(journal(database(), "c1", "j-teh", "teh", 1));
        QCOMPARE(first().items.last().id, QStringLiteral("j-teh"));
        // Here the defaults change and the database does not, so the tax has to be taken from the
        // defaults passed to this call.
        defaults.taxAppliesTo = [](const QString &) { return true; };
        defaults.taxRate = 0.1;
        QVERIFY(first().taxEnabled);
        QCOMPARE(first().taxRate, 0.1);
    }

    // A failed read is an error; the caller keeps what it had.
    void failedReadIsAnError()
    {
        QVERIFY(store(
            database(), sale(QStringLiteral("f"), may(6, 9), { line(QStringLiteral("nasi"), "Nasi", 1, 10000) })));
        // Makes a statement of the load fail although a valid row is stored, so an empty or
        // partial list would be a wrong answer. The -1 afterwards lifts this again before cleanup
        // takes the rig down.
        database().database()->failStatementAt(0);
        const Result<SavedOrdersLoader::Snapshot> loaded = load();
        database().database()->failStatementAt(-1);
        QVERIFY(!loaded);
    }
};

QIV_TEST_CLASS(TestSavedOrdersLoader)
#include "tst_saved_orders_loader.moc"
