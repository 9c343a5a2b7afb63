/*
 * Exercises the storage of sales in a real SQLite file, writing and reading through the DAO and
 * then checking the outcome against the raw columns. A fixed clock, a fresh database and a DAO
 * bound to it are set up before a test or data row runs and torn down afterwards, so rows never
 * carry over. Direct SQL puts stored rows into states that are awkward to reach through the DAO,
 * such as already synced, damaged or written with a UTC offset. Where the right answer is hard to
 * list by hand, a second path gives it: SQLite's own date() for the day filters, and an uncached
 * read for the cached and deferred ones.
 */
#include "models/transaction_json.h"
#include "store/database/local_database.h"
#include "store/sales/transaction_dao.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/log_capture.h"
#include "support/test_registry.h"
#include "utils/clock.h"

#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

namespace {

// Built without a zone, so it is local time. The 250 milliseconds are deliberate test data: they
// show up in the stored text as ".250" and would reveal a writer or reader that drops fractions.
const QDateTime kDaoNow(QDate(2025, 3, 1), QTime(14, 30, 0, 250));

// Builds a sale with one line and one cash payment, both worth the total. The id also forms the
// "A-" text that the DAO's log messages show, so "t1" is logged as "A-t1". Status and time are set
// afterwards because the constructor call does not take them.
Transaction sale(
    const QString &id, const QDateTime &createdAt, const QString &status = "completed", double total = 10000)
{
    Transaction tx(id, id, "A-" + id, "dine_in", "Sari", { TransactionItem(QString("p1"), "Nasi", 1, total, total) },
        total, 0, total, { Payment("cash", total) });
    tx.status = status;
    tx.createdAt = createdAt;
    return tx;
}

} // namespace

// Qt Test runs the private slots as tests, calls init and cleanup around each data row, and pairs
// a slot with the one of the same name ending in _data. The class sits in a .cpp file, so the
// generated moc code has to be included after it.
class TestTransactionDao : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Counts up for each init call, giving t1.db, t2.db and so on within one temporary directory.
    // A reused name would open the previous test's rows.
    int m_files = 0;
    std::unique_ptr<LocalDatabase> m_local;
    // Constructed from the database object above, so it has to go before that object does.
    // Declaring it last gives this order on destruction too.
    std::unique_ptr<TransactionDao> m_dao;

    sql::Database &db() { return *m_local->database(); }
    // Reads the stored columns past the DAO, which lets a test see sync columns and exact texts.
    // An id with no row gives an empty map, and the tests use that to prove that nothing was
    // written.
    QVariantMap row(const QString &id)
    {
        auto statement = db().prepare("SELECT * FROM transactions WHERE id = ?");
        statement.bindAll(id);
        return statement.step() == sql::Step::Row ? statement.rowMap() : QVariantMap();
    }

