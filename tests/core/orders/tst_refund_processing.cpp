/*
 * Runs refunds against a seeded scratch database and reads the tables back as text rows with "|"
 * between the columns. The arithmetic tests need no database; a test that refunds calls seeded()
 * first, since the store is empty until then. From there a sale goes through requestOf, which
 * looks up its whole bill and turns quantities into lines and a total, and then through run, which
 * waits for the flow to finish. The reload and push callbacks write to one shared list, so a test
 * can check both that they ran and in which order. The clock is fixed before a test and released
 * after it.
 */
#include "orders/history_receipt.h"
#include "orders/refund_computation.h"
#include "orders/refund_processing.h"
#include "store/database/local_database.h"
#include "store/sales/refund_store.h"
#include "store/sales/sale_takings.h"
#include "store/sales/transaction_dao.h"
#include "store/sql/database.h"
#include "support/query_rows.h"
#include "support/refund_sales.h"
#include "support/scratch_store.h"
#include "support/seed_sql.h"
#include "support/test_registry.h"
#include "utils/clock.h"

#include <QCoroTask>
#include <QTest>

class TestRefundProcessing : public QObject
{
    Q_OBJECT

    ScratchStore m_scratch;
    // Null until seeded() builds it from the open database. It is declared after the scratch
    // store, so it is also destroyed before it.
    std::unique_ptr<RefundStore> m_store;
    int m_pushes = 0;
    // The callbacks in the order they ran: "reload" comes from the argument of run, "push" from
    // the constructor's callback.
    QStringList m_steps;
    // The device id the flow is told it runs on. whatComesBack sets it against the device id of
    // the sale to decide whether stock goes back.
    QString m_thisDevice;

    // Dereferences the scratch store's database, so call it after seeded().
    LocalDatabase &database() { return *m_scratch.db(); }
    sql::Database &db() { return *database().database(); }

    // Builds a fresh flow for each call. The callbacks capture this, and the last one is a
    // coroutine, so the flow object that holds them has to outlive the run that awaits it; run()
    // keeps it in a local for that reason.
    RefundProcessing processing()
    {
        return RefundProcessing({ m_store.get(),
            [this] {
                ++m_pushes;
                m_steps << "push";
            },
            [this]() -> QCoro::Task<QString> { co_return m_thisDevice; } });
    }

    // As the refund dialog does: the quantities are of the lines of the
    // sale's whole bill.
    RefundProcessing::Request requestOf(
        const Transaction &sale, const QList<double> &quantities, const QString &reason = QStringLiteral("Komplain"))
    {
        // A sale that belongs to a split bill is widened to the whole bill here, so the quantities
        // count the lines of both parts. If the lookup fails, the request is made from the sale as
        // given, which lets the test see the refusal as the outcome of run() instead of stopping
        // here.
        const Result<RefundProcessing::Bill> bill = processing().billOf(sale);
        const Transaction &shown = bill ? bill->sale : sale;
        // The quantities are matched by position to this filtered list and not to the items of the
        // sale. The lines and the total below must come from the same list, or the amounts would
        // belong to other lines.
        const QList<TransactionItem> lines = RefundComputation::refundableLines(shown);
        return { shown, reason, QStringLiteral("Owner Ola"), RefundComputation::refundLines(lines, quantities),
            RefundComputation::total(lines, quantities, shown.grandTotal) };
    }

    Result<RefundProcessing::Done> refund(
        const Transaction &sale, const QList<double> &quantities, const QString &reason = QStringLiteral("Komplain"))
    {
        return run(requestOf(sale, quantities, reason));
    }

    Result<RefundProcessing::Done> run(const RefundProcessing::Request &request)
    {
        // Starts as an error, so a flow that ends without assigning an outcome is seen as a
        // failure.
        Result<RefundProcessing::Done> outcome = Error { QStringLiteral("not run") };
        RefundProcessing flow = processing();
        // waitFor blocks until the task is done. The lambda is a temporary whose captures live
        // until the end of this full expression, which covers the whole wait; storing the task and
        // awaiting it later would leave the references dangling.
        QCoro::waitFor([&]() -> QCoro::Task<> {
            outcome = co_await flow.run(request, [this]() -> QCoro::Task<void> {
                m_steps << "reload";
                co_return;
            });
        }());
        return outcome;
    }

    // Every row a refund can touch, for before/after comparisons.
    QStringList everything()
    {
        // The fixed order by id makes two snapshots equal when the data is equal, so a plain list
        // comparison shows that nothing was written.
        QStringList rows;
        rows << queryRows(db(),
            "SELECT id, status, orderNumber, voidReason, voidApprovedBy, sync_status, synced "
            "FROM transactions ORDER BY id");
        rows << queryRows(db(), "SELECT id, stock FROM products ORDER BY id");
        rows << queryRows(db(), "SELECT id, points, sync_status FROM customers ORDER BY id");
        rows << queryRows(db(), "SELECT id, status, sync_status FROM commission_records ORDER BY id");
        rows << queryRows(db(), "SELECT * FROM cash_register_entries ORDER BY id");
        return rows;
    }

