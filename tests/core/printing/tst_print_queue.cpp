/*
 * Drives the print queue end to end: a manager working on a database and settings file in a
 * temporary directory sends jobs over loopback to fake printers, and the tests check the
 * print_queue rows, the log and the bytes received. The usual path is to start the fake printers,
 * start the manager with its stations, add jobs, then call processQueue() by hand, since the
 * timers are set far too slow to do it. Prints arrive asynchronously, so a test waits for them or
 * sends a marker ticket before it counts. Database, settings and outlet data are built anew for
 * each test and shared through the fixture, and a clock fixed by a test is released in the
 * teardown. A restart of the till is played by starting a second manager on the same database
 * file.
 */
#include "config/preferences.h"
#include "models/order.h"
#include "models/transaction.h"
#include "printing/escpos_generator.h"
#include "printing/multi_printer_manager.h"
#include "printing/outlet_info.h"
#include "printing/print_queue.h"
#include "printing/station_router.h"
#include "store/database/local_database.h"
#include "store/printing/print_queue_store.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/fake_lan_printer.h"
#include "support/log_capture.h"
#include "support/test_registry.h"
#include "utils/clock.h"

#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Both ids are derived from the name, so "Nasi" gives "prod-Nasi" and "line-Nasi", and two lines
// with the same name share them. An empty category stands for a product without one.
OrderItem line(const QString &name, const QString &category, double quantity = 1)
{
    Product product;
    product.id = QStringLiteral("prod-") + name;
    product.name = name;
    // The same id for every product, so what tells lines apart when they are routed to stations is
    // the category name.
    product.categoryId = QStringLiteral("cat");
    product.categoryName = category;
    product.price = 15000;
    return OrderItem(QStringLiteral("line-") + name, product, quantity);
}

// Id and order number are fixed, so two orders from this helper differ in their lines alone.
Order heldOrder(const QList<OrderItem> &lines)
{
    Order order(QStringLiteral("order-1"), QStringLiteral("dine_in"), lines, QStringLiteral("A-001"));
    order.cashierName = QStringLiteral("Sari");
    order.tableName = QStringLiteral("Meja 4");
    return order;
}

// The default category "Semua" makes the station take every line. All stations live on the
// loopback address, so those given the same port print on the same fake printer.
PrinterConfig station(
    const QString &id, const QString &role, quint16 port, const QStringList &categories = { QStringLiteral("Semua") })
{
    PrinterConfig c;
    c.id = id;
    // The log names a printer by this text: id "dapur" becomes "Printer dapur", which
    // heldOrderReachesStations() looks for.
    c.name = QStringLiteral("Printer ") + id;
    c.type = QStringLiteral("lan");
    c.ipAddress = QStringLiteral("127.0.0.1");
    c.port = port;
    c.role = role;
    c.kategoriProduk = categories;
    c.autoReconnect = false;
    // Without this flag queueOrderToStations() makes no job for the station;
    // heldOrderReachesStations() turns it off for one of them.
    c.autoPrintOrder = true;
    return c;
}

// The prints a fake printer received; the connection probes of the manager
// arrive as empty connections and are left out.
QList<QByteArray> printed(const FakeLanPrinter &printer)
{
    QList<QByteArray> out;
    for (const QByteArray &job : printer.jobs()) {
        if (!job.isEmpty())
            out.append(job);
    }
    return out;
}

} // namespace

// Fixture for all print queue tests. Managers are locals of the test functions and not members, so
// they are gone before cleanup() takes away the objects they work on.
class TestPrintQueue : public QObject
{
    Q_OBJECT

private:
    // Members are destroyed in reverse order, so the directory goes last, after the database and
    // settings whose files lie in it. It lives as long as the fixture, and therefore its files
    // carry over from test to test unless init() removes them.
    QTemporaryDir m_dir;
    std::unique_ptr<LocalDatabase> m_db;
    std::unique_ptr<Preferences> m_prefs;
    std::unique_ptr<OutletInfo> m_outlet;

    // Looks the database up on each call. printerOffJobsPrintAfterRestart() replaces m_db halfway,
    // so a reference kept from before that point would dangle.
    sql::Database &db() { return *m_db->database(); }

    // Reads a fresh snapshot on each call, oldest job first; rowid keeps jobs with the same
    // createdAt in the order of insertion. Tests address jobs by their index in this list, and
    // QList::value() gives an empty map for a missing row, so a lost job shows up as a failed
    // comparison and not as a crash.
    QList<QVariantMap> rows()
    {
        return db().prepare("SELECT * FROM print_queue ORDER BY createdAt, rowid").fetchAllMaps().value();
    }

    // The manager after start-up, with timers too slow to fire during a test.
    std::unique_ptr<MultiPrinterManager> startManager(const QList<PrinterConfig> &printers)
    {
        auto manager = std::make_unique<MultiPrinterManager>(*m_db, *m_prefs, *m_outlet);
        // The intervals are set before initialize(), so start-up already runs with them. Tests can
        // then count queue runs by their own calls of processQueue().
        manager->setQueueInterval(1h);
        manager->setReconnectInterval(1h);
        // Jobs left over from an earlier run are dealt with by the time this function returns,
        // which is why tests of interrupted jobs insert their rows before calling it. Failure
        // gives a null pointer, so callers check the manager first.
        if (!QCoro::waitFor(manager->initialize()))
            return nullptr;
        for (const PrinterConfig &printer : printers) {
            // Unlike a failed connection, a failed save ends the start-up. A restart test saves
            // the same printer id again in a database that already holds it.
            if (!QCoro::waitFor(manager->savePrinter(printer)))
                return nullptr;
            // What the reconnect loop would do; a refused printer stays down.
            QCoro::waitFor(manager->connectPrinter(printer.id));
        }
        return manager;
    }

    // Returns true as soon as at least this many prints have arrived, so it doesn't notice a
    // surplus; tests that need an exact number compare the size afterwards. qWaitFor() keeps the
    // event loop running meanwhile and gives up after 30 seconds.
    bool waitForPrints(const FakeLanPrinter &printer, int count)
    {
        return QTest::qWaitFor([&] { return printed(printer).size() >= count; }, 30000);
    }