private Q_SLOTS:
    // Fixes the clock before anything else, so whatever later asks it for the current time gets
    // kDaoNow. A database that failed to open stops the test here, with its error text, before the
    // DAO is built on it.
    void init()
    {
        Clock::setFixed(kDaoNow);
        m_local = std::make_unique<LocalDatabase>(m_dir.filePath(QString("t%1.db").arg(++m_files)));
        QVERIFY2(m_local->database(), qPrintable(m_local->lastError()));
        m_dao = std::make_unique<TransactionDao>(*m_local);
    }
    // Undoes init in reverse: the DAO goes before the database it was built on. The clock is
    // released last so that the fixed time does not leak into other tests of the same process.
    void cleanup()
    {
        m_dao.reset();
        m_local.reset();
        Clock::reset();
    }

    // Gives the optional fields values that differ from one another, so a column that is skipped
    // or swapped with another shows up in the whole-object comparison.
    void insertReadsBackEveryField()
    {
        Transaction tx = sale("t1", kDaoNow);
        tx.tableName = "M2";
        tx.tableId = "tb1";
        tx.customerId = "c1";
        tx.customerName = "Rina";
        tx.deviceId = "dev";
        tx.discount = 500;
        tx.serviceCharge = 250.5;
        tx.pointsRedeemed = 3;
        tx.pointsEarned = 4;
        tx.pointDiscountAmount = 300;
        tx.mdrAmount = 1.5;
        tx.mdrFeeAmount = 2.5;
        tx.roundingAmount = -50;
        tx.paymentMethodType = "qris";
        tx.promoId = "promo_1";
        tx.promoName = "Hemat";
        tx.promoType = "percent";
        tx.discountPercent = 10;
        tx.shiftId = "2025-03-01T08:00:00.000";
        tx.paidAt = kDaoNow.addSecs(60);
        tx.parentOrderId = "o0";
        tx.isCollaborative = true;
        tx.items[0].batchNumber = 2;
        // The second payment carries a reference text and makes the payments exceed the total.
        // Storing has to keep both entries as given, without balancing them against the sale.
        tx.payments.append(Payment("qris_3", 5000, QString("REF")));
        LogCapture log;
        QVERIFY(m_dao->insert(tx));
        QVERIFY(log.contains("[TransactionDao] Inserted transaction: A-t1"));

        auto read = m_dao->getById("t1");
        // Two levels are checked: the outer result says whether the read worked, the inner
        // optional whether a row was found. An unknown id, as with "nope" below, is a successful
        // read with an empty optional.
        QVERIFY(read && read->has_value());
        Transaction expected = tx;
        expected.items[0].commissionValue = 0; // the reader always fills both commission numbers
        expected.items[0].commissionAmount = 0;
        QCOMPARE(read->value(), expected);

        const QVariantMap stored = row("t1");
        // These columns are checked raw: a new row takes its own id as sync_id and starts as
        // pending, and the time is written with milliseconds and no zone suffix.
        QCOMPARE(stored["sync_id"].toString(), QString("t1"));
        QCOMPARE(stored["sync_status"].toString(), QString("pending"));
        QCOMPARE(stored["createdAt"].toString(), QString("2025-03-01T14:30:00.250"));
        QCOMPARE(stored["is_collaborative"].toInt(), 1);

        QVERIFY(!m_dao->insert(tx)); // the same id twice is refused
        QVERIFY(m_dao->getById("nope")->has_value() == false);
    }

    // Separates what a later write may replace from what it must leave alone. Status and amounts
    // follow the new object, while the creation time, parent order, collaborative flag and sync_id
    // stay as stored. The sync progress starts over, so the changed sale counts as pending again.
    void laterWritesKeepFirstStoredColumnsAndResetSync()
    {
        Transaction held = sale("t1", kDaoNow.addSecs(-3600), "unpaid");
        held.parentOrderId = "parent";
        held.isCollaborative = true;
        QVERIFY(m_dao->upsert(held));
        // Makes the row look fully synced after three retries, with a sync_id that differs from
        // the row id. Without this, the checks below could not tell a reset or a kept value from
        // the initial one.
        QVERIFY(db().execScript("UPDATE transactions SET sync_status = 'synced', synced = 1, retry_count = 3, "
                                "last_retry_at = 'x', sync_id = 'srv'"));

        // Differs from the held sale in time, total and status, and sets neither parent nor
        // collaborative flag. The stored creation time must therefore remain 13:30:00.250 and not
        // become 14:30:00.250.
        Transaction paid = sale("t1", kDaoNow, "completed", 20000);
        LogCapture log;
        QVERIFY(m_dao->upsert(paid));
        QVERIFY(log.contains("[TransactionDao] Updated transaction: A-t1"));
        QVariantMap stored = row("t1");
        QCOMPARE(stored["status"].toString(), QString("completed"));
        QCOMPARE(stored["grandTotal"].toDouble(), 20000.0);
        QCOMPARE(stored["createdAt"].toString(), TransactionJson::isoText(held.createdAt));
        QCOMPARE(stored["parent_order_id"].toString(), QString("parent"));
        QCOMPARE(stored["is_collaborative"].toInt(), 1);
        QCOMPARE(stored["sync_id"].toString(), QString("srv"));
        QCOMPARE(stored["sync_status"].toString(), QString("pending"));
        QCOMPARE(stored["synced"].toInt(), 0);
        QCOMPARE(stored["retry_count"].toInt(), 0);
        QVERIFY(stored["last_retry_at"].isNull());

        QVERIFY(m_dao->insert(sale("t2", kDaoNow, "unpaid")));
        // There is no WHERE, so both sales are marked. What matters is t2, whose void must turn
        // the status back to pending and clear the retry time.
        QVERIFY(db().execScript("UPDATE transactions SET sync_status = 'synced', last_retry_at = 'x'"));
        QVERIFY(m_dao->voidTransaction("t2", "Salah input", "Budi"));
        stored = row("t2");
        QCOMPARE(stored["status"].toString(), QString("voided"));
        QCOMPARE(stored["voidApprovedBy"].toString(), QString("Budi"));
        QCOMPARE(stored["sync_status"].toString(), QString("pending"));
        QVERIFY(stored["last_retry_at"].isNull());

        // Updating an id that is not stored counts as success but creates no row. A caller that
        // needs the row to exist has to use upsert or insert.
        QVERIFY(m_dao->update(sale("missing", kDaoNow)));
        QVERIFY(row("missing").isEmpty());
    }

    // Only a sale still unpaid can be voided; a paid one (settled by a
    // history pull while the void dialog was open, say) keeps its status
    // and sync state, and the refusal reaches the caller.
    void voidTouchesOnlyUnpaidSales_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("voided");
        QTest::newRow("unpaid") << "unpaid" << true;
        QTest::newRow("completed") << "completed" << false;
        QTest::newRow("partial") << "partial" << false;
        QTest::newRow("already voided") << "voided" << false;
        QTest::newRow("refunded") << "refunded" << false;
        // The empty status is a marker for the test body: no sale is inserted, and the void must
        // fail without creating a row.
        QTest::newRow("not stored") << QString() << false;
    }
    void voidTouchesOnlyUnpaidSales()
    {
        QFETCH(QString, status);
        QFETCH(bool, voided);
        if (!status.isEmpty()) {
            QVERIFY(m_dao->insert(sale("s1", kDaoNow, status, 20000)));
            // Starting from synced makes both outcomes visible: an accepted void turns the row to
            // pending, a refused one leaves it synced.
            QVERIFY(db().execScript("UPDATE transactions SET sync_status = 'synced', synced = 1"));
        }
        const Result<void> done = m_dao->voidTransaction("s1", "Batal", "Owner");
        QCOMPARE(done.isOk(), voided);
        if (status.isEmpty()) {
            QVERIFY(row("s1").isEmpty());
            return;
        }
        const QVariantMap stored = row("s1");
        QCOMPARE(stored["status"].toString(), voided ? QString("voided") : status);
        QCOMPARE(stored["sync_status"].toString(), voided ? QString("pending") : QString("synced"));
        if (!voided)
            QVERIFY(!done.errorMessage().isEmpty());
    }

    // The four sales lie on two days, with one a millisecond before midnight and one exactly on
    // it, so an off-by-one at the day boundary changes a list. An empty status or an invalid date
    // here means that the filter field stays unset.
    void getAllFilters_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("all newest first") << QString() << QDateTime() << QDateTime() << 10
                                          << QStringList { "today", "midnight", "held", "yesterday" };
        QTest::newRow("limit") << QString() << QDateTime() << QDateTime() << 2 << QStringList { "today", "midnight" };
        QTest::newRow("status only, every date")
            << "unpaid" << QDateTime() << QDateTime() << 10 << QStringList { "held" };
        // The start is 15:30 and the end 14:30 on the same day. Compared as instants this range
        // would be empty; the filter takes calendar days, so it returns the sales at 00:00 and
        // 14:30.
        QTest::newRow("one whole day") << QString() << kDaoNow.addSecs(3600) << kDaoNow << 10
                                       << QStringList { "today", "midnight" };
        // The start is 14:30 on 28 February. The held sale of that day falls within the range too,
        // but is unpaid, so the status condition leaves it out.
        QTest::newRow("from yesterday") << "completed" << kDaoNow.addDays(-1) << QDateTime() << 10
                                        << QStringList { "today", "midnight", "yesterday" };
    }
    void getAllFilters()
    {
        QFETCH(QString, status);
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QFETCH(int, limit);
        QFETCH(QStringList, ids);
        QVERIFY(m_dao->insert(sale("yesterday", kDaoNow.addDays(-1))));
        QVERIFY(m_dao->insert(sale("held", QDateTime(QDate(2025, 2, 28), QTime(23, 59, 59, 999)), "unpaid")));
        QVERIFY(m_dao->insert(sale("midnight", QDateTime(kDaoNow.date(), QTime(0, 0)))));
        QVERIFY(m_dao->insert(sale("today", kDaoNow)));
        // A field that is not assigned puts no condition on the query, which is why the empty test
        // values are skipped and not copied in.
        TransactionDao::Filter filter;
        if (!status.isEmpty())
            filter.status = status;
        if (from.isValid())
            filter.dateFrom = from;
        if (to.isValid())
            filter.dateTo = to;
        auto list = m_dao->getAll(limit, filter);
        QVERIFY(list);
        QStringList got;
        for (const auto &tx : *list)
            got << tx.id;
        QCOMPARE(got, ids);
    }

    // Only completed sales of the fixed day count. The partial 7000 and yesterday's 9000 stay out,
    // leaving 1000 + 2500 = 3500 from two sales.
    void todayFigures()
    {
        QVERIFY(m_dao->insert(sale("midnight", QDateTime(kDaoNow.date(), QTime(0, 0)), "completed", 1000)));
        QVERIFY(m_dao->insert(sale("noon", kDaoNow, "completed", 2500)));
        QVERIFY(m_dao->insert(sale("partial", kDaoNow, "partial", 7000)));
        QVERIFY(m_dao->insert(sale("yesterday", kDaoNow.addDays(-1), "completed", 9000)));
        QCOMPARE(*m_dao->getTodayCount(), 2);
        QCOMPARE(*m_dao->getTodayTotal(), 3500.0);
        // Voiding the sale of 2500 takes it out of the total, leaving 1000.
        QVERIFY(db().execScript("UPDATE transactions SET status = 'voided' WHERE id = 'noon'"));
        QCOMPARE(*m_dao->getTodayTotal(), 1000.0);
        QVERIFY(db().execScript("DELETE FROM transactions"));
        // A SUM over no rows is NULL in SQL, yet the DAO must report this as a total of zero and
        // not as an error.
        QCOMPARE(*m_dao->getTodayTotal(), 0.0);
    }

    // The date filters must pick exactly the rows SQLite's date() of the
    // stored text gives, whatever the writer put after the date: downloaded
    // rows carry "Z" or an offset, which date() turns into the UTC day.
    void dateFiltersMatchTheCalendarDayOfTheStoredText_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::newRow("one day") << QDate(2025, 3, 1) << QDate(2025, 3, 1);
        QTest::newRow("two days") << QDate(2025, 3, 2) << QDate(2025, 3, 3);
        QTest::newRow("from only") << QDate(2025, 3, 2) << QDate();
        // An end date alone also takes in older years. It matches 28 February 23:59:59.999, the
        // sale from 2024, and 1 March 03:00 at +07:00, which is 20:00 UTC on 28 February.
        QTest::newRow("to only") << QDate() << QDate(2025, 2, 28);
        // Covers texts that a day comparison on the first ten characters would misplace.
        // "2025-02-31T24:30:00-14:30" counts as 3 March plus 24:30, which is 4 March 00:30, and
        // the offset adds 14:30 to give 4 March 15:00 UTC.
        QTest::newRow("rolled-over days") << QDate(2025, 3, 3) << QDate(2025, 3, 4);
    }
    void dateFiltersMatchTheCalendarDayOfTheStoredText()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        // Mixes local, UTC and offset times with texts date() cannot read, such as hour 25 or
        // trailing letters. The offsets move days both ways: 20:00 at -05:00 on 1 March is 2 March
        // 01:00 UTC, while 05:00 at +14:00 on 2 March is still 1 March.
        const QStringList stored { "2025-02-28T23:59:59.999", "2025-03-01T00:00:00.000", "2025-03-01T23:59:59.999",
            "2025-03-01 12:00:00", "2025-03-01", "2025-03-01T09:05:07.250013", "2025-03-01T12:00:00.000Z",
            "2025-03-01T03:00:00.000+07:00", "2025-03-01T20:00:00-05:00", "2025-03-02T05:00:00+14:00",
            "2025-02-28T20:00:00-14:00", "2025-03-01T12:00:00+0700", "2025-03-01T24:00:00", "2025-03-01T25:00",
            "2025-02-31T10:00:00", "2025-02-31T24:30:00-14:30", "2025-03-01xyz", "2025-03-02T00:00:00.000",
            "2025-03-03T23:00:00.000-02:00", "2025-03-05T01:00:00+02:00", "2024-03-01T10:00:00.000" };
        for (int i = 0; i < stored.size(); ++i) {
            // Plain SQL stores the text exactly as listed, whereas the DAO would write it from a
            // QDateTime in its own format. Using ?1 twice makes the id serve as orderId too.
            auto insert = db().prepare("INSERT INTO transactions (id, orderId, createdAt) VALUES (?1, ?1, ?2)");
            insert.bindAll(QString("r%1").arg(i), stored[i]);
            QVERIFY(insert.exec());
        }

        // A NULL bound switches its condition off. An unreadable time makes date() NULL, so a
        // comparison with a real bound is not true and the row drops out; the DAO has to leave out
        // the same rows.
        auto reference = db().prepare("SELECT id FROM transactions WHERE (?1 IS NULL OR date(createdAt) >= ?1) "
                                      "AND (?2 IS NULL OR date(createdAt) <= ?2) ORDER BY id");
        reference.bindAll(from.isValid() ? QVariant(from.toString("yyyy-MM-dd")) : QVariant(),
            to.isValid() ? QVariant(to.toString("yyyy-MM-dd")) : QVariant());
        QStringList expected;
        while (reference.step() == sql::Step::Row)
            expected << reference.text(0);

        TransactionDao::Filter filter;
        // The filter takes a date and time but compares days, so noon is an arbitrary choice.
        if (from.isValid())
            filter.dateFrom = QDateTime(from, QTime(12, 0));
        if (to.isValid())
            filter.dateTo = QDateTime(to, QTime(12, 0));
        // The limit lies well above the 21 stored rows, so it cannot hide a difference between the
        // two lists.
        auto list = m_dao->getAll(100, filter);
        QVERIFY(list);
        QStringList got;
        for (const auto &tx : *list)
            got << tx.id;
        // The DAO returns newest first and the reference is ordered by id. Sorting both by the
        // same rule leaves just the question of which rows were picked.
        got.sort();
        expected.sort();
        // Guards against a pass without meaning, where the reference and the DAO both find
        // nothing.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(got, expected);
    }

    // A year of sales must not be scanned and sorted for the history window,
    // the held orders or the dashboard's figures of the day.
    void saleReadsGoThroughAnIndex_data()
    {
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("index");
        QTest::newRow("history window") << "history"
                                        << "idx_transactions_created";
        QTest::newRow("held orders") << "held"
                                     << "idx_transactions_status_created";
        QTest::newRow("held orders of some days") << "held days"
                                                  << "idx_transactions_status_created";
        QTest::newRow("latest sales") << "latest"
                                      << "idx_transactions_created";
        QTest::newRow("today's count") << "count"
                                       << "idx_transactions_status_created";
        QTest::newRow("today's total") << "total"
                                       << "idx_transactions_status_created";
    }
    // Records the SQL that the DAO really runs and asks SQLite for its query plan. The test
    // therefore follows the DAO when its query text changes, with no copy of the query to keep in
    // step.
    void saleReadsGoThroughAnIndex()
    {
        QFETCH(QString, read);
        QFETCH(QString, index);
        QStringList statements;
        // SQLite takes a plain function pointer, so the lambda cannot capture and gets the list
        // through the context argument. sqlite3_sql returns the text with its placeholders, which
        // can be explained again without binding values.
        sqlite3_trace_v2(
            db().handle(), SQLITE_TRACE_STMT,
            [](unsigned, void *context, void *statement, void *) {
                static_cast<QStringList *>(context)->append(
                    QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(statement))));
                return 0;
            },
            &statements);
        if (read == "history")
            QVERIFY(m_dao->getAll(5000, { .dateFrom = kDaoNow.addDays(-90) }));
        else if (read == "held")
            QVERIFY(m_dao->getAll(200, { .status = QString("unpaid") }));
        else if (read == "held days")
            QVERIFY(m_dao->getAll(500, { .status = QString("unpaid"), .dateFrom = kDaoNow, .dateTo = kDaoNow }));
        else if (read == "latest")
            QVERIFY(m_dao->getAll(200));
        else if (read == "count")
            QVERIFY(m_dao->getTodayCount());
        else
            QVERIFY(m_dao->getTodayTotal());
        // A zero mask without a callback takes the trace off, so the EXPLAIN query below is not
        // recorded and the hook no longer points at the local list.
        sqlite3_trace_v2(db().handle(), 0, nullptr, nullptr);
        // The plan check looks at the first statement alone, so a read that ran a second query
        // would go unexamined.
        QCOMPARE(statements.size(), 1);

        auto plan = db().prepare(("EXPLAIN QUERY PLAN " + statements[0]).toUtf8());
        QStringList steps;
        while (plan.step() == sql::Step::Row)
            steps << plan.text(plan.columnIndex(u"detail"));
        const QString joined = steps.join(" | ");
        // A covering index is accepted as well: SQLite then answers from the index without
        // visiting the table.
        QVERIFY2(joined.contains("USING INDEX " + index) || joined.contains("USING COVERING INDEX " + index),
            qPrintable(joined));
        // A SCAN is fine when it walks an index, as the latest sales may do to get their order. A
        // walk over the bare table is not.
        QVERIFY2(!joined.contains("SCAN transactions") || joined.contains("INDEX"), qPrintable(joined));
        // A temporary B-tree means that SQLite sorts the rows itself. The index has to deliver
        // them in the wanted order already, or a limit would not save reading all matches.
        QVERIFY2(!joined.contains("TEMP B-TREE"), qPrintable(joined));
    }

    // A repeated read hands back unchanged rows as read before and reads
    // every changed one again, whatever column changed.
    void repeatedReadSeesEveryChangedRow_data()
    {
        QTest::addColumn<QByteArray>("change");
        QTest::newRow("lines") << QByteArray("UPDATE transactions SET items = '[]' WHERE id = 'b'");
        // upper() changes the text but not its length, so a cache that compared lengths alone
        // would return the old lines.
        QTest::newRow("lines of the same length")
            << QByteArray("UPDATE transactions SET items = upper(items) WHERE id = 'b'");
        QTest::newRow("lines to none") << QByteArray("UPDATE transactions SET items = '' WHERE id = 'b'");
        // The bytes stay equal and just the storage type changes, which a comparison of bytes
        // alone would miss.
        QTest::newRow("lines as a blob of the same bytes")
            << QByteArray("UPDATE transactions SET items = CAST(items AS BLOB) WHERE id = 'b'");
        QTest::newRow("number") << QByteArray("UPDATE transactions SET grandTotal = 1 WHERE id = 'b'");
        QTest::newRow("number of another type")
            << QByteArray("UPDATE transactions SET grandTotal = CAST(grandTotal AS INTEGER) WHERE id = 'b'");
        QTest::newRow("text to null") << QByteArray("UPDATE transactions SET cashierName = NULL WHERE id = 'b'");
        QTest::newRow("sync column only") << QByteArray("UPDATE transactions SET synced = 1 WHERE id = 'b'");
    }
    // Reads, changes sale b and reads again with the same cache; the result must equal a read
    // without one. Each of the two read methods gets its own cache here.
    void repeatedReadSeesEveryChangedRow()
    {
        QFETCH(QByteArray, change);
        QVERIFY(m_dao->insert(sale("a", kDaoNow.addSecs(-60), "unpaid", 1000)));
        QVERIFY(m_dao->insert(sale("b", kDaoNow, "unpaid", 2500)));
        TransactionDao::ReadCache cache;
        TransactionDao::ReadCache storedCache;
        const TransactionDao::Filter unpaid { .status = QString("unpaid") };
        auto first = m_dao->getAll(10, unpaid, cache);
        QVERIFY(first);
        QCOMPARE(*m_dao->getAll(10, unpaid, cache), *first);
        const auto storedFirst = m_dao->getAllWithStoredLines(10, unpaid, storedCache);
        QVERIFY(storedFirst);

        QVERIFY(db().execScript(change));
        auto again = m_dao->getAll(10, unpaid, cache);
        auto plain = m_dao->getAll(10, unpaid);
        QVERIFY(again && plain);
        QCOMPARE(*again, *plain);
        // Newest first puts b at index 0 and a at index 1. Only b is changed, so a has to come
        // back exactly as in the first read.
        QCOMPARE(again->at(1), first->at(1));
        // The same with the lines left as stored.
        const auto storedAgain = m_dao->getAllWithStoredLines(10, unpaid, storedCache);
        QVERIFY(storedAgain);
        QCOMPARE(storedAgain->size(), plain->size());
        QList<TransactionItem> lines;
        for (qsizetype at = 0; at < plain->size(); ++at) {
            Transaction whole = storedAgain->at(at).sale;
            // Fills in the lines that this read leaves out. The list is reused from sale to sale,
            // so the call must replace its contents and not append to them.
            TransactionDao::readStoredLines(storedAgain->at(at).lines, whole.id, lines);
            whole.items = lines;
            QCOMPARE(whole, plain->at(at));
        }
    }

    // Lines left as stored and read afterwards, one sale after the other
    // through one list, read as getAll reads them: the quick reader's texts,
    // the general reader's, empty and damaged ones; fresh and from the cache.
    void linesLeftAsStoredReadAsGetAllReadsThem()
    {
        QVERIFY(m_dao->insert(sale("plain", kDaoNow.addSecs(-10), "unpaid", 1000)));
        QVERIFY(db().execScript("INSERT INTO transactions (id, orderId, items, payments, createdAt, status) VALUES "
                                "('nested', 'o1', '[{\"productName\":\"A\",\"price\":5,\"meta\":{\"x\":1}}]', '[]', "
                                "'2025-03-01T14:29:00.000', 'unpaid'), "
                                "('blank', 'o3', '', '[]', '2025-03-01T14:27:00.000', 'unpaid'), "
                                "('damaged', 'o4', '[{', '[]', '2025-03-01T14:26:00.000', 'unpaid')"));
        QVERIFY(m_dao->insert(sale("last", kDaoNow.addSecs(-600), "unpaid", 2000)));
        const TransactionDao::Filter unpaid { .status = QString("unpaid") };
        const auto plain = m_dao->getAll(10, unpaid);
        QVERIFY(plain);
        QCOMPARE(plain->size(), 5);
        QCOMPARE(plain->at(1).items.size(), 1); // the general reader's
        TransactionDao::ReadCache cache;
        // The first round fills the cache and the second reads the unchanged rows through it; both
        // must match the plain read.
        for (int read = 0; read < 2; ++read) {
            const auto stored = m_dao->getAllWithStoredLines(10, unpaid, cache);
            QVERIFY(stored);
            QCOMPARE(stored->size(), plain->size());
            QList<TransactionItem> lines;
            for (qsizetype at = 0; at < stored->size(); ++at) {
                const TransactionDao::SaleWithStoredLines &row = stored->at(at);
                // The sale itself must come without parsed lines; they are carried beside it as
                // stored text.
                QVERIFY(row.sale.items.isEmpty());
                TransactionDao::readStoredLines(row.lines, row.sale.id, lines);
                Transaction whole = row.sale;
                whole.items = lines;
                QCOMPARE(whole, plain->at(at));
            }
        }
    }

    // QDateTime keeps milliseconds only; a stored time with microseconds must
    // still come back unchanged when the till writes the sale again.
    void storedTimesKeepTheirMicroseconds_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("written");
        QTest::newRow("microseconds") << "2025-03-01T09:05:07.250013"
                                      << "2025-03-01T09:05:07.250013";
        // To QDateTime this is a whole second with zero milliseconds, so the remaining 400
        // microseconds have to be kept outside it and put back on writing.
        QTest::newRow("below a millisecond") << "2025-03-01T09:05:07.000400"
                                             << "2025-03-01T09:05:07.000400";
        QTest::newRow("utc") << "2025-03-01T02:05:07.250013Z"
                             << "2025-03-01T02:05:07.250013Z";
        // The separator is normalised to "T" on writing, while the digits and a trailing "Z" are
        // kept.
        QTest::newRow("space separated") << "2025-03-01 09:05:07.250013"
                                         << "2025-03-01T09:05:07.250013";
        // Zero microseconds add nothing, so the text shrinks to the usual three digits; a time
        // without a fraction is likewise filled up to ".000".
        QTest::newRow("zero microseconds") << "2025-03-01T09:05:07.250000"
                                           << "2025-03-01T09:05:07.250";
        QTest::newRow("milliseconds") << "2025-03-01T09:05:07.250"
                                      << "2025-03-01T09:05:07.250";
        QTest::newRow("seconds") << "2025-03-01T09:05:07"
                                 << "2025-03-01T09:05:07.000";
    }
    void storedTimesKeepTheirMicroseconds()
    {
        QFETCH(QString, stored);
        QFETCH(QString, written);
        QVERIFY(m_dao->insert(sale("t1", kDaoNow)));
        auto set = db().prepare("UPDATE transactions SET createdAt = ?1, paidAt = ?1 WHERE id = 't1'");
        set.bindAll(stored);
        QVERIFY(set.exec());

        auto read = m_dao->getById("t1");
        QVERIFY(read && read->has_value());
        Transaction tx = read->value();
        QVERIFY(m_dao->update(tx));
        QCOMPARE(row("t1")["paidAt"].toString(), written);
        // As laterWritesKeepFirstStoredColumnsAndResetSync shows, a later write can leave the
        // stored creation time alone. Deleting the row first makes the insert write createdAt from
        // the object that was read.
        QVERIFY(db().execScript("DELETE FROM transactions"));
        QVERIFY(m_dao->insert(tx));
        QCOMPARE(row("t1")["createdAt"].toString(), written);
        QCOMPARE(row("t1")["paidAt"].toString(), written);

        // A time changed after reading no longer carries the old digits.
        tx.paidAt = kDaoNow;
        QVERIFY(m_dao->update(tx));
        // The new time has the same 250 milliseconds as several of the stored ones. Extra digits
        // matched on milliseconds alone would wrongly give ".250013" here.
        QCOMPARE(row("t1")["paidAt"].toString(), QString("2025-03-01T14:30:00.250"));
    }

    // One bad column must not cost the whole sale. Broken lines read as an empty list and are
    // logged with the sale's id, while the payments of the same row are still read.
    void damagedRowsReadTolerantly()
    {
        QVERIFY(db().execScript(
            "INSERT INTO transactions (id, orderId, items, payments, createdAt, status, is_collaborative) VALUES "
            "('r1', 'o1', '[{', '[{\"method\":\"cash\",\"amount\":5000}]', 'bukan tanggal', 'unpaid', 2), "
            "('r2', 'o2', '', '[{\"method\":\"qris_3\",\"amount\":1.0,\"methodLabel\":\"qris_3\"}]', "
            "'2025-03-01T10:00:00.000', 'completed', 0)"));
        // Sets NULL explicitly, because columns left out of the INSERT would take their default.
        // The reader then supplies "dine_in" for the order type and an empty cashier name.
        QVERIFY(db().execScript("UPDATE transactions SET orderType = NULL, cashierName = NULL WHERE id = 'r1'"));
        LogCapture log;
        auto r1 = m_dao->getById("r1");
        QVERIFY(r1 && r1->has_value());
        const Transaction &tx = r1->value();
        QVERIFY(tx.items.isEmpty());
        QCOMPARE(tx.payments.size(), 1);
        QCOMPARE(tx.orderType, QString("dine_in"));
        QCOMPARE(tx.cashierName, QString(""));
        QCOMPARE(tx.createdAt, kDaoNow); // unreadable time: the time of reading
        // The stored flag is 2, which must not read as true although it is not zero.
        QVERIFY(!tx.isCollaborative);
        QVERIFY(log.contains("[TransactionDao._fromRow] items parse error for tx r1: "));
        // The stored label merely repeats the method code "qris_3", so the reader replaces it with
        // a readable one.
        QCOMPARE(m_dao->getById("r2")->value().payments[0].methodLabel, QString("QRIS"));
    }
};

QIV_TEST_CLASS(TestTransactionDao)
#include "tst_transaction_dao.moc"
