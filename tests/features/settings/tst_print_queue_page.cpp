/*
 * Checks the print queue page against a real MultiPrinterManager working on a database file in a
 * temporary folder. Jobs go in through the manager, get their status by direct SQL, and are then
 * read back from the page's labels, buttons and tile frames by object name. A job has to be stored
 * before the page is built, or Refresh pressed afterwards, because the page draws a snapshot of
 * the queue. After a click that redraws the page, settle() has to run before tiles are looked up
 * again.
 */
#include "config/preferences.h"
#include "features/settings/print_queue_page.h"
#include "printing/multi_printer_manager.h"
#include "printing/outlet_info.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/screenshot_folder.h"
#include "support/test_registry.h"
#include "utils/clock.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// A missing label and an empty one give the same result here, so a comparison proves that the
// label exists when the expected text is not empty.
QString queuePageText(QWidget *parent, const char *name)
{
    auto *label = parent->findChild<QLabel *>(name);
    return label ? label->text() : QString();
}

} // namespace

class TestPrintQueuePage : public QObject
{
    Q_OBJECT

private:
    // One folder serves the whole class, so init() deletes the database and preferences files to
    // start each test with an empty queue.
    QTemporaryDir m_dir;
    std::unique_ptr<LocalDatabase> m_db;
    std::unique_ptr<Preferences> m_prefs;
    std::unique_ptr<OutletInfo> m_outlet;
    std::unique_ptr<MultiPrinterManager> m_printers;

    sql::Database &db() { return *m_db->database(); }

    // Queues a job through the manager, then overwrites status and retryCount by SQL. That gives a
    // job any state, such as failed after 5 tries, without a printer being contacted.
    QString addJob(const QString &printerId, const QString &status, const QString &type = QStringLiteral("order_add"),
        const QString &orderNumber = QString(), int retries = 0)
    {
        OrderedJson payload = OrderedJson::object();
        if (!orderNumber.isEmpty())
            payload["orderNumber"] = orderNumber.toStdString();
        // Each job gets a time one second after the previous one, which gives newest-first
        // ordering something to sort by. The three jobs of tileContents() land at 09:00:01 to
        // 09:00:03 and still show as 09:00.
        Clock::advance(1000);
        const QString id = m_printers->enqueueJob(payload, printerId, type).value();
        // QVERIFY returns without a value when it fails, which a function returning QString cannot
        // do, so it sits in a void lambda. A failure is recorded, but addJob() carries on and
        // returns the id.
        [&] {
            QVERIFY(db().prepare("UPDATE print_queue SET status = ?, retryCount = ? WHERE id = ?")
                        .bindAll(status, retries, id)
                        .exec());
        }();
        return id;
    }

    QString statusOf(const QString &jobId)
    {
        sql::Statement row = db().prepare("SELECT status FROM print_queue WHERE id = ?");
        row.bindAll(jobId);
        const QString status = row.step() == sql::Step::Row ? row.text(0) : QStringLiteral("(gone)");
        row.reset();
        return status;
    }

    // Tiles come back in child order, so first() is the top of the list. A tile awaiting
    // deleteLater is still found until settle() runs.
    QList<QFrame *> tiles(PrintQueuePage &page) { return page.findChildren<QFrame *>(QStringLiteral("queueTile")); }

    // Null when the job has no tile, for instance after it was cleared or when 30 newer ones are
    // shown.
    QFrame *tileOf(PrintQueuePage &page, const QString &jobId)
    {
        for (QFrame *tile : tiles(page)) {
            if (tile->property("jobId").toString() == jobId)
                return tile;
        }
        return nullptr;
    }

