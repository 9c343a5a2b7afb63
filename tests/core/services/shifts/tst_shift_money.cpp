/*
 * Builds one till's shift in a test database and checks that the closing, the cash drawer, the
 * reprint and the shift detail arrive at the same money. Setup runs once: the rig opens, seedDay
 * stores sales, refunds and drawer entries, and readFigures asks each service for its numbers and
 * keeps them by label in m_figures. The data-driven test then only compares one label per row with
 * a figure worked out by hand. The order matters, since the services must read after the seeding,
 * and the clock is pinned before each step that depends on the time of day.
 */
#include "orders/refund_processing.h"
#include "providers/auth_provider.h"
#include "services/shifts/cash_drawer.h"
#include "services/shifts/shift_closing.h"
#include "services/shifts/shift_history.h"
#include "store/database/local_database.h"
#include "store/sales/refund_store.h"
#include "store/sales/transaction_dao.h"
#include "support/seed_sql.h"
#include "support/shift_closing_rig.h"
#include "support/shift_fixture.h"
#include "support/test_registry.h"
#include "utils/clock.h"
#include "utils/iso_time.h"

#include <QCoroTask>
#include <QHash>
#include <QTest>

namespace shift_money_test {

// Lets plain test code call a coroutine and get its value. The wrapping lambda captures out and
// task by reference, which holds because waitFor blocks until the coroutine has finished, while
// both are still on this stack frame. The optional means T needs no default constructor.
template <typename T> T await(QCoro::Task<T> task)
{
    std::optional<T> out;
    QCoro::waitFor([&]() -> QCoro::Task<> { out.emplace(co_await std::move(task)); }());
    return std::move(*out);
}

// The first argument is the lower-cased name, so a refund's "Kopi" line carries the same "kopi" as
// the sale's. The last is the line total: 2 Kopi at 10,000 give 20,000.
TransactionItem line(const QString &name, double quantity, double price)
{
    return TransactionItem(name.toLower(), name, quantity, price, quantity * price);
}

// Keeps what was handed over apart from what settled the bill. M1 hands over 50,000 for a 20,000
// bill, so amount is 50,000 and appliedAmount 20,000; the difference is change and must not count
// as sales.
Payment paid(const QString &method, double amount, double applied)
{
    Payment payment(method, amount);
    payment.appliedAmount = applied;
    return payment;
}

// Builds a sale of this till with a single payment, paid at the moment it was created. The total
// is passed in rather than summed from the items, because M2 lists 35,000 of goods but carries
// only the 20,000 paid so far.
Transaction sale(const QString &id, int hour, int minute, const QList<TransactionItem> &items, double total,
    const Payment &payment, const QString &status = QStringLiteral("completed"))
{
    Transaction sale(
        id, id, id, QStringLiteral("dine_in"), QStringLiteral("Budi"), items, total, 0, total, { payment });
    sale.deviceId = ShiftFixture::kDevice;
    sale.status = status;
    sale.createdAt = ShiftFixture::at(hour, minute);
    sale.paidAt = sale.createdAt;
    return sale;
}

// Returns the first match. A missing list and an unlisted product both give 0, so either shows up
// as a wrong figure in the comparison instead of stopping the reading of the others.
double qtyOf(const std::optional<QList<QVariantMap>> &products, const QString &name)
{
    for (const QVariantMap &product : products.value_or(QList<QVariantMap>())) {
        if (product.value(QStringLiteral("name")).toString() == name)
            return product.value(QStringLiteral("qty")).toDouble();
    }
    return 0;
}

// The closing keeps products in its own type with whole quantities, hence this overload;
// readFigures converts the result to double to fit m_figures.
qint64 qtyOf(const QList<ClosingFigures::Product> &products, const QString &name)
{
    for (const ClosingFigures::Product &product : products) {
        if (product.name == name)
            return product.qty;
    }
    return 0;
}

} // namespace shift_money_test

