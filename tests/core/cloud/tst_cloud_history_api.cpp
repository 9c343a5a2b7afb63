#include "cloud/api_sync_service.h"
#include "cloud/cloud_client.h"
#include "config/preferences.h"
#include "models/shift_record.h"
#include "models/transaction_item.h"
#include "orders/refund_processing.h"
#include "services/reports/local_report_service.h"
#include "store/database/local_database.h"
#include "store/sales/cash_entry_store.h"
#include "store/sales/shift_store.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/cloud_fixture.h"
#include "support/disk_wait_counter.h"
#include "support/log_capture.h"
#include "support/query_rows.h"
#include "support/statement_trace.h"
#include "support/test_registry.h"
#include "sync/sync_manager_service.h"

#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <QCoroTask>
#include <QCoroTimer>

using namespace std::chrono_literals;
using Answer = StandInCloud::Answer;

namespace {

// A signed-in till over the stand-in cloud, with two products whose ids
// could be mistaken for each other by a substring test.
struct HistoryTill
{
    CloudFixture fixture;

    // Both products start with a stock of 10, the number the stock checks count down from. The tea
    // is known by its id '15' alone, since its sync id is NULL. The coffee can be named by
    // 'p-kopi' or by its sync id '1150', which contains "15".
    HistoryTill()
    {
        fixture.client().setTimeoutCap(2000ms);
        fixture.signIn("tok-1");
        exec("INSERT INTO products (id, categoryId, name, price, stock, trackingMode, sync_id, createdAt) VALUES "
             "('15', 'c', 'Es Teh', 5000, 10, 'product', NULL, '2024-01-01'),"
             "('p-kopi', 'c', 'Kopi', 18000, 10, 'product', '1150', '2024-01-01')");
    }
    sql::Database &db() { return *fixture.database().database(); }
    // QVERIFY2 returns from this helper, not from the test that called it. A statement that fails
    // marks the test as failed, but the test's next lines still run on a store without those rows.
    void exec(const QByteArray &text)
    {
        const Result<void> done = db().execScript(text);
        QVERIFY2(done.isOk(), qPrintable(done.errorMessage()));
    }
    // One string per row, with the columns joined by '|'. NULL reads as "<null>" and an empty text
    // as nothing, so "srv_7|out|25000.0|Es batu||synced" holds an empty cashier name. Real columns
    // keep their decimal, as in "25000.0".
    QStringList rows(const QByteArray &query) { return queryRows(db(), query); }
    // Queues one answer for one request, so a test needs as many calls as pages it expects to be
    // asked. The setAnswer used for the other paths differs: one call there keeps answering
    // repeated pulls.
    void answerPage(const QByteArray &body, int status = 200)
    {
        fixture.cloud().enqueueAnswer("GET", "/transactions", Answer::json(status, body));
    }
    // Gives the number of sales inserted or changed, or -1 when the pull failed; a sale that
    // already matches its row adds nothing. waitFor runs an event loop until the task ends, so
    // timers set up by a test fire while this call is still on the stack.
    int pullSales() { return QCoro::waitFor(fixture.api().syncTransactionsFromServer()); }
    // Page numbers in the order they were asked, with repeats kept, so a page fetched twice shows
    // up in a comparison.
    QStringList pagesAsked()
    {
        QStringList pages;
        for (const StandInCloud::Request &request : fixture.cloud().requests("GET", "/transactions"))
            pages.append(QUrlQuery(request.query).queryItemValue("page"));
        return pages;
    }
};

// Leaves out sync_id and created_at, so the sale is keyed by its id, and gives grand_total as text
// beside a numeric payment amount so that both forms are parsed. The items go in unquoted as raw
// JSON. The three-argument arg() replaces all markers in one pass, so a '%' inside the items is
// not taken for a marker.
QByteArray saleJson(const QString &id, const QString &status, const QByteArray &items = "[]")
{
    return QStringLiteral(R"({"id": "%1", "order_id": "o-%1", "status": "%2", "grand_total": "20000",
        "items": %3, "payments": [{"method": "qris", "amount": 20000, "method_label": "QRIS BCA"}]})")
        .arg(id, status, QString::fromUtf8(items))
        .toUtf8();
}

// A refund's drawer entry as the cloud lists it, linked to `sale` when given.
QByteArray refundEntryJson(int id, const char *syncId, const char *type, const QString &notes, const QString &createdAt,
    const QByteArray &sale = {}, double amount = 20000)
{
    // OrderedJson keeps the keys in the order written. An entry's own id and its sync id differ
    // here, as they do for an entry that another system has numbered.
    OrderedJson entry = { { "id", id }, { "sync_id", syncId }, { "type", type }, { "amount", amount },
        { "notes", notes.toStdString() }, { "created_at", createdAt.toStdString() } };
    // Without a sale the key is left out altogether, neither null nor empty, which leaves the pull
    // only the number in the notes to find the sale by.
    if (!sale.isEmpty())
        entry["sale_id"] = sale.toStdString();
    return QByteArray::fromStdString(entry.dump());
}

// Builds the envelope the sales pull reads: page({ a }, 3) gives {"data": [a], "last_page": 3},
// and page({}, 1) is a valid answer without sales.
QByteArray page(const QList<QByteArray> &sales, int lastPage)
{
    QByteArray body = "{\"data\": [";
    for (qsizetype i = 0; i < sales.size(); ++i)
        body += (i ? "," : "") + sales.at(i);
    return body + "], \"last_page\": " + QByteArray::number(lastPage) + "}";
}

// Runs a report task to its end and unwraps its map. A failed report is logged and gives an empty
// map, from which the callers read zeros and empty lists, so their comparisons fail with the
// reason printed just before.
QVariantMap historyReport(QCoro::Task<LocalReportService::Outcome> task)
{
    // The optional carries the outcome out of the inner coroutine. It is filled by the time
    // waitFor returns, which is what makes the dereferences below valid.
    std::optional<LocalReportService::Outcome> out;
    QCoro::waitFor([&]() -> QCoro::Task<> { out.emplace(co_await std::move(task)); }());
    if (!*out) {
        qWarning() << out->errorMessage();
        return {};
    }
    return **out;
}

} // namespace