    // Prints one more ticket ("Penanda") through the queue and waits until
    // the printer has it and no connection is open: the connections before it
    // were accepted first, so whatever the manager sent earlier has arrived
    // too, and a test can count the prints instead of sleeping past them.
    void printMarker(MultiPrinterManager &manager, const QString &printerId, FakeLanPrinter &printer)
    {
        const OrderedJson payload
            = MultiPrinterManager::orderToPayload(heldOrder({ line(QStringLiteral("Penanda"), QString()) }));
        const Result<QString> marker = manager.enqueueJob(payload, printerId, QStringLiteral("order_add"));
        // A failed QVERIFY in a helper leaves the helper alone: the failure is recorded, but the
        // calling test goes on with its next line.
        QVERIFY(marker);
        // One job per run: a job still due ahead of the marker takes a run.
        const auto markerDone = [&] {
            // Asks for the marker by its own id, since its place among the rows depends on what
            // the test queued before. A missing row counts as not done.
            sql::Statement status = db().prepare("SELECT status FROM print_queue WHERE id = ?");
            status.bindAll(marker.value());
            return status.step() == sql::Step::Row && status.text(0) == QLatin1String("completed");
        };
        // An unreadable job with one failed attempt can use up four more runs before it reaches
        // the limit of five and lets the marker through. Ten runs leave room for that and still
        // end the loop if the marker never completes.
        for (int run = 0; run < 10 && !markerDone(); ++run)
            QCoro::waitFor(manager.processQueue());
        // Tells a marker that was never processed apart from one that was processed but didn't
        // arrive, which the wait below would report.
        QVERIFY(markerDone());
        QVERIFY(QTest::qWaitFor(
            [&printer] {
                const QList<QByteArray> done = printed(printer);
                // The emptiness check has to come before last(), which must not be called on an
                // empty list.
                return printer.openConnectionCount() == 0 && !done.isEmpty() && done.last().contains("Penanda");
            },
            30000));
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so rows of a
    // data-driven test don't see each other's jobs.
    void init()
    {
        // The files must go before they are opened again below. On the first test there is nothing
        // to remove, and the false returned then is ignored.
        QFile::remove(m_dir.filePath(QStringLiteral("qiv_pos.db")));
        QFile::remove(m_dir.filePath(QStringLiteral("prefs.ini")));
        m_db = std::make_unique<LocalDatabase>(m_dir.filePath(QStringLiteral("qiv_pos.db")));
        m_prefs = std::make_unique<Preferences>(m_dir.filePath(QStringLiteral("prefs.ini")));
        // Built from the database and the settings, so it comes after both here and goes before
        // both in cleanup().
        m_outlet = std::make_unique<OutletInfo>(*m_db, *m_prefs);
    }
    void cleanup()
    {
        m_outlet.reset();
        // Runs even when a test stopped early at a failed check, so a fixed clock doesn't leak
        // into the next test.
        Clock::reset();
        m_prefs.reset();
        m_db.reset();
    }

    // Writes an order to a queue payload and reads it back. Both conversions are static, so no
    // manager or printer is needed.
    void payloadRoundTrip()
    {
        OrderItem withOptions = line(QStringLiteral("Kopi Susu"), QStringLiteral("Minuman"), 2.5);
        withOptions.notes = QStringLiteral("kurang manis");
        withOptions.modifiers = { { QStringLiteral("m1"), QStringLiteral("Extra shot"), 5000 } };
        const Order order = heldOrder({ withOptions, line(QStringLiteral("Nasi"), QString()) });
        const Order back = PrintQueue::orderFromPayload(MultiPrinterManager::orderToPayload(order));
        QCOMPARE(back.id, order.id);
        QCOMPARE(back.orderNumber, QStringLiteral("A-001"));
        QCOMPARE(back.tableName, order.tableName);
        QCOMPARE(back.items.size(), 2);
        QCOMPARE(back.items[0].quantity, 2.5);
        QCOMPARE(back.items[0].notes, withOptions.notes);
        QCOMPARE(back.items[0].modifiers, withOptions.modifiers);
        // The category id doesn't survive the trip: the line went in with "cat" and comes back
        // with the fixed "print". Code working on a restored order can't use it to look up a
        // category.
        QCOMPARE(back.items[0].product.categoryId, QStringLiteral("print"));
        // A line without notes comes back without notes, not with an empty text.
        QCOMPARE(back.items[1].notes, std::nullopt);

        // The nested braces build an items array holding one object with nothing but a product
        // name. Everything else has to come from the defaults: "-" for the texts, "dine-in" for
        // the type, batch 1 and quantity 1.
        const Order bare = PrintQueue::orderFromPayload(OrderedJson { { "items", { { { "productName", "Teh" } } } } });
        QCOMPARE(bare.orderNumber, QStringLiteral("-"));
        QCOMPARE(bare.cashierName, QStringLiteral("-"));
        QCOMPARE(bare.orderType, QStringLiteral("dine-in"));
        QCOMPARE(bare.currentBatch, 1);
        QCOMPARE(bare.items.size(), 1);
        QCOMPARE(bare.items.first().quantity, 1.0);
    }

    // Each row gives a printer's category list and the names it should select from the three lines
    // in linesForPrinter(). "Semua" anywhere in the list, or an empty list, selects everything.
    void linesForPrinter_data()
    {
        QTest::addColumn<QStringList>("categories");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("category ignores case") << QStringList { "Minuman" } << QStringList { "Es Teh" };
        QTest::newRow("Semua among others")
            << QStringList { "Semua", "Makanan" } << QStringList { "Es Teh", "Nasi", "Kerupuk" };
        QTest::newRow("empty list") << QStringList {} << QStringList { "Es Teh", "Nasi", "Kerupuk" };
        QTest::newRow("no match") << QStringList { "Snack" } << QStringList {};
    }
    void linesForPrinter()
    {
        QFETCH(QStringList, categories);
        QFETCH(QStringList, expected);
        // "Kerupuk" has no category, so it can match none by name and is selected just where the
        // list is empty or holds "Semua". The lower-case "minuman" is there for the row that
        // ignores case.
        const QList<OrderItem> lines { line(QStringLiteral("Es Teh"), QStringLiteral("minuman")),
            line(QStringLiteral("Nasi"), QStringLiteral("Makanan")), line(QStringLiteral("Kerupuk"), QString()) };
        QStringList names;
        // Nothing is sent, so the port is an arbitrary number; the choice depends on the
        // configuration and the lines passed in.
        for (const OrderItem &chosen : StationRouter::linesForPrinter(station("k", "dapur", 1, categories), lines))
            names.append(chosen.product.name);
        QCOMPARE(names, expected);
    }

    // The number of labels is the quantity rounded up and kept between 1 and 999: 2.5 gives 3, 0
    // gives 1 and 5000 gives 999.
    void labelExpansion_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<int>("labels");
        QTest::newRow("fraction rounds up") << 2.5 << 3;
        QTest::newRow("zero still one") << 0.0 << 1;
        QTest::newRow("held at 999") << 5000.0 << 999;
    }
    void labelExpansion()
    {
        QFETCH(double, quantity);
        QFETCH(int, labels);
        const QList<OrderItem> expanded
            = StationRouter::expandForLabels({ line(QStringLiteral("Kopi"), {}, quantity) });
        QCOMPARE(expanded.size(), labels);
        // Each label stands for one piece, so the first of the three labels for 2.5 carries
        // quantity 1 and not the original amount.
        QCOMPARE(expanded.first().quantity, 1.0);
    }