    // Only the tests that write open a database: each costs about a second.
    void seeded()
    {
        // The order matters: the scratch database must be open before it is seeded, and the store
        // is built from the open database.
        m_scratch.open(QStringLiteral("refund"));
        RefundSales::seed(database());
        m_store = std::make_unique<RefundStore>(database());
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so no steps
    // leak from one row to the next.
    void init()
    {
        m_pushes = 0;
        m_steps.clear();
        m_thisDevice = QStringLiteral("till-a");
        // The milliseconds are set too, because fullRefundOfA0007 compares the whole createdAt
        // text, 2025-01-07T10:00:00.249. The year matches the "2025" that the takings test passes
        // to refundsSince.
        Clock::setFixed(QDateTime(QDate(2025, 1, 7), QTime(10, 0, 0, 249)));
    }

    // Runs after a failed test as well, so the fixed clock does not reach the next one. The store
    // goes before the database it was built from is closed.
    void cleanup()
    {
        Clock::reset();
        m_store.reset();
        m_scratch.close();
    }

    void refundTotal_data()
    {
        QTest::addColumn<QList<double>>("quantities");
        QTest::addColumn<double>("grandTotal");
        QTest::addColumn<double>("expected");
        // Lines of B-0101 that can be refunded: nasi 2 (40,000), teh 7 (35,000), kopi 1 (25,000).
        QTest::newRow("everything gives the grand total") << QList<double> { 2, 7, 1 } << 110000.0 << 110000.0;
        // A line's share is its total over the sum of the lines, times the grand total: 1/2 ×
        // 40,000 / 100,000 × 110,000 = 22,000. Tax and discounts held in the grand total are
        // spread this way.
        QTest::newRow("one of two units of 40,000") << QList<double> { 1, 0, 0 } << 110000.0 << 22000.0;
        QTest::newRow("nothing") << QList<double> { 0, 0, 0 } << 110000.0 << 0.0;
        // With a grand total of 0 the shares are multiplied by 0, so units go back without money.
        QTest::newRow("a free sale") << QList<double> { 2, 7, 1 } << 0.0 << 0.0;
        // 1/7 × 0.35 × 100,001 = 5,000.05; 3/7 × 0.35 × 100,001 = 15,000.15
        QTest::newRow("rounded to whole rupiah") << QList<double> { 0, 1, 0 } << 100001.0 << 5000.0;
        // 1/2 × 0.4 × 101.25 = 20.25 + 0.25 × 101.25 = 25.3125 → 45.5625 → 46
        QTest::newRow("small amounts") << QList<double> { 1, 0, 1 } << 101.25 << 46.0;
    }
    void refundTotal()
    {
        QFETCH(QList<double>, quantities);
        QFETCH(double, grandTotal);
        QFETCH(double, expected);
        // The test table's quantities have three entries, one for each line this returns; the size
        // check below guards that match.
        const QList<TransactionItem> lines = RefundComputation::refundableLines(RefundSales::b0101());
        QCOMPARE(lines.size(), 3);
        QCOMPARE(RefundComputation::total(lines, quantities, grandTotal), expected);
    }

    void linesWithoutALineSum()
    {
        // Lines of 0 total (a compliment shown at 0): each gives back its own total, which is 0;
        // a sum below 0 likewise falls back to the line's own total.
        TransactionItem odd(QStringLiteral("p"), QStringLiteral("P"), 2, 0, -10);
        TransactionItem even(QStringLiteral("q"), QStringLiteral("Q"), 1, 0, 4);
        // The sum is −10 + 4 = −6, so the 500 is not used: one of the two odd units gives −5 and
        // the even one gives 4, together −1.
        QCOMPARE(RefundComputation::total({ odd, even }, { 1, 1 }, 500), std::round(-5.0 + 4.0));
        // Here the sum is 4, which is above 0, so the usual share applies: 4 / 4 × 0 = 0.
        QCOMPARE(RefundComputation::total({ even }, { 1 }, 0), 0.0);
    }

    void refundLinesAndStepping()
    {
        // The constructor takes id, name, quantity, price and total, so this is half a unit at
        // 10,000 with a line total of 5,000.
        TransactionItem half(QStringLiteral("p"), QStringLiteral("Pisang"), 0.5, 10000, 5000);
        half.extras = QList<QVariantMap> { { { "id", "x1" }, { "name", "Keju" } } };
        half.notes = QStringLiteral("pedas");
        const QList<TransactionItem> lines { half, TransactionItem(QStringLiteral("q"), QStringLiteral("Q"), 3, 1, 3) };
        // The half line starts at 0.5; − takes it to −0.5 and it is not refunded.
        QVERIFY(RefundComputation::canLower(0.5));
        // Stepping goes by whole units, so 0.5 can go down once, to −0.5, and no further. From
        // there it can be raised again to the 0.5 that was sold, which is the upper bound in
        // canRaise.
        QVERIFY(!RefundComputation::canLower(-0.5));
        QVERIFY(!RefundComputation::canRaise(0.5, 0.5));
        QVERIFY(RefundComputation::canRaise(-0.5, 0.5));
        // A quantity below 0 drops the line, so the list that comes back is shorter than the one
        // given in. The kept line carries the refunded 2 and not the 3 sold.
        const QList<TransactionItem> refunded = RefundComputation::refundLines(lines, { -0.5, 2 });
        QCOMPARE(refunded.size(), 1);
        QCOMPARE(refunded.first().productName, QStringLiteral("Q"));
        QCOMPARE(refunded.first().quantity, 2.0);
        // A quantity of 0 drops a line too. The half line comes first now, and its options and
        // notes must survive the copy into the refund.
        const QList<TransactionItem> whole = RefundComputation::refundLines(lines, { 0.5, 0 });
        QCOMPARE(whole.first().extras, half.extras);
        QCOMPARE(whole.first().notes, half.notes);
        // Compares with the units sold per line: 0.5 of 0.5 and 3 of 3 is everything, while 2 of 3
        // is a partial refund.
        QVERIFY(RefundComputation::refundsEveryUnit(lines, { 0.5, 3 }));
        QVERIFY(!RefundComputation::refundsEveryUnit(lines, { 0.5, 2 }));
    }

    void cashShare_data()
    {
        QTest::addColumn<QList<Payment>>("payments");
        QTest::addColumn<double>("grandTotal");
        QTest::addColumn<double>("refund");
        QTest::addColumn<double>("expected");
        QTest::newRow("all cash") << QList<Payment> { Payment("cash", 50000) } << 50000.0 << 20000.0 << 20000.0;
        // The cash share is the refund times the cash part of the bill: 50,000 × 30,000 / 100,000
        // = 15,000.
        QTest::newRow("split 30,000 of 100,000")
            << QList<Payment> { Payment("cash", 30000), Payment("edc_1", 70000) } << 100000.0 << 50000.0 << 15000.0;
        // Cash handed over beyond the total is change and must not raise the share. The 100,000
        // counts as at most 60,000, so the refund of 30,000 is all cash and not more than itself.
        QTest::newRow("tender above the total")
            << QList<Payment> { Payment("cash", 100000) } << 60000.0 << 30000.0 << 30000.0;
        // 1,000 x 10,000 / 30,000 = 333.33: no drawer pays out a third of a rupiah.
        QTest::newRow("whole rupiah") << QList<Payment> { Payment("cash", 10000), Payment("qris_1", 20000) } << 30000.0
                                      << 1000.0 << 333.0;
        // 13,200 x 20,000 / 46,200 = 5,714.29
        QTest::newRow("a bill of 46,200, 20,000 in cash")
            << QList<Payment> { Payment("cash", 20000), Payment("qris_1", 26200) } << 46200.0 << 13200.0 << 5714.0;
        // 1,000 x 20,000 / 30,000 = 666.67
        QTest::newRow("rounded up") << QList<Payment> { Payment("cash", 20000), Payment("qris_1", 10000) } << 30000.0
                                    << 1000.0 << 667.0;
        // 1 × 1 / 2 = 0.5, which goes up to 1.
        QTest::newRow("a half rounds up")
            << QList<Payment> { Payment("cash", 1), Payment("qris_1", 1) } << 2.0 << 1.0 << 1.0;
        // A grand total of 0 must give 0 and not a division by zero.
        QTest::newRow("free sale") << QList<Payment> { Payment("cash", 0) } << 0.0 << 0.0 << 0.0;
        // Cash is known by the method key "cash". "Tunai" is the label shown for it, and used as a
        // key it counts as another method.
        QTest::newRow("tunai is not the cash key")
            << QList<Payment> { Payment("tunai", 5000) } << 5000.0 << 5000.0 << 0.0;
    }
    void cashShare()
    {
        QFETCH(QList<Payment>, payments);
        QFETCH(double, grandTotal);
        QFETCH(double, refund);
        QFETCH(double, expected);
        QCOMPARE(RefundProcessing::cashShare(payments, grandTotal, refund), expected);
    }

    // How a refund goes back: cash out of the drawer in whole rupiah, the
    // rest by the other methods, as the dialog shows it and the notice says.
    void paidBack_data()
    {
        QTest::addColumn<QList<Payment>>("payments");
        QTest::addColumn<double>("grandTotal");
        QTest::addColumn<double>("refund");
        QTest::addColumn<double>("cash");
        QTest::addColumn<double>("other");
        QTest::addColumn<QString>("text");
        // The arguments are method key, amount, an empty optional and the label that the text
        // shows.
        const Payment qris(QStringLiteral("qris_1"), 26200, std::nullopt, QStringLiteral("QRIS"));
        const Payment debit(QStringLiteral("edc_2"), 10000, std::nullopt, QStringLiteral("Debit BCA"));
        Payment cashPart(QStringLiteral("cash"), 50000, std::nullopt, QStringLiteral("Tunai"));
        // 50,000 was tendered but 20,000 of it settled the bill, and 20,000 + 26,200 = 46,200. The
        // share is worked out from this applied amount: 13,200 × 20,000 / 46,200 = 5,714.29, so
        // 5,714 in cash and the remaining 7,486 by QRIS.
        cashPart.appliedAmount = 20000;
        QTest::newRow("20,000 cash + 26,200 QRIS, 13,200 back") << QList<Payment> { cashPart,
            qris } << 46200.0 << 13200.0 << 5714.0 << 7486.0 << QStringLiteral("Tunai Rp 5.714 + QRIS Rp 7.486");
        QTest::newRow("all of it") << QList<Payment> { cashPart, qris } << 46200.0 << 46200.0 << 20000.0 << 26200.0
                                   << QStringLiteral("Tunai Rp 20.000 + QRIS Rp 26.200");
        // A tender of 30,000 without its applied amount settles 30,000: 8,571.43 in cash.
        QTest::newRow("a tender without its applied amount") << QList<Payment> { Payment(QStringLiteral("cash"), 30000),
            qris } << 46200.0 << 13200.0 << 8571.0 << 4629.0 << QStringLiteral("Tunai Rp 8.571 + QRIS Rp 4.629");
        // The tender of 50,000 is above the total of 46,200 and has no applied amount, so it is
        // limited to the total and the whole refund is cash.
        QTest::newRow("cash only") << QList<Payment> { Payment(QStringLiteral("cash"), 50000) } << 46200.0 << 13200.0
                                   << 13200.0 << 0.0 << QStringLiteral("Tunai Rp 13.200");
        // The methods other than cash are not split among themselves: their labels are joined with
        // "/" before one amount.
        QTest::newRow("two other methods") << QList<Payment> { qris, debit } << 36200.0 << 13200.0 << 0.0 << 13200.0
                                           << QStringLiteral("QRIS/Debit BCA Rp 13.200");
        // Without a label the text falls back to a name taken from the key, here "EDC" for edc_1.
        QTest::newRow("no label") << QList<Payment> { Payment(QStringLiteral("edc_1"), 5000) } << 5000.0 << 5000.0
                                  << 0.0 << 5000.0 << QStringLiteral("EDC Rp 5.000");
        // Both parts are 0, so no method is named at all.
        QTest::newRow("nothing back") << QList<Payment> { cashPart, qris } << 46200.0 << 0.0 << 0.0 << 0.0
                                      << QStringLiteral("Rp 0");
        // With no payment to go by, nothing is taken as cash and the whole amount counts as the
        // other part.
        QTest::newRow("no payments") << QList<Payment> {} << 10000.0 << 10000.0 << 0.0 << 10000.0
                                     << QStringLiteral("Non-Tunai Rp 10.000");
    }
    void paidBack()
    {
        QFETCH(QList<Payment>, payments);
        QFETCH(double, grandTotal);
        QFETCH(double, refund);
        QFETCH(double, cash);
        QFETCH(double, other);
        QFETCH(QString, text);
        // A seeded sale serves as the base; the total and the payments, which the split depends
        // on, are replaced by those of the data row.
        Transaction sale = RefundSales::b0101();
        sale.grandTotal = grandTotal;
        sale.payments = payments;
        const RefundComputation::PaidBack back = RefundComputation::paidBack(sale, refund);
        QCOMPARE(back.cash, cash);
        QCOMPARE(back.other, other);
        // The rounding of the cash must not lose or add a rupiah, so the other part is what
        // remains of the refund. In the row of 13,200 that is 5,714 + 7,486.
        QCOMPARE(back.cash + back.other, refund);
        QCOMPARE(RefundComputation::paidBackText(back), text);
    }

    void numbersAndPoints()
    {
        QCOMPARE(RefundProcessing::refundNumber("A-0007"), QStringLiteral("R-A-0007"));
        // The prefix is not put on twice, and baseNumber below takes it off again. The commission
        // records are still filed under the number without it.
        QCOMPARE(RefundProcessing::refundNumber("R-A-0007"), QStringLiteral("R-A-0007"));
        QCOMPARE(RefundProcessing::baseNumber("R-A-0007"), QStringLiteral("A-0007"));
        QCOMPARE(RefundProcessing::pointRatio(20000, 50000), 0.4);
        // Refunding more than the sale's total is held at 1, so no more points are taken back than
        // the sale gave.
        QCOMPARE(RefundProcessing::pointRatio(80000, 50000), 1.0);
        // A free sale has no amount to compare, and its ratio is 1 even when some units are kept.
        // freeSaleTakesBackAllPoints shows the effect on a customer.
        QCOMPARE(RefundProcessing::pointRatio(0, 0), 1.0);
        QCOMPARE(RefundProcessing::pointsBack(5, 0.5), 3); // 2.5 → 3
        QCOMPARE(RefundProcessing::pointsBack(1, 0.4), 0);
        // The first argument says whether the refund is full; false gives "REFUND PARSIAL". The
        // empty payment list gives "Tidak diketahui" after "Bayar".
        QCOMPARE(RefundProcessing::entryNotes(false, "R-X", "rusak", "Ola", {}),
            QStringLiteral("REFUND PARSIAL: R-X | Alasan: rusak | Disetujui: Ola | Bayar: Tidak diketahui"));
    }

    void fullRefundOfA0007()
    {
        seeded();
        const Result<RefundProcessing::Done> done = refund(RefundSales::a0007(), { 2 });
        QVERIFY2(done, qPrintable(done.errorMessage()));
        QCOMPARE(RefundProcessing::successText(*done), QStringLiteral("✅ Refund R-A-0007 berhasil (Rp 50.000)"));
        // The views are reloaded before the push, and each happens once.
        QCOMPARE(m_steps, QStringList({ "reload", "push" }));
        // The stored grand total stays at 50,000 after a full refund; the money going back is
        // recorded in the register entries. The row is marked pending and unsynced again so that
        // the change is sent on.
        QCOMPARE(queryRows(db(),
                     "SELECT status, orderNumber, voidReason, voidApprovedBy, sync_status, synced, grandTotal "
                     "FROM transactions WHERE id = 'sale-a7'"),
            QStringList { "refunded|R-A-0007|REFUND: Komplain|Owner Ola|pending|0|50000.0" });
        // The seed holds 5 of this product, and 2 units come back.
        QCOMPARE(queryRows(db(), "SELECT stock FROM products WHERE id = 'nasi'"), QStringList { "7" });
        // The sale earned 10 of the 25 points the customer holds, which leaves 15.
        QCOMPARE(queryRows(db(), "SELECT points, sync_status FROM customers"), QStringList { "15|pending" });
        // The order number here stays A-0007 without the prefix. Both records of the sale are
        // voided, and the record of B-0101 must not be touched.
        QCOMPARE(queryRows(db(), "SELECT order_number, status, sync_status FROM commission_records ORDER BY id"),
            QStringList({ "A-0007|void|pending", "A-0007|void|pending", "B-0101|active|synced" }));
        // "sync_id = id" is a comparison and comes out as 1 when both match. Sorting by type in
        // descending order puts "refund" before "out".
        QCOMPARE(queryRows(db(),
                     "SELECT type, amount, notes, cashierName, createdAt, sync_status, sync_id = id, retry_count, "
                     "last_retry_at FROM cash_register_entries ORDER BY type DESC"),
            QStringList({ "refund|50000.0|REFUND: R-A-0007 | Alasan: Komplain | Disetujui: Owner Ola | Bayar: "
                          "Tunai|Owner Ola|2025-01-07T10:00:00.249|pending|1|0|<null>",
                "out|50000.0|Pengeluaran Kas – Refund R-A-0007|Owner "
                "Ola|2025-01-07T10:00:00.249|pending|1|0|<null>" }));
        // Both entries of one refund share one id of their own after their prefix.
        const QStringList ids = queryRows(db(), "SELECT id FROM cash_register_entries ORDER BY type DESC");
        // The size is checked before the elements are read, since at() on a missing index would
        // abort the test program.
        QCOMPARE(ids.size(), 2);
        QVERIFY2(ids.at(0).startsWith("REF-") && ids.at(0).size() == 4 + 36, qPrintable(ids.at(0)));
        // mid(4) cuts off "REF-", and what is left must be the same id that follows "REFCASH-" in
        // the entry for the drawer.
        QCOMPARE(ids.at(1), "REFCASH-" + ids.at(0).mid(4));
    }

    void partialRefunds()
    {
        seeded();
        // 20,000 of A-0007: one unit would be 25,000, so the amount comes from a sale of 2 × 25,000 at 40,000.
        Transaction sale = RefundSales::a0007();
        // Changed on the copy only: the stored row keeps its 50,000, as the query below shows. One
        // of two units then gives 1/2 × 40,000 = 20,000, which proves that the amount follows the
        // sale handed in.
        sale.grandTotal = 40000;
        sale.payments = { Payment(QStringLiteral("cash"), 40000) };
        const Result<RefundProcessing::Done> done = refund(sale, { 1 });
        QVERIFY(done);
        QCOMPARE(done->total, 20000.0);
        QCOMPARE(queryRows(db(), "SELECT status, grandTotal FROM transactions WHERE id = 'sale-a7'"),
            QStringList { "partial_refund|50000.0" });
        // The first 26 characters of the notes are enough to tell the two entries apart and to see
        // the partial wording. Ascending order puts "out" first.
        QCOMPARE(queryRows(db(), "SELECT type, amount, substr(notes, 1, 26) FROM cash_register_entries ORDER BY type"),
            QStringList({ "out|20000.0|Pengeluaran Kas – Refund R", "refund|20000.0|REFUND PARSIAL: R-A-0007 |" }));
        // Half the points: 10 × 0.5 = 5 taken back; the product's commission keeps the unit kept
        // (2,500 on 50,000 for 2 units: 1,250 on 25,000), the sale's stays.
        QCOMPARE(queryRows(db(), "SELECT points FROM customers"), QStringList { "20" });
        QCOMPARE(queryRows(db(), "SELECT status, base_amount, amount, sync_status FROM commission_records ORDER BY id"),
            QStringList(
                { "active|25000.0|1250.0|pending", "active|50000.0|1000.0|synced", "active|110000.0|1000.0|synced" }));
        QCOMPARE(queryRows(db(), "SELECT stock FROM products WHERE id = 'nasi'"), QStringList { "6" });

        // B-0101: 50,000 of 110,000 with 30,000 in cash; kopi has no id and is found by its name.
        const Result<RefundProcessing::Done> split = refund(RefundSales::b0101(), { 0, 7, 1 });
        QVERIFY(split);
        // Seven teh and one kopi are 60,000 of the 100,000 in lines, so 60,000 / 100,000 × 110,000
        // = 66,000 goes back.
        QCOMPARE(split->total, 66000.0);
        // The drawer pays 66,000 × 30,000 / 110,000 = 18,000. The filter on the notes leaves out
        // the two entries that the refund of A-0007 made earlier in this test.
        QCOMPARE(queryRows(db(), "SELECT amount FROM cash_register_entries WHERE notes LIKE '%B-0101%' ORDER BY type"),
            QStringList({ "18000.0", "66000.0" }));
        // One kopi came back although its line has no product id, so the lookup by name worked.
        QCOMPARE(queryRows(db(), "SELECT id, stock FROM products WHERE id <> 'nasi' ORDER BY id"),
            QStringList({ "kopi|4", "teh|17" }));
        QCOMPARE(
            queryRows(db(), "SELECT status FROM transactions WHERE id = 'sale-b1'"), QStringList { "partial_refund" });
    }

    void onlyCashLeavesTheDrawer()
    {
        seeded();
        Transaction sale = RefundSales::a0007();
        // No payment has the key "cash", so there must be a single "refund" entry and no "out"
        // entry. The last 11 characters of its notes are "Bayar: QRIS".
        sale.payments = { Payment(QStringLiteral("qris_2"), 50000) };
        QVERIFY(refund(sale, { 2 }));
        QCOMPARE(queryRows(db(), "SELECT type, amount, substr(notes, -11) FROM cash_register_entries"),
            QStringList { "refund|50000.0|Bayar: QRIS" });
    }

    void freeSaleTakesBackAllPoints()
    {
        seeded();
        Transaction sale = RefundSales::a0007();
        // With a total of 0 the ratio of points is 1, so refunding one of the two units already
        // takes back the full 30.
        sale.grandTotal = 0;
        sale.pointsEarned = 30; // more than the 25 held: ends at 0
        sale.pointsRedeemed = 0;
        sale.payments = { Payment(QStringLiteral("cash"), 0) };
        QVERIFY(refund(sale, { 1 }));
        QCOMPARE(queryRows(db(), "SELECT points FROM customers"), QStringList { "0" });
        // The refund is still recorded, with an amount of 0, but no entry takes cash from the
        // drawer.
        QCOMPARE(queryRows(db(), "SELECT type, amount FROM cash_register_entries"), QStringList { "refund|0.0" });

        // No customer, or nothing earned or redeemed: the customer is left alone.
        SeedSql::exec(database(), "UPDATE customers SET points = 25, sync_status = 'synced'");
        // The customer was set back to 25 points and "synced" above, so a needless write would
        // show up as "pending".
        Transaction plain = RefundSales::b0101();
        plain.customerId = QStringLiteral("cust_r");
        QVERIFY(refund(plain, { 2, 7, 1 }));
        QCOMPARE(queryRows(db(), "SELECT points, sync_status FROM customers"), QStringList { "25|synced" });
    }

    void productsThatCannotBeFound()
    {
        seeded();
        Transaction sale = RefundSales::a0007();
        // The name has to change along with the id, because a line whose id finds nothing could
        // still be found by its name, as the kopi of B-0101 is.
        sale.items.first().productId = QStringLiteral("unknown");
        sale.items.first().productName = QStringLiteral("Menu Lama");
        QVERIFY(refund(sale, { 2 }));
        // The refund succeeds without the product, and the 5 in stock stay as they are.
        QCOMPARE(queryRows(db(), "SELECT stock FROM products WHERE id = 'nasi'"), QStringList { "5" });
        // Only the commission on the whole sale goes: no product was found for the line.
        QCOMPARE(queryRows(db(), "SELECT status FROM commission_records ORDER BY id"),
            QStringList({ "active", "void", "active" }));
    }

    void aStaleViewCannotRefundTwice()
    {
        seeded();
        // This copy keeps the status it was loaded with, so the second attempt can only be refused
        // by looking at the stored row. One of two units went back the first time, which shows
        // that a partial refund also closes the sale to another one.
        const Transaction loaded = RefundSales::a0007();
        QVERIFY(refund(loaded, { 1 }));
        const QStringList after = everything();
        // Clears the steps of the first refund, so the check at the end speaks for the second
        // attempt alone.
        m_steps.clear();
        const Result<RefundProcessing::Done> again = refund(loaded, { 1 });
        QVERIFY(!again);
        // failureText puts the wording for the user around the bare reason held in the error.
        QCOMPARE(RefundProcessing::failureText(again.errorMessage()),
            QStringLiteral("❌ Gagal memproses refund: transaksi sudah direfund"));
        QCOMPARE(everything(), after);
        QVERIFY(m_steps.isEmpty());
    }

    // Every statement of a refund fails once in turn: nothing is half
    // written, nothing reloads or pushes, and the retry completes.
    void faultSweep()
    {
        seeded();
        // B-0101 with points, refunded in full: every kind of row is written.
        Transaction sale = RefundSales::b0101();
        // Gives the sale a customer and points, so that the customer's row is written as well.
        sale.customerId = QStringLiteral("cust_r");
        sale.pointsEarned = 4;
        // Taken once, before the first failure, and compared after each failed try. A change left
        // behind by an early try would therefore also show in the later ones.
        const QStringList before = everything();
        // Built before the loop, because requestOf reads the database itself. Inside it, those
        // reads would use up the armed failure and the statements of run() would not be reached in
        // turn.
        const RefundProcessing::Request request = requestOf(sale, { 2, 7, 1 });
        int failures = 0;
        // 60 is an upper bound and not the number of statements. The loop ends with the first try
        // that succeeds, which happens once failAt lies past the last statement.
        for (int failAt = 0; failAt < 60; ++failAt) {
            m_steps.clear();
            db().failStatementAt(failAt);
            const Result<RefundProcessing::Done> done = run(request);
            // Disarmed before anything else is read, or the queries of the checks below could be
            // the ones to fail.
            db().failStatementAt(-1);
            if (done) {
                // Guards the test itself: if the failures were not being injected, the first try
                // would succeed and the loop would prove nothing.
                QVERIFY(failures > 8);
                QCOMPARE(m_steps, QStringList({ "reload", "push" }));
                // 25 − 4 = 21: the points are taken back once, however many tries failed before.
                // The two register entries below show the same for the money.
                QCOMPARE(queryRows(db(), "SELECT points FROM customers"), QStringList { "21" });
                QCOMPARE(queryRows(db(), "SELECT count(*) FROM cash_register_entries"), QStringList { "2" });
                return;
            }
            ++failures;
            QVERIFY(!done.errorMessage().isEmpty());
            QVERIFY(m_steps.isEmpty());
            QCOMPARE(everything(), before);
        }
        // Reached when the refund still fails with the failure set at the last position tried.
        QFAIL("the refund never completed");
    }

    // Discounts bound to lines stay with them; the order-wide rest is
    // spread by what the lines are worth after them.
    void lineBoundDiscounts_data()
    {
        QTest::addColumn<QString>("sale");
        QTest::addColumn<QList<double>>("quantities");
        QTest::addColumn<double>("grandTotal");
        QTest::addColumn<double>("expected");
        // A package of Nasi 10,000 + Teh 5,000 sold as 12,000 (saving 3,000: Nasi 2,000, Teh 1,000) and a
        // Kopi 8,000: reduced lines 8,000 + 4,000 + 8,000 = 20,000.
        QTest::newRow("the kopi beside a package") << "package" << QList<double> { 0, 0, 1 } << 20000.0 << 8000.0;
        QTest::newRow("the package beside a kopi") << "package" << QList<double> { 1, 1, 0 } << 20000.0 << 12000.0;
        // The same with 10 % tax on 20,000: the tax is spread by the reduced lines, 8,000 / 20,000 × 22,000.
        QTest::newRow("the kopi with tax") << "package" << QList<double> { 0, 0, 1 } << 22000.0 << 8800.0;
        // Nasi 10,000 at −50 % (5,000 kept on its line) and a Teh 5,000: reduced 5,000 + 5,000.
        QTest::newRow("the teh beside a promoted nasi") << "promo" << QList<double> { 0, 1 } << 10000.0 << 5000.0;
        // The promoted nasi is worth what was paid for it: (10,000 − 5,000) / 10,000 × 10,000 =
        // 5,000, and not the 2/3 that its list price would give.
        QTest::newRow("the promoted nasi") << "promo" << QList<double> { 1, 0 } << 10000.0 << 5000.0;
        // Both at once with an order discount and rounding: everything gives the grand total to the rupiah.
        QTest::newRow("everything of both") << "both" << QList<double> { 1, 1, 1, 3 } << 23457.0 << 23457.0;
        // Reduced lines 8,000 + 4,000 + 8,000 + 15,000 (3 × 10,000 less 15,000) = 35,000; one of three
        // promoted units: 5,000 / 35,000 × 23,457 = 3,351
        QTest::newRow("one promoted unit of both") << "both" << QList<double> { 0, 0, 0, 1 } << 23457.0 << 3351.0;
    }
    void lineBoundDiscounts()
    {
        QFETCH(QString, sale);
        QFETCH(QList<double>, quantities);
        QFETCH(double, grandTotal);
        QFETCH(double, expected);
        QList<TransactionItem> lines;
        // "both" passes this test and the one below, so it gets the package lines first and the
        // promoted line last. The quantities of the data rows rely on that order.
        if (sale != QLatin1String("promo")) {
            TransactionItem nasi(QStringLiteral("nasi"), QStringLiteral("Nasi"), 1, 10000, 10000);
            TransactionItem teh(QStringLiteral("teh"), QStringLiteral("Teh"), 1, 5000, 5000);
            // The two lines share an instance id, and each carries the saving of the whole
            // package. The saving is divided by line value and not taken off twice: nasi gets
            // 3,000 × 10,000 / 15,000 = 2,000 and teh gets 1,000.
            for (TransactionItem *line : { &nasi, &teh }) {
                line->packageInstanceId = QStringLiteral("pk-1");
                line->packageDiscountShare = 3000;
            }
            lines << nasi << teh << TransactionItem(QStringLiteral("kopi"), QStringLiteral("Kopi"), 1, 8000, 8000);
        }
        if (sale != QLatin1String("package")) {
            const double units = sale == QLatin1String("promo") ? 1 : 3;
            TransactionItem promoted(QStringLiteral("nasi"), QStringLiteral("Nasi"), units, 10000, 10000 * units);
            // This share is for the whole line and not for one unit: three units carry 15,000,
            // which leaves 30,000 − 15,000 = 15,000.
            promoted.promoDiscountShare = 5000 * units;
            lines << promoted;
            // Adds the plain line that the second quantity of the "promo" rows refers to.
            if (sale == QLatin1String("promo"))
                lines << TransactionItem(QStringLiteral("teh"), QStringLiteral("Teh"), 1, 5000, 5000);
        }
        QCOMPARE(RefundComputation::total(lines, quantities, grandTotal), expected);
    }

    // A bill paid in two parts is refunded as a whole from either row.
    void aBillPaidInPartsIsRefundedWhole_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::newRow("from the part with the goods") << "sale-s1";
        QTest::newRow("from the rest") << "sale-s2";
    }
    void aBillPaidInPartsIsRefundedWhole()
    {
        QFETCH(QString, chosen);
        seeded();
        RefundSales::seedSplitBill(database());
        // The test gets one row of the bill; the other has to be found in the database by billOf.
        const Transaction sale
            = chosen == QLatin1String("sale-s1") ? RefundSales::splitPart() : RefundSales::splitRest();
        const Result<RefundProcessing::Bill> bill = processing().billOf(sale);
        QVERIFY2(bill, qPrintable(bill.errorMessage()));
        // Whichever row it starts from, the bill has the lines and payments of both: 25,000 for
        // one nasi and 10,000 for two teh make 35,000.
        QCOMPARE(bill->sale.items.size(), 2);
        QCOMPARE(bill->sale.grandTotal, 35000.0);
        QCOMPARE(bill->sale.payments.size(), 2);

        const Result<RefundProcessing::Done> done = refund(sale, { 1, 2 });
        QVERIFY2(done, qPrintable(done.errorMessage()));
        QCOMPARE(done->total, 35000.0);
        // The refund goes by the number of the first part, even when it was started from the rest.
        QCOMPARE(done->refundNumber, QStringLiteral("R-S-0201"));
        // Both rows are closed, and each gets the prefix on its own number.
        QCOMPARE(
            queryRows(db(), "SELECT id, status, orderNumber FROM transactions WHERE id LIKE 'sale-s%' ORDER BY id"),
            QStringList({ "sale-s1|refunded|R-S-0201", "sale-s2|refunded|R-S-0202" }));
        // Stock from the part's lines: nasi 5 + 1, teh 10 + 2.
        QCOMPARE(queryRows(db(), "SELECT id, stock FROM products WHERE id IN ('nasi', 'teh') ORDER BY id"),
            QStringList({ "nasi|6", "teh|12" }));
        // The whole bill goes back; only the 20,000 the cash settled leaves the drawer (not the 50,000 tendered).
        QCOMPARE(queryRows(db(), "SELECT type, amount, notes FROM cash_register_entries ORDER BY type"),
            QStringList({ "out|20000.0|Pengeluaran Kas – Refund R-S-0201",
                "refund|35000.0|REFUND: R-S-0201 | Alasan: Komplain | Disetujui: Owner Ola | Bayar: Tunai, QRIS" }));
    }