    // The rows go away with deleteLater; let them before counting.
    void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

private Q_SLOTS:
    void init()
    {
        QFile::remove(m_dir.filePath(QStringLiteral("qiv_pos.db")));
        QFile::remove(m_dir.filePath(QStringLiteral("prefs.ini")));
        m_db = std::make_unique<LocalDatabase>(m_dir.filePath(QStringLiteral("qiv_pos.db")));
        m_prefs = std::make_unique<Preferences>(m_dir.filePath(QStringLiteral("prefs.ini")));
        m_outlet = std::make_unique<OutletInfo>(*m_db, *m_prefs);
        m_printers = std::make_unique<MultiPrinterManager>(*m_db, *m_prefs, *m_outlet);
        // With hour-long intervals neither timer fires during a test, so a pending job keeps the
        // status addJob() gave it.
        m_printers->setQueueInterval(1h);
        m_printers->setReconnectInterval(1h);
        QVERIFY(QCoro::waitFor(m_printers->initialize()).isOk());
        // The tiles take their name and role badge from this printer. With autoReconnect off it
        // needs no real device.
        PrinterConfig kitchen;
        kitchen.id = QStringLiteral("p-dapur");
        kitchen.name = QStringLiteral("Dapur 1");
        kitchen.type = QStringLiteral("lan");
        kitchen.ipAddress = QStringLiteral("127.0.0.1");
        kitchen.port = 1;
        kitchen.role = QStringLiteral("dapur");
        kitchen.autoReconnect = false;
        QVERIFY(QCoro::waitFor(m_printers->savePrinter(kitchen)).isOk());
        // Fixed last, so that addJob() counts its seconds from exactly 09:00.
        Clock::setFixed(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    }
    void cleanup()
    {
        // Reverse of the order in init(): the manager holds references to the other three, and the
        // outlet to the database and preferences.
        m_printers.reset();
        m_outlet.reset();
        m_prefs.reset();
        m_db.reset();
        Clock::reset();
    }

    void emptyQueue()
    {
        PrintQueuePage page({ m_printers.get() });
        QCOMPARE(queuePageText(&page, "activeCount"), QStringLiteral("0 antrian aktif"));
        QCOMPARE(queuePageText(&page, "emptyQueue"), QStringLiteral("Tidak ada antrian cetak"));
        QCOMPARE(page.findChild<QPushButton *>("clearFinished")->text(), QStringLiteral("Bersihkan Selesai"));
        QCOMPARE(page.findChild<QPushButton *>("refresh")->text(), QStringLiteral("Refresh"));
        QVERIFY(tiles(page).isEmpty());
    }

    // Rows beyond the 30 shown still count as active.
    void countsAllShowsThirty()
    {
        // 46 rows in all: the 5 completed ones do not count as active, which leaves 40 pending
        // plus 1 processing, while the list stops at 30 tiles.
        for (int i = 0; i < 5; ++i)
            addJob("p-dapur", "completed");
        for (int i = 0; i < 40; ++i)
            addJob("p-dapur", "pending");
        const QString newest = addJob("p-dapur", "processing");
        PrintQueuePage page({ m_printers.get() });
        QCOMPARE(queuePageText(&page, "activeCount"), QStringLiteral("41 antrian aktif"));
        QCOMPARE(tiles(page).size(), 30);
        QCOMPARE(tiles(page).first()->property("jobId").toString(), newest);
        QVERIFY(!page.findChild<QLabel *>("emptyQueue"));
    }

    void tileContents()
    {
        const QString failed = addJob("p-dapur", "failed", "order_add", "A-012", 5);
        const QString done = addJob("p-dapur", "completed", "payment", "A-013");
        // No stored printer has this id, so the tile falls back to the id as its title and has no
        // role badge.
        const QString orphan = addJob("gone-7", "pending", "bill");
        PrintQueuePage page({ m_printers.get() });

        QFrame *failedTile = tileOf(page, failed);
        QVERIFY(failedTile);
        QCOMPARE(queuePageText(failedTile, "statusBadge"), QStringLiteral("Gagal (5)"));
        QVERIFY(failedTile->findChild<QLabel *>("statusBadge")->styleSheet().contains(QStringLiteral("#EF4444")));
        QCOMPARE(queuePageText(failedTile, "typeBadge"), QStringLiteral("order_add"));
        QCOMPARE(queuePageText(failedTile, "roleBadge"), QStringLiteral("DAPUR"));
        QCOMPARE(queuePageText(failedTile, "tileTitle"), QStringLiteral("Dapur 1 · #A-012"));
        QCOMPARE(queuePageText(failedTile, "tileTime"), QStringLiteral("02 Mar 2026, 09:00"));
        QCOMPARE(failedTile->findChild<QPushButton *>("cancelJob")->toolTip(), QStringLiteral("Batalkan"));

        QFrame *doneTile = tileOf(page, done);
        QCOMPARE(queuePageText(doneTile, "statusBadge"), QStringLiteral("Selesai"));
        QVERIFY(!doneTile->findChild<QPushButton *>("cancelJob"));

        QFrame *orphanTile = tileOf(page, orphan);
        QCOMPARE(queuePageText(orphanTile, "tileTitle"), QStringLiteral("gone-7"));
        QVERIFY(!orphanTile->findChild<QLabel *>("roleBadge"));
        QVERIFY(orphanTile->findChild<QPushButton *>("cancelJob"));

        ScreenshotFolder shots(*this);
        page.resize(560, page.sizeHint().height());
        shots.save(page, QStringLiteral("print_queue_page.png"));
    }

    void cancelRedraws()
    {
        const QString waiting = addJob("p-dapur", "pending", "order_add", "A-020");
        PrintQueuePage page({ m_printers.get() });
        QCOMPARE(queuePageText(&page, "activeCount"), QStringLiteral("1 antrian aktif"));
        QTest::mouseClick(tileOf(page, waiting)->findChild<QPushButton *>("cancelJob"), Qt::LeftButton);
        // The old tile could otherwise still be found beside the redrawn one.
        settle();
        QCOMPARE(statusOf(waiting), QStringLiteral("cancelled"));
        QCOMPARE(queuePageText(&page, "activeCount"), QStringLiteral("0 antrian aktif"));
        QCOMPARE(queuePageText(tileOf(page, waiting), "statusBadge"), QStringLiteral("Dibatalkan"));
        QVERIFY(!tileOf(page, waiting)->findChild<QPushButton *>("cancelJob"));
    }

    void clearFinishedKeepsOpenJobs()
    {
        QStringList kept;
        for (const char *status : { "pending", "processing", "failed" })
            kept.append(addJob("p-dapur", status));
        addJob("p-dapur", "completed");
        addJob("p-dapur", "cancelled");
        PrintQueuePage page({ m_printers.get() });
        QCOMPARE(tiles(page).size(), 5);
        QTest::mouseClick(page.findChild<QPushButton *>("clearFinished"), Qt::LeftButton);
        settle();
        QCOMPARE(tiles(page).size(), 3);
        for (const QString &id : kept)
            QVERIFY(tileOf(page, id));
        // Failed jobs survive the clearing but are not active, so 3 tiles remain and 2 are
        // counted.
        QCOMPARE(queuePageText(&page, "activeCount"), QStringLiteral("2 antrian aktif"));
    }

    // The page does not follow the worker; "Refresh" reads the queue again.
    void refreshReadsAgain()
    {
        PrintQueuePage page({ m_printers.get() });
        QVERIFY(tiles(page).isEmpty());
        // Stored after the page was built, so it has no tile until Refresh is pressed.
        const QString added = addJob("p-dapur", "pending");
        settle();
        QVERIFY(tiles(page).isEmpty());
        QTest::mouseClick(page.findChild<QPushButton *>("refresh"), Qt::LeftButton);
        settle();
        QVERIFY(tileOf(page, added));
        QVERIFY(!page.findChild<QLabel *>("emptyQueue"));
    }
};

// The class is declared in a .cpp file, so its moc output has to be included below for the
// Q_OBJECT definitions to exist.
QIV_TEST_CLASS(TestPrintQueuePage)
#include "tst_print_queue_page.moc"
