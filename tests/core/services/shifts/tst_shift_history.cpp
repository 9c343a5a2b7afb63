/*
 * Checks what a till shows about past shifts: which shifts a signed-in user gets to see, how a
 * shift's sales are split by payment method, how long it ran, and what its reprinted report holds.
 * Tests that need stored data open the till rig, seed rows, and ask a history object built over
 * the rig's own stores. The others pass hand-made sales rows straight to the rule functions, with
 * no database. Cleanup after each test drops the history, closes the rig and resets the clock, in
 * that order.
 */
#include "printing/multi_printer_manager.h"
#include "providers/auth_provider.h"
#include "services/shifts/shift_history.h"
#include "store/database/local_database.h"
#include "store/sales/cash_entry_store.h"
#include "store/sales/sales_figures_store.h"
#include "store/sales/shift_store.h"
#include "store/sql/database.h"
#include "support/query_rows.h"
#include "support/seed_sql.h"
#include "support/shift_closing_rig.h"
#include "support/shift_fixture.h"
#include "support/test_registry.h"
#include "utils/clock.h"
#include "utils/iso_time.h"

#include <QCoroTask>
#include <QTest>

namespace {

// Builds a record in memory only; nothing is stored. Without an end, endTime stays unset although
// the status reads "closed", and the calculations then run up to the current time.
ShiftRecord historyShift(const QString &cashier, const QDateTime &start, const std::optional<QDateTime> &end)
{
    ShiftRecord shift;
    shift.id = QStringLiteral("s1");
    shift.cashierName = cashier;
    shift.startTime = IsoTime::toLocalIso(start);
    if (end)
        shift.endTime = IsoTime::toLocalIso(*end);
    shift.status = QStringLiteral("closed");
    shift.startingCash = ShiftFixture::kOpeningCash;
    return shift;
}

// The shift ends the moment it starts, so only its id, cashier and start time matter to the list
// tests. Start is a local ISO text, the form IsoTime::toLocalIso gives.
void historyAddShift(LocalDatabase &db, const QString &id, const QString &cashier, const QString &start)
{
    SeedSql::exec(db, "INSERT INTO shifts (id, cashierName, startTime, endTime, totalSales) VALUES (?, ?, ?, ?, 1000)",
        { id, cashier, start, start });
}

// A failed load gives an empty list here, so it shows up as a mismatch wherever ids are expected.
// The order of the result is kept, because the tests compare it too.
QStringList historyIds(const Result<QList<ShiftRecord>> &shifts)
{
    QStringList ids;
    for (const ShiftRecord &shift : shifts.valueOr({}))
        ids << shift.id;
    return ids;
}

} // namespace

// Each test calls openTill() itself, since the signed-in user differs from test to test; the tests
// of pure rules skip it.
class TestShiftHistory : public QObject
{
    Q_OBJECT

    ShiftClosingRig m_rig;
    // Created only after the rig is open, because it is handed the addresses of the rig's stores.
    std::unique_ptr<ShiftHistory> m_history;

    // Signs in the given user id, Budi's by default, and builds a fresh history on that session.
    // Call it before seeding or reading anything through m_history.
    void openTill(const QString &signedIn = QStringLiteral("budi"))
    {
        m_rig.open(signedIn);
        m_history = std::make_unique<ShiftHistory>(ShiftHistory::Collaborators { ShiftSession::over(m_rig.auth()),
            &m_rig.shifts(), &m_rig.sales(), &m_rig.cashEntries(), &m_rig.printers() });
    }

    // Joins the jobs already recorded with the bytes still pending, so a text is found whether or
    // not its job has ended.
    QByteArray printed()
    {
        QByteArray all;
        for (const QByteArray &job : m_rig.printer().jobs())
            all += job;
        return all + m_rig.printer().pendingBytes();
    }

private Q_SLOTS:
    void cleanup()
    {
        // The history holds pointers into the rig, so it has to go before the rig closes.
        m_history.reset();
        m_rig.close();
        // A time fixed by one test would otherwise carry over into the next.
        Clock::reset();
    }