// One small shift of this till "DEV1" (opened 08:00 by Budi with 500,000)
// with the sales whose money the closing, the drawer page and the reprint
// of the closed shift must agree on:
//   M1 20,000 cash, tendered 50,000           M2 20,000 cash, first part of a 35,000 bill ("partial")
//   M3 15,000 QRIS, the bill's rest           M4 25,000 cash, Kopi 10,000 refunded (cash back 10,000)
//   M5 10,000 cash, refunded in full          M6 30,000 QRIS, Kopi 10,000 refunded (no cash back)
//   M7 voided 40,000 cash                     M8 held 12,000
//   cash in 50,000, out 20,000; another till's cash out 30,000, pulled from the cloud.
// The refunds run through the real refund processing, authorised by Sari.
class TestShiftMoney : public QObject
{
    Q_OBJECT

    ShiftClosingRig m_rig;
    // Filled once by readFigures and only read afterwards. The keys must match the "figure" column
    // of figures_data letter for letter.
    QHash<QString, double> m_figures;

    // Refunds the given lines of a sale that is already stored, with the clock pinned to the
    // wanted time first. Budi is the cashier at the till while Sari is passed in with the request,
    // so the two names differ on purpose: the reprint has to find these refunds for Budi's shift.
    void refund(const Transaction &sale, const QList<TransactionItem> &lines, double total, int hour, int minute)
    {
        Clock::setFixed(ShiftFixture::at(hour, minute));
        // The processing holds a pointer to this store, so the store is declared first and
        // outlives it. The await below blocks, so nothing still uses it when the function returns.
        RefundStore store(m_rig.database());
        RefundProcessing::Collaborators with;
        with.store = &store;
        // Does nothing, so a refund here asks for no upload.
        with.requestPush = [] {};
        with.deviceId = []() -> QCoro::Task<QString> { co_return ShiftFixture::kDevice; };
        with.cashierName = [] { return QStringLiteral("Budi"); };
        RefundProcessing refunds(std::move(with));
        const Result<RefundProcessing::Done> done = shift_money_test::await(
            refunds.run({ sale, QStringLiteral("salah pesan"), QStringLiteral("Sari"), lines, total }, nullptr));
        QVERIFY2(done.isOk(), qPrintable(done.errorMessage()));
    }

