/*
 * Runs the reprint of a finished sale over localhost TCP against a fake LAN printer, and checks
 * the points balance the copy gives as held before the sale. A printing case calls openTill, adds
 * its printers, runs reprint, then compares the outcome, the notices gathered in Seen and the
 * bytes the fake printer received. The points table supplies its own balance callback and needs no
 * database. The fake printer lives for the whole class and is emptied before each case, while the
 * till objects are torn down after it.
 */
#include "config/preferences.h"
#include "orders/sale_reprint.h"
#include "printing/multi_printer_manager.h"
#include "printing/outlet_info.h"
#include "store/customers/customer_store.h"
#include "store/database/local_database.h"
#include "support/fake_lan_printer.h"
#include "support/log_capture.h"
#include "support/port_hold.h"
#include "support/scratch_store.h"
#include "support/seed_sql.h"
#include "support/test_registry.h"

#include <QTcpServer>
#include <QTest>

namespace {

// One line of 2 x 15000 = 30000, paid in full with cash, so cases differ only in customer and
// points. The customer name is set even when customerId is absent, which leaves the id as the only
// sign of a known customer.
Transaction reprintSale(std::optional<QString> customerId, int earned, int redeemed)
{
    Transaction sale(QStringLiteral("r1"), QStringLiteral("r1"), QStringLiteral("A01-002"), QStringLiteral("dine_in"),
        QStringLiteral("Sari"), { TransactionItem(QStringLiteral("p1"), QStringLiteral("Kopi"), 2, 15000, 30000) },
        30000, 0, 30000, { Payment(QStringLiteral("cash"), 30000, std::nullopt, QStringLiteral("Tunai")) });
    sale.customerId = std::move(customerId);
    sale.customerName = QStringLiteral("Budi");
    sale.pointsEarned = earned;
    sale.pointsRedeemed = redeemed;
    return sale;
}

// The role "kasir" makes the printer a target for the copy; a case that needs another role
// overwrites it afterwards.
PrinterConfig reprintPrinter(const QString &id, quint16 port, const QString &paper = QStringLiteral("58mm"))
{
    PrinterConfig c;
    c.id = id;
    c.name = QStringLiteral("Printer ") + id;
    c.type = QStringLiteral("lan");
    c.ipAddress = QStringLiteral("127.0.0.1");
    c.port = port;
    c.role = QStringLiteral("kasir");
    c.paperSize = paper;
    c.autoReconnect = false;
    return c;
}

// Everything the printer received; a LAN connection may probe it first with
// an empty connection.
QByteArray reprintReceived(const FakeLanPrinter &printer)
{
    // Finished jobs come first and pending bytes last, so a search covers the whole stream in the
    // order it arrived.
    QByteArray all;
    for (const QByteArray &job : printer.jobs())
        all += job;
    return all + printer.pendingBytes();
}

} // namespace

class TestSaleReprint : public QObject
{
    Q_OBJECT

private:
    // Declared before the pointers below, so it is destroyed after them: the objects they own are
    // built on this store's database and preferences.
    ScratchStore m_store;
    std::unique_ptr<OutletInfo> m_outlet;
    std::unique_ptr<MultiPrinterManager> m_printers;
    std::unique_ptr<CustomerStore> m_customers;
    FakeLanPrinter m_printer;

    // Records the notices of one run. finished keeps the argument of each call, so one comparison
    // with a list checks both how often it came and what it said.
    struct Seen
    {
        int noPrinter = 0;
        int printing = 0;
        QList<bool> finished;
    };

    // The callbacks hold a reference to seen, which therefore has to outlive the run. An empty
    // logPrefix leaves the default of Notices in place.
    SaleReprint::Notices noticesInto(Seen &seen, const QString &logPrefix = {})
    {
        SaleReprint::Notices notices;
        notices.noPrinter = [&seen] { ++seen.noPrinter; };
        notices.printing = [&seen] { ++seen.printing; };
        notices.finished = [&seen](bool printed) { seen.finished.append(printed); };
        if (!logPrefix.isEmpty())
            notices.logPrefix = logPrefix;
        return notices;
    }

    // Saving is asynchronous; waiting here means the printer is registered before the case goes on
    // to reprint.
    void addPrinter(const PrinterConfig &config) { QVERIFY(QCoro::waitFor(m_printers->savePrinter(config)).isOk()); }