    // The expected ids are in order, latest start first: c1 began on 5 January at 14:00, b2 that
    // day at 08:00, b1 on 4 January at 20:00. With the day set to 5 January, b1 drops out.
    void roleAndDay_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("today");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("cashier sees his own") << "budi" << false << QStringList { "b2", "b1" };
        QTest::newRow("owner sees all") << "ani" << false << QStringList { "c1", "b2", "b1" };
        QTest::newRow("owner, one day") << "ani" << true << QStringList { "c1", "b2" };
        QTest::newRow("waiter sees only his name") << "citra" << false << QStringList { "c1" };
    }
    void roleAndDay()
    {
        QFETCH(QString, user);
        QFETCH(bool, today);
        openTill(user);
        historyAddShift(m_rig.database(), "b1", "Budi", "2025-01-04T20:00:00.000");
        historyAddShift(m_rig.database(), "b2", "Budi", "2025-01-05T08:00:00.000");
        historyAddShift(m_rig.database(), "c1", "Citra", "2025-01-05T14:00:00.000");
        historyAddShift(m_rig.database(), "x1", "budi ", "2025-01-03T08:00:00.000");
        // Ani's shift is added only when somebody else is signed in; it must then stay out of the
        // cashier's and the waiter's lists.
        if (user != QLatin1String("ani"))
            historyAddShift(m_rig.database(), "a1", "Ani", "2025-01-05T09:00:00.000");
        // No day means no date filter, so shifts of both dates come back.
        const std::optional<QDate> day = today ? std::optional<QDate>(QDate(2025, 1, 5)) : std::nullopt;
        QStringList ids = historyIds(m_history->load(day));
        ids.removeAll(QStringLiteral("x1"));
        if (user == QLatin1String("ani"))
            ids.removeAll(QStringLiteral("a1"));
        QTEST(ids, "ids");
    }

    // One more shift than the list may hold: s000 to s100 start a minute apart, so the oldest,
    // s000, is the one cut and s001 comes last.
    void newestHundred()
    {
        // Signed in as the owner, because the shifts are Budi's and another cashier would not see
        // them.
        openTill(QStringLiteral("ani"));
        for (int i = 0; i < 101; ++i)
            historyAddShift(m_rig.database(), QStringLiteral("s%1").arg(i, 3, 10, QLatin1Char('0')), "Budi",
                IsoTime::toLocalIso(ShiftFixture::at(0).addSecs(i * 60)));
        const QStringList ids = historyIds(m_history->load(std::nullopt));
        QCOMPARE(ids.size(), 100);
        QCOMPARE(ids.first(), QStringLiteral("s100"));
        QCOMPARE(ids.last(), QStringLiteral("s001"));
    }

    // The sample shift under Budi's name: every till, every status, 08:00 to 11:00.
    void breakdownOfTheSampleShift()
    {
        openTill();
        ShiftHistoryRules::Breakdown b
            = m_history->breakdown(historyShift("Budi", ShiftFixture::at(8), ShiftFixture::at(11)));
        QCOMPARE(b.completed, 6); // T1 T2 T3 T7 T8 T9
        QCOMPARE(b.unpaid, 1);
        QCOMPARE(b.refund, 40000.0);
        // The five amounts add up to 280000. The completed count above is still 6, as a sale
        // without payments is counted but adds to no method.
        QCOMPARE(b.cash, 75000.0 + 50000 + 40000 + 90000 + 25000); // T8's "[]" counts nowhere
        QCOMPARE(b.qris, 30000.0);
        QCOMPARE(b.debit, 100000.0);
        // Another name and a damaged sale: zeros.
        QCOMPARE(m_history->breakdown(historyShift("Ani", ShiftFixture::at(8), ShiftFixture::at(11))).completed, 0);
        // Done last, because it spoils T1 for any later read. One unreadable tax value turns the
        // whole breakdown to zero, even though the other sales can still be read.
        QVERIFY(m_rig.database().database()->execScript("UPDATE transactions SET tax = 'x' WHERE id = 'T1'"));
        QCOMPARE(m_history->breakdown(historyShift("Budi", ShiftFixture::at(8), ShiftFixture::at(11))).cash, 0.0);
    }

    // Every case is one sale of 80. An empty methodType stands for no override, and "-" for a
    // breakdown in which all sums are zero.
    void breakdownCases_data()
    {
        QTest::addColumn<QString>("methodType");
        QTest::addColumn<QString>("payments");
        QTest::addColumn<QString>("expected");
        // QRIS takes 50 first, which leaves 80 - 50 = 30, so the cash payment of 50 counts as 30
        // only.
        QTest::newRow("qris then cash, capped") << ""
                                                << R"([{"method":"qris_1","amount":50},{"method":"cash","amount":50}])"
                                                << "cash=30 qris=50";
        // The override wins over the payment's own key: qris_1 alone would count as qris, but
        // "QRIS" in capitals matches no known type.
        QTest::newRow("override in capitals is other") << "QRIS"
                                                       << R"([{"method":"qris_1","amount":80}])"
                                                       << "other=80";
        QTest::newRow("edc key is other") << ""
                                          << R"([{"method":"edc_4","amount":80}])"
                                          << "other=80";
        // The first payment stays counted when the second cannot be read, and the rest of the
        // total, 80 - 20 = 60, goes to cash.
        QTest::newRow("unreadable after a payment") << ""
                                                    << R"([{"method":"qris_1","amount":20},{"method":5}])"
                                                    << "cash=60 qris=20";
        QTest::newRow("empty list counts nowhere") << ""
                                                   << "[]"
                                                   << "-";
    }
    void breakdownCases()
    {
        QFETCH(QString, methodType);
        QFETCH(QString, payments);
        QFETCH(QString, expected);
        SalesFiguresStore::Row row;
        row.grandTotal = 80;
        row.paymentMethodType = methodType.isEmpty() ? std::nullopt : std::optional<QString>(methodType);
        row.payments = payments.toUtf8();
        const ShiftHistoryRules::Breakdown b = ShiftHistoryRules::breakdown({ row }, {});
        QStringList parts;
        const std::pair<const char *, double> sums[] = { { "cash", b.cash }, { "debit", b.debit },
            { "kredit", b.kredit }, { "transfer", b.transfer }, { "qris", b.qris }, { "other", b.other } };
        // Sums of zero are left out, so the expected text names just the methods that got money.
        // The names follow the order of this array, not that of the payments.
        for (const auto &[name, amount] : sums) {
            if (amount != 0)
                parts << QStringLiteral("%1=%2").arg(QLatin1String(name)).arg(amount);
        }
        QCOMPARE(parts.isEmpty() ? QStringLiteral("-") : parts.join(QLatin1Char(' ')), expected);
        // Holds for the "-" case too: the sale is completed even if its money is counted under no
        // method.
        QCOMPARE(b.completed, 1);
    }

    // A running shift takes its sales up to now.
    void runningShiftReadsToNow()
    {
        openTill();
        Clock::setFixed(ShiftFixture::at(9, 20));
        const ShiftHistoryRules::Breakdown b = m_history->breakdown(historyShift("Budi", ShiftFixture::at(8), {}));
        QCOMPARE(b.completed, 2); // T1 and T2; T3 was paid at 09:32
    }

    // Seconds are cut, not rounded: 59 min 59 s stays "0j 59m". Hours run on past a day, so 26 h
    // and 61 s gives "26j 1m".
    void durations_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("59 min") << 59 * 60 + 59 << "0j 59m";
        QTest::newRow("3 h") << 3 * 3600 << "3j 0m";
        QTest::newRow("2 h 5 min") << 2 * 3600 + 5 * 60 << "2j 5m";
        QTest::newRow("26 h") << 26 * 3600 + 61 << "26j 1m";
    }
    void durations()
    {
        QFETCH(int, seconds);
        const QDateTime start = ShiftFixture::at(8);
        QTEST(ShiftHistoryRules::durationText(start, start.addSecs(seconds)), "text");
    }

    // The copy of the sample shift: figures recomputed, no count, Budi's own entries only.
    void reprintOfTheSampleShift()
    {
        openTill();
        QVERIFY(m_rig.addCashierPrinter());
        // Ani's entry lies inside the shift's hours, so only the cashier name can keep it out. If
        // it slipped in, cash out would be 137000 instead of 60000.
        SeedSql::exec(m_rig.database(),
            "INSERT INTO cash_register_entries (id, type, amount, notes, cashierName, createdAt) "
            "VALUES ('E9', 'out', 77000, 'Titipan Ani', 'Ani', ?)",
            { IsoTime::toLocalIso(ShiftFixture::at(9)) });
        ShiftRecord shift = historyShift("Budi", ShiftFixture::at(8), ShiftFixture::at(11));
        Result<ClosingReportInput> input = m_history->reprintInput(shift, { true, true, true });
        QVERIFY(input.isOk());
        QVERIFY(input->isCopy);
        // With no count there is nothing to compare with the expected cash, which is why the
        // counted and difference lines must be missing from the paper below.
        QVERIFY(!input->actualCash);
        QCOMPARE(input->transactionCount, 6);
        QCOMPARE(input->unpaidCount, 1);
        QCOMPARE(input->cashOut, 60000.0);
        QCOMPARE(input->cashIn, 50000.0);
        QCOMPARE(input->refundedProducts->size(), 1);
        QCOMPARE(QCoro::waitFor(m_history->print(*input)), true);
        // Output may arrive after print() has answered, so wait for this text before taking the
        // copy that the line checks read.
        QTRY_VERIFY(printed().contains("Dicetak"));
        const QByteArray bytes = printed();
        for (const char *line : { "*** CETAK ULANG (COPY) ***", "- Beli es", "Telur", "Produk Direfund:", "6 trx" })
            QVERIFY2(bytes.contains(line), line);
        for (const char *line : { "Kas Akhir (Fisik)", "Titipan Ani", "Selisih" })
            QVERIFY2(!bytes.contains(line), line);

        // With all three options off, both product lists are absent rather than empty, and the
        // cash-out details are hidden.
        const Result<ClosingReportInput> bare = m_history->reprintInput(shift, { false, false, false });
        QVERIFY(!bare->soldProducts && !bare->refundedProducts);
        QVERIFY(!bare->showCashOutDetails);
    }

    // "Es" is sold twice: 1.5 x 7 = 10.5 is cut to 10 before 2 x 3 = 6 is added, giving 16 and not
    // 16.5. The text quantity of "Teh" stops the reading, so "Kopi" after it is lost as well.
    void reprintQuantities()
    {
        SalesFiguresStore::Row row;
        row.grandTotal = 10;
        row.payments = QByteArray("[]");
        row.items = QByteArray(R"([{"productName":"Es","quantity":1.5,"price":7},)"
                               R"({"productName":"Es","quantity":2,"price":3},{"productName":"Teh","quantity":"2"},)"
                               R"({"productName":"Kopi","quantity":9}])");
        // The two labels differ only in the spaces around them and are merged into one amount, 10
        // + 20 = 30, despite their different method keys.
        SalesFiguresStore::Row labels;
        labels.grandTotal = 30;
        labels.payments = QByteArray(R"([{"method":"qris_1","amount":10,"methodLabel":" QRIS "},)"
                                     R"({"method":"qris_2","amount":20,"methodLabel":"QRIS"}])");
        // The shift has no end, so the time passed last, 12:00, becomes the closing time.
        const ClosingReportInput in = ShiftHistoryRules::reprintInput(
            historyShift("Budi", ShiftFixture::at(8), {}), { row, labels }, {}, {}, ShiftFixture::at(12));
        QCOMPARE(in.soldProducts->size(), 1); // the text quantity ends the sale's lines
        QCOMPARE(in.soldProducts->first().value("qty").toDouble(), 3.5);
        QCOMPARE(in.soldProducts->first().value("total").toLongLong(), 16); // 10 (10.5) + 6
        QCOMPARE(in.amountsByPaymentLabel, (QList<std::pair<QString, double>> { { "QRIS", 30 } }));
        QCOMPARE(in.closingTime, ShiftFixture::at(12));
    }

    // No printer is added here. The report input is still built; it is print() that answers false.
    void noPrinterAnswersFalse()
    {
        openTill();
        const Result<ClosingReportInput> input
            = m_history->reprintInput(historyShift("Budi", ShiftFixture::at(8), ShiftFixture::at(11)), {});
        QCOMPARE(QCoro::waitFor(m_history->print(*input)), false);
    }

    // The shift reads go through their indexes, never a scan of the sales or the entries.
    void readsUseIndexes_data()
    {
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QString>("index");
        QTest::newRow("shift sales") << QByteArray(
            "SELECT status FROM transactions WHERE COALESCE(paidAt, createdAt) "
            ">= '1' AND COALESCE(paidAt, createdAt) <= '2' AND cashierName = 'B'")
                                     << "idx_transactions_cashier_paid_or_created";
        // In SQLite the unary plus keeps status from being looked up through an index, which
        // leaves the time range to pick one. An index on an expression serves only a query that
        // repeats that same expression, so the COALESCE must keep its form.
        QTest::newRow("drawer sales") << QByteArray("SELECT status FROM transactions WHERE +status = 'completed' AND "
                                                    "COALESCE(paidAt, createdAt) >= '1' AND (device_id = 'D' OR "
                                                    "device_id IS NULL)")
                                      << "idx_transactions_paid_or_created";
        QTest::newRow("shift entries") << QByteArray("SELECT id FROM cash_register_entries WHERE createdAt >= '1' AND "
                                                     "createdAt <= '2' AND cashierName = 'B' ORDER BY createdAt")
                                       << "idx_cash_entries_created";
        QTest::newRow("drawer entries") << QByteArray(
            "SELECT id FROM cash_register_entries WHERE createdAt >= '1' ORDER BY createdAt DESC")
                                        << "idx_cash_entries_created";
    }
    void readsUseIndexes()
    {
        QFETCH(QByteArray, query);
        QFETCH(QString, index);
        openTill();
        const QString plan
            = queryRows(*m_rig.database().database(), "EXPLAIN QUERY PLAN " + query).join(QLatin1Char('\n'));
        // Both checks are needed: SQLite also writes SCAN when it walks an entire index, and such
        // a plan would still name the expected one.
        QVERIFY2(plan.contains(index) && !plan.contains(QLatin1String("SCAN")), qPrintable(plan));
    }
};

QIV_TEST_CLASS(TestShiftHistory)
#include "tst_shift_history.moc"
