#include "printing/bluetooth_link_share.h"
#include "printing/bluetooth_printer_connection.h"
#include "printing/bluetooth_serial_link.h"
#include "printing/lan_printer_connection.h"
#include "printing/spooler_backend.h"
#include "printing/windows_printer_connection.h"
#include "support/log_capture.h"
#include "support/test_registry.h"

#include <QMutex>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <QCoroTask>

using namespace std::chrono_literals;

namespace {

// A printer on 127.0.0.1 that keeps what each connection sent. `Stall`
// accepts and never reads; `Reset` accepts and resets the link at once.
class LocalPrinter : public QObject
{
public:
    enum class Mode { Normal, Stall, Reset };

    explicit LocalPrinter(Mode mode = Mode::Normal) : m_mode(mode)
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal can stand for several waiting sockets, so the queue is
            // drained until it returns null.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                if (m_mode == Mode::Reset) {
                    // abort() closes at once without waiting for pending data, so the sender loses
                    // the link in the middle of its job.
                    socket->abort();
                    socket->deleteLater();
                    continue;
                }
                if (m_mode == Mode::Stall) {
                    // With a one-byte Qt buffer and a small system buffer, data soon backs up to
                    // the sender and its writes stop making progress. The socket stays open as a
                    // child of the server.
                    socket->setReadBufferSize(1);
                    socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 1024);
                    continue;
                }
                // The entry is made on accept, so a connection that sends nothing still counts as
                // a job. The handler keeps the index, not a reference, because a later append may
                // move the list's storage: the second connection writes to jobs[1] whatever the
                // first one is doing.
                jobs.append(QByteArray());
                const int index = int(jobs.size()) - 1;
                QObject::connect(
                    socket, &QTcpSocket::readyRead, this, [this, socket, index] { jobs[index] += socket->readAll(); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        if (mode == Mode::Stall)
            m_server.setListenBacklogSize(1);
        // Port 0 lets the system pick a free port; port() gives the number it chose.
        m_server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    }

    quint16 port() const { return m_server.serverPort(); }
    // One entry per accepted connection in Normal mode, in the order of acceptance; it stays empty
    // in the other two modes.
    QList<QByteArray> jobs;

private:
    QTcpServer m_server;
    Mode m_mode;
};

// A port on 127.0.0.1 where nothing listens.
quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
    // Read before close(), because a server that is not listening reports port 0.
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

// Serial link kept in memory. `calls` records disconnects, connects and writes in order, so a test
// can compare the whole sequence; the queries isConnected() and isBonded() leave no trace there.
// Its coroutines never suspend, so pauses seen in a test come from the code that uses the link.
class FakeLink : public BluetoothSerialLink
{
public:
    bool available = true;
    QStringList bonded;
    QString connectedTo;
    QStringList calls;
    QByteArray written;
    bool failWrite = false;

    bool isAvailable() override { return available; }
    QCoro::Task<std::optional<bool>> isConnected() override { co_return !connectedTo.isEmpty(); }
    QCoro::Task<Result<void>> disconnect() override
    {
        calls << QStringLiteral("disconnect");
        connectedTo.clear();
        co_return Result<void>::success();
    }
    QCoro::Task<Result<bool>> isBonded(QString address) override { co_return bonded.contains(address); }
    QCoro::Task<Result<void>> connectTo(QString address) override
    {
        calls << QStringLiteral("connect ") + address;
        connectedTo = address;
        co_return Result<void>::success();
    }
    QCoro::Task<Result<qint64>> write(QByteArray bytes) override
    {
        // Recorded before the failure check, so a refused write still shows in `calls`, while
        // `written` holds accepted bytes only.
        calls << QStringLiteral("write ") + connectedTo;
        if (failWrite)
            co_return Result<qint64>::failure(QStringLiteral("broken pipe"));
        written += bytes;
        co_return qint64(bytes.size());
    }
};