    // Stores the sales first, then refunds three of them, then adds the drawer entries made by
    // hand. The refunds come after all the inserts because they work on sales that are already in
    // the database.
    void seedDay()
    {
        using namespace shift_money_test;
        TransactionDao dao(m_rig.database());
        const Transaction m1 = sale(QStringLiteral("M1"), 8, 30, { line(QStringLiteral("Nasi"), 1, 20000) }, 20000,
            paid(QStringLiteral("cash"), 50000, 20000));
        // The goods come to 20,000 + 15,000 = 35,000, but the total is the 20,000 taken so far,
        // which is what "partial" stands for here.
        const Transaction m2 = sale(QStringLiteral("M2"), 9, 0,
            { line(QStringLiteral("Nasi"), 1, 20000), line(QStringLiteral("Teh"), 1, 15000) }, 20000,
            paid(QStringLiteral("cash"), 20000, 20000), QStringLiteral("partial"));
        // Carries the remaining 35,000 - 20,000 = 15,000 as one line that names the bill it
        // completes, paid by another method than the first part.
        const Transaction m3
            = sale(QStringLiteral("M3"), 9, 5, { line(QStringLiteral("Sisa Pembayaran - M2"), 1, 15000) }, 15000,
                paid(QStringLiteral("qris_1"), 15000, 15000));
        const Transaction m4 = sale(QStringLiteral("M4"), 9, 30,
            { line(QStringLiteral("Kopi"), 1, 10000), line(QStringLiteral("Nasi"), 1, 15000) }, 25000,
            paid(QStringLiteral("cash"), 25000, 25000));
        const Transaction m5 = sale(QStringLiteral("M5"), 9, 45, { line(QStringLiteral("Kopi"), 1, 10000) }, 10000,
            paid(QStringLiteral("cash"), 10000, 10000));
        // Two Kopi at 10,000 and one Teh at 10,000 make 30,000. Only one of the two Kopi is
        // refunded later, so sold and refunded quantities differ within one sale.
        const Transaction m6 = sale(QStringLiteral("M6"), 10, 0,
            { line(QStringLiteral("Kopi"), 2, 10000), line(QStringLiteral("Teh"), 1, 10000) }, 30000,
            paid(QStringLiteral("qris_1"), 30000, 30000));
        // Has a full cash payment although it is voided. If the status were ignored, cash sales
        // would come to 115,000 instead of 75,000.
        const Transaction m7 = sale(QStringLiteral("M7"), 10, 15, { line(QStringLiteral("Nasi"), 2, 20000) }, 40000,
            paid(QStringLiteral("cash"), 40000, 40000), QStringLiteral("voided"));
        Transaction m8 = sale(QStringLiteral("M8"), 10, 20, { line(QStringLiteral("Teh"), 1, 12000) }, 12000,
            paid(QStringLiteral("cash"), 0, 0), QStringLiteral("unpaid"));
        // The helper gives each sale a payment and a paid time. A held order has neither, so both
        // are taken away before the insert.
        m8.payments.clear();
        m8.paidAt.reset();
        for (const Transaction &each : { m1, m2, m3, m4, m5, m6, m7, m8 })
            QVERIFY(dao.insert(each).isOk());

        // Each refund is dated after its own sale: M4 sold 9:30 and refunded 9:40, M5 9:45 and
        // 9:50, M6 10:00 and 10:10.
        refund(m4, { line(QStringLiteral("Kopi"), 1, 10000) }, 10000, 9, 40);
        refund(m5, { line(QStringLiteral("Kopi"), 1, 10000) }, 10000, 9, 50);
        refund(m6, { line(QStringLiteral("Kopi"), 1, 10000) }, 10000, 10, 10);

        // Writes the row with plain SQL, which lets the device column be left null. The minute
        // counts within the hour from 10:00, so 25 means 10:25.
        const auto entry = [this](const char *id, const char *type, double amount, int minute, const QVariant &device,
                               const char *cashier) {
            SeedSql::exec(m_rig.database(),
                "INSERT INTO cash_register_entries (id, type, amount, notes, cashierName, createdAt, device_id) "
                "VALUES (?, ?, ?, 'catatan', ?, ?, ?)",
                { QString::fromLatin1(id), QString::fromLatin1(type), amount, QString::fromLatin1(cashier),
                    IsoTime::toLocalIso(ShiftFixture::at(10, minute)), device });
        };
        entry("K1", "in", 50000, 25, ShiftFixture::kDevice, "Budi");
        entry("K2", "out", 20000, 30, ShiftFixture::kDevice, "Budi");
        // A null device marks an entry that is not this till's. Counting it would raise cash out
        // from 40,000 to 70,000 and pull expected cash down to 555,000.
        entry("K3", "out", 30000, 35, QVariant(), "Dewi");
    }