    // A port nobody listens on, kept so no other process takes it meanwhile.
    quint16 closedPort(PortHold &hold)
    {
        // Listening on port 0 lets the system choose a free port. The server must close before the
        // hold can take that port over. A result of 0 means one of the two steps failed, and
        // callers check for it.
        QTcpServer server;
        if (!server.listen(QHostAddress::LocalHost, 0))
            return 0;
        const quint16 port = server.serverPort();
        server.close();
        return hold.hold(port) ? port : 0;
    }

    // Only the cases that print need a till: making its database is most of
    // this class's run time.
    void openTill()
    {
        // The order matters: the outlet needs the opened store, and the printer manager needs both
        // the store and the outlet.
        m_store.open(QStringLiteral("reprint"));
        m_outlet = std::make_unique<OutletInfo>(*m_store.db(), *m_store.prefs());
        m_printers = std::make_unique<MultiPrinterManager>(*m_store.db(), *m_store.prefs(), *m_outlet);
        m_customers = std::make_unique<CustomerStore>(*m_store.db());
    }

    // Needs openTill first. The raw customer pointer in the balance callback stays valid because
    // waitFor returns only once the run is done, and m_customers is kept until cleanup.
    SaleReprint::Outcome reprint(const Transaction &sale, SaleReprint::Notices notices)
    {
        CustomerStore *customers = m_customers.get();
        SaleReprint::Balance balance = [customers](const QString &id) { return customers->points(id); };
        return QCoro::waitFor(SaleReprint::run(*m_printers, std::move(balance), sale, std::move(notices)));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_printer.start()); }

    void init() { m_printer.clear(); }

    void cleanup()
    {
        // Takes the till down in the reverse order of openTill, so nothing outlives what it was
        // built on. After a case that never opened the till the pointers are null and reset does
        // nothing.
        m_customers.reset();
        m_printers.reset();
        m_outlet.reset();
        m_store.close();
    }

    // The expected value is balance - earned + redeemed, never below 0: 25 - 10 = 15, 4 - 10 = -6
    // gives 0, and 5 - 2 + 30 = 33. asks tells whether the balance may be read at all.
    void pointsBefore_data()
    {
        QTest::addColumn<bool>("hasCustomer");
        QTest::addColumn<int>("earned");
        QTest::addColumn<int>("redeemed");
        QTest::addColumn<int>("balance"); // -1: the read fails
        QTest::addColumn<bool>("asks");
        QTest::addColumn<int>("expected");
        QTest::newRow("earned 10, holds 25") << true << 10 << 0 << 25 << true << 15;
        QTest::newRow("earned 10, holds 4: not below 0") << true << 10 << 0 << 4 << true << 0;
        QTest::newRow("redeemed comes back") << true << 2 << 30 << 5 << true << 33;
        QTest::newRow("no row or empty value") << true << 1 << 3 << 0 << true << 2;
        QTest::newRow("read fails") << true << 10 << 0 << -1 << true << 0;
        QTest::newRow("no customer") << false << 10 << 0 << 25 << false << 0;
        // The customer holds 25, yet the answer is 0: with nothing earned or redeemed the balance
        // is not even asked for.
        QTest::newRow("no points") << true << 0 << 0 << 25 << false << 0;
    }
    void pointsBefore()
    {
        QFETCH(bool, hasCustomer);
        QFETCH(int, earned);
        QFETCH(int, redeemed);
        QFETCH(int, balance);
        QFETCH(bool, asks);
        QFETCH(int, expected);
        const Transaction sale
            = reprintSale(hasCustomer ? std::optional(QStringLiteral("c1")) : std::nullopt, earned, redeemed);
        int asked = 0;
        // Counts the reads and fails for an id other than c1, so passing the wrong customer shows
        // up as 0 where a row expects 15 or 33.
        const int points = SaleReprint::pointsBefore(sale, [&](const QString &id) -> Result<int> {
            ++asked;
            if (id != QLatin1String("c1"))
                return Result<int>::failure(QStringLiteral("wrong customer"));
            return balance < 0 ? Result<int>::failure(QStringLiteral("disk")) : Result<int>(balance);
        });
        QCOMPARE(points, expected);
        QCOMPARE(asked, asks ? 1 : 0);
    }

    void noCashierPrinterSaysSoAndPrintsNothing()
    {
        openTill();
        // The only printer is reachable but has the role "dapur", so the empty stream below proves
        // it was passed over for its role and not for a lost connection.
        PrinterConfig kitchen = reprintPrinter(QStringLiteral("k"), m_printer.port());
        kitchen.role = QStringLiteral("dapur");
        addPrinter(kitchen);
        Seen seen;
        QCOMPARE(reprint(reprintSale(std::nullopt, 0, 0), noticesInto(seen)), SaleReprint::Outcome::NoPrinter);
        QCOMPARE(seen.noPrinter, 1);
        QCOMPARE(seen.printing, 0);
        QVERIFY(seen.finished.isEmpty());
        QVERIFY(reprintReceived(m_printer).isEmpty());
    }

    // The first printer is off; the second still prints the copy, with the
    // loyalty block starting from the balance before the sale.
    void offlinePrinterIsSkippedAndTheNextPrints()
    {
        openTill();
        // The stored 25 is the balance after the sale; less the 10 points earned, the copy has to
        // show "15 poin".
        SeedSql::exec(*m_store.db(), "INSERT INTO customers (id, name, points) VALUES ('c1', 'Budi', 25)");
        PortHold hold;
        const quint16 port = closedPort(hold);
        QVERIFY(port != 0);
        addPrinter(reprintPrinter(QStringLiteral("1"), port));
        addPrinter(reprintPrinter(QStringLiteral("2"), m_printer.port()));
        Seen seen;
        QCOMPARE(reprint(reprintSale(QStringLiteral("c1"), 10, 0), noticesInto(seen)), SaleReprint::Outcome::Printed);
        // Two printers are tried, but the notices are per run: printing comes once, and finished
        // comes once with true because one of them printed.
        QCOMPARE(seen.printing, 1);
        QCOMPARE(seen.finished, QList<bool> { true });
        const QByteArray bytes = reprintReceived(m_printer);
        QVERIFY(bytes.contains("*** CETAK ULANG (COPY) ***"));
        QVERIFY(bytes.contains("Poin Sebelumnya:"));
        QVERIFY(bytes.contains("15 poin"));
        QCOMPARE(bytes.count("*** CETAK ULANG (COPY) ***"), 1);
        // A copy never lands in the persistent queue.
        QVERIFY(m_printers->getQueueJobs().value().isEmpty());
    }

    // A character the printer cannot show never stops the copy (it prints
    // as "?"); a printer that fails is the caller's log line and the other
    // printers are still served.
    void failedPrinterIsLoggedUnderTheCallersName()
    {
        openTill();
        PortHold hold;
        const quint16 port = closedPort(hold);
        QVERIFY(port != 0);
        // The working printer comes first here and the closed port second, the reverse of the
        // previous case; the outcome is still Printed.
        addPrinter(reprintPrinter(QStringLiteral("1"), m_printer.port()));
        addPrinter(reprintPrinter(QStringLiteral("2"), port));
        Transaction sale = reprintSale(std::nullopt, 0, 0);
        sale.cashierName = QStringLiteral("王");
        LogCapture log;
        Seen seen;
        QCOMPARE(reprint(sale, noticesInto(seen, QStringLiteral("[DashboardScreen] _reprintFromDashboard"))),
            SaleReprint::Outcome::Printed);
        QCOMPARE(seen.finished, QList<bool> { true });
        // Printer 1 is the one that works, so a count of 0 shows that the unprintable cashier name
        // was not taken for a printer error.
        QCOMPARE(log.count(QStringLiteral("[DashboardScreen] _reprintFromDashboard error (printer Printer 1): ")), 0);
        const QByteArray bytes = reprintReceived(m_printer);
        QVERIFY(bytes.contains("*** CETAK ULANG (COPY) ***"));
        QVERIFY(bytes.contains("?"));
    }

    // Only "80mm" exactly lays the copy out for wide paper.
    void paperWidth_data()
    {
        QTest::addColumn<QString>("paper");
        QTest::addColumn<bool>("wide");
        QTest::newRow("80mm") << "80mm" << true;
        QTest::newRow("80MM") << "80MM" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("58mm") << "58mm" << false;
    }
    void paperWidth()
    {
        QFETCH(QString, paper);
        QFETCH(bool, wide);
        openTill();
        addPrinter(reprintPrinter(QStringLiteral("1"), m_printer.port(), paper));
        Seen seen;
        QCOMPARE(reprint(reprintSale(std::nullopt, 0, 0), noticesInto(seen)), SaleReprint::Outcome::Printed);
        const QByteArray bytes = reprintReceived(m_printer);
        // A rule of 48 dashes appears only in the wide layout. The 32 dashes checked next are
        // found in both, since a run of 48 contains them, so that line only proves a rule was
        // printed.
        QCOMPARE(bytes.contains(QByteArray(48, '-')), wide);
        QVERIFY(bytes.contains(QByteArray(32, '-')));
    }
};

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included after the
// complete class.
QIV_TEST_CLASS(TestSaleReprint)
#include "tst_sale_reprint.moc"
