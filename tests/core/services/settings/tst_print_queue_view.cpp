/*
 * Checks how stored print jobs become the tiles of a queue list: status text, tone, cancel option,
 * title, role and time. Jobs and printers are built in memory by two helpers and passed to
 * PrintQueueView::tileFor together with a fixed current time, so results depend on neither a
 * database nor the clock. The reading of the order number and the count of active jobs are checked
 * on their own.
 */
#include "services/settings/print_queue_view.h"
#include "support/test_registry.h"

#include <QTest>

namespace {

// Type is fixed to "lan"; the tests here vary just the id, name and role, which are what a tile
// takes from its printer.
PrinterConfig queueViewPrinter(const QString &id, const QString &name, const QString &role)
{
    PrinterConfig c;
    c.id = id;
    c.name = name;
    c.type = QStringLiteral("lan");
    c.role = role;
    return c;
}

// Differs from the valid creation time used below (1 March, 09:05), so a tile that fell back to
// the current time can be told from one that read its row.
const QDateTime kQueueViewNow(QDate(2026, 3, 2), QTime(14, 30));

// Sets the three fields the tests share; each test then adds the retry count, payload, type or
// creation time it needs.
PrintJobRecord queueViewJob(const QString &id, const QString &printerId, const QString &status)
{
    PrintJobRecord job;
    job.id = id;
    job.printerId = printerId;
    job.status = status;
    return job;
}

} // namespace

class TestPrintQueueView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void statusLooks_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("retries");
        QTest::addColumn<QString>("label");
        // The tone travels as an int, which spares a metatype declaration for the enum;
        // statusLooks casts the tile's tone the same way before comparing.
        QTest::addColumn<int>("tone");
        QTest::addColumn<bool>("cancellable");
        using Tone = PrintQueueTile::Tone;
        QTest::newRow("pending") << "pending" << 0 << "Menunggu" << int(Tone::waiting) << true;
        // A job being printed can no longer be cancelled, whereas a waiting or failed one can.
        QTest::newRow("processing") << "processing" << 1 << "Memproses" << int(Tone::working) << false;
        QTest::newRow("completed") << "completed" << 0 << "Selesai" << int(Tone::done) << false;
        // The failed text carries the retry count in brackets, so 5 retries read "Gagal (5)". The
        // cancelled row below has 2 retries and shows no count.
        QTest::newRow("failed for good") << "failed" << 5 << "Gagal (5)" << int(Tone::failed) << true;
        QTest::newRow("cancelled") << "cancelled" << 2 << "Dibatalkan" << int(Tone::neutral) << false;
        // A status outside the known set is shown as it is stored, in the neutral tone and without
        // a cancel option.
        QTest::newRow("unknown") << "paused" << 0 << "paused" << int(Tone::neutral) << false;
    }
    void statusLooks()
    {
        QFETCH(QString, status);
        QFETCH(int, retries);
        QFETCH(QString, label);
        QFETCH(int, tone);
        QFETCH(bool, cancellable);
        PrintJobRecord job = queueViewJob("j1", {}, status);
        job.retryCount = retries;
        const PrintQueueTile tile = PrintQueueView::tileFor(job, {}, kQueueViewNow);
        QCOMPARE(tile.label, label);
        QCOMPARE(int(tile.tone), tone);
        QCOMPARE(tile.cancellable, cancellable);
    }

    void orderNumber_data()
    {
        QTest::addColumn<QVariant>("payload");
        QTest::addColumn<QString>("number");
        QTest::newRow("text") << QVariant(R"({"orderNumber":"A-012"})") << "A-012";
        QTest::newRow("absent payload") << QVariant() << "";
        QTest::newRow("empty text") << QVariant("") << "";
        QTest::newRow("not json") << QVariant("{orderNumber") << "";
        // Valid JSON is not enough: the root must be an object, so a list holding the same text
        // gives no number.
        QTest::newRow("an array") << QVariant(R"(["A-012"])") << "";
        QTest::newRow("missing key") << QVariant(R"({"id":"o1"})") << "";
        // Just a JSON string counts as an order number; the numeric 12 gives an empty text, not
        // "12".
        QTest::newRow("a number") << QVariant(R"({"orderNumber":12})") << "";
        QTest::newRow("null") << QVariant(R"({"orderNumber":null})") << "";
    }
    void orderNumber()
    {
        QFETCH(QVariant, payload);
        QFETCH(QString, number);
        QCOMPARE(PrintQueueView::orderNumberOf(payload), number);
    }

    void printerAndTime()
    {
        // Both printers share the id "p1" on purpose: the first match must win, giving "Dapur 1"
        // and not "Dapur Lama".
        const QList<PrinterConfig> printers { queueViewPrinter("p1", "Dapur 1", "dapur"),
            queueViewPrinter("p1", "Dapur Lama", "bar") };
        PrintJobRecord queued = queueViewJob("j1", "p1", "pending");
        queued.type = "order_add";
        queued.payload = R"({"orderNumber":"A-012"})";
        queued.createdAt = "2026-03-01T09:05:00.000";
        const PrintQueueTile kitchen = PrintQueueView::tileFor(queued, printers, kQueueViewNow);
        // The title joins printer name and order number, and the role is shown in capitals
        // although it is stored as "dapur".
        QCOMPARE(kitchen.title, QStringLiteral("Dapur 1 · #A-012"));
        QCOMPARE(kitchen.role, QStringLiteral("DAPUR"));
        QCOMPARE(kitchen.type, QStringLiteral("order_add"));
        QCOMPARE(kitchen.createdAt, QDateTime(QDate(2026, 3, 1), QTime(9, 5)));

        // The printer was deleted and the row's time is damaged.
        PrintJobRecord damaged = queueViewJob("j2", "gone-7", "failed");
        damaged.createdAt = "kemarin";
        // With no printer found the title falls back to the job's printer id and the role stays
        // empty. No payload means no order suffix, and the unreadable time is replaced by the time
        // passed in.
        const PrintQueueTile orphan = PrintQueueView::tileFor(damaged, printers, kQueueViewNow);
        QCOMPARE(orphan.title, QStringLiteral("gone-7"));
        QVERIFY(orphan.role.isEmpty());
        QCOMPARE(orphan.label, QStringLiteral("Gagal (0)"));
        QCOMPARE(orphan.createdAt, kQueueViewNow);
    }

    void activeCount()
    {
        QList<PrintJobRecord> jobs;
        for (const char *status : { "pending", "processing", "failed", "completed", "cancelled", "pending" })
            jobs.append(queueViewJob({}, {}, status));
        // The two pending jobs and the processing one make 3. A failed job is not active, although
        // its tile can be cancelled.
        QCOMPARE(PrintQueueView::activeCount(jobs), 3);
        QCOMPARE(PrintQueueView::activeCount({}), 0);
    }
};

QIV_TEST_CLASS(TestPrintQueueView)
#include "tst_print_queue_view.moc"