    // A held order with food and drinks: the kitchen gets the food, the bar
    // the drinks, the label printer one label per cup; the cashier printer
    // and a station with automatic printing off get nothing.
    void heldOrderReachesStations()
    {
        FakeLanPrinter kitchen, bar, labels;
        QVERIFY(kitchen.start() && bar.start() && labels.start());
        // This station and the cashier share the bar's port. That neither gets a ticket is shown
        // by the three jobs in the queue, not by the bar printer's count.
        PrinterConfig quiet = station("quiet", "checker", bar.port());
        quiet.autoPrintOrder = false;
        auto manager = startManager({ station("kasir", "kasir", bar.port()),
            station("dapur", "dapur", kitchen.port(), { "Makanan" }), station("bar", "bar", bar.port(), { "MINUMAN" }),
            quiet, station("label", "label", labels.port(), { "Minuman" }) });
        QVERIFY(manager);
        // Has to exist before the order is queued, because the message is logged during that call.
        LogCapture log;
        const Order order = heldOrder({ line(QStringLiteral("Nasi Goreng"), QStringLiteral("Makanan")),
            line(QStringLiteral("Es Jeruk"), QStringLiteral("Minuman"), 2) });
        QVERIFY(QCoro::waitFor(manager->queueOrderToStations(order)).isOk());
        QVERIFY(log.contains(QStringLiteral("[MPM] Queued order job for Printer dapur")));

        // Queued but not yet printed: the jobs are checked before the first run, while all of them
        // must still be pending.
        const QList<QVariantMap> jobs = rows();
        QCOMPARE(jobs.size(), 3);
        QStringList targets;
        for (const QVariantMap &job : jobs) {
            targets.append(job.value("printerId").toString());
            QCOMPARE(job.value("type").toString(), QStringLiteral("order_add"));
            QCOMPARE(job.value("status").toString(), QStringLiteral("pending"));
        }
        // The jobs follow the order in which the printers were saved. Those created in the same
        // millisecond keep it through the rowid in rows().
        QCOMPARE(targets, (QStringList { "dapur", "bar", "label" }));

        // One job per run, oldest first.
        for (int run = 0; run < 3; ++run)
            QCoro::waitFor(manager->processQueue());
        QVERIFY(waitForPrints(kitchen, 1) && waitForPrints(bar, 1) && waitForPrints(labels, 1));
        const QByteArray food = printed(kitchen).value(0);
        QVERIFY(food.contains("DAPUR - BARU") && food.contains("Nasi Goreng") && !food.contains("Es Jeruk"));
        // The station was set up with "MINUMAN" and the product carries "Minuman", so this also
        // covers the match without regard to case through the whole path. Quantity 2 appears as
        // "2x" on a bar ticket.
        const QByteArray drinks = printed(bar).value(0);
        QVERIFY(drinks.contains("BAR - BARU") && drinks.contains("2x Es Jeruk") && !drinks.contains("Nasi"));
        // Quantity 2 becomes two labels, and both arrive in the one print of the one label job.
        QCOMPARE(printed(labels).value(0).count("Es Jeruk"), 2);
        for (const QVariantMap &job : rows())
            QCOMPARE(job.value("status").toString(), QStringLiteral("completed"));
    }

    // A printer that is down costs its jobs one attempt per run and lets the
    // jobs of other printers through; after five attempts it is "failed".
    void downPrinterKeepsJobs()
    {
        FakeLanPrinter down, up;
        QVERIFY(down.start() && up.start());
        // Refusing has to begin before the manager starts, so that its first connection attempt
        // already fails. startManager() ignores that failure and still returns a manager.
        down.refuseConnections();
        auto manager = startManager({ station("down", "dapur", down.port()), station("up", "bar", up.port()) });
        QVERIFY(manager);
        const OrderedJson payload = MultiPrinterManager::orderToPayload(heldOrder({ line("Nasi", "Makanan") }));
        QVERIFY(manager->enqueueJob(payload, "down", "order_add").isOk());
        // Holds the clock so that each advance below puts the next job exactly one millisecond
        // later. The job for the printer that is down was created before this and stays row 0.
        Clock::setFixed(Clock::now());
        for (int i = 0; i < 3; ++i) {
            Clock::advance(1);
            QVERIFY(manager->enqueueJob(payload, "up", "order_add").isOk());
        }
        LogCapture log;
        QCoro::waitFor(manager->processQueue());
        QVERIFY(log.contains(QStringLiteral("[MPM] Printer down not connected, skipping job")));
        // After two runs the working printer has printed twice and the waiting job has used two
        // attempts, although that job is the oldest in the queue.
        QCoro::waitFor(manager->processQueue());
        QVERIFY(waitForPrints(up, 2));
        QCOMPARE(rows().value(0).value("status").toString(), QStringLiteral("pending"));
        QCOMPARE(rows().value(0).value("retryCount").toInt(), 2);

        // Runs three to six: the third job for the working printer goes out in the third, the
        // waiting job reaches its limit in the fifth, and the sixth shows that a failed job isn't
        // counted any further.
        for (int run = 0; run < 4; ++run)
            QCoro::waitFor(manager->processQueue());
        QCOMPARE(printed(up).size(), 3);
        QCOMPARE(rows().value(0).value("status").toString(), QStringLiteral("failed"));
        QCOMPARE(rows().value(0).value("retryCount").toInt(), 5);
        QVERIFY(printed(down).isEmpty());

        // Still owed when the printer is back: the ticket prints after all.
        QVERIFY(down.acceptConnections());
        // The connection itself puts the job back: status and attempts are checked as reset before
        // the queue runs again.
        QVERIFY(QCoro::waitFor(manager->connectPrinter("down")));
        QCOMPARE(rows().value(0).value("status").toString(), QStringLiteral("pending"));
        QCOMPARE(rows().value(0).value("retryCount").toInt(), 0);
        QCoro::waitFor(manager->processQueue());
        QVERIFY(waitForPrints(down, 1));
        QCOMPARE(rows().value(0).value("status").toString(), QStringLiteral("completed"));
    }