// Spooler kept in memory. Its overrides lock the mutex, so calls that arrive on different threads
// do not race on the two lists.
class FakeSpooler : public SpoolerBackend
{
public:
    QMutex mutex;
    QStringList known { QStringLiteral("PosTest") };
    QList<QPair<QString, QByteArray>> documents;
    bool failWrite = false;

    bool openAndClose(const QString &name) override
    {
        QMutexLocker lock(&mutex);
        return known.contains(name);
    }
    Result<void> writeRaw(const QString &name, const QByteArray &bytes) override
    {
        QMutexLocker lock(&mutex);
        // An unknown printer and a forced failure give the same error text, and neither leaves a
        // document behind.
        if (!known.contains(name) || failWrite)
            return Result<void>::failure(QStringLiteral("job not accepted"));
        documents.append({ name, bytes });
        return Result<void>::success();
    }
    QStringList listPrinterNames() override
    {
        QMutexLocker lock(&mutex);
        return known;
    }
};

} // namespace

class TestPrinterConnections : public QObject
{
    Q_OBJECT

private:
    // The connections are locals of the tests, so they are gone before cleanup() destroys the
    // share they were built on.
    std::unique_ptr<BluetoothLinkShare> m_share;

private Q_SLOTS:
    void init() { m_share = std::make_unique<BluetoothLinkShare>(); }
    void cleanup()
    {
        m_share.reset();
        WindowsPrinterConnection::setBackendForTesting(nullptr);
    }

    void lanPrintsExactBytesAndCloses()
    {
        LocalPrinter printer;
        LanPrinterConnection lan(QStringLiteral("127.0.0.1"), printer.port(), QStringLiteral("Dapur"));
        QByteArray job;
        // The block holds each byte value from 0 to 255 once, so a text conversion or a stop at a
        // zero byte would show up. Repeated 300 times it makes 76800 bytes, the number expected in
        // the log line.
        for (int i = 0; i < 256; ++i)
            job.append(char(i));
        job = job.repeated(300); // larger than one socket buffer
        LogCapture log;
        QVERIFY(QCoro::waitFor(lan.printBytes(job)));
        // A second, short job must arrive on a connection of its own, which is why two entries are
        // expected below.
        QVERIFY(QCoro::waitFor(lan.printBytes(QByteArray::fromHex("1b40"))));
        // The server side reads through the event loop and may lag behind printBytes(), hence the
        // retrying checks. The size is awaited first so that the exact comparison sees the
        // complete job.
        QTRY_COMPARE(printer.jobs.size(), 2);
        QTRY_COMPARE(printer.jobs.at(0).size(), job.size());
        QCOMPARE(printer.jobs.at(0), job);
        QTRY_COMPARE(printer.jobs.at(1), QByteArray::fromHex("1b40"));
        QVERIFY(log.contains(QStringLiteral("[LAN:Dapur] Printed %1 bytes").arg(job.size())));
        // These come after the job checks, because a connection opened just to test reachability
        // would add an empty entry to `jobs`.
        QVERIFY(QCoro::waitFor(lan.isConnected()));
        QVERIFY(QCoro::waitFor(lan.connect()));
        QVERIFY(log.contains(QStringLiteral("[LAN:Dapur] ✅ Reachable")));
    }

    void lanRefused()
    {
        const quint16 port = closedPort();
        LanPrinterConnection lan(QStringLiteral("127.0.0.1"), port, QStringLiteral("Bar"));
        LogCapture log;
        QVERIFY(!QCoro::waitFor(lan.isConnected()));
        QVERIFY(!QCoro::waitFor(lan.connect()));
        QVERIFY(!QCoro::waitFor(lan.printBytes("x")));
        // Only the fixed start of the message is checked; the reason after the dash depends on the
        // system.
        QVERIFY(log.contains(QStringLiteral("[LAN:Bar] ❌ Cannot reach 127.0.0.1:%1 — ").arg(port)));
        QVERIFY(log.contains(QStringLiteral("[LAN:Bar] Print error: ")));
    }

