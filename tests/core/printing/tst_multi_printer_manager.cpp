/*
 * Runs the printer manager against a real database file, with either a local TCP server or a
 * scripted connection in the printer's place. The tests follow a printer from its stored row
 * through connecting, printing copies and reconnecting, and a queued ticket through its states in
 * print_queue. Outcomes are read from the manager's statuses and notifications, from the bytes
 * that arrived and from the tables themselves. The queue tests set the timers to an hour and call
 * processQueue() by hand, so the worker runs only where the test says. Hooks in the scripted
 * connection let a test step in halfway through such a run.
 */
#include "config/preferences.h"
#include "printing/multi_printer_manager.h"
#include "printing/outlet_info.h"
#include "printing/printer_connection.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/log_capture.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// A printer under the test's control. It is shared with the manager through the connection
// factory, so the test can switch it off or read its records while the manager is using it.
class FakeConnection : public PrinterConnection
{
public:
    bool up = false; // the printer is switched on
    bool linked = false; // a link to it is open (Bluetooth-like)
    // Compared with the number of copies already recorded: -1 never matches, 0 fails the first
    // copy and 1 the second. A failed copy is not recorded, so trying it again fails again.
    int failOnCopy = -1; // zero-based copy that fails
    // Holds only the copies that went through, in the order sent.
    QList<QByteArray> printed;
    int connectCalls = 0;
    // Both hooks run synchronously inside the call, before its answer is worked out. What a hook
    // changes therefore happens between two steps of the manager.
    std::function<void()> whileChecking; // runs as the link is asked about
    std::function<void()> whilePrinting; // runs as a copy is being sent

    QCoro::Task<bool> connect() override
    {
        // Failed attempts count too, which is how the reconnect test sees retries while the
        // printer is down.
        ++connectCalls;
        linked = up;
        co_return up;
    }
    QCoro::Task<bool> isConnected() override
    {
        if (whileChecking)
            whileChecking();
        // Switching the printer off breaks the link at once, but switching it on again is not
        // enough without a connect() made while it was off.
        co_return linked &&up;
    }
    QCoro::Task<bool> printBytes(QByteArray bytes) override
    {
        if (whilePrinting)
            whilePrinting();
        if (int(printed.size()) == failOnCopy)
            co_return false;
        printed.append(bytes);
        co_return true;
    }
    // Leaves linked as it is; only connect() changes it.
    QCoro::Task<> disconnect() override { co_return; }
};

// A complete printer with reconnecting off, so that no background retries mix into a test that did
// not ask for them. Where the scripted connection is used, the port is just a filler.
PrinterConfig lanPrinter(const QString &id, quint16 port, int copies = 1)
{
    PrinterConfig c;
    c.id = id;
    c.name = QStringLiteral("Printer ") + id;
    c.type = QStringLiteral("lan");
    c.ipAddress = QStringLiteral("127.0.0.1");
    c.port = port;
    c.role = QStringLiteral("kasir");
    c.jumlahCetak = copies;
    c.autoReconnect = false;
    return c;
}

} // namespace

// Each test function, and each row of its data, gets its own database and settings through init()
// and cleanup(). The managers are locals of the tests, so they are gone before cleanup() closes
// what they were built on.
class TestMultiPrinterManager : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, so files left by one test are still there for the next;
    // init() has to delete them.
    QTemporaryDir m_dir;
    std::unique_ptr<LocalDatabase> m_db;
    std::unique_ptr<Preferences> m_prefs;
    // Declared last so that it is destroyed first, ahead of the database and settings it was built
    // from.
    std::unique_ptr<OutletInfo> m_outlet;

    sql::Database &db() { return *m_db->database(); }
    // The outlet info reads the file too, so it follows onto the reopened one.
    void reopenDatabase()
    {
        // Must go first: the assignment below destroys the database that this object was built on.
        m_outlet.reset();
        m_db = std::make_unique<LocalDatabase>(m_dir.filePath(QStringLiteral("qiv_pos.db")));
        m_outlet = std::make_unique<OutletInfo>(*m_db, *m_prefs);
    }

    // Reads the table directly, past the manager, so a test sees what was really stored. An
    // unknown id gives an empty string.
    QString statusOf(const QString &jobId)
    {
        sql::Statement row = db().prepare("SELECT status FROM print_queue WHERE id = ?");
        row.bindAll(jobId);
        // The text is taken out while the statement stands on its row, before reset() ends the
        // read.
        const QString status = row.step() == sql::Step::Row ? row.text(0) : QString();
        row.reset();
        return status;
    }