    // Asks the closing, the drawer and the history in turn, all over the rig's one database, so a
    // difference between them comes from their own rules and not from their data.
    void readFigures()
    {
        // Noon lies after the last seeded event, the 10:35 entry, so the open shift already holds
        // the whole day's money.
        Clock::setFixed(ShiftFixture::at(12, 0));
        const Result<ClosingFigures> closing = shift_money_test::await(m_rig.closing().loadFigures());
        QVERIFY2(closing.isOk(), qPrintable(closing.errorMessage()));
        m_figures[QStringLiteral("closing cash sales")] = closing->sales.cash;
        m_figures[QStringLiteral("closing non-cash sales")] = closing->sales.nonCash();
        m_figures[QStringLiteral("closing refunds")] = closing->refundedTotal;
        m_figures[QStringLiteral("closing cash out")] = closing->cashOut;
        m_figures[QStringLiteral("closing expected cash")] = closing->expectedCash(ShiftFixture::kOpeningCash);
        m_figures[QStringLiteral("closing paid sales")] = closing->completedCount;
        m_figures[QStringLiteral("closing Kopi sold")] = double(shift_money_test::qtyOf(closing->productSales, "Kopi"));
        m_figures[QStringLiteral("closing Kopi refunded")]
            = double(shift_money_test::qtyOf(closing->refundedProducts, "Kopi"));

        // The drawer gets the rig's own stores and the same device id that the sales and refunds
        // carry.
        CashDrawer::Collaborators drawerWith;
        drawerWith.session = ShiftSession::over(m_rig.auth());
        drawerWith.sales = &m_rig.sales();
        drawerWith.cashEntries = &m_rig.cashEntries();
        drawerWith.deviceId = []() -> QCoro::Task<QString> { co_return ShiftFixture::kDevice; };
        CashDrawer drawer(std::move(drawerWith));
        // Read once and passed to both loads, so the sales split and the cash entries cover the
        // same period and can be combined in the estimate.
        const QString from = drawer.periodStart();
        const Result<DrawerFigures> summary = shift_money_test::await(drawer.loadSummary(from));
        const Result<QList<CashEntry>> entries = shift_money_test::await(drawer.loadEntries(from));
        QVERIFY2(summary.isOk(), qPrintable(summary.errorMessage()));
        QVERIFY2(entries.isOk(), qPrintable(entries.errorMessage()));
        const DrawerRules::CashMovements moved = DrawerRules::movements(*entries);
        m_figures[QStringLiteral("drawer cash sales")] = summary->split.cash;
        m_figures[QStringLiteral("drawer cash out")] = moved.out;
        m_figures[QStringLiteral("drawer estimate")]
            = DrawerRules::estimate(ShiftFixture::kOpeningCash, summary->split.cash, moved);

        ShiftHistory history({ ShiftSession::over(m_rig.auth()), &m_rig.shifts(), &m_rig.sales(), &m_rig.cashEntries(),
            &m_rig.printers() });
        // Describes the closed shift by hand. It runs from the fixture's start to 11:00, which
        // must stay later than the last seeded entry at 10:35 or the reprint would lose money that
        // the closing counts.
        ShiftRecord shift;
        shift.id = QStringLiteral("S1");
        shift.cashierName = QStringLiteral("Budi");
        shift.startTime = IsoTime::toLocalIso(ShiftFixture::shiftStart());
        shift.endTime = IsoTime::toLocalIso(ShiftFixture::at(11, 0));
        shift.startingCash = ShiftFixture::kOpeningCash;
        const Result<ClosingReportInput> copy = history.reprintInput(shift, {});
        QVERIFY2(copy.isOk(), qPrintable(copy.errorMessage()));
        m_figures[QStringLiteral("reprint cash out")] = copy->cashOut;
        m_figures[QStringLiteral("reprint refunds")] = copy->refundTotal;
        // Added up here from the copy's parts: 500,000 + 75,000 + 50,000 - 40,000 = 585,000. Cash
        // sales and cash in have no row of their own for the reprint, so this sum is what covers
        // them.
        m_figures[QStringLiteral("reprint expected cash")]
            = copy->openingCash + copy->cashSales + copy->cashIn - copy->cashOut;
        m_figures[QStringLiteral("reprint Kopi refunded")] = shift_money_test::qtyOf(copy->refundedProducts, "Kopi");
        m_figures[QStringLiteral("reprint Kopi sold")] = shift_money_test::qtyOf(copy->soldProducts, "Kopi");
        m_figures[QStringLiteral("detail refunds")] = history.breakdown(shift).refund;
        m_figures[QStringLiteral("detail cash")] = history.breakdown(shift).cash;
    }

private Q_SLOTS:
    // Seeding and reading happen here and not per row, so the rows share one set of numbers. Qt
    // Test skips the test functions when this step fails, so the rows never compare half-filled
    // figures.
    void initTestCase()
    {
        m_rig.open(QStringLiteral("budi"), false);
        seedDay();
        readFigures();
    }