// Holds no members, so nothing passes from one test to the next: each test function builds its own
// till. A slot ending in _data fills the table for the slot of the same name, which then runs once
// per row.
class TestCloudHistoryApi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Uses the bare fixture, because HistoryTill signs in as it is built. Having no token is not
    // reported as a failure by the three counting pulls, which give 0 and not -1, while attendance
    // gives false. The last check covers requests to any path.
    void withoutTokenNothingIsAsked()
    {
        CloudFixture fixture;
        QCOMPARE(QCoro::waitFor(fixture.api().syncTransactionsFromServer()), 0);
        QCOMPARE(QCoro::waitFor(fixture.api().syncShiftsFromServer()), 0);
        QCOMPARE(QCoro::waitFor(fixture.api().syncCashRegisterEntriesFromServer()), 0);
        QCOMPARE(QCoro::waitFor(fixture.api().syncAttendance()), false);
        QCOMPARE(fixture.cloud().requests().size(), 0);
    }

    // "result" is the sum of sales written over all the pages, or -1 once a page fails. The
    // "asked" column matters as much: it shows where the pull stopped asking.
    void pagesAreReadUpToTheLast_data()
    {
        QTest::addColumn<QList<QByteArray>>("pages");
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<QStringList>("stored");
        // Voided sales without lines, so that these rows are about paging and leave stock out of
        // it.
        const QByteArray a = saleJson("a", "voided"), b = saleJson("b", "voided"), c = saleJson("c", "voided");
        QTest::newRow("three pages") << QList<QByteArray> { page({ a }, 3), page({ b }, 3), page({ c }, 3) }
                                     << QList<int> { 200, 200, 200 } << 3 << QStringList { "1", "2", "3" }
                                     << QStringList { "a", "b", "c" };
        // The first page promises three, but an empty page ends the pull: page 3 is not asked, and
        // the result is the 1 sale already written, not a failure.
        QTest::newRow("empty second page ends")
            << QList<QByteArray> { page({ a }, 3), page({}, 3) } << QList<int> { 200, 200 } << 1
            << QStringList { "1", "2" } << QStringList { "a" };
        // Built by hand because page() writes a last_page in every case. When the key is absent
        // the first page counts as the last.
        QTest::newRow("no last page is one page")
            << QList<QByteArray> { QByteArray("{\"data\": [") + a + "]}" } << QList<int> { 200 } << 1
            << QStringList { "1" } << QStringList { "a" };
        // The -1 tells the caller to pull again; it does not mean that nothing was written. Sale
        // "a" of the first page stays in the store.
        QTest::newRow("failed second page keeps the first")
            << QList<QByteArray> { page({ a }, 3), QByteArray("{}") } << QList<int> { 200, 500 } << -1
            << QStringList { "1", "2" } << QStringList { "a" };
        // A status of 200 is not enough: "data" must be an array, and an object there fails the
        // pull before anything is stored.
        QTest::newRow("data not a list") << QList<QByteArray> { QByteArray(R"({"data": {"id": 1}})") }
                                         << QList<int> { 200 } << -1 << QStringList { "1" } << QStringList {};
    }

    void pagesAreReadUpToTheLast()
    {
        QFETCH(QList<QByteArray>, pages);
        QFETCH(QList<int>, statuses);
        HistoryTill till;
        // The two lists run in step, so a row needs a status for every page it gives.
        for (qsizetype i = 0; i < pages.size(); ++i)
            till.answerPage(pages.at(i), statuses.at(i));
        QTEST(till.pullSales(), "result");
        QTEST(till.pagesAsked(), "asked");
        QTEST(till.rows("SELECT id FROM transactions ORDER BY id"), "stored");
        // Called without dates, the pull asks for 500 sales a page from 90 days before today and
        // leaves the end open by sending no date_to at all.
        const QUrlQuery first(till.fixture.cloud().requests("GET", "/transactions").constFirst().query);
        QCOMPARE(first.queryItemValue("per_page"), QStringLiteral("500"));
        QCOMPARE(first.queryItemValue("date_from"), QDate::currentDate().addDays(-90).toString(Qt::ISODate));
        QVERIFY(!first.hasQueryItem("date_to"));
    }

    // Takes five sales through the different ways a pulled sale can meet the store: settling a
    // held order, filling a row without lines, and inserting a completed, a voided and a mixed
    // sale. Then it pulls two of them again to show that stock is taken once.
    void salesBecomeRowsAndLowerStockOnce()
    {
        HistoryTill till;
        // 'held' is unpaid but has its lines, while 'empty' is completed with none. Both are
        // marked synced, since a row still waiting for its upload would be skipped by the pull.
        till.exec("INSERT INTO transactions (id, orderId, items, status, createdAt, sync_status) VALUES "
                  "('held', 'o-held', '[{\"productId\":\"15\",\"productName\":\"Es Teh\"}]', 'unpaid', '2024-01-01', "
                  "'synced'), ('empty', 'o-empty', '[]', 'completed', '2024-01-01', 'synced')");
        // Extras as JSON text, the way some servers send them.
        const QByteArray twoTeas = "[{\"product_id\": 15, \"product_name\": \"Es Teh\", \"quantity\": 2, "
                                   "\"unit_price\": \"5000\", \"total\": 10000, "
                                   "\"extras\": \"[{\\\"name\\\": \\\"Gula\\\"}]\"}]";
        // Mixes the spellings the pull accepts: productName and price here, product_name and
        // unit_price in the tea line above. The second line has no name or price, which brings out
        // the defaults "Unknown" and 0.0.
        const QByteArray coffee = R"([{"product_id": "1150", "productName": "Kopi", "quantity": 1, "price": 18000,
            "total": 18000, "extras": []}, {"product_id": 77, "quantity": 1, "total": 0}])";
        // Four of the five sales carry two teas, so the stock check further down tells which of
        // them counted. If all four took stock the tea would end at 2; only "new" may take it,
        // which leaves 8.
        till.answerPage(page({ saleJson("held", "completed", twoTeas), saleJson("empty", "completed", twoTeas),
                                 saleJson("new", "completed", twoTeas), saleJson("gone", "voided", twoTeas),
                                 saleJson("kopi", "completed", coffee) },
            1));

        // Settled held order, filled empty row, three inserts.
        QCOMPARE(till.pullSales(), 5);
        // The pull marks what it writes as synced in both columns, so these rows do not go back up
        // as this till's own changes.
        QCOMPARE(till.rows("SELECT id || '|' || status || '|' || sync_status || '|' || synced FROM transactions "
                           "ORDER BY id"),
            QStringList({ "empty|completed|synced|1", "gone|voided|synced|1", "held|completed|synced|1",
                "kopi|completed|synced|1", "new|completed|synced|1" }));
        // A held order's own lines are never replaced.
        QCOMPARE(till.rows("SELECT items FROM transactions WHERE id = 'held'"),
            QStringList { R"([{"productId":"15","productName":"Es Teh"}])" });
        // Product ids become text, "5000" becomes 5000.0, and extras sent as text are unpacked
        // into a real list. Fields the cloud did not send, notes and reference, are stored as
        // empty text. The coffee's empty extras list leaves no extras key behind.
        QCOMPARE(till.rows("SELECT items, payments FROM transactions WHERE id = 'new'"),
            QStringList { R"([{"productId":"15","productName":"Es Teh","quantity":2.0,"price":5000.0,"total":10000.0,)"
                          R"("notes":"","extras":[{"name":"Gula"}]}]|[{"method":"qris","amount":20000.0,)"
                          R"("reference":"","methodLabel":"QRIS BCA"}])" });
        // "1150" names the coffee by its sync id; 77 names no product and stays as written.
        QCOMPARE(till.rows("SELECT items FROM transactions WHERE id = 'kopi'"),
            QStringList { R"([{"productId":"p-kopi","productName":"Kopi","quantity":1.0,"price":18000.0,)"
                          R"("total":18000.0,"notes":""},{"productId":"77","productName":"Unknown","quantity":1.0,)"
                          R"("price":0.0,"total":0.0,"notes":""}])" });
        // Only the new completed sales lower stock: not the filled row, not the voided one.
        QCOMPARE(till.rows("SELECT id || '=' || stock FROM products ORDER BY id"), QStringList({ "15=8", "p-kopi=9" }));

        // The same page again changes nothing and lowers nothing.
        till.answerPage(page({ saleJson("new", "completed", twoTeas), saleJson("kopi", "completed", coffee) }, 1));
        // Zero, although two sales were read: the count is of rows changed, and both rows already
        // match. The coffee staying at 9 shows that a second pull does not take the stock again.
        QCOMPARE(till.pullSales(), 0);
        QCOMPARE(till.rows("SELECT id || '=' || stock FROM products ORDER BY id"), QStringList({ "15=8", "p-kopi=9" }));
    }

    // One broken sale must cost neither the page nor the other sales. The second entry has neither
    // id nor sync id. The third has a good tea line followed by the number 7, and the whole sale
    // is dropped: the stock stays at 10, so its good line was not applied either. The result is 2,
    // not -1.
    void aBadSaleIsSkippedAlone()
    {
        HistoryTill till;
        till.answerPage(page({ saleJson("a", "completed"), QByteArray(R"({"status": "completed"})"),
                                 QByteArray(R"({"id": "c", "items": [{"product_id": 15, "quantity": 1}, 7]})"),
                                 saleJson("d", "completed") },
            1));
        QCOMPARE(till.pullSales(), 2);
        QCOMPARE(till.rows("SELECT id FROM transactions ORDER BY id"), QStringList({ "a", "d" }));
        QCOMPARE(till.rows("SELECT stock FROM products WHERE id = '15'"), QStringList { "10" });
    }

    // A pull asked for while another is running shares the running one. Both callers get 1, yet a
    // single page is asked and one tea is taken: 10 - 1 = 9, where two separate pulls would have
    // asked twice.
    void overlappingPullsAskEachPageOnce()
    {
        HistoryTill till;
        till.fixture.cloud().enqueueAnswer("GET", "/transactions",
            Answer::heldBack(200,
                page({ saleJson("a", "completed", R"([{"product_id": 15,
                "quantity": 1}])") },
                    1)));
        auto first = till.fixture.api().syncTransactionsFromServer();
        auto second = till.fixture.api().syncTransactionsFromServer();
        // Waits until the request has reached the cloud. Releasing earlier would find no held
        // answer, and the one arriving afterwards would stay held.
        QTRY_COMPARE(till.fixture.cloud().heldAnswerCount(), 1);
        till.fixture.cloud().releaseHeldAnswers();
        // A task can be moved but not copied, hence the moves into waitFor.
        QCOMPARE(QCoro::waitFor(std::move(first)), 1);
        QCOMPARE(QCoro::waitFor(std::move(second)), 1);
        QCOMPARE(till.pagesAsked(), QStringList { "1" });
        QCOMPARE(till.rows("SELECT stock FROM products WHERE id = '15'"), QStringList { "9" });
    }

    // A page is written a slice at a time: the event loop turns between
    // slices (the screen repaints, a tap is answered), and every turn finds
    // whole sales, each with its stock taken.
    void aPageIsWrittenWhileTheScreenRuns()
    {
        HistoryTill till;
        // Leaves room for 120 teas to be taken from stock; the query below gets the units taken as
        // 1000 - stock.
        till.exec("UPDATE products SET stock = 1000 WHERE id = '15'");
        QList<QByteArray> sales;
        for (int n = 0; n < 120; ++n)
            sales << saleJson(QStringLiteral("s%1").arg(n), "completed", R"([{"product_id": 15, "quantity": 1}])");
        till.answerPage(page(sales, 1));
        QStringList turns;
        QTimer turn;
        // A zero interval makes the timer fire whenever the event loop gets a turn, so each firing
        // is a look at the store between two pieces of the pull's work.
        turn.setInterval(0);
        connect(&turn, &QTimer::timeout, this, [&] {
            // Both counts come from one statement, so they describe the same moment. A result of
            // "40|40" would mean 40 sales stored and 40 teas taken.
            turns << till.rows("SELECT (SELECT count(*) FROM transactions) || '|' || "
                               "(SELECT 1000 - stock FROM products WHERE id = '15')");
        });
        turn.start();
        QCOMPARE(till.pullSales(), 120);
        turn.stop();
        turns.removeDuplicates();
        bool partly = false;
        for (const QString &seen : std::as_const(turns)) {
            const QStringList counts = seen.split(QLatin1Char('|'));
            // Unequal counts would mean that a sale could be seen without its stock change, or the
            // other way round, so a slice must commit both together.
            QCOMPARE(counts.value(0), counts.value(1));
            // Only a count strictly between 0 and 120 proves that the loop turned in mid-page.
            // "0|0" and "120|120" would also be seen if the page were written in one go.
            partly = partly || (counts.value(0).toInt() > 0 && counts.value(0).toInt() < 120);
        }
        QVERIFY2(partly, qPrintable(turns.join(QLatin1Char(' '))));
    }

    // A sale is on the disk when its commit returns. The pull's slices are
    // not waited for (a power cut loses a slice whole, with its stock
    // change, and the next pull brings it again), so the screen never stops
    // for the disk while history comes in; the sale after them waits again.
    void pulledSlicesDoNotWaitForTheDiskASaleDoes()
    {
        DiskWaitCounter disk;
        HistoryTill till;
        QList<QByteArray> sales;
        for (int n = 0; n < 120; ++n)
            sales << saleJson(QStringLiteral("s%1").arg(n), "completed", R"([{"product_id": 15, "quantity": 1}])");
        till.answerPage(page(sales, 1));
        // Clears what building the till and its seed rows cost, so the counts below belong to the
        // pull alone.
        disk.reset();
        QCOMPARE(till.pullSales(), 120);
        // Counts waits on this thread, the one the event loop runs on. Neither the log nor the
        // database file may be waited for here, even though 120 sales are committed.
        QCOMPARE(disk.onThisThread().log, 0);
        QCOMPARE(disk.onThisThread().databaseFile, 0);
        // An ordinary write on the same connection straight after the pull. It must wait for the
        // disk again, which shows that the relaxed commits end with the pull and do not linger on
        // the connection.
        till.exec("INSERT INTO transactions (id, orderId, orderNumber, items, status, createdAt) VALUES "
                  "('own', 'own', 'A-1', '[]', 'completed', '2026-03-05T09:00:00')");
        QVERIFY(disk.onThisThread().log > 0);
    }

    // An outlet switch or a wipe may land while a pull waits between two
    // slices of a page, or between two pages: from then on the pull writes
    // nothing (no sale of the old outlet, no stock it lowers) into the store
    // of the new one, and reports failure so that it runs again later. A
    // pull asked for after the switch runs on its own, not answered by the
    // one it had to wait for.
    void aSalesPullStopsOnceItsStoreIsCleared_data()
    {
        QTest::addColumn<bool>("wipe");
        QTest::addColumn<bool>("betweenPages");
        QTest::newRow("outlet switch between slices") << false << false;
        QTest::newRow("wipe between slices") << true << false;
        QTest::newRow("outlet switch between pages") << false << true;
        QTest::newRow("wipe between pages") << true << true;
    }
    void aSalesPullStopsOnceItsStoreIsCleared()
    {
        QFETCH(bool, wipe);
        QFETCH(bool, betweenPages);
        HistoryTill till;
        const QByteArray tea = R"([{"product_id": 15, "quantity": 1}])";
        QList<QByteArray> first, second;
        for (int n = 0; n < 120; ++n) {
            first << saleJson(QStringLiteral("old-a%1").arg(n), "completed", tea);
            second << saleJson(QStringLiteral("old-b%1").arg(n), "completed", tea);
        }
        // Two ways to catch the pull half done. Between pages, the first 120 sales are answered at
        // once and the second page is held back. Between slices, one page of 240 sales is long
        // enough for the timer to step in while it is being written.
        if (betweenPages) {
            till.answerPage(page(first, 2));
            till.fixture.cloud().enqueueAnswer("GET", "/transactions", Answer::heldBack(200, page(second, 2)));
        } else {
            till.answerPage(page(first + second, 1));
        }
        // Must be queued last: the old pull uses up the answers before it, and the pull asked for
        // after the switch gets this one. If the old pull went on to ask a further page, it would
        // take this answer and both results would change.
        till.answerPage(page({ saleJson("new-1", "completed", tea) }, 1));
        LocalDatabase &local = till.fixture.database();
        // The new outlet's catalogue comes in at once.
        const auto switchOutlet = [&] {
            // The product is put back with a stock of 10 because clearing the store removes the
            // catalogue. Had an old sale slipped through afterwards, the stock at the end would be
            // below 9.
            QVERIFY(wipe ? local.wipeAllData().isOk() : local.clearForNewOutlet().isOk());
            till.exec("INSERT INTO products (id, categoryId, name, price, stock, trackingMode, createdAt) VALUES "
                      "('15', 'c', 'Es Teh', 5000, 10, 'product', '2024-01-01')");
        };

        // Stays empty until the pull ends, so the wait below can tell a pull that is still running
        // from one that returned 0 or -1.
        std::optional<int> oldPull;
        auto pulling = [&]() -> QCoro::Task<> { oldPull = co_await till.fixture.api().syncTransactionsFromServer(); }();
        bool switched = false;
        QTimer turn;
        if (betweenPages) {
            QTRY_COMPARE(till.fixture.cloud().heldAnswerCount(), 1);
            // The second page is on its way, and all 120 sales of the first are already stored.
            // The switch therefore lands exactly between the two pages.
            QCOMPARE(till.rows("SELECT count(*) FROM transactions"), QStringList { "120" });
            switchOutlet();
            switched = true;
        } else {
            // The first turn that finds a slice written switches.
            turn.setInterval(0);
            connect(&turn, &QTimer::timeout, this, [&] {
                // Waits for the first slice to be in the store, and then switches only once.
                // Without the flag, the sale written by the new pull would set off a second
                // clearing.
                if (switched || till.rows("SELECT count(*) FROM transactions") == QStringList { "0" })
                    return;
                switchOutlet();
                switched = true;
            });
            turn.start();
        }
        std::optional<int> newPull;
        auto askedAfter = [&]() -> QCoro::Task<> {
            // Holds the second pull back until the store has been cleared. Started earlier, it
            // would join the old pull and share its -1 in place of running on its own.
            while (!switched)
                co_await QCoro::sleepFor(1ms);
            newPull = co_await till.fixture.api().syncTransactionsFromServer();
        }();
        // Lets the old pull receive its second page, now that the store belongs to another outlet.
        // Only the between-pages cases hold an answer here.
        till.fixture.cloud().releaseHeldAnswers();
        QTRY_VERIFY(oldPull && newPull);
        turn.stop();
        // The old pull reports -1 even though it had written sales before the switch. The new one
        // writes its single sale and takes one tea from the fresh stock: 10 - 1 = 9.
        QCOMPARE(*oldPull, -1);
        QCOMPARE(*newPull, 1);
        QCOMPARE(till.rows("SELECT id FROM transactions"), QStringList { "new-1" });
        QCOMPARE(till.rows("SELECT stock FROM products WHERE id = '15'"), QStringList { "9" });
    }

    // The shift, cash-entry and attendance pulls stop the same way when the
    // store is cleared while their answer is on its way.
    void recentPullsStopOnceTheirStoreIsCleared_data()
    {
        // Each answer holds rows that would be stored in the normal course, so an empty table at
        // the end can only come from the pull having stopped.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QByteArray>("table");
        QTest::newRow("shifts") << "/shifts" << QByteArray(R"({"data": [{"id": 42}, {"id": 43}]})")
                                << QByteArray("shifts");
        QTest::newRow("cash entries") << "/cash-register"
                                      << QByteArray(R"({"data": [{"id": 7, "type": "in", "amount": 5000}]})")
                                      << QByteArray("cash_register_entries");
        QTest::newRow("attendance") << "/attendance" << QByteArray(R"({"attendance": [{"id": 1}, {"id": 2}]})")
                                    << QByteArray("attendance");
    }
    void recentPullsStopOnceTheirStoreIsCleared()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, answer);
        QFETCH(QByteArray, table);
        HistoryTill till;
        till.fixture.preferences().setString(PreferenceKeys::SelectedOutletId, "12");
        till.fixture.cloud().setAnswer("GET", path, Answer::heldBack(200, answer));
        ApiSyncService &api = till.fixture.api();
        // Brings three kinds of result down to one flag. Shifts and cash entries give a count,
        // where both 0 and -1 read as false; attendance already gives a bool. It is empty while
        // the pull still runs.
        std::optional<bool> wrote;
        auto pulling = [&]() -> QCoro::Task<> {
            if (path == QLatin1String("/shifts"))
                wrote = co_await api.syncShiftsFromServer() > 0;
            else if (path == QLatin1String("/cash-register"))
                wrote = co_await api.syncCashRegisterEntriesFromServer() > 0;
            else
                wrote = co_await api.syncAttendance();
        }();
        // The request must be under way before the store is cleared. A pull that started after the
        // clearing would rightly write its rows.
        QTRY_COMPARE(till.fixture.cloud().heldAnswerCount(), 1);
        QVERIFY(till.fixture.database().clearForNewOutlet().isOk());
        till.fixture.cloud().releaseHeldAnswers();
        QTRY_VERIFY(wrote);
        QCOMPARE(*wrote, false);
        QCOMPARE(till.rows("SELECT count(*) FROM " + table), QStringList { "0" });
    }

    // The till torn down (closed, or a test's app ended) while a pull waits
    // for its next slice or for a page read on a worker: nothing of that
    // pull runs again, and a till built after it pulls as usual.
    void aPullEndsWithItsTill_data()
    {
        // The two moments differ in what is still outstanding: a timer turn between slices, or the
        // reading of the page on a worker.
        QTest::addColumn<bool>("whileReading");
        QTest::newRow("between two slices") << false;
        QTest::newRow("while the page is read") << true;
    }
    void aPullEndsWithItsTill()
    {
        QFETCH(bool, whileReading);
        // Held by pointer so that the timer below can destroy the whole till in the middle of the
        // pull.
        auto till = std::make_unique<HistoryTill>();
        QList<QByteArray> sales;
        // 300 sales take several slices, which leaves turns in which some are stored and the pull
        // is not yet over.
        for (int n = 0; n < 300; ++n)
            sales << saleJson(QStringLiteral("s%1").arg(n), "completed", R"([{"product_id": 15, "quantity": 1}])");
        till->answerPage(page(sales, 1));
        bool ended = false;
        // The lambda captures nothing. The service and the flag are parameters, so the references
        // live in the coroutine's own frame while it waits. The flag itself belongs to the test
        // and outlives the till.
        auto pulling = [](ApiSyncService &api, bool &ended) -> QCoro::Task<> {
            co_await api.syncTransactionsFromServer();
            ended = true;
        }(till->fixture.api(), ended);
        QTimer turn;
        turn.setInterval(0);
        connect(&turn, &QTimer::timeout, this, [&] {
            // The timer goes on firing after the till is gone, so later turns must not touch it.
            if (!till)
                return;
            const bool answered = !till->fixture.cloud().requests("GET", "/transactions").isEmpty();
            // In the reading case the till goes on the first turn that sees the request at the
            // cloud, before any look at the rows. In the other case it goes once at least one
            // slice has been stored.
            if (whileReading ? answered : till->rows("SELECT count(*) FROM transactions") != QStringList { "0" })
                till.reset();
        });
        turn.start();
        // Also stops when the pull finishes first, so that case fails at once with its own message
        // and does not run into the timeout.
        QTRY_VERIFY(!till || ended);
        QVERIFY2(!ended, "the pull ended before the till could be torn down");
        // Gives anything left over from the pull, a timer or a worker's result, time to run. If
        // the coroutine were resumed to its end, the flag would be set and the check below would
        // fail.
        QTest::qWait(200);
        turn.stop();
        QVERIFY(!ended);

        // A second till in the same process must pull normally, which would fail if the first had
        // left shared state marked as busy.
        HistoryTill next;
        next.answerPage(page({ saleJson("after", "completed") }, 1));
        QCOMPARE(next.pullSales(), 1);
    }

    // Where two stored rows answer a pulled key (one by its id, one by its
    // sync id), the row stored first is the sale: the lookup's indexes
    // change how it is found, not which row it finds.
    void aKeyTwoRowsAnswerFindsTheRowStoredFirst()
    {
        // The pulled key "k1" fits both rows: the first by its id, the second by its sync id. The
        // first was inserted earlier, so it is settled to completed, while 'b' stays unpaid.
        HistoryTill till;
        till.exec("INSERT INTO transactions (id, orderId, items, status, createdAt, sync_id, sync_status) VALUES "
                  "('k1', 'o-1', '[{\"productId\":\"15\"}]', 'unpaid', '2024-01-01', 'k1-old', 'synced'), "
                  "('b', 'o-2', '[{\"productId\":\"15\"}]', 'unpaid', '2024-01-01', 'k1', 'synced')");
        till.answerPage(page({ saleJson("k1", "completed") }, 1));
        QCOMPARE(till.pullSales(), 1);
        QCOMPARE(
            till.rows("SELECT id, status FROM transactions ORDER BY id"), QStringList({ "b|unpaid", "k1|completed" }));
    }

    // With "asked" false the pull must refuse before sending: the result is -1 and no request
    // reaches the cloud.
    void datesMustBePlainDays_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("asked");
        QTest::newRow("plain days") << "2024-03-01"
                                    << "2024-03-31" << true;
        // Put into the query unchecked, this text would add a second page parameter of its own.
        QTest::newRow("query in the date") << "2024-03-01&page=9"
                                           << "" << false;
        QTest::newRow("time in the end date") << "2024-03-01"
                                              << "2024-03-31T10:00" << false;
        // Has the right shape but is no real day, since February 2024 ends on the 29th. Checking
        // the pattern alone would let it through.
        QTest::newRow("no such day") << "2024-02-30"
                                     << "" << false;
    }

    void datesMustBePlainDays()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, asked);
        HistoryTill till;
        // A valid page without sales, so an accepted pull gives 0, which is distinct from the -1
        // of a refused one. In the refused rows this answer is simply not used.
        till.answerPage(page({}, 1));
        // An empty column stands for no end date. It is passed as nullopt because an empty string
        // would itself be a date that has to be checked.
        const std::optional<QString> end = to.isEmpty() ? std::nullopt : std::optional<QString>(to);
        const int result = QCoro::waitFor(till.fixture.api().syncTransactionsFromServer(from, end));
        QCOMPARE(result, asked ? 0 : -1);
        QCOMPARE(till.pagesAsked().size(), asked ? 1 : 0);
        if (asked) {
            const QUrlQuery query(till.fixture.cloud().requests("GET", "/transactions").constFirst().query);
            QCOMPARE(query.queryItemValue("date_from"), from);
            QCOMPARE(query.queryItemValue("date_to"), to);
        }
    }

    // A numeric server id is stored under "srv_" plus the number, as in srv_42, while a text id is
    // used as the key unchanged. That keeps the cloud's plain numbers apart from ids made on a
    // till.
    void shiftsAndCashEntriesTakeServerIds()
    {
        HistoryTill till;
        // Already stored and synced under the key the cloud will send, so the pull updates this
        // row and does not add another.
        till.exec("INSERT INTO shifts (id, cashierName, startTime, endTime, status, sync_status) VALUES "
                  "('a-b', 'Lokal', '2024-01-01', '2024-01-01', 'open', 'synced')");
        // Covers both spellings of the cashier's name, amounts sent as text, and a list element
        // that is no object. "x" is passed over, so the pull counts 2. Shift 42 comes without a
        // status and is stored as closed.
        till.fixture.cloud().setAnswer("GET", "/shifts",
            Answer::json(200, R"({"shifts": [{"id": 42, "cashier_name": "Sari", "total_sales": "150000",
                "total_transactions": "12"}, {"id": "a-b", "cashierName": "Budi", "status": "closed"}, "x"]})"));
        QCOMPARE(QCoro::waitFor(till.fixture.api().syncShiftsFromServer()), 2);
        QCOMPARE(till.rows("SELECT id, serverId, cashierName, totalSales, totalTransactions, status, sync_status, "
                           "synced FROM shifts ORDER BY id"),
            QStringList({ "a-b|a-b|Budi|0.0|0|closed|synced|1", "srv_42|42|Sari|150000.0|12|closed|synced|1" }));
        // Shifts are asked for 30 days back, a shorter period than the 90 days of sales.
        QCOMPARE(
            QUrlQuery(till.fixture.cloud().requests("GET", "/shifts").constFirst().query).queryItemValue("date_from"),
            QDate::currentDate().addDays(-30).toString(Qt::ISODate));

        // Entry 7 has neither a cashier name nor a sync id. The name is stored as empty text, not
        // NULL, and the key comes from the cloud's id.
        till.fixture.cloud().setAnswer("GET", "/cash-register",
            Answer::json(200, R"({"data": [{"id": 7, "type": "out", "amount": "25000", "notes": "Es batu"}]})"));
        QCOMPARE(QCoro::waitFor(till.fixture.api().syncCashRegisterEntriesFromServer()), 1);
        QCOMPARE(till.rows("SELECT id, type, amount, notes, cashierName, sync_status FROM cash_register_entries"),
            QStringList { "srv_7|out|25000.0|Es batu||synced" });

        // A server error gives 0 here, where the sales pull gives -1. A caller of the cash-entry
        // pull cannot tell a failure from an empty list by the count.
        till.fixture.cloud().setAnswer("GET", "/cash-register", Answer::json(500, "{}"));
        QCOMPARE(QCoro::waitFor(till.fixture.api().syncCashRegisterEntriesFromServer()), 0);
    }

    // A sale stored here whole and refunded on another till since: its
    // status and "R-" number come from the cloud, so its refund's entries
    // find it and every figure takes the refund off. Its lines stay.
    void refundedElsewhereAfterThePull_data()
    {
        // "local" is the status stored on this till and "cloud" the one pulled. "stored" joins
        // status, order number and void reason, so a NULL reason together with the old number
        // shows that the row was left alone.
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("cloud");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("stored");
        QTest::newRow("partly refunded") << "completed"
                                         << "partial_refund" << 1 << "partial_refund|R-B-001|REFUND: Salah";
        QTest::newRow("a part of a bill refunded") << "partial"
                                                   << "refunded" << 1 << "refunded|R-B-001|REFUND: Salah";
        // Both sides already agree on the status, so nothing is written: the count is 0, and the
        // number stays B-001 although the cloud sends R-B-001.
        QTest::newRow("already refunded here") << "partial_refund"
                                               << "partial_refund" << 0 << "partial_refund|B-001|<null>";
        QTest::newRow("still paid") << "completed"
                                    << "completed" << 0 << "completed|B-001|<null>";
        // A voided sale is not turned into a refunded one, even when the cloud says so.
        QTest::newRow("voided stays voided") << "voided"
                                             << "refunded" << 0 << "voided|B-001|<null>";
    }
    void refundedElsewhereAfterThePull()
    {
        QFETCH(QString, local);
        QFETCH(QString, cloud);
        QFETCH(QString, stored);
        HistoryTill till;
        till.exec("INSERT INTO transactions (id, orderId, orderNumber, items, status, createdAt, sync_id, sync_status) "
                  "VALUES ('b-1', 'o-1', 'B-001', '[{\"productId\":\"15\",\"quantity\":2}]', '"
            + local.toUtf8() + "', '2026-03-05T10:00:00', 'b-1', 'synced')");
        // The reason is sent in all five cases, so where it is not stored the pull decided not to
        // touch the row. The number gets its "R-" prefix unless the cloud's status is "completed".
        till.answerPage(page({ QStringLiteral(R"({"sync_id": "b-1", "order_number": "%1", "status": "%2",
            "void_reason": "REFUND: Salah", "items": [{"product_id": 15, "quantity": 2}]})")
                                     .arg(cloud == QLatin1String("completed") ? "B-001" : "R-B-001", cloud)
                                     .toUtf8() },
            1));
        QTEST(till.pullSales(), "count");
        QCOMPARE(till.rows("SELECT status, orderNumber, voidReason FROM transactions"), QStringList { stored });
        // Compares the stored text exactly. The cloud's line for the same product would have been
        // rewritten with defaults such as price and notes, so the short form shows that the
        // original lines were kept.
        QCOMPARE(till.rows("SELECT items FROM transactions"), QStringList { R"([{"productId":"15","quantity":2}])" });
    }

    // The till that wrote a cash entry keys it by its sync id, as sales are
    // keyed: this till's own entry coming back with the cloud's id beside
    // it stays one row with what only this till knows (its till), and a
    // copy an earlier pull stored under the cloud's id goes. Each pull runs
    // twice: a second one changes nothing.
    void cashEntriesKeyOnTheTillsSyncId_data()
    {
        // "local" is the SQL for the rows already stored, empty for none. "entry" is the one entry
        // the cloud lists, and "stored" is the whole table after the pull.
        QTest::addColumn<QByteArray>("local");
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QStringList>("stored");
        // Key and sync id are the same, and device_id is set. The cloud's copy carries no device,
        // so DEV1 still standing afterwards proves that the pull did not overwrite it with
        // nothing.
        const QByteArray own = "('CASH-1', 'in', 25000, 'Modal', '2026-03-05T08:00:00', 'CASH-1', 'synced', 'DEV1')";
        const QByteArray copy = "('srv_57', 'in', 25000, 'Modal', '2026-03-05T08:00:00', NULL, 'synced', NULL)";
        const QByteArray back = R"({"id": 57, "sync_id": "CASH-1", "type": "in", "amount": "25000.00",
            "notes": "Modal", "created_at": "2026-03-05T08:00:00"})";
        QTest::newRow("this till's own entry") << own << back << QStringList { "CASH-1|in|25000.0|DEV1" };
        // Two rows describe one entry of 25,000. Keeping both would count the money twice in the
        // drawer.
        QTest::newRow("a copy under the cloud's id goes")
            << own + ", " + copy << back << QStringList { "CASH-1|in|25000.0|DEV1" };
        // Here the row under the cloud's id is the only one, so it stays under that key in place
        // of being stored again as CASH-1.
        QTest::newRow("stored under the cloud's id before")
            << copy << back << QStringList { "srv_57|in|25000.0|<null>" };
        QTest::newRow("another till's entry") << QByteArray() << QByteArray(R"({"id": 58, "sync_id": "CASH-B9",
            "type": "out", "amount": 8000, "notes": "Gas"})")
                                              << QStringList { "CASH-B9|out|8000.0|<null>" };
        QTest::newRow("no sync id") << QByteArray() << QByteArray(R"({"id": 7, "type": "out", "amount": 8000})")
                                    << QStringList { "srv_7|out|8000.0|<null>" };
    }
    void cashEntriesKeyOnTheTillsSyncId()
    {
        QFETCH(QByteArray, local);
        QFETCH(QByteArray, entry);
        HistoryTill till;
        if (!local.isEmpty())
            till.exec("INSERT INTO cash_register_entries (id, type, amount, notes, createdAt, sync_id, sync_status, "
                      "device_id) VALUES "
                + local);
        till.fixture.cloud().setAnswer("GET", "/cash-register", Answer::json(200, "{\"data\": [" + entry + "]}"));
        for (int pull = 0; pull < 2; ++pull) {
            // Gives 1 on both rounds: unlike the sales pull, the count is of entries taken in, not
            // of rows that changed.
            QCOMPARE(QCoro::waitFor(till.fixture.api().syncCashRegisterEntriesFromServer()), 1);
            QTEST(till.rows("SELECT id, type, amount, device_id FROM cash_register_entries ORDER BY id"), "stored");
        }
    }

    // Every figure nets a refund from the sale its "refund" entry names: a
    // pulled refund's entries name the sale the cloud gives, else the
    // refunded sale their notes number (of two alike, the later one paid
    // by then), and keep the lines given back when the cloud sends them.
    void pulledRefundEntriesNameTheirSale_data()
    {
        // Each row gives one entry from the cloud and what its sale_id and refund_items must be
        // once stored. The sales they refer to are seeded in the test below.
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<QString>("stored"); // sale_id|refund_items
        const QString lines = R"([{"productName":"Kopi","quantity":1.0}])";
        // Three sales carry the number R-B-001. At 11:00 on 5 March b-2, paid on the 6th, is still
        // to come, and of the two that remain b-1 was paid later than b-old.
        QTest::newRow("refund notes") << QByteArray(R"({"id": 1, "type": "refund", "amount": 17500, "notes":
            "REFUND PARSIAL: R-B-001 | Alasan: Salah | Disetujui: Ani | Bayar: Tunai",
            "created_at": "2026-03-05T11:00:00"})")
                                      << "b-1|<null>";
        QTest::newRow("cash out notes") << QByteArray(R"({"id": 1, "type": "out", "amount": 17500,
            "notes": "Pengeluaran Kas – Refund R-B-001", "created_at": "2026-03-05T11:00:00"})")
                                        << "b-1|<null>";
        // On 2 February only b-old, paid the day before, had been paid, so the same number now
        // leads to a different sale.
        QTest::newRow("the older sale of that number") << QByteArray(R"({"id": 1, "type": "refund", "notes":
            "REFUND: R-B-001 | Alasan: Salah | Disetujui: Ani | Bayar: Tunai",
            "created_at": "2026-02-02T09:00:00"})") << "b-old|<null>";
        // The cloud names the sale by "sync-x", but the stored link is the local id "loc-x", which
        // is what the reports join on.
        QTest::newRow("the cloud's sale, by its sync id")
            << QByteArray(R"({"id": 1, "type": "refund", "notes": "x", "sale_id": "sync-x",
            "refund_items": [{"productName": "Kopi", "quantity": 1.0}]})")
            << "loc-x|" + lines;
        // The inner quotes as ' here, escaped below: a raw string holding \" stops moc.
        QTest::newRow("lines as text") << QByteArray(R"({"id": 1, "type": "refund", "notes": "x", "sale_id": "b-1",
            "refund_items": "[{'productName':'Kopi','quantity':1.0}]"})")
                                              .replace('\'', "\\\"")
                                       << "b-1|" + lines;
        // Text that does not parse to a list is dropped to NULL, while the entry and its link to
        // the sale are kept.
        QTest::newRow("lines that are no list") << QByteArray(R"({"id": 1, "type": "refund", "notes": "x",
            "sale_id": "b-1", "refund_items": "Kopi"})")
                                                << "b-1|<null>";
        // A link the cloud makes with an id of its own finds no sale here:
        // the number in the notes does, as when no link comes.
        QTest::newRow("a link to no sale here, with a number") << QByteArray(
            R"({"id": 1, "type": "refund", "amount": 17500, "sale_id": 991, "notes":
            "REFUND PARSIAL: R-B-001 | Alasan: Salah | Disetujui: Ani | Bayar: Tunai",
            "created_at": "2026-03-05T11:00:00"})") << "b-1|<null>";
        QTest::newRow("a link to no sale here, cash out") << QByteArray(R"({"id": 1, "type": "out", "sale_id": 991,
            "notes": "Pengeluaran Kas – Refund R-B-001", "created_at": "2026-03-05T11:00:00"})")
                                                          << "b-1|<null>";
        // With nothing in the notes to fall back on, the cloud's own value is stored as it came,
        // as the text "991".
        QTest::newRow("a link to no sale here, no number")
            << QByteArray(R"({"id": 1, "type": "refund", "notes": "x", "sale_id": 991})") << "991|<null>";
        // Notes that do not speak of a refund leave an ordinary expense without a sale. In the row
        // after it, type "in" drops even a link that fits a stored sale.
        QTest::newRow("a plain cash out")
            << QByteArray(R"({"id": 1, "type": "out", "notes": "Beli gas"})") << "<null>|<null>";
        QTest::newRow("cash in names no sale")
            << QByteArray(R"({"id": 1, "type": "in", "notes": "x", "sale_id": "b-1"})") << "<null>|<null>";
    }
    void pulledRefundEntriesNameTheirSale()
    {
        QFETCH(QByteArray, entry);
        HistoryTill till;
        // Three of the four sales share one number and differ in their dates. None has a paidAt,
        // so createdAt stands for the time of payment. 'loc-x' alone has a sync id different from
        // its id, for the case linked that way.
        till.exec("INSERT INTO transactions (id, orderId, orderNumber, items, status, createdAt, sync_id, "
                  "sync_status) VALUES "
                  "('b-1', 'o-1', 'R-B-001', '[]', 'partial_refund', '2026-03-05T10:00:00', 'b-1', 'synced'), "
                  "('b-old', 'o-2', 'R-B-001', '[]', 'refunded', '2026-02-01T10:00:00', 'b-old', 'synced'), "
                  "('b-2', 'o-3', 'R-B-001', '[]', 'partial_refund', '2026-03-06T10:00:00', 'b-2', 'synced'), "
                  "('loc-x', 'o-4', 'A-9', '[]', 'completed', '2026-03-05T10:00:00', 'sync-x', 'synced')");
        till.fixture.cloud().setAnswer("GET", "/cash-register", Answer::json(200, "{\"data\": [" + entry + "]}"));
        QCOMPARE(QCoro::waitFor(till.fixture.api().syncCashRegisterEntriesFromServer()), 1);
        QFETCH(QString, stored);
        QCOMPARE(till.rows("SELECT sale_id, refund_items FROM cash_register_entries"), QStringList { stored });
    }

    // The sales pull brings the drawer entries with the sales: a sale
    // refunded on another till arrives with its refund's amount, written
    // with it, so that a screen reading between two pages already sees the
    // refund taken off. The entries go back as far as the sales, and at
    // least 30 days: a refund comes after its sale.
    void refundsArriveWithTheirSales_data()
    {
        // The expected period is the longer of the sales' period and 30 days: 90 by default, 30
        // for three days of sales, 60 for sixty.
        QTest::addColumn<int>("daysBack"); // of the sales asked for; 0: the default period
        QTest::addColumn<QByteArray>("link");
        QTest::addColumn<int>("entriesBack");
        QTest::newRow("the default period, by the notes") << 0 << QByteArray() << 90;
        QTest::newRow("three days, linked by the cloud") << 3 << QByteArray("b-1") << 30;
        QTest::newRow("sixty days, by the notes") << 60 << QByteArray() << 60;
    }
    void refundsArriveWithTheirSales()
    {
        QFETCH(int, daysBack);
        QFETCH(QByteArray, link);
        QFETCH(int, entriesBack);
        HistoryTill till;
        // Announces two pages although the refunded sale is on the first, so the pull has to go on
        // to the held one and gives the test a moment to look in between.
        till.answerPage(page({ QByteArray(R"({"sync_id": "b-1", "order_number": "R-B-001", "status":
            "partial_refund", "grand_total": 35000, "device_id": "DEV2", "created_at": "2026-03-05T10:00:00",
            "items": [{"product_id": "p-kopi", "product_name": "Kopi", "quantity": 2, "unit_price": 17500,
                "total": 35000}],
            "payments": [{"method": "cash", "amount": 35000}]})") },
            2));
        till.fixture.cloud().enqueueAnswer(
            "GET", "/transactions", Answer::heldBack(200, page({ saleJson("b-2", "voided") }, 2)));
        // One refund paid out in cash makes two drawer entries of 17,500: the refund itself and
        // the cash leaving the drawer. Both have to find the sale, but the money may come off once
        // only.
        const QString refundedAt = QStringLiteral("2026-03-05T11:00:00");
        till.fixture.cloud().setAnswer("GET", "/cash-register",
            Answer::json(200,
                "{\"data\": ["
                    + refundEntryJson(
                        2, "REFCASH-9", "out", "Pengeluaran Kas – Refund R-B-001", refundedAt, link, 17500)
                    + ","
                    + refundEntryJson(1, "REF-9", "refund",
                        "REFUND PARSIAL: R-B-001 | Alasan: Salah | Disetujui: Ani | Bayar: Tunai", refundedAt, link,
                        17500)
                    + "]}"));

        const std::optional<QString> from = daysBack > 0
            ? std::optional<QString>(QDate::currentDate().addDays(-daysBack).toString(Qt::ISODate))
            : std::nullopt;
        // Started but not waited for, because the check that matters is made while the second page
        // is still held.
        auto pull = till.fixture.api().syncTransactionsFromServer(from);
        QTRY_COMPARE(till.fixture.cloud().heldAnswerCount(), 1);
        // The join finds both entries linked to the stored sale before the pull has finished. Had
        // the entries come after the last page, this would be empty.
        QCOMPARE(till.rows("SELECT t.status, e.id, e.amount FROM transactions t "
                           "JOIN cash_register_entries e ON e.sale_id = t.id ORDER BY e.id"),
            QStringList({ "partial_refund|REF-9|17500.0", "partial_refund|REFCASH-9|17500.0" }));
        till.fixture.cloud().releaseHeldAnswers();
        // Counts the two sales; the two drawer entries written along with them are not added.
        QCOMPARE(QCoro::waitFor(std::move(pull)), 2);

        // The entries are asked for once per pull and not once per page, although two pages of
        // sales came in.
        const QList<StandInCloud::Request> asked = till.fixture.cloud().requests("GET", "/cash-register");
        QCOMPARE(asked.size(), 1);
        QCOMPARE(QUrlQuery(asked.constFirst().query).queryItemValue("date_from"),
            QDate::currentDate().addDays(-entriesBack).toString(Qt::ISODate));
        // Opens the database file by its path, so the figures come from what the pull has
        // committed.
        const LocalReportService reports(till.fixture.database().filePath());
        const QDate day(2026, 3, 5);
        // 35,000 - 17,500 = 17,500. Taking the cash-out entry off as well would leave 0.
        QCOMPARE(historyReport(reports.summary(day, day)).value("kpi").toMap().value("revenue").toDouble(), 17500.0);
        QCOMPARE(historyReport(reports.voidRefund(day, day)).value("refund_total").toDouble(), 17500.0);
    }

    // Two refunded sales under one number, R-7: "a-2" of another till,
    // paid at `paid`, and "b-1" of this till, paid 10:00, each given back
    // whole (20,000). This till's own entries come back and keep their
    // sale; the other till's entries, linked by the cloud or known only by
    // their notes, go to the sale they give back, whichever refund came
    // first. The pull runs twice: a second one changes nothing.
    void anEntryNamesTheSaleItGivesBack_data()
    {
        QTest::addColumn<QString>("paid"); // "a-2"
        QTest::addColumn<QString>("given"); // the other till's refund
        QTest::addColumn<QString>("ours"); // this till's refund
        QTest::addColumn<QByteArray>("link"); // the sale the cloud links the other till's entries to
        // By time alone their refund would go to b-1, paid at 10:00 and so later than a-2 at
        // 09:00. But this till's own entry gives back all 20,000 of b-1, so theirs belongs to a-2,
        // even though it was made half an hour before ours.
        QTest::newRow("theirs first, by the notes") << "09:00"
                                                    << "11:00"
                                                    << "11:30" << QByteArray();
        QTest::newRow("theirs last, by the notes") << "09:00"
                                                   << "11:30"
                                                   << "11:00" << QByteArray();
        // a-2 is paid at 10:30, before our refund at 11:00, so the notes alone would now pick a-2
        // for our own entries coming back. They must keep the b-1 already stored with them.
        QTest::newRow("ours comes back beside a sale paid later") << "10:30"
                                                                  << "11:30"
                                                                  << "11:00" << QByteArray();
        QTest::newRow("theirs linked by the cloud") << "09:00"
                                                    << "11:00"
                                                    << "11:30" << QByteArray("a-2");
    }
    void anEntryNamesTheSaleItGivesBack()
    {
        QFETCH(QString, paid);
        QFETCH(QString, given);
        QFETCH(QString, ours);
        QFETCH(QByteArray, link);
        HistoryTill till;
        const QString day = QStringLiteral("2026-03-05T");
        // Written without decimals and with a "line" key, so the exact comparison below notices if
        // the pull rewrites the lines or empties them.
        const QString lines = QStringLiteral(R"([{"productName":"Kopi","quantity":1,"price":20000,"line":0}])");
        // Each sale has paidAt equal to createdAt, and the two differ in device: b-1 carries this
        // till's id and a-2 another's. The stored REF-B has both its sale and its lines; REFCASH-B
        // has only the sale.
        till.exec(QStringLiteral(
            "INSERT INTO transactions (id, orderId, orderNumber, items, status, grandTotal, createdAt, paidAt, "
            "device_id, sync_id, sync_status) VALUES "
            "('b-1', 'o-1', 'R-7', '[]', 'refunded', 20000, '%1', '%1', '%3', 'b-1', 'synced'), "
            "('a-2', 'o-2', 'R-7', '[]', 'refunded', 20000, '%2', '%2', 'DEV2', 'a-2', 'synced'); "
            "INSERT INTO cash_register_entries (id, type, amount, notes, createdAt, sync_id, sync_status, "
            "device_id, "
            "sale_id, refund_items) VALUES "
            "('REF-B', 'refund', 20000, 'REFUND: R-7 | Alasan: Basi | Disetujui: Ani | Bayar: Tunai', '%4', "
            "'REF-B', "
            "'synced', '%3', 'b-1', '%5'), "
            "('REFCASH-B', 'out', 20000, 'Pengeluaran Kas – Refund R-7', '%4', 'REFCASH-B', 'synced', '%3', 'b-1', "
            "NULL)")
                      .arg(day + "10:00:00", day + paid + ":00", CloudFixture::kDeviceId, day + ours + ":00", lines)
                      .toUtf8());
        // As the cloud lists them, newest first; this till's come back as
        // an older cloud returns them, without the link.
        const QString theirs = day + given + ":00";
        const QString back = day + ours + ":00";
        // Our two entries are passed no sale, so the link already in the store is the only thing
        // that ties them to b-1.
        const QByteArray entries = "{\"data\": ["
            + refundEntryJson(4, "REFCASH-A", "out", "Pengeluaran Kas – Refund R-7", theirs, link) + ","
            + refundEntryJson(
                3, "REF-A", "refund", "REFUND: R-7 | Alasan: Salah | Disetujui: Budi | Bayar: QRIS", theirs, link)
            + "," + refundEntryJson(2, "REFCASH-B", "out", "Pengeluaran Kas – Refund R-7", back) + ","
            + refundEntryJson(1, "REF-B", "refund", "REFUND: R-7 | Alasan: Basi | Disetujui: Ani | Bayar: Tunai", back)
            + "]}";
        till.fixture.cloud().setAnswer("GET", "/cash-register", Answer::json(200, entries));
        // The second round starts with all four entries in place and linked, and must give the
        // same links; an entry must not be put off its sale by its own earlier copy.
        for (int pull = 0; pull < 2; ++pull) {
            QCOMPARE(QCoro::waitFor(till.fixture.api().syncCashRegisterEntriesFromServer()), 4);
            QCOMPARE(till.rows("SELECT id, sale_id FROM cash_register_entries ORDER BY id"),
                QStringList({ "REF-A|a-2", "REF-B|b-1", "REFCASH-A|a-2", "REFCASH-B|b-1" }));
            QCOMPARE(
                till.rows("SELECT refund_items FROM cash_register_entries WHERE id = 'REF-B'"), QStringList { lines });
        }
    }

    // A refund's entries take their sale and the lines given back up to
    // the cloud; a till that pulls them (another one, or this one after a
    // sign-in emptied it) takes the units given back off the products sold,
    // as it takes the money off.
    //   K-001: 4 Bakwan at 12,000 and 2 Donat at 10,000 = 68,000 in cash;
    //   1 Bakwan and 1 Donat given back = 22,000.
    void refundedLinesGoUpAndComeBack()
    {
        // Two tills play the two ends: one sells, refunds and uploads, the other starts without
        // the sale and pulls what was uploaded.
        HistoryTill selling;
        const QString at = QStringLiteral("2026-03-05T10:00:00");
        // Marked pending so that the push picks it up. The texts are bound rather than pasted in,
        // which spares the JSON any SQL quoting.
        QVERIFY(
            selling.db()
                .prepare("INSERT INTO transactions (id, orderId, orderNumber, orderType, cashierName, items, "
                         "payments, subtotal, grandTotal, status, createdAt, paidAt, device_id, sync_id, "
                         "sync_status) VALUES ('k-1', 'k-1', 'R-K-001', 'takeaway', 'Ani', ?, ?, 68000, 68000, "
                         "'partial_refund', ?, ?, ?, 'k-1', 'pending')")
                .bindAll(QStringLiteral(R"([{"productId":"p-bakwan","productName":"Bakwan","quantity":4,"price":12000,)"
                                        R"("total":48000,"notes":""},{"productId":"p-donat","productName":"Donat",)"
                                        R"("quantity":2,"price":10000,"total":20000,"notes":""}])"),
                    QStringLiteral(R"([{"method":"cash","amount":68000,"methodLabel":"Tunai"}])"), at, at,
                    QString::fromLatin1(CloudFixture::kDeviceId))
                .exec()
                .isOk());
        // Only the fields the refund text is made from are set; the quantity is left at its
        // default. One of each comes to 12,000 + 10,000 = 22,000, the amount of the entries below.
        TransactionItem bakwan;
        bakwan.productId = QStringLiteral("p-bakwan");
        bakwan.productName = QStringLiteral("Bakwan");
        bakwan.price = 12000;
        TransactionItem donat;
        donat.productId = QStringLiteral("p-donat");
        donat.productName = QStringLiteral("Donat");
        donat.price = 10000;
        const QString refundedAt = QStringLiteral("2026-03-05T11:00:00");
        CashEntryStore entries(selling.fixture.database());
        // Goes through the store's own insert rather than plain SQL, so that the entry is ready
        // for upload the way a real refund is. The positions 0 and 1 match the order of Bakwan and
        // Donat among the sale's lines.
        QVERIFY(entries
                    .insert({ QStringLiteral("REF-K1"), QStringLiteral("refund"), 22000,
                        QStringLiteral("REFUND PARSIAL: R-K-001 | Alasan: Gosong | Disetujui: Ani | Bayar: Tunai"),
                        QStringLiteral("Ani"), refundedAt, CloudFixture::kDeviceId, QStringLiteral("k-1"),
                        RefundProcessing::refundItemsText({ bakwan, donat }, { 0, 1 }) })
                    .isOk());
        // The cash leaving the drawer names the same sale but carries no lines, so the units given
        // back are recorded once.
        QVERIFY(entries
                    .insert({ QStringLiteral("REFCASH-K1"), QStringLiteral("out"), 22000,
                        QStringLiteral("Pengeluaran Kas – Refund R-K-001"), QStringLiteral("Ani"), refundedAt,
                        CloudFixture::kDeviceId, QStringLiteral("k-1"), QString() })
                    .isOk());
        selling.fixture.cloud().setAnswer("POST", "/sync/upload", Answer::json(200, R"({"results": []})"));
        selling.fixture.cloud().setAnswer("POST", "/cash-register", Answer::json(201, "{}"));
        // The engine works on the selling till's own store and service. Waiting for the push to
        // finish lets the loops below read a complete list of requests.
        SyncManagerService engine(selling.fixture.database(), selling.fixture.stores().sync(), selling.fixture.api());
        QCoro::waitFor(engine.triggerPushNow());

        // The cloud answers with what it was sent, under ids of its own.
        OrderedJson sales = OrderedJson::array();
        for (const StandInCloud::Request &request : selling.fixture.cloud().requests("POST", "/sync/upload")) {
            // Looks at the first item of each upload and passes over those that are not sales.
            OrderedJson sale = JsonUtil::parse(request.body).value()["items"][0];
            if (sale.value("type", std::string()) != "transaction")
                continue;
            // The cloud numbers the sale 500, which no till knows, so the refund's link to "k-1"
            // can only be resolved through the sync id that was uploaded.
            sale["id"] = 500 + sales.size();
            sales.push_back(std::move(sale));
        }
        OrderedJson drawer = OrderedJson::array();
        for (const StandInCloud::Request &request : selling.fixture.cloud().requests("POST", "/cash-register")) {
            OrderedJson entry = JsonUtil::parse(request.body).value();
            entry["id"] = 700 + drawer.size();
            drawer.push_back(std::move(entry));
        }
        // Guards the loops above: with nothing collected, the pulling till would have nothing to
        // show. The size_t matches the type of size(), as QCOMPARE needs both sides to be of one
        // type.
        QCOMPARE(sales.size(), size_t(1));
        QCOMPARE(drawer.size(), size_t(2));

        HistoryTill pulling;
        // Both answers are set before the first pull, because the sales pull fetches the drawer
        // entries too. The separate cash-entry pull afterwards takes the same two in again.
        pulling.answerPage(QByteArray::fromStdString(OrderedJson { { "data", sales }, { "last_page", 1 } }.dump()));
        pulling.fixture.cloud().setAnswer("GET", "/cash-register",
            Answer::json(200, QByteArray::fromStdString(OrderedJson { { "data", drawer } }.dump())));
        QCOMPARE(pulling.pullSales(), 1);
        QCOMPARE(QCoro::waitFor(pulling.fixture.api().syncCashRegisterEntriesFromServer()), 2);

        const LocalReportService reports(pulling.fixture.database().filePath());
        const QDate day(2026, 3, 5);
        QStringList sold;
        for (const QVariant &row : historyReport(reports.products(day, day)).value("products").toList()) {
            const QVariantMap product = row.toMap();
            sold.append(QStringLiteral("%1 %2 %3")
                            .arg(product.value("product_name").toString())
                            .arg(product.value("total_qty").toDouble())
                            .arg(product.value("total_revenue").toDouble()));
        }
        sold.sort();
        // Bakwan: 4 - 1 = 3 at 12,000 makes 36,000. Donat: 2 - 1 = 1 at 10,000. The rows are
        // sorted first, so the report's own order does not matter.
        QCOMPARE(sold, QStringList({ "Bakwan 3 36000", "Donat 1 10000" }));
        const QVariantList categories = historyReport(reports.category(day, day)).value("items").toList();
        // Neither product is in the pulling till's catalogue, so both fall into a single group: 3
        // + 1 = 4 units, and 36,000 + 10,000 = 46,000, which is also 68,000 - 22,000.
        QCOMPARE(categories.size(), 1);
        QCOMPARE(categories.constFirst().toMap().value("qty").toDouble(), 4.0);
        QCOMPARE(categories.constFirst().toMap().value("revenue").toDouble(), 46000.0);
        QCOMPARE(historyReport(reports.voidRefund(day, day)).value("refund_total").toDouble(), 22000.0);
    }

    // Another till's rows as the cloud returns them: its partial refund
    // comes off its sale, and a part paid in cash with change counts what
    // it applied, not the note tendered.
    //   B-001 35,000 cash, 17,500 given back: 17,500 kept.
    //   B-002 35,000: this part 20,000 paid with 50,000 cash, the rest
    //   15,000 QRIS: 35,000 kept, 20,000 of it cash.
    void anotherTillsRowsCountWhatTheyKept()
    {
        HistoryTill till;
        // b-2 and b-3 are two parts of one bill. b-2 still shows the full 35,000 as its total, so
        // only applied_amount tells what this part brought in, and b-3 brings the remaining
        // 15,000.
        till.answerPage(page({ QByteArray(R"({"sync_id": "b-1", "order_number": "R-B-001",
                "status": "partial_refund", "grand_total": 35000, "device_id": "DEV2",
                "created_at": "2026-03-05T10:00:00",
                "items": [{"product_id": "p-kopi", "product_name": "Kopi", "quantity": 2, "unit_price": 17500,
                    "total": 35000}],
                "payments": [{"method": "cash", "amount": 35000, "applied_amount": 35000, "change_amount": 0}]})"),
                                 QByteArray(R"({"sync_id": "b-2", "order_number": "B-002", "status": "partial",
                "grand_total": 35000, "device_id": "DEV2", "created_at": "2026-03-05T12:00:00",
                "items": [{"product_id": "p-kopi", "product_name": "Kopi", "quantity": 2, "unit_price": 17500,
                    "total": 35000}],
                "payments": [{"method": "cash", "amount": 50000, "applied_amount": "20000.00",
                    "change_amount": 30000}]})"),
                                 QByteArray(R"({"sync_id": "b-3", "order_number": "B-002-S2", "status": "completed",
                "grand_total": 15000, "device_id": "DEV2", "created_at": "2026-03-05T12:05:00",
                "items": [{"product_id": "split-sisa-b-2", "product_name": "Sisa Pembayaran", "quantity": 1,
                    "unit_price": 15000, "total": 15000}],
                "payments": [{"method": "qris_1", "amount": 15000, "applied_amount": 15000, "change_amount": 0,
                    "method_label": "QRIS"}]})") },
            1));
        QCOMPARE(till.pullSales(), 3);
        // The applied amount arrives as text and is stored as a number next to the change. Without
        // a label from the cloud, the method's own name is used.
        QCOMPARE(till.rows("SELECT payments FROM transactions WHERE id = 'b-2'"),
            QStringList { R"([{"method":"cash","amount":50000.0,"reference":"","methodLabel":"cash",)"
                          R"("applied_amount":20000.0,"change_amount":30000.0}])" });
        till.fixture.cloud().setAnswer("GET", "/cash-register", Answer::json(200, R"({"data": [
            {"id": 1, "sync_id": "REF-9", "type": "refund", "amount": 17500, "created_at": "2026-03-05T11:00:00",
             "notes": "REFUND PARSIAL: R-B-001 | Alasan: Salah | Disetujui: Ani | Bayar: Tunai"},
            {"id": 2, "sync_id": "REFCASH-9", "type": "out", "amount": 17500, "created_at": "2026-03-05T11:00:00",
             "notes": "Pengeluaran Kas – Refund R-B-001"}]})"));
        QCOMPARE(QCoro::waitFor(till.fixture.api().syncCashRegisterEntriesFromServer()), 2);

        const LocalReportService reports(till.fixture.database().filePath());
        const QDate day(2026, 3, 5);
        const QVariantMap kpi = historyReport(reports.summary(day, day)).value("kpi").toMap();
        // 17,500 + 20,000 + 15,000 = 52,500. The cash part is 17,500 + 20,000 = 37,500; counting
        // the 50,000 note as paid would have made it 67,500.
        QCOMPARE(kpi.value("revenue").toDouble(), 52500.0);
        QCOMPARE(kpi.value("total_cash").toDouble(), 37500.0);
        QCOMPARE(kpi.value("total_non_cash").toDouble(), 15000.0);
        const QVariantMap refunds = historyReport(reports.voidRefund(day, day));
        // One refund, although two entries record it: the cash-out entry is not counted as a
        // refund of its own.
        QCOMPARE(refunds.value("refund_count").toInt(), 1);
        QCOMPARE(refunds.value("refund_total").toDouble(), 17500.0);
    }

    // A shift listed without an end is still open: it keeps no end, so the
    // history shows it open and counts its sales up to now, not the pull.
    void shiftWithoutAnEndStaysOpen()
    {
        HistoryTill till;
        // Three ways of having no end: no key, null, and empty text. The fourth shift shows that a
        // real end still comes through, here under its camelCase name.
        till.fixture.cloud().setAnswer("GET", "/shifts", Answer::json(200, R"({"shifts": [
                {"id": 1, "status": "open", "start_time": "2026-03-05T08:00:00"},
                {"id": 2, "status": "open", "start_time": "2026-03-05T08:00:00", "end_time": null},
                {"id": 3, "status": "open", "start_time": "2026-03-05T08:00:00", "end_time": ""},
                {"id": 4, "status": "closed", "start_time": "2026-03-04T08:00:00", "endTime": "2026-03-04T17:00:00"}]})"));
        QCOMPARE(QCoro::waitFor(till.fixture.api().syncShiftsFromServer()), 4);
        QStringList read;
        // Reads through ShiftStore rather than by SQL, because what counts is that a reader of the
        // history sees no end, whatever the column holds. Without bounds it returns shifts of any
        // date.
        const Result<QList<ShiftRecord>> shifts
            = ShiftStore(till.fixture.database()).history(std::nullopt, std::nullopt);
        QVERIFY(shifts.isOk());
        for (const ShiftRecord &shift : *shifts)
            read << shift.id + QLatin1Char('|') + shift.endTime.value_or(QStringLiteral("none"));
        read.sort();
        QCOMPARE(read, QStringList({ "srv_1|none", "srv_2|none", "srv_3|none", "srv_4|2026-03-04T17:00:00" }));
    }

    void attendanceFollowsTheServerList()
    {
        HistoryTill till;
        // The pull treats the chosen outlet's rows as the ones to bring into line with the cloud;
        // rows of outlet 99 are outside its reach.
        till.fixture.preferences().setString(PreferenceKeys::SelectedOutletId, "12");
        // One row per reason to be kept, changed or removed: srv_1 is listed again, srv_2 is no
        // longer listed, srv_3 belongs to another outlet, local-1 is still to be uploaded, and
        // srvX9 fits the LIKE pattern 'srv_%' because '_' there matches any single character.
        till.exec("INSERT INTO attendance (id, userId, userName, type, timestamp, outletId, sync_status) VALUES "
                  "('srv_1', 'u', 'Sari', 'in', '2024-01-01', '12', 'synced'), "
                  "('srv_2', 'u', 'Sari', 'out', '2024-01-01', '12', 'synced'),"
                  "('srv_3', 'u', 'Sari', 'in', '2024-01-01', '99', 'synced'), "
                  "('local-1', 'u', 'Sari', 'in', '2024-01-01', '12', 'pending'),"
                  "('srvX9', 'u', 'Sari', 'in', '2024-01-01', '12', 'synced')");
        // Row 1 changes its type and user. Row 4 is new and comes without a type, which is stored
        // as "in". The photo_url is not taken over as a local path: photoPath stays NULL.
        till.fixture.cloud().setAnswer("GET", "/attendance",
            Answer::json(200, R"({"attendance": [{"id": 1, "user_id": 5, "user_name": "Sari", "type": "out",
                "photo_url": "/etc/passwd"}, {"id": 4, "user_id": 5, "outlet_id": 12}]})"));
        QVERIFY(QCoro::waitFor(till.fixture.api().syncAttendance()));
        // srv_2 vanished from the server; another outlet's row, a till's own row and
        // an id that only looks alike under LIKE stay.
        QCOMPARE(till.rows("SELECT id, userId, type, photoPath, outletId, serverId FROM attendance ORDER BY id"),
            QStringList({ "local-1|u|in|<null>|12|<null>", "srvX9|u|in|<null>|12|<null>", "srv_1|5|out|<null>|12|1",
                "srv_3|u|in|<null>|99|<null>", "srv_4|5|in|<null>|12|4" }));

        // An empty list counts as success but removes nothing, so the five rows stay. Only a list
        // with entries in it makes the pull drop rows that it does not name.
        till.fixture.cloud().setAnswer("GET", "/attendance", Answer::json(200, R"({"attendance": []})"));
        QVERIFY(QCoro::waitFor(till.fixture.api().syncAttendance()));
        QCOMPARE(till.rows("SELECT count(*) FROM attendance"), QStringList { "5" });
        // A refusal from the cloud is the case that gives false, unlike the empty list just
        // before.
        till.fixture.cloud().setAnswer("GET", "/attendance", Answer::json(403, R"({"message": "no"})"));
        QVERIFY(!QCoro::waitFor(till.fixture.api().syncAttendance()));
    }

    // A row this till has not uploaded yet is newer than the cloud's copy
    // of it: the pulls leave it whole (a pending or failed upload alike),
    // write the other rows, and say so in one line each.
    void pullsLeaveRowsNotUploadedYet_data()
    {
        QTest::addColumn<QString>("syncStatus");
        QTest::newRow("pending") << "pending";
        QTest::newRow("failed") << "failed";
    }
    void pullsLeaveRowsNotUploadedYet()
    {
        QFETCH(QString, syncStatus);
        HistoryTill till;
        till.fixture.preferences().setString(PreferenceKeys::SelectedOutletId, "12");
        const QByteArray status = syncStatus.toUtf8();
        // All four kinds of row get the same upload state, and each has values that the cloud's
        // copy below contradicts, so an overwrite would be visible in the comparisons.
        till.exec("INSERT INTO shifts (id, cashierName, startTime, endTime, status, actualCash, sync_status) VALUES "
                  "('s-1', 'Sari', '2024-01-01T08:00', '2024-01-01T16:00', 'closed', 250000, '"
            + status
            + "');"
              "INSERT INTO cash_register_entries (id, type, amount, notes, cashierName, createdAt, sync_status) "
              "VALUES ('c-1', 'out', 15000, 'Es batu', 'Sari', '2024-01-01T09:00', '"
            + status
            + "');"
              "INSERT INTO attendance (id, userId, userName, type, timestamp, outletId, sync_status) VALUES "
              "('a-1', 'u5', 'Sari', 'in', '2024-01-01T07:55', '12', '"
            + status
            + "');"
              "INSERT INTO transactions (id, orderId, items, status, grandTotal, createdAt, sync_status) VALUES "
              "('t-1', 'o-1', '[{\"productId\":\"15\",\"quantity\":1}]', 'unpaid', 5000, '2024-01-01', '"
            + status + "');");
        // Starts capturing just before the pulls, so the lines checked at the end are theirs.
        LogCapture log;
        till.fixture.cloud().setAnswer(
            "GET", "/shifts", Answer::json(200, R"({"shifts": [{"id": "s-1", "cashier_name": "Budi", "actual_cash": 1},
                {"id": 42, "cashier_name": "Sari"}]})"));
        // Counts 2 although only shift 42 is written: the shift and cash-entry pulls include a
        // skipped row in their count, while the sales pull below gives 0 for one.
        QCOMPARE(QCoro::waitFor(till.fixture.api().syncShiftsFromServer()), 2);
        till.fixture.cloud().setAnswer("GET", "/cash-register",
            Answer::json(200, R"({"data": [{"id": "c-1", "type": "in", "amount": 1}, {"id": 7, "amount": 2}]})"));
        QCOMPARE(QCoro::waitFor(till.fixture.api().syncCashRegisterEntriesFromServer()), 2);
        till.fixture.cloud().setAnswer("GET", "/attendance",
            Answer::json(200, R"({"attendance": [{"id": "a-1", "user_id": 9, "type": "out", "outlet_id": 12}]})"));
        QVERIFY(QCoro::waitFor(till.fixture.api().syncAttendance()));
        till.answerPage(page({ saleJson("t-1", "completed", R"([{"product_id": 15, "quantity": 3}])") }, 1));
        QCOMPARE(till.pullSales(), 0);

        // The local cash count of 250,000 survives, where the cloud's copy says 1. The upload
        // state is unchanged as well, so the row is still due to go up.
        QCOMPARE(till.rows("SELECT id, cashierName, actualCash, sync_status FROM shifts ORDER BY id"),
            QStringList({ "s-1|Sari|250000.0|" + syncStatus, "srv_42|Sari|0.0|synced" }));
        QCOMPARE(till.rows("SELECT id, type, amount, sync_status FROM cash_register_entries ORDER BY id"),
            QStringList({ "c-1|out|15000.0|" + syncStatus, "srv_7|in|2.0|synced" }));
        QCOMPARE(till.rows("SELECT id, userId, type, sync_status FROM attendance"),
            QStringList { "a-1|u5|in|" + syncStatus });
        QCOMPARE(till.rows("SELECT status, items, sync_status FROM transactions"),
            QStringList { R"(unpaid|[{"productId":"15","quantity":1}]|)" + syncStatus });
        // The skipped sale lists three teas, and none of them leaves the stock.
        QCOMPARE(till.rows("SELECT stock FROM products WHERE id = '15'"), QStringList { "10" });
        for (const char *line :
            { "Pull skips shift s-1", "Pull skips cash entry c-1", "Pull skips attendance a-1", "Pull skips sale t-1" })
            QVERIFY2(log.contains(QString::fromLatin1(line)), line);
    }

    // A till keeps months of sales and drawer entries: every row the pulls
    // look up by its key (a sale by sync id or id, a refund's sale by its
    // number, an entry by sync id or id) must be found by a probe, never by
    // a walk of the table, or each pulled row costs more every day.
    void keyedLookupsOfThePullsAreProbes()
    {
        HistoryTill till;
        till.fixture.preferences().setString(PreferenceKeys::SelectedOutletId, "12");
        // Seeds a row for each path a pulled key can take: a sale that is unchanged, held,
        // refunded since or without lines, the sale a refund points to, and one existing cash
        // entry, shift and attendance row. Without them some lookups would not run and so would
        // not be checked.
        till.exec("INSERT INTO transactions (id, orderId, orderNumber, items, status, createdAt, sync_id, sync_status) "
                  "VALUES ('own', 'o-own', 'A-1', '[{\"productId\":\"15\",\"quantity\":1}]', 'completed', "
                  "'2026-03-05T09:00:00', 'own', 'synced'), "
                  "('held', 'o-held', 'A-2', '[{\"productId\":\"15\",\"quantity\":1}]', 'unpaid', "
                  "'2026-03-05T09:10:00', 'held', 'synced'), "
                  "('paid', 'o-paid', 'A-3', '[{\"productId\":\"15\",\"quantity\":1}]', 'completed', "
                  "'2026-03-05T09:20:00', 'paid', 'synced'), "
                  "('empty', 'o-empty', 'A-4', '[]', 'completed', '2026-03-05T09:30:00', 'empty', 'synced'), "
                  "('b-1', 'o-b1', 'R-B-001', '[]', 'partial_refund', '2026-03-05T10:00:00', 'b-1', 'synced');"
                  "INSERT INTO cash_register_entries (id, type, amount, notes, createdAt, sync_id, sync_status) "
                  "VALUES ('CASH-1', 'in', 25000, 'Modal', '2026-03-05T08:00:00', 'CASH-1', 'synced');"
                  "INSERT INTO shifts (id, cashierName, startTime, endTime, status, sync_status) VALUES "
                  "('srv_42', 'Sari', '2026-03-05T08:00', '', 'open', 'synced');"
                  "INSERT INTO attendance (id, userId, userName, type, timestamp, outletId, sync_status) VALUES "
                  "('srv_1', 'u', 'Sari', 'in', '2026-03-05T07:55', '12', 'synced')");
        const QByteArray tea = R"([{"product_id": 15, "quantity": 1}])";
        // Four of the five sales change something: "held" is settled, "empty" is filled, "new" is
        // inserted and "paid" becomes refunded. "own" already matches.
        till.answerPage(page({ saleJson("own", "completed", tea), saleJson("held", "completed", tea),
                                 saleJson("empty", "completed", tea), saleJson("new", "completed", tea),
                                 QByteArray(R"({"sync_id": "paid", "order_number": "R-A-3", "status": "refunded"})") },
            1));
        // One entry for each kind of lookup: by its own sync id, by the sale's number in the
        // notes, and by the sale the cloud names.
        till.fixture.cloud().setAnswer("GET", "/cash-register", Answer::json(200, R"({"data": [
            {"id": 57, "sync_id": "CASH-1", "type": "in", "amount": 25000},
            {"id": 1, "type": "refund", "amount": 17500, "created_at": "2026-03-05T11:00:00",
             "notes": "REFUND PARSIAL: R-B-001 | Alasan: Salah | Disetujui: Ani | Bayar: Tunai"},
            {"id": 2, "type": "refund", "amount": 5000, "sale_id": "paid"}]})"));
        till.fixture.cloud().setAnswer("GET", "/shifts", Answer::json(200, R"({"shifts": [{"id": 42}]})"));
        till.fixture.cloud().setAnswer("GET", "/attendance", Answer::json(200, R"({"attendance": [{"id": 1}]})"));

        QStringList statements;
        {
            // The inner block ends the trace before the checks run queries of their own, so the
            // list holds only what the pulls executed.
            StatementTrace trace(till.db());
            QCOMPARE(till.pullSales(), 4);
            QCOMPARE(QCoro::waitFor(till.fixture.api().syncCashRegisterEntriesFromServer()), 3);
            QCOMPARE(QCoro::waitFor(till.fixture.api().syncShiftsFromServer()), 1);
            QVERIFY(QCoro::waitFor(till.fixture.api().syncAttendance()));
            statements = trace.statements();
        }
        // The lookups ran: the refund entries found their sales.
        QCOMPARE(till.rows("SELECT id, sale_id FROM cash_register_entries ORDER BY id"),
            QStringList({ "CASH-1|<null>", "srv_1|b-1", "srv_2|paid" }));
        // Removing the attendance the cloud no longer lists compares every
        // cloud row of the outlet with the list kept: a sweep by nature.
        statements.removeIf([](const QString &statement) { return statement.startsWith("DELETE FROM attendance"); });
        // Whatever is left in the list must reach its rows through an index. The statements that
        // do not are joined into the failure message, so a new lookup without an index names
        // itself.
        const QStringList walks = keyedLookupsThatWalk(till.db(), statements);
        QVERIFY2(walks.isEmpty(), qPrintable(walks.join(QLatin1Char('\n'))));
    }

    // The replacement is all or nothing: an answer that is not complete and well formed leaves the
    // old service and its prices as they were.
    void deliveryServicesAreReplacedWhole_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("services");
        QTest::addColumn<QStringList>("prices");
        // What the store holds beforehand, and therefore what must still be there after an answer
        // that is turned down.
        const QStringList old { "1|Lama|1" }, oldPrices { "1|15|markup_pct|10.0|5500.0" };
        // Prices may name their product by product_id or by product_sync_id. The old service 1
        // disappears together with its price, and the service without prices is still stored.
        QTest::newRow("replaced") << 200 << QByteArray(R"([{"id": 3, "name": "GoFood", "products": [
                                         {"product_id": 15, "price_type": "fixed", "price_value": 6000,
                                          "final_price": 6000}, {"product_sync_id": "p-kopi", "price_type": "markup_pct",
                                          "price_value": 20, "final_price": 21600}]},
                                         {"id": 4, "name": "Grab", "products": []}])")
                                  << QStringList { "3|GoFood|1", "4|Grab|1" }
                                  << QStringList { "3|15|fixed|6000.0|6000.0", "3|p-kopi|markup_pct|20.0|21600.0" };
        QTest::newRow("not found") << 404 << QByteArray("{}") << old << oldPrices;
        // An empty products list is valid, but a service lacking the key spoils the whole answer.
        // Even service 3, which is well formed, is not taken.
        QTest::newRow("service without products")
            << 200 << QByteArray(R"([{"id": 3, "name": "GoFood", "products": []}, {"id": 4, "name": "Grab"}])") << old
            << oldPrices;
        // The services must come as a bare array; the "data" wrapper that the sales and cash-entry
        // pulls read is refused here.
        QTest::newRow("not a list") << 200 << QByteArray(R"({"data": []})") << old << oldPrices;
    }

    void deliveryServicesAreReplacedWhole()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        HistoryTill till;
        // isActive is left to the column's default, which the expected rows show as 1.
        till.exec("INSERT INTO delivery_services (id, name) VALUES (1, 'Lama');"
                  "INSERT INTO delivery_service_products (deliveryServiceId, productId, priceType, priceValue, "
                  "finalPrice) VALUES (1, 15, 'markup_pct', 10, 5500)");
        till.fixture.cloud().setAnswer("GET", "/delivery-services", Answer::json(status, body));
        QCoro::waitFor(till.fixture.api().syncDeliveryServices());
        QTEST(till.rows("SELECT id, name, isActive FROM delivery_services ORDER BY id"), "services");
        QTEST(till.rows("SELECT deliveryServiceId, productId, priceType, priceValue, finalPrice "
                        "FROM delivery_service_products ORDER BY id"),
            "prices");
    }
};

// The class is declared in a .cpp with Q_OBJECT, so the source that moc generates for it has to be
// included after the class, as the next line does.
QIV_TEST_CLASS(TestCloudHistoryApi)
#include "tst_cloud_history_api.moc"