    // Which jobs only waited for their printer is kept in the queue, so a
    // printer that comes back after a restart of the till still gets them;
    // a job that failed while printing or building stays failed.
    void printerOffJobsPrintAfterRestart()
    {
        FakeLanPrinter down;
        QVERIFY(down.start());
        down.refuseConnections();
        {
            // The block ends the first manager before the database below is replaced, as the end
            // of the till's process would.
            auto manager = startManager({ station("down", "dapur", down.port()) });
            QVERIFY(manager);
            QVERIFY(manager
                        ->enqueueJob(MultiPrinterManager::orderToPayload(heldOrder({ line("Nasi", "Makanan") })),
                            "down", "order_add")
                        .isOk());
            // Uses up all attempts while the printer is off, which leaves the job failed with the
            // reason "printer_off".
            for (int run = 0; run < PrintQueueStore::kMaxAttempts; ++run)
                QCoro::waitFor(manager->processQueue());
        }
        // Two more jobs that have failed five times, but for other reasons. Their createdAt is
        // meant to sort ahead of the job above, which fixes the order of the entries compared
        // below.
        QVERIFY(db().prepare("INSERT INTO print_queue (id, printerId, type, payload, retryCount, status, createdAt, "
                             "failReason) VALUES ('1_down', 'down', 'order_add', '{}', 5, 'failed', "
                             "'2026-01-01T10:00:00.000', 'print_error'), ('2_down', 'down', 'order_add', '{}', 5, "
                             "'failed', '2026-01-01T10:00:01.000', 'interrupted')")
                    .exec()
                    .isOk());
        // One entry for each job in the form status:retryCount:failReason. An empty reason leaves
        // the trailing colon, as in "pending:0:".
        const auto statuses = [this] {
            QStringList out;
            for (const QVariantMap &row : rows())
                out << row.value("status").toString() + ":" + row.value("retryCount").toString() + ":"
                        + row.value("failReason").toString();
            return out.join(' ');
        };
        QCOMPARE(statuses(), QStringLiteral("failed:5:print_error failed:5:interrupted failed:5:printer_off"));

        // The till starts again; the printer is back.
        QVERIFY(down.acceptConnections());
        // The outlet data is dropped first because it was built from the old database. The
        // settings stay as they are; the queue's state has to come from the database file alone.
        m_outlet.reset();
        m_db = std::make_unique<LocalDatabase>(m_dir.filePath(QStringLiteral("qiv_pos.db")));
        m_outlet = std::make_unique<OutletInfo>(*m_db, *m_prefs);
        auto restarted = startManager({ station("down", "dapur", down.port()) });
        QVERIFY(restarted);
        // Starting and connecting brings back just the job whose reason is "printer_off", with its
        // attempts at 0 and the reason cleared. The two others keep their status, count and
        // reason.
        QCOMPARE(statuses(), QStringLiteral("failed:5:print_error failed:5:interrupted pending:0:"));
        // One run is enough: the two failed jobs are older but don't take the printer's turn.
        QCoro::waitFor(restarted->processQueue());
        QVERIFY(waitForPrints(down, 1));
        QVERIFY(printed(down).first().contains("Nasi"));
        QCOMPARE(rows().value(2).value("status").toString(), QStringLiteral("completed"));
    }

    // Every run gives each printer its oldest due job: a printer whose job
    // keeps failing holds back only its own later jobs, never another's.
    void eachPrinterGetsItsTurnEveryRun()
    {
        FakeLanPrinter kitchen, bar;
        QVERIFY(kitchen.start() && bar.start());
        auto manager = startManager({ station("dapur", "dapur", kitchen.port()), station("bar", "bar", bar.port()) });
        QVERIFY(manager);
        // The payload breaks off inside the array, so each attempt to read it fails. It is written
        // straight into the table because enqueueJob() takes JSON that is already parsed.
        QVERIFY(db().prepare("INSERT INTO print_queue (id, printerId, type, payload, retryCount, status, createdAt) "
                             "VALUES ('1_dapur', 'dapur', 'order_add', '{\"items\": [', 0, 'pending', "
                             "'2026-01-01T10:00:00.000')")
                    .exec()
                    .isOk());
        // One second after the broken job, so the tickets queued from here, at 10:00:01.001 and
        // the following milliseconds, come behind it.
        Clock::setFixed(QDateTime(QDate(2026, 1, 1), QTime(10, 0, 1)));
        const auto enqueue = [&](const char *name, const char *printer) {
            Clock::advance(1);
            return manager
                ->enqueueJob(MultiPrinterManager::orderToPayload(heldOrder({ line(name, "") })), printer, "order_add")
                .isOk();
        };
        // The && evaluates from left to right, so the tickets are created in exactly this order.
        QVERIFY(enqueue("Sate", "dapur") && enqueue("Es Teh", "bar") && enqueue("Es Jeruk", "bar"));

        // In each of the two runs the kitchen spends an attempt on its broken job while the bar
        // prints a ticket. The wait in between fixes the order in which the bar's tickets arrive.
        QCoro::waitFor(manager->processQueue());
        QVERIFY(waitForPrints(bar, 1));
        QCoro::waitFor(manager->processQueue());
        QVERIFY(waitForPrints(bar, 2));
        QVERIFY(printed(bar).value(0).contains("Es Teh") && printed(bar).value(1).contains("Es Jeruk"));
        const QList<QVariantMap> jobs = rows();
        QCOMPARE(jobs.value(0).value("retryCount").toInt(), 2);
        // The kitchen's next ticket waits behind its first.
        QCOMPARE(jobs.value(1).value("status").toString(), QStringLiteral("pending"));
        // Waiting behind another job of the same printer costs no attempt.
        QCOMPARE(jobs.value(1).value("retryCount").toInt(), 0);
        QVERIFY(printed(kitchen).isEmpty());
    }