    // 25,000 of the bill of 35,000 paid 20,000 cash + 15,000 QRIS goes back:
    // 25,000 x 20,000 / 35,000 = 14,285.71, so 14,286 leaves the drawer and
    // 10,714 goes back by QRIS; the readers of takings share it the same way.
    void aRefundGoesBackTwoWaysInWholeRupiah()
    {
        seeded();
        RefundSales::seedSplitBill(database());
        const Result<RefundProcessing::Done> done = refund(RefundSales::splitRest(), { 1, 0 });
        QVERIFY2(done, qPrintable(done.errorMessage()));
        // One nasi of 25,000 in lines worth 35,000, on a bill of 35,000.
        QCOMPARE(done->total, 25000.0);
        QCOMPARE(done->paidBack.cash, 14286.0);
        QCOMPARE(done->paidBack.other, 10714.0);
        QCOMPARE(RefundProcessing::successText(*done),
            QStringLiteral("✅ Refund R-S-0201 berhasil (Rp 25.000: Tunai Rp 14.286 + QRIS Rp 10.714)"));
        QCOMPARE(queryRows(db(), "SELECT type, amount FROM cash_register_entries ORDER BY type"),
            QStringList({ "out|14286.0", "refund|25000.0" }));

        const auto refunds = SaleTakings::refundsSince(db(), QStringLiteral("2025"));
        QVERIFY(refunds);
        // The refund is recorded once but read back per row of the bill. The part was paid in cash
        // and takes the cash share as its amount; the rest was paid by QRIS and takes what
        // remains, with no cash.
        QCOMPARE(refunds->value("sale-s1").amount, 14286.0);
        QCOMPARE(refunds->value("sale-s1").cash, 14286.0);
        QCOMPARE(refunds->value("sale-s2").amount, 10714.0);
        QCOMPARE(refunds->value("sale-s2").cash, 0.0);
        Transaction part = RefundSales::splitPart();
        Transaction rest = RefundSales::splitRest();
        // The fixtures are fresh copies that know nothing of the refund, so the status is set by
        // hand to match the stored rows.
        part.status = rest.status = QStringLiteral("partial_refund");
        SaleTakings::applyRefunds(part, *refunds);
        SaleTakings::applyRefunds(rest, *refunds);
        // Of the part's 20,000, 14,286 went back and 5,714 is kept. The rest keeps 15,000 − 10,714
        // = 4,286, and together that is the 10,000 of the bill that was not refunded.
        QCOMPARE(SaleTakings::keptShares(part), QList<double> { 5714.0 });
        QCOMPARE(SaleTakings::keptShares(rest), QList<double> { 4286.0 });

        // What left the drawer is what its entry holds, not what the rule
        // works out: an older release wrote the cash share unrounded.
        SeedSql::exec(database(), "UPDATE cash_register_entries SET amount = 14285.7143 WHERE type = 'out'");
        const auto unrounded = SaleTakings::refundsSince(db(), QStringLiteral("2025"));
        QVERIFY(unrounded);
        QCOMPARE(unrounded->value("sale-s1").cash, 14285.7143);
        // The rest again takes what the entry leaves over: 25,000 − 14,285.7143 = 10,714.2857.
        QCOMPARE(unrounded->value("sale-s2").amount, 10714.2857);
        // Applied to the same objects a second time, the new figures replace the earlier ones.
        // Taking both off would leave the part with less than 0 and not the 5,714.2857 expected
        // below.
        SaleTakings::applyRefunds(part, *unrounded);
        SaleTakings::applyRefunds(rest, *unrounded);
        QCOMPARE(SaleTakings::keptShares(part), QList<double> { 5714.2857 });
        QCOMPARE(SaleTakings::keptShares(rest), QList<double> { 4285.7143 });

        // A refund whose cash entry names no sale (written by an older till)
        // is shared by the same rule.
        SeedSql::exec(database(), "UPDATE cash_register_entries SET sale_id = NULL WHERE type = 'out'");
        const auto worked = SaleTakings::refundsSince(db(), QStringLiteral("2025"));
        QVERIFY(worked);
        // The "out" entry still holds 14,285.7143, yet the result is 14,286: without a sale id its
        // amount is not used, and the share is worked out from the 25,000.
        QCOMPARE(worked->value("sale-s1").cash, 14286.0);
        QCOMPARE(worked->value("sale-s2").amount, 10714.0);
    }