    // A printer that takes the connection and then stops reading, or resets
    // it, must give a failure within the write bound rather than "printed".
    void lanStallOrReset_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("stall") << int(LocalPrinter::Mode::Stall);
        QTest::newRow("reset") << int(LocalPrinter::Mode::Reset);
    }
    void lanStallOrReset()
    {
        QFETCH(int, mode);
        LocalPrinter printer { LocalPrinter::Mode(mode) };
        LanPrinterConnection lan(QStringLiteral("127.0.0.1"), printer.port(), QStringLiteral("Kasir"));
        // A short bound keeps the stalled row from holding up the test run.
        lan.setWriteTimeout(300ms);
        LogCapture log;
        // 64 MiB is far more than the socket buffers on both sides can take. A small job would fit
        // into them and look sent although the printer read nothing.
        QVERIFY(!QCoro::waitFor(lan.printBytes(QByteArray(64 * 1024 * 1024, 'x'))));
        QVERIFY(log.contains(QStringLiteral("[LAN:Kasir] Print error: ")));
    }

    void bluetoothWithoutAdapterFailsWithOneLine()
    {
        auto link = std::make_unique<FakeLink>();
        // Set while the test still holds the link; after the move the share owns it.
        link->available = false;
        m_share->setLinkForTesting(std::move(link));
        BluetoothPrinterConnection bt(*m_share, QStringLiteral("00:11:22:33:44:55"), QStringLiteral("BT58"));
        LogCapture log;
        QVERIFY(!QCoro::waitFor(bt.printBytes("x")));
        // Exactly one line: the failed connect must not be followed by a second message about
        // printing.
        QCOMPARE(log.lines().size(), 1);
        QVERIFY(log.lines().constFirst().startsWith(QLatin1String("[BT:BT58] Connect error: ")));
    }

    void bluetoothRealLinkWithoutAdapter()
    {
        // On machines without Bluetooth (CI) the Qt link must fail quietly.
        QtBluetoothSerialLink probe;
        if (probe.isAvailable())
            QSKIP("this machine has a Bluetooth adapter");
        // No fake link is installed here, so the share works with its own.
        BluetoothPrinterConnection bt(*m_share, QStringLiteral("00:11:22:33:44:55"), QStringLiteral("BT58"));
        LogCapture log;
        QVERIFY(!QCoro::waitFor(bt.connect()));
        // Counting by the printer's tag leaves out lines that other code may log meanwhile.
        QCOMPARE(log.count(QStringLiteral("[BT:BT58]")), 1);
    }

    void bluetoothHandsTheLinkOver()
    {
        auto owned = std::make_unique<FakeLink>();
        // The raw pointer lets the test inspect the fake after the share has taken ownership; it
        // is valid as long as the share keeps that link.
        FakeLink *link = owned.get();
        link->bonded = { QStringLiteral("AA"), QStringLiteral("BB") };
        m_share->setLinkForTesting(std::move(owned));
        // The settle pauses are cut to a millisecond so that the handover does not slow the test.
        m_share->setSettleDelaysForTesting(1ms, 1ms);
        BluetoothPrinterConnection a(*m_share, QStringLiteral("AA"), QStringLiteral("A"));
        BluetoothPrinterConnection b(*m_share, QStringLiteral("BB"), QStringLiteral("B"));
        BluetoothPrinterConnection c(*m_share, QStringLiteral("CC"), QStringLiteral("C"));

        QVERIFY(QCoro::waitFor(a.connect()));
        QCOMPARE(m_share->linkHolder(), QStringLiteral("AA"));
        // Emptied so that the next comparison shows the handover alone, without A's own connect.
        link->calls.clear();
        QVERIFY(QCoro::waitFor(b.printBytes("hi")));
        // The old link has to be dropped before the new one is opened, and the job is written only
        // once BB is connected.
        QCOMPARE(link->calls, (QStringList { "disconnect", "connect BB", "write BB" }));
        QCOMPARE(m_share->linkHolder(), QStringLiteral("BB"));
        // A printer whose link was taken still reads as connected, untouched.
        link->calls.clear();
        QVERIFY(QCoro::waitFor(a.isConnected()));
        QVERIFY(link->calls.isEmpty());

        LogCapture log;
        // CC is missing from `bonded`, so the connection is refused before any job could be sent.
        QVERIFY(!QCoro::waitFor(c.connect()));
        QVERIFY(log.contains(QStringLiteral("[BT:C] Device not bonded.")));

        // A failed write drops the link so the next job starts clean.
        QVERIFY(QCoro::waitFor(b.connect()));
        // Set after b has connected, so the failure comes from the write and not from the connect.
        link->failWrite = true;
        QVERIFY(!QCoro::waitFor(b.printBytes("x")));
        QVERIFY(m_share->linkHolder().isEmpty());
        QVERIFY(log.contains(QStringLiteral("[BT:B] Write error: broken pipe")));
        m_share->setSettleDelaysForTesting(300ms, 600ms);
    }

    // Two printers asking at once: the second waits for the first to finish
    // instead of interleaving on the one link.
    void bluetoothOperationsAreSerialised()
    {
        auto owned = std::make_unique<FakeLink>();
        FakeLink *link = owned.get();
        link->bonded = { QStringLiteral("AA"), QStringLiteral("BB") };
        m_share->setLinkForTesting(std::move(owned));
        // Pauses of a few milliseconds leave gaps in which the second job could cut in if nothing
        // held it back.
        m_share->setSettleDelaysForTesting(5ms, 20ms);
        BluetoothPrinterConnection a(*m_share, QStringLiteral("AA"), QStringLiteral("A"));
        BluetoothPrinterConnection b(*m_share, QStringLiteral("BB"), QStringLiteral("B"));
        // QCoro tasks start when called, so both jobs are under way before either is awaited.
        // Waiting for the second one first makes sure that the test itself does not impose the
        // order.
        auto first = a.printBytes("1");
        auto second = b.printBytes("2");
        QVERIFY(QCoro::waitFor(second));
        QVERIFY(QCoro::waitFor(first));
        // The first job needs no disconnect because the link starts idle. A's connect and write
        // stay together, and B's handover begins after them.
        QCOMPARE(link->calls, (QStringList { "connect AA", "write AA", "disconnect", "connect BB", "write BB" }));
        m_share->setSettleDelaysForTesting(300ms, 600ms);
    }

    void spoolerJobs()
    {
        auto spooler = std::make_shared<FakeSpooler>();
        // The pointer is shared, so the test can still change and inspect the fake while the
        // connections use it.
        WindowsPrinterConnection::setBackendForTesting(spooler);
        WindowsPrinterConnection known(QStringLiteral("PosTest"));
        WindowsPrinterConnection unknown(QStringLiteral("Missing"));
        QVERIFY(QCoro::waitFor(known.connect()));
        QVERIFY(!QCoro::waitFor(unknown.connect()));
        // isConnected() answers true even for a name the spooler does not know; connect() and
        // printBytes() are the calls that notice it.
        QVERIFY(QCoro::waitFor(unknown.isConnected()));
        // The zero byte in the middle shows that the job is passed with its length: handled as a C
        // string, these four bytes would end after two.
        QVERIFY(QCoro::waitFor(known.printBytes(QByteArray::fromHex("1b400041"))));
        QVERIFY(!QCoro::waitFor(unknown.printBytes("x")));
        spooler->failWrite = true;
        LogCapture log;
        QVERIFY(!QCoro::waitFor(known.printBytes("y")));
        QVERIFY(log.contains(QStringLiteral("[MPM:PosTest] Spooler error: job not accepted")));
        // Neither the job for the unknown printer nor the refused one was kept, so the first job
        // is the single document.
        QCOMPARE(spooler->documents.size(), 1);
        QCOMPARE(spooler->documents.at(0).second, QByteArray::fromHex("1b400041"));
        QCOMPARE(WindowsPrinterConnection::listPrinterNames(), QStringList { QStringLiteral("PosTest") });
    }
};

QIV_TEST_CLASS(TestPrinterConnections)
#include "tst_printer_connections.moc"