private Q_SLOTS:
    void init()
    {
        // Removed before opening, or the rows of the previous test would still be in the file.
        QFile::remove(m_dir.filePath(QStringLiteral("qiv_pos.db")));
        m_db = std::make_unique<LocalDatabase>(m_dir.filePath(QStringLiteral("qiv_pos.db")));
        QFile::remove(m_dir.filePath(QStringLiteral("prefs.ini")));
        m_prefs = std::make_unique<Preferences>(m_dir.filePath(QStringLiteral("prefs.ini")));
        m_outlet = std::make_unique<OutletInfo>(*m_db, *m_prefs);
    }
    void cleanup()
    {
        // Users before what they use: the outlet info goes ahead of the database and the settings.
        // Closing the database here also means that the next init() deletes a file no longer in
        // use.
        m_outlet.reset();
        m_db.reset();
        m_prefs.reset();
    }

    void configRoundTripAndDefaults()
    {
        PrinterConfig c = lanPrinter(QStringLiteral("p1"), 9100);
        // Values other than the defaults, so a field lost on the way to the map and back makes the
        // comparison fail.
        c.kategoriProduk = { QStringLiteral("Minuman"), QStringLiteral("Kopi") };
        c.customHeader = QStringLiteral("DAPUR 1");
        c.hasCutter = true;
        QCOMPARE(PrinterConfig::fromMap(c.toMap()), c);

        // The category entry is present but null, and most other keys are absent; both cases end
        // in the defaults.
        const PrinterConfig bare = PrinterConfig::fromMap({ { "id", "x" }, { "kategoriProduk", QVariant() } });
        QCOMPARE(bare.kategoriProduk, QStringList { QStringLiteral("Semua") });
        QVERIFY(bare.autoReconnect);
        QCOMPARE(bare.port, 9100);
        QCOMPARE(bare.paperSize, QStringLiteral("58mm"));
        QCOMPARE(bare.fontSize, QStringLiteral("normal"));

        // A field left out of the changes keeps its value, while one given as an empty optional is
        // cleared. Mixing up the two would either wipe headers on unrelated edits or make them
        // impossible to remove.
        QCOMPARE(c.copyWith({}).customHeader, c.customHeader);
        QCOMPARE(c.copyWith({ .customHeader = std::optional<QString> {} }).customHeader, std::nullopt);
        // The error text "x" is not part of the string.
        QCOMPARE(PrinterStatusInfo(QStringLiteral("p1"), PrinterStatus::error, QStringLiteral("x")).toString(),
            QStringLiteral("PrinterStatus[p1]: PrinterStatus.error"));
    }

    // A stored category list that cannot be read makes the station print
    // every category (better than printing nothing), and says so.
    void unreadableCategoriesPrintEverything_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("not json") << "Minuman";
        QTest::newRow("cut off") << R"(["Kopi",)";
        // Valid JSON, but not a list, so it counts as unreadable too.
        QTest::newRow("an object") << R"({"Kopi":1})";
        // Unlike a null entry, an empty string is a stored value, and it is reported as
        // unreadable.
        QTest::newRow("empty text") << "";
    }
    void unreadableCategoriesPrintEverything()
    {
        QFETCH(QString, stored);
        // Set up before the map is read, so that the message is caught.
        LogCapture log;
        const PrinterConfig c = PrinterConfig::fromMap({ { "id", "x" }, { "kategoriProduk", stored } });
        QCOMPARE(c.kategoriProduk, QStringList { QStringLiteral("Semua") });
        QCOMPARE(log.count(QStringLiteral("Unreadable kategoriProduk, printing all categories")), 1);
    }

    void oldTableGainsColumns()
    {
        // The early table is in the file before it is opened again.
        QVERIFY(db().execScript("DROP TABLE printers;"
                                "CREATE TABLE printers (id TEXT PRIMARY KEY, name TEXT NOT NULL, type TEXT NOT NULL, "
                                "macAddress TEXT, ipAddress TEXT, port INTEGER DEFAULT 9100, role TEXT NOT NULL, "
                                "kategoriProduk TEXT DEFAULT '[\"Semua\"]', autoReconnect INTEGER DEFAULT 1, "
                                "autoPrintOrder INTEGER DEFAULT 0, autoPrintPayment INTEGER DEFAULT 0, "
                                "paperSize TEXT DEFAULT '58mm', jumlahCetak INTEGER DEFAULT 1);"
                                "INSERT INTO printers (id, name, type, role, port, autoReconnect) "
                                "VALUES ('old', 'Lama', 'usb', 'kasir', NULL, 0);")
                    .isOk());
        // The upgrade has to be seen from a file that already holds the early table, as after a
        // restart.
        reopenDatabase();
        MultiPrinterManager manager(*m_db, *m_prefs, *m_outlet);
        // Watching starts before initialize(), whose single status report is counted below.
        QSignalSpy statuses(&manager, &MultiPrinterManager::statusesChanged);
        LogCapture log;
        QVERIFY(QCoro::waitFor(manager.initialize()).isOk());
        QVERIFY(log.contains(QStringLiteral("[MPM] Initialized with 1 printers")));
        // value(0) gives a default config instead of asserting when the list is empty, so a failed
        // load shows up in the checks.
        const PrinterConfig old = manager.allPrinters().value(0);
        // The row stores an explicit NULL, which the column's DEFAULT does not replace; 9100 has
        // to come from reading the row.
        QCOMPARE(old.port, 9100);
        QVERIFY(!old.hasCutter);
        QCOMPARE(old.customHeader, std::nullopt);
        QCOMPARE(old.fontSize, QStringLiteral("normal"));
        // The printer is listed as disconnected without having been tried, since its autoReconnect
        // is 0.
        QCOMPARE(manager.currentStatuses().value(QStringLiteral("old")).status, PrinterStatus::disconnected);
        QCOMPARE(statuses.size(), 1);
        QVERIFY(!QCoro::waitFor(manager.isPrinterConnected(QStringLiteral("old"))));
    }

    // Each copy is its own TCP job with exactly the bytes given; a copies
    // value below 1 still prints once.
    void lanCopies_data()
    {
        QTest::addColumn<int>("copies");
        QTest::addColumn<int>("jobs");
        QTest::newRow("two copies") << 2 << 2;
        QTest::newRow("zero copies prints one") << 0 << 1;
    }
    void lanCopies()
    {
        QFETCH(int, copies);
        QFETCH(int, jobs);
        QTcpServer server;
        QVERIFY(server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
        QList<QByteArray> received;
        connect(&server, &QTcpServer::newConnection, this, [&] {
            // One signal may stand for several waiting connections, so the queue is emptied here.
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                // The slot is kept by index because a later append may move the list's elements. A
                // connection that sends nothing keeps its empty entry.
                const int index = int(received.size());
                received.append(QByteArray());
                connect(socket, &QTcpSocket::readyRead, socket,
                    [&, socket, index] { received[index] += socket->readAll(); });
            }
        });
        MultiPrinterManager manager(*m_db, *m_prefs, *m_outlet);
        QVERIFY(QCoro::waitFor(manager.initialize()).isOk());
        QVERIFY(
            QCoro::waitFor(manager.savePrinter(lanPrinter(QStringLiteral("k"), server.serverPort(), copies))).isOk());
        const QByteArray job = QByteArray::fromHex("1b401b2400001c2e544553540a");
        // The server lives in this same thread; it can answer because waitFor runs the event loop.
        QVERIFY(QCoro::waitFor(manager.printTo(QStringLiteral("k"), job)));
        QCOMPARE(manager.currentStatuses().value(QStringLiteral("k")).status, PrinterStatus::connected);
        // The probe before printing is a connection without data.
        QTRY_COMPARE(received.count(job), jobs);
        // A connection holds either nothing or exactly one job. Two copies run together in one
        // connection, or a job cut short, would match neither count and break the sum.
        QCOMPARE(received.count(QByteArray()) + received.count(job), received.size());
    }

    void refusedPrinter()
    {
        // Listening on port 0 makes the system pick a free port; closing the server then leaves a
        // port where connections are refused.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
        const quint16 port = probe.serverPort();
        probe.close();
        MultiPrinterManager manager(*m_db, *m_prefs, *m_outlet);
        QVERIFY(QCoro::waitFor(manager.initialize()).isOk());
        QVERIFY(QCoro::waitFor(manager.savePrinter(lanPrinter(QStringLiteral("r"), port))).isOk());
        QSignalSpy notices(&manager, &MultiPrinterManager::notification);
        // Fails at the check before any byte is sent. The status turns to error, but no
        // notification is raised, unlike a printer lost in the middle of a job.
        QVERIFY(!QCoro::waitFor(manager.printTo(QStringLiteral("r"), "x")));
        PrinterStatusInfo status = manager.currentStatuses().value(QStringLiteral("r"));
        QCOMPARE(status.status, PrinterStatus::error);
        QCOMPARE(status.error, QStringLiteral("Tidak dapat terhubung"));
        QCOMPARE(notices.size(), 0);
        // Asking for a connection directly fails with a message of its own, which replaces the one
        // from printing.
        QVERIFY(!QCoro::waitFor(manager.connectPrinter(QStringLiteral("r"))));
        QCOMPARE(manager.currentStatuses().value(QStringLiteral("r")).error, QStringLiteral("Gagal terhubung"));

        // A "lan" printer without an address fails without crashing.
        PrinterConfig noAddress = lanPrinter(QStringLiteral("n"), port);
        // With the address gone there is nothing to connect to, and both printing and connecting
        // have to answer false.
        noAddress.ipAddress.reset();
        QVERIFY(QCoro::waitFor(manager.savePrinter(noAddress)).isOk());
        QVERIFY(!QCoro::waitFor(manager.printTo(QStringLiteral("n"), "x")));
        QVERIFY(!QCoro::waitFor(manager.connectPrinter(QStringLiteral("n"))));
        QCOMPARE(manager.currentStatuses().value(QStringLiteral("n")).status, PrinterStatus::error);
    }

    void failingSecondCopy()
    {
        auto fake = std::make_shared<FakeConnection>();
        fake->up = true;
        // Of three copies, copy 0 is recorded and copy 1 fails, so one entry remains.
        fake->failOnCopy = 1;
        MultiPrinterManager manager(*m_db, *m_prefs, *m_outlet);
        manager.setConnectionFactory([fake](const PrinterConfig &) { return fake; });
        QVERIFY(QCoro::waitFor(manager.initialize()).isOk());
        QVERIFY(QCoro::waitFor(manager.savePrinter(lanPrinter(QStringLiteral("c"), 1, 3))).isOk());
        QSignalSpy notices(&manager, &MultiPrinterManager::notification);
        QVERIFY(!QCoro::waitFor(manager.printTo(QStringLiteral("c"), "job")));
        QCOMPARE(fake->printed.size(), 1);
        const PrinterStatusInfo status = manager.currentStatuses().value(QStringLiteral("c"));
        // Losing the printer partway is reported as disconnected, not error, and raises one
        // notification for the whole job.
        QCOMPARE(status.status, PrinterStatus::disconnected);
        QCOMPARE(status.error, QStringLiteral("Koneksi terputus saat mencetak"));
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.at(0).at(0).toString(), QStringLiteral("Printer c gagal mencetak (Koneksi terputus)"));
    }

    void reconnectLoop()
    {
        auto fake = std::make_shared<FakeConnection>();
        PrinterConfig cfg = lanPrinter(QStringLiteral("d"), 1);
        cfg.name = QStringLiteral("Dapur");
        cfg.autoReconnect = true;
        // The row is written before the manager exists, so initialize() finds the printer as it
        // would after a restart. The insert leaves out autoReconnect, so reconnecting rests on the
        // default; from cfg come only the id, name and address.
        QVERIFY(db().execScript("CREATE TABLE IF NOT EXISTS printers (id TEXT PRIMARY KEY, name TEXT NOT NULL, "
                                "type TEXT NOT NULL, macAddress TEXT, ipAddress TEXT, port INTEGER DEFAULT 9100, "
                                "role TEXT NOT NULL)")
                    .isOk());
        QVERIFY(db().prepare("INSERT INTO printers (id, name, type, ipAddress, role) VALUES (?, ?, 'lan', ?, 'dapur')")
                    .bindAll(cfg.id, cfg.name, *cfg.ipAddress)
                    .exec()
                    .isOk());
        MultiPrinterManager manager(*m_db, *m_prefs, *m_outlet);
        manager.setConnectionFactory([fake](const PrinterConfig &) { return fake; });
        // Short enough for several retries to happen within the waiting time of the QTRY macros.
        manager.setReconnectInterval(20ms);
        QSignalSpy notices(&manager, &MultiPrinterManager::notification);
        QVERIFY(QCoro::waitFor(manager.initialize()).isOk());
        // Down at start-up: tried once, no "terputus" notice.
        QCOMPARE(fake->connectCalls, 1);
        // The attempt at start-up plus at least two from the loop. They stay silent, because a
        // printer that was never up has not been lost.
        QTRY_VERIFY(fake->connectCalls >= 3);
        QCOMPARE(notices.size(), 0);
        QCOMPARE(manager.currentStatuses().value(cfg.id).status, PrinterStatus::disconnected);

        // Coming up is announced once, by the next retry that succeeds.
        fake->up = true;
        QTRY_COMPARE(notices.size(), 1);
        QCOMPARE(notices.at(0).at(0).toString(), QStringLiteral("Dapur terhubung kembali"));
        QTRY_COMPARE(manager.currentStatuses().value(cfg.id).status, PrinterStatus::connected);

        // The link was up this time, so the next check finds it broken and announces the loss.
        fake->up = false;
        QTRY_COMPARE(notices.size(), 2);
        QCOMPARE(notices.at(1).at(0).toString(), QStringLiteral("Dapur terputus"));
        // Lets a check still under way finish before the manager goes out of scope.
        QTRY_VERIFY(!manager.isCheckRunning(cfg.id));
    }

    // The till cancels a queued ticket while the worker looks at its
    // printer: the worker's write after that must not undo the cancel, or a
    // printer that is down would bring the ticket back to print later.
    void cancelWhileWorkerChecksSticks_data()
    {
        QTest::addColumn<bool>("printerUp");
        QTest::newRow("printer down") << false;
        QTest::newRow("printer up") << true;
    }
    void cancelWhileWorkerChecksSticks()
    {
        QFETCH(bool, printerUp);
        auto fake = std::make_shared<FakeConnection>();
        fake->up = true;
        MultiPrinterManager manager(*m_db, *m_prefs, *m_outlet);
        manager.setConnectionFactory([fake](const PrinterConfig &) { return fake; });
        // An hour keeps both timers out of the test; the queue moves only through the calls to
        // processQueue() below.
        manager.setQueueInterval(1h);
        manager.setReconnectInterval(1h);
        QVERIFY(QCoro::waitFor(manager.initialize()).isOk());
        PrinterConfig kitchen = lanPrinter(QStringLiteral("k"), 1);
        kitchen.role = QStringLiteral("dapur");
        QVERIFY(QCoro::waitFor(manager.savePrinter(kitchen)).isOk());
        // Connected while the printer is up, so the link is open. Setting up to printerUp
        // afterwards decides what the worker's check will find.
        QVERIFY(QCoro::waitFor(manager.connectPrinter(kitchen.id)));
        fake->up = printerUp;
        const OrderedJson payload { { "orderNumber", "A-1" },
            { "items", { { { "productName", "Nasi" }, { "kategori", "Makanan" }, { "quantity", 1 } } } } };
        const QString jobId = manager.enqueueJob(payload, kitchen.id, QStringLiteral("order_add")).value();
        // Runs when the worker asks about the link, after it has picked the ticket and before it
        // has written the outcome of the check.
        fake->whileChecking = [&] {
            QVERIFY(manager.cancelQueueJob(jobId).isOk());
            fake->whileChecking = nullptr;
        };
        QCoro::waitFor(manager.processQueue());
        QCOMPARE(statusOf(jobId), QStringLiteral("cancelled"));

        // With the printer back and linked, a ticket wrongly returned to pending would print now.
        // Three runs give it more than one chance, and not a single copy may have gone out.
        fake->up = true;
        QVERIFY(QCoro::waitFor(manager.connectPrinter(kitchen.id)));
        for (int run = 0; run < 3; ++run)
            QCoro::waitFor(manager.processQueue());
        QCOMPARE(statusOf(jobId), QStringLiteral("cancelled"));
        QVERIFY(fake->printed.isEmpty());
    }

    // A job being sent cannot be cancelled (its copy is on the way), and
    // the worker's write after the send changes the row only while it is
    // still being sent: a row that moved on meanwhile keeps its status.
    void sendOutcomeOnlyOnProcessingJob_data()
    {
        QTest::addColumn<bool>("sendFails");
        QTest::addColumn<QString>("movedTo");
        QTest::addColumn<QString>("after");
        // An empty movedTo leaves the row alone: a failed send then goes back to pending for
        // another try, a good one to completed.
        QTest::newRow("failed send") << true << ""
                                     << "pending";
        QTest::newRow("good send") << false << ""
                                   << "completed";
        QTest::newRow("failed send, row moved") << true << "cancelled"
                                                << "cancelled";
        QTest::newRow("good send, row moved") << false << "cancelled"
                                              << "cancelled";
    }
    void sendOutcomeOnlyOnProcessingJob()
    {
        QFETCH(bool, sendFails);
        QFETCH(QString, movedTo);
        QFETCH(QString, after);
        auto fake = std::make_shared<FakeConnection>();
        fake->up = true;
        // 0 makes the first copy fail, -1 lets the copies through.
        fake->failOnCopy = sendFails ? 0 : -1;
        MultiPrinterManager manager(*m_db, *m_prefs, *m_outlet);
        manager.setConnectionFactory([fake](const PrinterConfig &) { return fake; });
        manager.setQueueInterval(1h);
        manager.setReconnectInterval(1h);
        QVERIFY(QCoro::waitFor(manager.initialize()).isOk());
        PrinterConfig kitchen = lanPrinter(QStringLiteral("k"), 1);
        kitchen.role = QStringLiteral("dapur");
        QVERIFY(QCoro::waitFor(manager.savePrinter(kitchen)).isOk());
        QVERIFY(QCoro::waitFor(manager.connectPrinter(kitchen.id)));
        const OrderedJson payload { { "orderNumber", "A-2" },
            { "items", { { { "productName", "Teh" }, { "kategori", "Minuman" }, { "quantity", 1 } } } } };
        const QString jobId = manager.enqueueJob(payload, kitchen.id, QStringLiteral("order_add")).value();
        // Filled in by the hook and compared after the run, since a failing check inside the
        // lambda would leave only the lambda and not the test.
        QString whileSent, afterCancel;
        fake->whilePrinting = [&] {
            whileSent = statusOf(jobId);
            // The call reports success although it changes nothing; afterCancel shows that the job
            // is still being sent.
            QVERIFY(manager.cancelQueueJob(jobId).isOk());
            afterCancel = statusOf(jobId);
            // Written straight to the table, because cancelQueueJob() refuses to move a job in
            // this state.
            if (!movedTo.isEmpty())
                QVERIFY(db().prepare("UPDATE print_queue SET status = ? WHERE id = ?").bindAll(movedTo, jobId).exec());
        };
        QCoro::waitFor(manager.processQueue());
        QCOMPARE(whileSent, QStringLiteral("processing"));
        QCOMPARE(afterCancel, QStringLiteral("processing"));
        QCOMPARE(statusOf(jobId), after);
    }

    // Only a job that still waits (or gave up) can be cancelled; one being
    // sent or already done keeps its status.
    void cancelOnlyDueJobs_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("after");
        QTest::newRow("pending") << "pending"
                                 << "cancelled";
        QTest::newRow("failed") << "failed"
                                << "cancelled";
        QTest::newRow("processing") << "processing"
                                    << "processing";
        QTest::newRow("completed") << "completed"
                                   << "completed";
    }
    void cancelOnlyDueJobs()
    {
        QFETCH(QString, status);
        QFETCH(QString, after);
        MultiPrinterManager manager(*m_db, *m_prefs, *m_outlet);
        QVERIFY(QCoro::waitFor(manager.initialize()).isOk());
        // An empty ticket for a printer that does not exist is enough, as nothing is printed here
        // and only the row matters.
        const QString jobId = manager.enqueueJob(OrderedJson::object(), "p", "bill").value();
        // Puts the job in the wanted state directly, without going through the worker.
        QVERIFY(db().prepare("UPDATE print_queue SET status = ? WHERE id = ?").bindAll(status, jobId).exec());
        // The result is Ok for the processing and completed rows too, so it tells only that the
        // call went through; whether the job was cancelled has to be read from its status.
        QVERIFY(manager.cancelQueueJob(jobId).isOk());
        QCOMPARE(statusOf(jobId), after);
        // An unknown id is no error either.
        QVERIFY(manager.cancelQueueJob(QStringLiteral("no-such-job")).isOk());
    }

    void deleteForgetsPrinter()
    {
        MultiPrinterManager manager(*m_db, *m_prefs, *m_outlet);
        QVERIFY(QCoro::waitFor(manager.initialize()).isOk());
        QVERIFY(QCoro::waitFor(manager.savePrinter(lanPrinter(QStringLiteral("a"), 1))).isOk());
        // A second printer with another role, to show that deleting one leaves the other in place.
        PrinterConfig bar = lanPrinter(QStringLiteral("b"), 1);
        bar.role = QStringLiteral("bar");
        QVERIFY(QCoro::waitFor(manager.savePrinter(bar)).isOk());
        QCOMPARE(manager.getPrintersByRole(QStringLiteral("bar")).size(), 1);
        QSignalSpy statuses(&manager, &MultiPrinterManager::statusesChanged);
        QVERIFY(QCoro::waitFor(manager.deletePrinter(QStringLiteral("a"))).isOk());
        // Listeners get the whole map with each change, so the last one must no longer have the
        // deleted printer in it.
        QVERIFY(!statuses.last().at(0).value<PrinterStatusMap>().contains(QStringLiteral("a")));
        QCOMPARE(manager.allPrinters().size(), 1);
        // Counted in the table as well: a printer forgotten only in memory would return at the
        // next start.
        Result<QList<QVariantMap>> rows = db().prepare("SELECT id FROM printers").fetchAllMaps();
        QCOMPARE(rows.value().size(), 1);
    }
};

QIV_TEST_CLASS(TestMultiPrinterManager)
#include "tst_multi_printer_manager.moc"