    // A ticket left "processing" by a crash is printed once after the
    // restart; the interrupted attempt counts, so a ticket that crashed the
    // till on its fifth attempt is given up instead of looping.
    void interruptedJobPrintsOnce_data()
    {
        // triesBefore is the count stored before the crash. Recovery adds one for the interrupted
        // attempt, so 0 becomes 1 and 3 becomes 4, both still pending, while 4 becomes 5 and the
        // job is given up.
        QTest::addColumn<int>("triesBefore");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("prints");
        QTest::newRow("first attempt") << 0 << "pending" << 1;
        QTest::newRow("fourth attempt") << 3 << "pending" << 1;
        QTest::newRow("fifth attempt") << 4 << "failed" << 0;
    }
    void interruptedJobPrintsOnce()
    {
        QFETCH(int, triesBefore);
        QFETCH(QString, status);
        QFETCH(int, prints);
        FakeLanPrinter kitchen;
        QVERIFY(kitchen.start());
        // The row must be there before the manager starts, because jobs left in "processing" are
        // handled at start-up.
        QVERIFY(db().prepare("INSERT INTO print_queue (id, printerId, type, payload, retryCount, status, createdAt) "
                             "VALUES ('1_dapur', 'dapur', 'order_add', ?, ?, 'processing', '2026-01-01T10:00:00.000')")
                    .bindAll(JsonUtil::dumpString(MultiPrinterManager::orderToPayload(heldOrder({ line("Sate", "") }))),
                        triesBefore)
                    .exec()
                    .isOk());
        auto manager = startManager({ station("dapur", "dapur", kitchen.port()) });
        QVERIFY(manager);
        // The job has left "processing" before any queue run, and the interrupted attempt is
        // already counted.
        QCOMPARE(rows().value(0).value("status").toString(), status);
        QCOMPARE(rows().value(0).value("retryCount").toInt(), triesBefore + 1);
        LogCapture log;
        QCoro::waitFor(manager->processQueue());
        // The second run would print the ticket again if the first hadn't completed it.
        QCoro::waitFor(manager->processQueue());
        QCOMPARE(rows().value(0).value("status").toString(), prints ? QStringLiteral("completed") : status);
        // The trailing space ends the id, so a longer id that begins with "1_dapur" isn't counted.
        QCOMPARE(log.count(QStringLiteral("Queue job 1_dapur ")), prints);
        printMarker(*manager, QStringLiteral("dapur"), kitchen);
        // The marker accounts for the one extra print. For the fifth attempt that makes 0 + 1, the
        // marker alone.
        QCOMPARE(printed(kitchen).size(), prints + 1);
        if (prints)
            QVERIFY(printed(kitchen).first().contains("Sate"));
    }