    // A member's bill paid in two parts: each part earned points and added its payment to the spending. The refund
    // takes back what both parts credited, whichever row it starts from, and the bill's one visit when whole.
    void aBillPaidInPartsTakesBackWhatEachPartCredited_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QList<double>>("quantities");
        // The customer's points, spending and visits after the refund, joined as queryRows gives
        // them.
        QTest::addColumn<QString>("customer");
        // Before: 40 points, 100,000 spent, 5 visits. The part earned 4 points on its 20,000, the rest 3 on its
        // 15,000.
        QTest::newRow("whole, from the part") << "sale-s1" << QList<double> { 1, 2 } << "33|65000.0|4";
        // 4 + 3 points, 20,000 + 15,000 spent and one visit go back: 40 − 7 = 33, 100,000 − 35,000
        // = 65,000 and 5 − 1 = 4. Two rows make one visit, so it is taken off once.
        QTest::newRow("whole, from the rest") << "sale-s2" << QList<double> { 1, 2 } << "33|65000.0|4";
        // 25,000 of 35,000: 5 of the 7 points and 25,000 of the spending; the visit stays.
        QTest::newRow("the nasi only") << "sale-s2" << QList<double> { 1, 0 } << "35|75000.0|5";
    }
    void aBillPaidInPartsTakesBackWhatEachPartCredited()
    {
        QFETCH(QString, chosen);
        QFETCH(QList<double>, quantities);
        QFETCH(QString, customer);
        seeded();
        SeedSql::exec(database(), "UPDATE customers SET points = 40, total_spent = 100000, visit_count = 5");
        Transaction part = RefundSales::splitPart();
        Transaction rest = RefundSales::splitRest();
        // Both rows must name the customer, as each credited its own points.
        for (Transaction *row : { &part, &rest }) {
            row->customerId = QStringLiteral("cust_r");
            row->customerName = QStringLiteral("Sari");
        }
        part.pointsEarned = 4;
        rest.pointsEarned = 3;
        TransactionDao sales(database());
        // Both rows are stored, because the refund is handed one of them and has to read the
        // points of the other from the database.
        QVERIFY(sales.upsert(part));
        QVERIFY(sales.upsert(rest));

        const Result<RefundProcessing::Done> done
            = refund(chosen == QLatin1String("sale-s1") ? part : rest, quantities);
        QVERIFY2(done, qPrintable(done.errorMessage()));
        QCOMPARE(queryRows(db(), "SELECT points, total_spent, visit_count FROM customers"), QStringList { customer });
    }

    void aBillWithItsRestOwedIsRefusedForThatReason()
    {
        seeded();
        // The status given here makes the second row the one still owed. The refund is started
        // from the paid part, so the refusal has to come from looking at the whole bill.
        RefundSales::seedSplitBill(database(), QStringLiteral("unpaid"));
        const QStringList before = everything();
        const Result<RefundProcessing::Done> done = refund(RefundSales::splitPart(), { 1, 2 });
        QVERIFY(!done);
        QCOMPARE(done.errorMessage(), QStringLiteral("sisa pembayaran belum lunas"));
        // The refusal comes before anything is written.
        QCOMPARE(everything(), before);
    }

    // The rest of a bill of 30.600 was 15.600, rounded up to 16.000 in cash:
    // the customer paid 31.000, and a full refund gives all of it back, the
    // cash row's 16.000 out of the drawer.
    void aFullRefundGivesBackWhatTheBillsRowsTook()
    {
        seeded();
        Transaction part = RefundSales::splitPart();
        // The part carries the total of the whole bill, 30,600, of which its own payment settled
        // 15,000. Adding up the totals of the two rows would count the rest twice.
        part.grandTotal = 30600;
        part.payments = { Payment(QStringLiteral("qris_3"), 15000) };
        part.payments.first().appliedAmount = 15000;
        Transaction rest = RefundSales::splitRest();
        // The rest has one line for the remaining 15,600, and its total is 400 more because of the
        // cash rounding.
        rest.items.first().price = rest.items.first().total = 15600;
        rest.grandTotal = 16000;
        rest.roundingAmount = 400;
        rest.payments = { Payment(QStringLiteral("cash"), 20000) };
        // 20,000 was handed over and 4,000 of it was change, so 16,000 is what the drawer can pay
        // back.
        rest.payments.first().appliedAmount = 16000;
        for (const Transaction &row : { part, rest })
            QVERIFY(TransactionDao(database()).upsert(row));

        const Result<RefundProcessing::Done> done = refund(rest, { 1, 2 });
        QVERIFY2(done, qPrintable(done.errorMessage()));
        // What the rows took: 15,000 + 16,000 = 31,000, which is 400 above the 30,600 of the first
        // row.
        QCOMPARE(done->total, 31000.0);
        // Both entries name the first row of the bill, although the refund was started from the
        // rest and the cash was taken there.
        QCOMPARE(queryRows(db(), "SELECT type, amount, sale_id FROM cash_register_entries ORDER BY type"),
            QStringList({ "out|16000.0|sale-s1", "refund|31000.0|sale-s1" }));
    }

    // The refund entry keeps which line went back, options and all, so a
    // report nets that line and not another of the same product.
    void theEntryKeepsTheLineGivenBack_data()
    {
        QTest::addColumn<QList<double>>("quantities");
        QTest::addColumn<QString>("items");
        // "line" counts from 0 in the sale's lines, so the second one is 1. A line without options
        // has no "extras" key. The text is compared as a whole, so the order of the keys and the
        // form 1.0 count too.
        QTest::newRow("the plain one") << QList<double> { 0, 1 }
                                       << R"([{"productName":"Nasi Goreng","quantity":1.0,"price":25000.0,)"
                                          R"("productId":"nasi","line":1}])";
        QTest::newRow("the one with cheese")
            << QList<double> { 1, 0 }
            << R"([{"productName":"Nasi Goreng","quantity":1.0,"price":25000.0,"productId":"nasi",)"
               R"("extras":[{"id":"x1","name":"Keju","price":2000.0}],"line":0}])";
    }
    void theEntryKeepsTheLineGivenBack()
    {
        QFETCH(QList<double>, quantities);
        QFETCH(QString, items);
        seeded();
        Transaction sale = RefundSales::a0007();
        // The price stays at 25,000 and the option's 2,000 is in the line total of 27,000. Product
        // and name are the same as on the plain line, which leaves the options and the position to
        // tell them apart.
        TransactionItem cheese(QStringLiteral("nasi"), QStringLiteral("Nasi Goreng"), 1, 25000, 27000);
        cheese.extras = QList<QVariantMap> { { { "id", "x1" }, { "name", "Keju" }, { "price", 2000.0 } } };
        sale.items
            = { cheese, TransactionItem(QStringLiteral("nasi"), QStringLiteral("Nasi Goreng"), 1, 25000, 25000) };
        sale.grandTotal = 52000;
        sale.payments = { Payment(QStringLiteral("cash"), 52000) };
        // The stored sale is replaced as well, so that it has the same two lines as the copy being
        // refunded.
        QVERIFY(TransactionDao(database()).upsert(sale));
        QVERIFY(refund(sale, quantities));
        QCOMPARE(queryRows(db(), "SELECT refund_items FROM cash_register_entries WHERE type = 'refund'"),
            QStringList { items });
    }

    // The customer's spending and visit go back with the points; a line's
    // commission keeps the share of the units the sale keeps.
    void whatTheSaleCreditedGoesBack_data()
    {
        QTest::addColumn<QList<double>>("quantities");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QStringList>("commissions");
        // Customer before: 25 points, 80,000 spent, 4 visits. The sale: 3 × Nasi 25,000 = 75,000, 9 points earned,
        // a 5 % commission of 3,750 on the line and 1,000 on the sale.
        QTest::newRow("one of three units") << QList<double> { 1 } << "22|55000.0|4"
                                            << QStringList { "active|50000.0|2500.0", "active|75000.0|1000.0" };
        // The third of the line that is kept holds a third of its commission: 25,000 and 1,250.
        // 2/3 of the 9 points and 50,000 of the spending go back, which gives 19 and 30,000.
        QTest::newRow("two of three units") << QList<double> { 2 } << "19|30000.0|4"
                                            << QStringList { "active|25000.0|1250.0", "active|75000.0|1000.0" };
        // A full refund voids the records and leaves their amounts as they were. It is also the
        // case that takes the visit back, from 4 to 3.
        QTest::newRow("all three") << QList<double> { 3 } << "16|5000.0|3"
                                   << QStringList { "void|75000.0|3750.0", "void|75000.0|1000.0" };
    }
    void whatTheSaleCreditedGoesBack()
    {
        QFETCH(QList<double>, quantities);
        QFETCH(QString, customer);
        QFETCH(QStringList, commissions);
        seeded();
        SeedSql::exec(database(), "UPDATE customers SET total_spent = 80000, visit_count = 4");
        // The record without a product id is the commission on the whole sale. It stays unchanged
        // in a partial refund, while the product's record shrinks with the units.
        SeedSql::exec(database(),
            "UPDATE commission_records SET base_amount = 75000, amount = CASE WHEN product_id IS NULL THEN 1000 "
            "ELSE 3750 END WHERE order_number = 'A-0007'");
        Transaction sale = RefundSales::a0007();
        sale.items.first().quantity = 3;
        sale.items.first().total = 75000;
        sale.grandTotal = 75000;
        sale.pointsEarned = 9;
        sale.payments = { Payment(QStringLiteral("cash"), 75000) };
        QVERIFY(refund(sale, quantities));
        QCOMPARE(queryRows(db(), "SELECT points, total_spent, visit_count FROM customers"), QStringList { customer });
        QCOMPARE(queryRows(db(),
                     "SELECT status, base_amount, amount FROM commission_records WHERE order_number = 'A-0007' "
                     "ORDER BY id"),
            commissions);
    }

    // Two refunds in one millisecond (or on two tills) never share an entry id.
    void refundEntryIdsAreUnique()
    {
        seeded();
        // The clock stands still, so both refunds fall in the same millisecond and an id made from
        // the time alone would repeat. Both sales were paid at least partly in cash, so each
        // refund writes two entries, four in total.
        QVERIFY(refund(RefundSales::a0007(), { 2 }));
        const Result<RefundProcessing::Done> second = refund(RefundSales::b0101(), { 2, 7, 1 });
        QVERIFY2(second, qPrintable(second.errorMessage()));
        QCOMPARE(queryRows(db(), "SELECT count(DISTINCT id), count(DISTINCT sync_id) FROM cash_register_entries"),
            QStringList { "4|4" });
    }

    // What goes back besides the money: the points redeemed on the sale, the
    // raw materials of a recipe product and of options, and stock only where
    // this till took it.
    void whatComesBack_data()
    {
        QTest::addColumn<QString>("saleDevice");
        // Points, stock of beras and stock of keju, in that order. Two units bring back 2 × 3 = 6
        // beras, and 2 units × 2 choices × 2 = 8 keju.
        QTest::addColumn<QString>("figures");
        // Before: 25 points; beras 100 (nasi needs 3 per unit), keju 50 (the option needs 2 per use, chosen twice
        // on a line of 2 units). The sale earned 10 and redeemed 8: 25 − 10 + 8 = 23.
        QTest::newRow("made on this till") << "till-a"
                                           << "23|106.0|58.0";
        QTest::newRow("made before device ids") << ""
                                                << "23|106.0|58.0";
        // Pulled from another till's history: the money and points go back, the stock stays.
        QTest::newRow("made on another till") << "till-b"
                                              << "23|100.0|50.0";
    }
    void whatComesBack()
    {
        QFETCH(QString, saleDevice);
        QFETCH(QString, figures);
        seeded();
        // The recipe modes make the product and the option draw on raw materials, so the stock to
        // give back is found through the two link tables.
        QVERIFY(db().execScript(
            "INSERT INTO raw_materials (id, name, stock, unit, createdAt) VALUES ('beras', 'Beras', 100, 'g', 'x'), "
            "('keju', 'Keju', 50, 'g', 'x'); "
            "UPDATE products SET trackingMode = 'recipe' WHERE id = 'nasi'; "
            "INSERT INTO product_raw_materials (id, productId, rawMaterialId, quantityUsed, unit) VALUES "
            "('r1', 'nasi', 'beras', 3, 'g'); "
            "INSERT INTO extras (id, name, price, createdAt, stockMode) VALUES ('x1', 'Keju', 2000, 'x', 'recipe'); "
            "INSERT INTO extra_raw_materials (id, extraId, rawMaterialId, quantityUsed) VALUES ('e1', 'x1', 'keju', "
            "2)"));
        Transaction sale = RefundSales::a0007();
        sale.pointsRedeemed = 8;
        // An option chosen twice is two equal entries in the list, and both must be counted.
        sale.items.first().extras
            = QList<QVariantMap> { { { "id", "x1" }, { "name", "Keju" } }, { { "id", "x1" }, { "name", "Keju" } } };
        // An empty device in the data row leaves the fixture's device id as it is. Such a sale is
        // treated like one made on this till, and its stock goes back.
        if (!saleDevice.isEmpty())
            sale.deviceId = saleDevice;
        const Result<RefundProcessing::Done> done = refund(sale, { 2 });
        QVERIFY2(done, qPrintable(done.errorMessage()));
        QCOMPARE(queryRows(db(),
                     "SELECT (SELECT points FROM customers), (SELECT stock FROM raw_materials WHERE id = 'beras'), "
                     "(SELECT stock FROM raw_materials WHERE id = 'keju')"),
            QStringList { figures });
        // Checked for the sale of another till too: leaving the stock alone must not stop the
        // status and the two register entries from being written.
        QCOMPARE(queryRows(db(), "SELECT status FROM transactions WHERE id = 'sale-a7'"), QStringList { "refunded" });
        QCOMPARE(queryRows(db(), "SELECT count(*) FROM cash_register_entries"), QStringList { "2" });
    }

    void receiptText()
    {
        Transaction sale = RefundSales::a0007();
        // A customer name that is not set gives no line on the receipt.
        sale.customerName.reset();
        QStringList lines = HistoryReceipt::text(sale, "Pajak").split('\n');
        QCOMPARE(lines.takeLast(), QString()); // the last line ends with "\n" too
        QCOMPARE(lines,
            QStringList({ "=== STRUK TRANSAKSI ===", "No: A-0007", "Tanggal: 05 Jan 2025, 14:07", "Kasir: Kasir Ani",
                "----------------------", "2x Nasi Goreng  Rp 50.000", "----------------------", "TOTAL: Rp 50.000",
                "======================" }));

        Transaction full = RefundSales::b0101();
        // The table name is set but empty, and its line is still printed as "Meja: ". Being unset
        // and being empty are different cases here.
        full.tableName = QString();
        full.customerName = QStringLiteral("Sari");
        full.serviceCharge = 2500;
        // Only the quantity changes, so the receipt shows 0.5x beside the unchanged line total of
        // 40,000.
        full.items[0].quantity = 0.5;
        const QString text = HistoryReceipt::text(full, "PB1");
        QVERIFY(text.contains("\nPelanggan: Sari\nMeja: \n"));
        QVERIFY(text.contains("\n0.5x Nasi Goreng  Rp 40.000\n7x Es Teh  Rp 35.000\n1x Kopi Susu  Rp 25.000\n---"));
        QVERIFY(!text.contains("Batal"));
        // The second argument names the tax line, here PB1. The total is printed from the sale and
        // not added up again: it stays at 110,000 although a service charge of 2,500 was put on
        // the copy.
        QVERIFY(text.contains("\nDiskon: -Rp 5.000\nPB1: Rp 15.000\nService: Rp 2.500\nTOTAL: Rp 110.000\n"));
    }

    void receiptLinks()
    {
        Transaction sale = RefundSales::a0007();
        // An unencoded "#" would end the query and start the fragment of the link, cutting off the
        // rest of the receipt.
        sale.orderNumber = QStringLiteral("A#001");
        sale.items.first().productName = QStringLiteral("Kue (isi) 'A'! * ~é");
        const QString mail = QString::fromLatin1(HistoryReceipt::mailLink(sale, "Pajak").toEncoded());
        QVERIFY2(mail.startsWith("mailto:?subject=Struk%20Transaksi%20A%23001&body=%3D%3D%3D%20STRUK%20TRANSAKSI%20%3D"
                                 "%3D%3D%0ANo%3A%20A%23001%0A"),
            qPrintable(mail));
        // Spaces must be %20 and line breaks %0A, and é is written as its two UTF-8 bytes.
        // Brackets, quotes, "!", "*" and "~" stay as they are.
        QVERIFY2(mail.contains("2x%20Kue%20(isi)%20'A'!%20*%20~%C3%A9%20%20Rp%2050.000%0A"), qPrintable(mail));
        DigitalReceipt::Settings settings;
        settings.chatShortHost = QStringLiteral("chat.contoh.id");
        const QUrl chat = HistoryReceipt::chatLink(settings, sale, "Pajak");
        QVERIFY(chat.toEncoded().startsWith("https://chat.contoh.id/?text=%3D%3D%3D%20STRUK"));
        // mid(5) drops "text=". Decoding the link has to give back the exact text of the receipt.
        QCOMPARE(chat.query(QUrl::FullyDecoded).mid(5), HistoryReceipt::text(sale, "Pajak"));
    }
};

QIV_TEST_CLASS(TestRefundProcessing)
#include "tst_refund_processing.moc"