    // The pinned clock is shared by the process, so it has to be released or later test classes
    // would still see noon of this shift.
    void cleanupTestCase()
    {
        m_rig.close();
        Clock::reset();
    }

    // The row name repeats the figure's key, so a failing row names the number that is off. A new
    // row also needs readFigures to store a value under that key.
    void figures_data()
    {
        QTest::addColumn<QString>("figure");
        QTest::addColumn<double>("expected");
        // Cash the closing counts: M1 20,000 (not the tender) + M2 20,000 + M4 25,000 + M5 10,000 (a refunded
        // sale keeps its payment; its cash leaves through the refund's "out").
        QTest::newRow("closing cash sales") << "closing cash sales" << 75000.0;
        QTest::newRow("closing non-cash sales") << "closing non-cash sales" << 45000.0; // M3 15,000 + M6 30,000
        // Every refund, full or partial, cash or not: M4 10,000 + M5 10,000 + M6 10,000.
        QTest::newRow("closing refunds") << "closing refunds" << 30000.0;
        // This till only: 20,000 + the refunds' cash 10,000 (M4) + 10,000 (M5); the other till's 30,000 not.
        QTest::newRow("closing cash out") << "closing cash out" << 40000.0;
        // 500,000 + 75,000 + 50,000 in - 40,000 out.
        QTest::newRow("closing expected cash") << "closing expected cash" << 585000.0;
        // The fully refunded M5, the voided M7 and the held M8 are left out.
        QTest::newRow("closing paid sales") << "closing paid sales" << 5.0; // M1, M2, M3, M4, M6
        // Refunds do not lower the sold quantity; they are counted apart in the next row. M5's
        // Kopi is included although M5 is no longer among the paid sales.
        QTest::newRow("closing Kopi sold") << "closing Kopi sold" << 4.0; // M4 1 + M5 1 + M6 2
        QTest::newRow("closing Kopi refunded") << "closing Kopi refunded" << 3.0; // M4, M5, M6 one each
        // The drawer counts the sales as the closing does, the fully refunded M5 too: its cash leaves
        // once, through its refund's "out".
        QTest::newRow("drawer cash sales") << "drawer cash sales" << 75000.0;
        QTest::newRow("drawer cash out") << "drawer cash out" << 40000.0;
        // 500,000 + 75,000 + 50,000 - 40,000: the closing's.
        QTest::newRow("drawer estimate") << "drawer estimate" << 585000.0;
        // The reprint finds the refunds' entries although Sari authorised them.
        QTest::newRow("reprint cash out") << "reprint cash out" << 40000.0;
        // Higher than the 20,000 the refunds took from the drawer, because M6's 10,000 went back
        // without cash.
        QTest::newRow("reprint refunds") << "reprint refunds" << 30000.0;
        QTest::newRow("reprint expected cash") << "reprint expected cash" << 585000.0;
        QTest::newRow("reprint Kopi sold") << "reprint Kopi sold" << 4.0;
        QTest::newRow("reprint Kopi refunded") << "reprint Kopi refunded" << 3.0;
        QTest::newRow("detail refunds") << "detail refunds" << 30000.0;
        // The payments before refunds, like the closing's cash sales; M4 and M5 are not reduced
        // here.
        QTest::newRow("detail cash") << "detail cash" << 75000.0;
    }

    // The key is checked first because value() gives 0 for a missing one, which would look like a
    // wrong sum rather than a misspelt or unread figure.
    void figures()
    {
        QFETCH(QString, figure);
        QFETCH(double, expected);
        QVERIFY2(m_figures.contains(figure), qPrintable(figure));
        QCOMPARE(m_figures.value(figure), expected);
    }
};

QIV_TEST_CLASS(TestShiftMoney)
#include "tst_shift_money.moc"