    // A payload that cannot be read costs an attempt; a job type the
    // printer's role has no layout for completes without printing.
    void unprintableJobs_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("retries");
        // A truncated array: the run fails to read it, counts one attempt and leaves the job
        // pending for another try.
        QTest::newRow("bad json") << "order_add"
                                  << "{\"items\": ["
                                  << "pending" << 1;
        // The payload can be read, but a kitchen printer has no layout for a payment. The job
        // completes without an attempt being counted, so it doesn't come back in later runs or
        // hold up the ones behind it.
        QTest::newRow("payment on kitchen") << "payment"
                                            << "{}"
                                            << "completed" << 0;
    }
    void unprintableJobs()
    {
        QFETCH(QString, type);
        QFETCH(QString, payload);
        QFETCH(QString, status);
        QFETCH(int, retries);
        FakeLanPrinter kitchen;
        QVERIFY(kitchen.start());
        auto manager = startManager({ station("dapur", "dapur", kitchen.port()) });
        QVERIFY(manager);
        // Written directly into the table, since broken JSON can't be passed to enqueueJob(). It
        // is added after start-up, so the single run below is the first to touch it.
        QVERIFY(db().prepare("INSERT INTO print_queue (id, printerId, type, payload, retryCount, status, createdAt) "
                             "VALUES ('1_dapur', 'dapur', ?, ?, 0, 'pending', '2026-01-01T10:00:00.000')")
                    .bindAll(type, payload)
                    .exec()
                    .isOk());
        LogCapture log;
        QCoro::waitFor(manager->processQueue());
        QCOMPARE(rows().value(0).value("status").toString(), status);
        QCOMPARE(rows().value(0).value("retryCount").toInt(), retries);
        // The error is expected in the log exactly when an attempt was counted; a job completed
        // without a layout logs none.
        QCOMPARE(log.contains(QStringLiteral("[MPM] Queue job error: ")), retries > 0);
        printMarker(*manager, QStringLiteral("dapur"), kitchen);
        // The only print is the marker, so neither job sent anything to the printer, not even
        // after the broken one was tried again ahead of the marker.
        QCOMPARE(printed(kitchen).size(), 1);
    }

    // A job id is the creation time in milliseconds, an underscore and the printer id. Two jobs
    // for one printer in the same millisecond would collide, so the second id gets something
    // appended and still starts with the first.
    void sameMillisecondJobsKeptApart()
    {
        // No printers are saved: a job can be queued for an id the manager has no printer for.
        auto manager = startManager({});
        QVERIFY(manager);
        Clock::setFixed(QDateTime::fromMSecsSinceEpoch(1760000000123));
        const Result<QString> first = manager->enqueueJob(OrderedJson::object(), "p1", "order_add");
        const Result<QString> second = manager->enqueueJob(OrderedJson::object(), "p1", "order_add");
        const Result<QString> other = manager->enqueueJob(OrderedJson::object(), "p2", "order_add");
        QCOMPARE(first.value(), QStringLiteral("1760000000123_p1"));
        QCOMPARE(other.value(), QStringLiteral("1760000000123_p2"));
        QVERIFY(second.value() != first.value());
        QVERIFY(second.value().startsWith(first.value()));
        QCOMPARE(rows().size(), 3);
    }

    // After a completed job the next one waits for the printer's delay.
    void pacingHoldsNextJob()
    {
        FakeLanPrinter kitchen;
        QVERIFY(kitchen.start());
        // The key ends in the printer's id and the value is in seconds: 5 makes the 5000 ms used
        // below.
        m_prefs->setInt(QStringLiteral("print_delay_dapur"), 5);
        auto manager = startManager({ station("dapur", "dapur", kitchen.port()) });
        QVERIFY(manager);
        // With the clock standing still the first job is completed at a known moment, so the
        // remaining wait comes out exact.
        Clock::setFixed(Clock::now());
        const OrderedJson payload = MultiPrinterManager::orderToPayload(heldOrder({ line("Nasi", "") }));
        QVERIFY(manager->enqueueJob(payload, "dapur", "order_add").isOk());
        Clock::advance(1);
        QVERIFY(manager->enqueueJob(payload, "dapur", "order_add").isOk());
        QCoro::waitFor(manager->processQueue());
        // 2000 of the 5000 ms have passed, which leaves the 3000 ms named in the log message. The
        // job is held back and stays pending.
        Clock::advance(2000);
        LogCapture log;
        QCoro::waitFor(manager->processQueue());
        QVERIFY(log.contains(QStringLiteral("[MPM] Jeda Cetak: tunggu 3000ms sebelum printer dapur")));
        QCOMPARE(rows().value(1).value("status").toString(), QStringLiteral("pending"));
        // Brings the pause to exactly 5000 ms, which is already enough: the job goes out when the
        // delay is reached, not first when it is exceeded.
        Clock::advance(3000);
        QCoro::waitFor(manager->processQueue());
        QCOMPARE(rows().value(1).value("status").toString(), QStringLiteral("completed"));
        QVERIFY(waitForPrints(kitchen, 2));
    }

    void queueMaintenance()
    {
        auto manager = startManager({});
        QVERIFY(manager);
        Clock::setFixed(Clock::now());
        QStringList ids;
        for (int i = 0; i < 80; ++i) {
            // A millisecond between jobs gives each its own createdAt, so both "newest first" and
            // the row indexes below are unambiguous.
            Clock::advance(1);
            ids.append(manager->enqueueJob(OrderedJson::object(), "p", "order_add").value());
        }
        const QList<PrintJobRecord> recent = manager->getQueueJobs().value();
        // The list is cut to the 50 newest of the 80 jobs and begins with the latest.
        QCOMPARE(recent.size(), 50);
        QCOMPARE(recent.first().id, ids.last());

        // Prepares one job of each status: the first becomes completed, the second processing and
        // the third failed. The fourth is cancelled while still pending.
        for (const auto &[row, status] : { std::pair { 0, "completed" }, { 1, "processing" }, { 2, "failed" } })
            QVERIFY(db().prepare("UPDATE print_queue SET status = ? WHERE id = ?").bindAll(status, ids[row]).exec());
        QVERIFY(manager->cancelQueueJob(ids[3]).isOk());
        QVERIFY(manager->clearCompletedJobs().isOk());
        const QList<QVariantMap> left = rows();
        // Cancelling removes the row and clearing removes the completed one, so 80 - 1 - 1 = 78
        // remain. Jobs in processing and failed jobs survive the clearing and move up to the
        // front.
        QCOMPARE(left.size(), 78);
        QCOMPARE(left.value(0).value("status").toString(), QStringLiteral("processing"));
        QCOMPARE(left.value(1).value("status").toString(), QStringLiteral("failed"));
    }

    void directReceiptDrawerKick_data()
    {
        // A QVariant, so that a row can say "no method" with an invalid value, which is different
        // from an empty text.
        QTest::addColumn<QVariant>("method");
        QTest::addColumn<bool>("kick");
        QTest::newRow("cash") << QVariant(QStringLiteral("cash")) << true;
        QTest::newRow("qris") << QVariant(QStringLiteral("qris")) << false;
        QTest::newRow("no method") << QVariant() << false;
    }
    void directReceiptDrawerKick()
    {
        QFETCH(QVariant, method);
        QFETCH(bool, kick);
        FakeLanPrinter cashier;
        QVERIFY(cashier.start());
        auto manager = startManager({ station("kasir", "kasir", cashier.port()) });
        QVERIFY(manager);
        KasirPayment payment;
        // For the row without a method the field keeps its default, as for a payment where none
        // was recorded.
        if (method.isValid())
            payment.paymentMethod = method.toString();
        // Two portions at 15000 make 30000, which is 50000 paid less 20000 change.
        payment.paidAmount = 50000;
        payment.changeAmount = 20000;
        const Order order = heldOrder({ line("Nasi", "Makanan", 2) });
        QVERIFY(QCoro::waitFor(manager->printOrderDirect("kasir", order, "payment", payment)));
        QVERIFY(waitForPrints(cashier, 1));
        // The command that opens the drawer comes at the very end of the receipt, after everything
        // printed, and is sent for cash but not for the other two rows.
        QCOMPARE(printed(cashier).value(0).endsWith(EscPosGenerator::cashDrawerKick()), kick);
        // The check above takes its expected bytes from the generator itself, so it would pass
        // with any command. This one pins the bytes.
        QCOMPARE(EscPosGenerator::cashDrawerKick(), QByteArray("\x1b\x70\x30\x33\x30"));
    }

    void directPrintsOnPrinterRoles()
    {
        FakeLanPrinter cashier, kitchen;
        QVERIFY(cashier.start() && kitchen.start());
        // The second cashier printer points to a port where no fake printer listens.
        // startManager() accepts that its connection fails.
        auto manager = startManager({ station("kasir", "kasir", cashier.port()), station("kasir-off", "kasir", 1),
            station("dapur", "dapur", kitchen.port()) });
        QVERIFY(manager);
        const Order order = heldOrder({ line("Nasi", "Makanan") });
        // A bill and a cancellation on a kitchen printer report success but print nothing, which
        // the count of one below confirms. An unknown printer id, in contrast, gives false.
        QVERIFY(QCoro::waitFor(manager->printOrderDirect("dapur", order, "bill")));
        QVERIFY(QCoro::waitFor(manager->printOrderDirect("dapur", order, "order_cancel")));
        QVERIFY(!QCoro::waitFor(manager->printOrderDirect("nope", order, "bill")));
        QVERIFY(QCoro::waitFor(manager->printOrderDirect("kasir", order, "bill")));
        QVERIFY(QCoro::waitFor(manager->testPrint("dapur")));
        QVERIFY(waitForPrints(kitchen, 1) && waitForPrints(cashier, 1));
        // The test print was sent after the two calls that print nothing, so once it has arrived
        // anything from them would be here as well.
        QCOMPARE(printed(kitchen).size(), 1);
        QVERIFY(printed(kitchen).value(0).contains("TEST PRINT OK"));
        QVERIFY(printed(kitchen).value(0).contains("Role    : DAPUR"));

        // One of two cashier printers cannot be reached: the report still counts as printed.
        ClosingReportInput report;
        report.cashierName = QStringLiteral("Sari");
        report.openingTime = QDateTime(QDate(2026, 1, 1), QTime(8, 0));
        report.closingTime = QDateTime(QDate(2026, 1, 1), QTime(16, 0));
        // The reports are laid out a second time below and compared byte for byte. With the clock
        // fixed, a time taken from it is the same in both.
        Clock::setFixed(QDateTime(QDate(2026, 1, 1), QTime(16, 5)));
        const QList<QVariantMap> materials { { { "name", "Beras" }, { "stock", 12.5 }, { "unit", "kg" } } };
        const QList<QVariantMap> products { { { "name", "Nasi" }, { "stock", 3 } } };
        QVERIFY(QCoro::waitFor(manager->printClosingReport(report)));
        QVERIFY(QCoro::waitFor(manager->printStockReport("Sari", materials, products)));
        // One bill and two reports make three prints, so the reports are at index 1 and 2.
        QVERIFY(waitForPrints(cashier, 3));
        // Each report reaches the printer byte for byte as its layout made it.
        PrinterConfig till;
        // The printer is read back from the manager because station() sets neither paper size nor
        // cutter, and the expected layout needs the values the manager works with.
        for (const PrinterConfig &printer : manager->getPrintersByRole("kasir")) {
            if (printer.id == QStringLiteral("kasir"))
                till = printer;
        }
        QCOMPARE(till.id, QStringLiteral("kasir"));
        PrintFormatter layout(*m_outlet);
        // Each report gets its own generator, so no bytes or settings of one can end up in the
        // other.
        EscPosGenerator closingGenerator = EscPosGenerator::forPaperSize(till.paperSize);
        EscPosGenerator stockGenerator = EscPosGenerator::forPaperSize(till.paperSize);
        QCOMPARE(printed(cashier).value(1),
            layout.formatClosingReport(closingGenerator, report, till.hasCutter, till.paperSize).value());
        QCOMPARE(printed(cashier).value(2),
            layout.formatStockReport(stockGenerator, "Sari", till.hasCutter, materials, till.paperSize, products)
                .value());
        Clock::reset();

        // The next manager starts on the same database, where the cashier printers are stored.
        // Without them no printer is left for the reports, and both calls return false.
        QVERIFY(db().execScript("DELETE FROM printers").isOk());
        auto none = startManager({ station("dapur2", "dapur", kitchen.port()) });
        QVERIFY(!QCoro::waitFor(none->printClosingReport(report)));
        QVERIFY(!QCoro::waitFor(none->printStockReport("Sari", {}, {})));
    }

    // Free texts come from phones, the cloud and the till's own words
    // ("Sisa Pembayaran — A-1"); whatever they hold, every layout reaches
    // the printer, with what the code page lacks in its plain form.
    void everyLayoutPrintsAnyText()
    {
        // Reads the literals as UTF-8, so the escapes in them have to be compiled to UTF-8 bytes.
        const auto odd = [](const char *utf8) { return QString::fromUtf8(utf8); };
        m_outlet->namaOutlet = odd("Warung \u201cIbu\u201d \u2014 \u0100");
        m_outlet->alamat = odd("Jl. Mawar \u2013 No. 5\u2026");
        m_outlet->receiptHeader = odd("Selamat datang \u2615\ufe0f");
        m_outlet->receiptNote = odd("Wi\u2011Fi: \u2018kopi\u2019");
        m_outlet->footer = odd("Terima kasih \U0001F64F \u725b");

        Product kopi;
        kopi.id = QStringLiteral("p1");
        // Contains a long dash and a non-breaking hyphen; both have to come out as the plain "-"
        // searched for below.
        kopi.name = odd("Sisa Pembayaran \u2014 A\u20111");
        kopi.categoryName = QStringLiteral("Minuman");
        kopi.price = 15000;
        OrderItem item(QStringLiteral("l1"), kopi, 1, odd("tanpa gula\u2026 \u201cdingin\u201d"),
            { SelectedModifier { QStringLiteral("m1"), odd("Keju \u0101\u2013\u0151"), 3000 } });
        Order order(QStringLiteral("o1"), QStringLiteral("dine_in"), { item }, QStringLiteral("A-1"));
        order.cashierName = odd("Sari \u00c9l\u0117");
        order.customerName = odd("Budi\u2019s \U0001F600");
        order.tableName = odd("Teras \u2116 4");

        ClosingReportInput closing;
        closing.cashierName = order.cashierName.value();
        closing.openingTime = QDateTime(QDate(2026, 1, 1), QTime(8, 0));
        closing.closingTime = QDateTime(QDate(2026, 1, 1), QTime(16, 0));
        closing.cashOut = 24000;
        closing.showCashOutDetails = true;
        // The single entry equals the cash-out total of 24000 set above, so total and details
        // agree.
        closing.cashOutEntries
            = { QVariantMap { { "notes", odd("Pengeluaran Kas \u2013 Refund \u2026") }, { "amount", 24000 } } };
        closing.showExtras = true;
        closing.soldProducts = QList<QVariantMap> { QVariantMap { { "name", odd("Kopi \u201cSusu\u201d") },
            { "qty", 2 }, { "extras", QVariantList { QVariantMap { { "name", odd("\u0100ren") }, { "qty", 1 } } } } } };
        closing.refundedProducts
            = QList<QVariantMap> { QVariantMap { { "name", odd("Teh \u2014 Tarik") }, { "qty", 1 } } };
        // Copied once the report is completely filled in, so the reprint differs from it by the
        // copy flag alone.
        ClosingReportInput reprint = closing;
        reprint.isCopy = true;

        TransactionItem sold(kopi.id, kopi.name, 1, 15000, 15000);
        // Notes and extras have to be set before the sale is built, because the braces around the
        // item copy it into the sale.
        sold.notes = item.notes;
        sold.extras
            = QList<QVariantMap> { QVariantMap { { "name", odd("Keju \u0101\u2013\u0151") }, { "price", 3000 } } };
        // One item at 15000 with an extra of 3000 makes the total of 18000; 20000 in cash matches
        // the change of 2000 used for the receipt.
        Transaction sale(QStringLiteral("t1"), QStringLiteral("o1"), QStringLiteral("A-1"), QStringLiteral("dine_in"),
            order.cashierName.value(), { sold }, 18000, 0, 18000,
            { Payment(QStringLiteral("cash"), 20000, std::nullopt, odd("Tunai \u2014 laci")) });
        sale.customerName = order.customerName;
        sale.tableName = order.tableName;

        FakeLanPrinter printer;
        QVERIFY(printer.start());
        QList<PrinterConfig> printers;
        // The role doubles as the printer id, which the calls below use. All five print on the
        // same fake printer, so one list holds every layout in the order of printing.
        for (const char *role : { "kasir", "dapur", "bar", "checker", "label" })
            printers.append(station(QString::fromLatin1(role), QString::fromLatin1(role), printer.port()));
        printers.first().paperSize = QStringLiteral("80mm"); // room for the long cash-entry note
        auto manager = startManager(printers);
        QVERIFY(manager);
        KasirPayment cash;
        cash.paymentMethod = QStringLiteral("cash");
        cash.paidAmount = 20000;
        cash.changeAmount = 2000;

        // Each entry is run later, one at a time, so a failure can be reported with the layout's
        // name. The lambdas hold references to the locals above and must not outlive this
        // function.
        const QList<std::pair<QString, std::function<bool()>>> layouts {
            { "receipt", [&] { return QCoro::waitFor(manager->printOrderDirect("kasir", order, "payment", cash)); } },
            { "bill", [&] { return QCoro::waitFor(manager->printOrderDirect("kasir", order, "bill")); } },
            { "kitchen", [&] { return QCoro::waitFor(manager->printOrderDirect("dapur", order, "order_add")); } },
            { "bar", [&] { return QCoro::waitFor(manager->printOrderDirect("bar", order, "order_add")); } },
            { "checker", [&] { return QCoro::waitFor(manager->printOrderDirect("checker", order, "order_add")); } },
            { "label", [&] { return QCoro::waitFor(manager->printOrderDirect("label", order, "order_add")); } },
            { "closing", [&] { return QCoro::waitFor(manager->printClosingReport(closing)); } },
            { "shift reprint", [&] { return QCoro::waitFor(manager->printClosingReport(reprint)); } },
            { "stock",
                [&] {
                    return QCoro::waitFor(manager->printStockReport(order.cashierName.value(),
                        { QVariantMap { { "name", odd("Gula \u2018Aren\u2019") }, { "stock", 2 }, { "unit", "kg" } } },
                        { QVariantMap { { "name", kopi.name }, { "stock", 3 } } }));
                } },
            { "sale reprint",
                [&] {
                    // The coroutine reaches its captures through the temporary lambda. That lambda
                    // lives until the whole expression ends, so waitFor() must finish within it; a
                    // task stored for later would be left with dangling references.
                    const std::optional<Result<bool>> done
                        = QCoro::waitFor([&]() -> QCoro::Task<std::optional<Result<bool>>> {
                              co_return co_await manager->printTransactionReceipt("kasir", sale, 0);
                          }());
                    // Three things have to hold: a result came back, it is no error, and its value
                    // says the receipt was printed.
                    return done && done->isOk() && done->value();
                } },
        };
        // What the printer should receive: dashes and quotes become their plain forms, the
        // ellipsis becomes three dots, accented letters missing from the code page lose the
        // accent, and characters without a plain form become "?".
        const QByteArray product = "Sisa Pembayaran - A-1";
        const QByteArray option = "Keju a-o";
        const QByteArray note = "tanpa gula... \"dingin\"";
        const QByteArray customer = "Budi's ?";
        // The first accented letter is in the code page and stays one byte, 0xC9, while the second
        // is not and becomes "e". The hex escape ends at the "l", which is no hex digit; a letter
        // from a to f there would be read as part of it.
        const QByteArray cashier = "Sari \xc9le";
        // The keys must equal the names in layouts. QHash::value() gives an empty list for an
        // unknown name, and then no text would be looked for.
        const QHash<QString, QList<QByteArray>> expected {
            { "receipt",
                { "WARUNG \"IBU\" - A", "Jl. Mawar - No. 5...", "Selamat datang ?", product, option, note, customer,
                    cashier, "Teras No 4", "Wi-Fi: 'kopi'", "Terima kasih ? ?" } },
            { "bill", { "WARUNG \"IBU\" - A", product, option, note, customer, "Wi-Fi: 'kopi'" } },
            { "kitchen", { product, option, note, customer, cashier } },
            { "bar", { product, option, note, customer } },
            { "checker", { product, option, note, customer } },
            { "label", { product, option, note, "A-1 Teras No 4" } },
            { "closing",
                { "WARUNG \"IBU\" - A", cashier, "Pengeluaran Kas - Refund", "Kopi \"Susu\"", "Aren", "Teh - Tarik" } },
            { "shift reprint", { "CETAK ULANG", "Pengeluaran Kas - Refund", "Kopi \"Susu\"", "Teh - Tarik" } },
            { "stock", { "WARUNG \"IBU\" - A", cashier, "Gula 'Aren'", product } },
            { "sale reprint", { product, option, note, customer, cashier, "Tunai - laci", "Terima kasih ? ?" } },
        };
        for (const auto &[name, print] : layouts) {
            // Counted before printing, so the wait is for one more print and last() below is the
            // one made by this layout.
            const int before = int(printed(printer).size());
            QVERIFY2(print(), qPrintable(name));
            QVERIFY2(waitForPrints(printer, before + 1), qPrintable(name));
            const QByteArray bytes = printed(printer).last();
            for (const QByteArray &text : expected.value(name))
                QVERIFY2(bytes.contains(text), qPrintable(name + QStringLiteral(": ") + QString::fromLatin1(text)));
        }
        // Each layout makes exactly one print; a second copy that arrived after its wait would
        // show up here.
        QCOMPARE(printed(printer).size(), layouts.size());
    }
};

// The class has Q_OBJECT and is defined in a source file, so its moc output has to be included
// after it.
QIV_TEST_CLASS(TestPrintQueue)
#include "tst_print_queue.moc"
