/*
 * Checks how a closing's figures are computed from stored sales and cash entries. Full runs seed a
 * scratch database, select rows with SalesFiguresStore and CashEntryStore from the shift's start
 * for one device, and pass them to ClosingFiguresRules::compute. Single cases skip the database
 * and hand compute rows made by figuresRow. Product lists are flattened into one text by
 * figuresProducts, so names, quantities, totals and their order are compared at once. The
 * selection of rows, damaged text, rounding and the start of the period have their own tests.
 */
#include "services/shifts/closing_figures.h"
#include "services/shifts/closing_screen_rules.h"
#include "store/database/local_database.h"
#include "support/scratch_store.h"
#include "support/seed_sql.h"
#include "support/shift_fixture.h"
#include "support/test_registry.h"
#include "utils/currency_formatter.h"
#include "utils/iso_time.h"

#include <QTest>

namespace {

// Writes each product as "name xquantity = total" followed by its extras, for example "Nasi Goreng
// x4 = 145000 +Telur x4", and joins the products with " | ". An empty list gives an empty text.
QString figuresProducts(const QList<ClosingFigures::Product> &products)
{
    QStringList out;
    for (const ClosingFigures::Product &p : products) {
        QString line = QStringLiteral("%1 x%2 = %3").arg(p.name).arg(p.qty).arg(p.total);
        for (const auto &[name, qty] : p.extras)
            line += QStringLiteral(" +%1 x%2").arg(name).arg(qty);
        out << line;
    }
    return out.join(QStringLiteral(" | "));
}

// Builds a sale without a database. An empty status leaves the field unset, as a NULL column
// would, which is a different case from an empty text. Payments and items stay raw JSON bytes, so
// compute has to parse them.
SalesFiguresStore::Row figuresRow(const QString &status, double total, const QString &payments, const QString &items)
{
    SalesFiguresStore::Row row;
    if (!status.isEmpty())
        row.status = status;
    row.grandTotal = total;
    row.payments = payments.toUtf8();
    row.items = items.toUtf8();
    return row;
}

} // namespace

class TestClosingFigures : public QObject
{
    Q_OBJECT

    ScratchStore m_store;

private Q_SLOTS:
    // QTest calls init and cleanup around every test and every table row, so none sees rows
    // another one stored.
    void init() { m_store.open(QStringLiteral("figures")); }
    void cleanup() { m_store.close(); }

    // The sample shift through the store's selection: every figure of the screen, report and shift row.
    void sampleShift()
    {
        ShiftFixture::seed(*m_store.db());
        SalesFiguresStore sales(*m_store.db());
        CashEntryStore entries(*m_store.db());
        const QString from = IsoTime::toLocalIso(ShiftFixture::shiftStart());
        const auto rows = sales.closingRows(from, ShiftFixture::kDevice);
        const auto cash = entries.since(from, ShiftFixture::kDevice);
        // Both results are checked before they are dereferenced in the call below.
        QVERIFY(rows.isOk() && cash.isOk());
        const ClosingFigures f = ClosingFiguresRules::compute(*rows, *cash);

        // Counts more than the 5 completed and 1 unpaid sales: the other 2 fall under neither
        // heading.
        QCOMPARE(f.totalTransactions, 8);
        QCOMPARE(f.completedCount, 5);
        QCOMPARE(f.unpaidCount, 1);
        QCOMPARE(f.sales.cash, 200000.0);
        // QRIS 30,000 plus debit 100,000.
        QCOMPARE(f.sales.nonCash(), 130000.0);
        QCOMPARE(f.sales.qris, 30000.0);
        QCOMPARE(f.sales.debit, 100000.0);
        // Lists just the payments that carry a label of their own; the 100,000 by debit does not
        // appear here.
        QCOMPARE(f.sales.byLabel, (QList<std::pair<QString, double>> { { "QRIS BCA", 30000.0 } }));
        QCOMPARE(f.refundedTotal, 40000.0);
        QCOMPARE(f.cashIn, 50000.0);
        QCOMPARE(f.cashOut, 60000.0);
        QCOMPARE(f.cashOutEntries.size(), 2);
        QCOMPARE(f.cashOutEntries.at(0).notes, QStringLiteral("Beli es"));
        // Opening cash 500,000 + cash sales 200,000 + cash in 50,000 - cash out 60,000 = 690,000.
        QCOMPARE(f.expectedCash(ShiftFixture::kOpeningCash), 690000.0);
        // The same sum without the opening cash: 200,000 + 50,000 - 60,000.
        QCOMPARE(f.netDrawerCash(), 190000.0);
        QCOMPARE(f.totalSales(), 330000.0);
        // No count entered gives a difference of 0, not a shortage of the full 690,000.
        QCOMPARE(f.cashDifference(ShiftFixture::kOpeningCash, std::nullopt), 0.0);
        // The difference is counted minus expected, so 685,000 against 690,000 is negative.
        QCOMPARE(f.cashDifference(ShiftFixture::kOpeningCash, 685000.0), -5000.0);
        // Options given as a list and as JSON text both count; the refunded sale's units were sold too, and
        // what its refund gave back is listed from the refund.
        QCOMPARE(figuresProducts(f.productSales),
            QStringLiteral("Nasi Goreng x4 = 145000 +Telur x4 | Es Teh x3 = 20000 | Kopi x3 = 65000 | "
                           "Steak x1 = 100000"));
        QCOMPARE(figuresProducts(f.refundedProducts), QStringLiteral("Kopi x2 = 40000"));
        // The products above add up to 4 + 3 + 3 + 1 = 11 units; the 2 refunded coffees are taken
        // off here, though not from the product list.
        QCOMPARE(f.itemsSold, qint64(9));
    }

    // One sale at a time: statuses, caps and the product truncation.
    // A refund of an older release left 5,714.2857 in its cash entry: the
    // drawer is expected to hold the whole rupiah shown, and a count of that
    // amount is even.
    void aCountOfTheShownEstimateIsEven_data()
    {
        QTest::addColumn<double>("cashOut");
        QTest::addColumn<double>("expected");
        // 200,000 - 5,714.2857 = 194,285.7143, which rounds up to 194,286.
        QTest::newRow("a fraction below a half") << 5714.2857 << 194286.0;
        // 200,000 - 5,714.7 = 194,285.3, which rounds down to 194,285.
        QTest::newRow("a fraction above a half") << 5714.7 << 194285.0;
        // 200,000 - 5,714.5 = 194,285.5, exactly half, and the expected cash goes up.
        QTest::newRow("a half rounds up") << 5714.5 << 194286.0;
        QTest::newRow("whole") << 5714.0 << 194286.0;
    }
    void aCountOfTheShownEstimateIsEven()
    {
        QFETCH(double, cashOut);
        QFETCH(double, expected);
        // The figures are set by hand, as just cash sales, cash out and opening cash enter the
        // sum.
        ClosingFigures f;
        f.sales.cash = 100000;
        f.cashOut = cashOut;
        const double opening = 100000;
        QCOMPARE(f.expectedCash(opening), expected);
        // Formatting the unrounded amount must show the same rupiah as the rounded one, or a user
        // would be asked to count a figure other than the one displayed.
        QCOMPARE(
            CurrencyFormatter::format(f.expectedCash(opening)), CurrencyFormatter::format(opening + 100000 - cashOut));
        // Counting exactly the rounded amount must leave no remainder. Were the fraction kept,
        // 194,286 against 194,285.7143 would show up as a difference.
        QCOMPARE(f.cashDifference(opening, expected), 0.0);
        QCOMPARE(ClosingScreenRules::differenceLabel(f.cashDifference(opening, expected)), QStringLiteral("Selisih"));
        QCOMPARE(ClosingScreenRules::differenceText(f.cashDifference(opening, expected + 1000)),
            QStringLiteral("+Rp 1.000"));
    }

    void singleSale_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("payments");
        QTest::addColumn<QString>("items");
        // Everything is packed into one text. "1/0/0 30000/50000 -" means one completed, none
        // unpaid, 0 refunded, 30,000 cash, 50,000 non-cash and no products.
        QTest::addColumn<QString>("expected"); // completed/unpaid/refunded cash/non-cash products

        const QString oneCoffee = R"([{"productName":"Kopi","quantity":1,"price":20000}])";
        // Payments are taken in list order up to the sale's total: QRIS takes 50,000 of the
        // 80,000, so just 30,000 of the 50,000 in cash counts.
        QTest::newRow("second payment capped")
            << "completed"
            << R"([{"method":"qris_1","amount":50000},{"method":"cash","amount":50000}])"
            << "[]"
            << "1/0/0 30000/50000 -";
        // With no payments listed, the whole total of 80,000 counts as cash. The coffee's 20,000
        // comes from the item line alone and need not match the total.
        QTest::newRow("status in capitals") << "COMPLETED"
                                            << "[]" << oneCoffee << "1/0/0 80000/0 Kopi x1 = 20000";
        // A refunded sale still sold its units and took its money; what went back comes from its refund's entry.
        QTest::newRow("refunded in capitals") << "Refunded"
                                              << "[]" << oneCoffee << "0/0/0 80000/0 Kopi x1 = 20000";
        // The empty text becomes an unset status in figuresRow.
        QTest::newRow("no status counts as completed") << ""
                                                       << "[]"
                                                       << "[]"
                                                       << "1/0/0 80000/0 -";
        // A held sale counts as unpaid and adds neither money nor products.
        QTest::newRow("held") << "hold"
                              << "[]" << oneCoffee << "0/1/0 0/0 -";
        // A voided sale leaves every figure at zero except the transaction count, which singleSale
        // checks separately.
        QTest::newRow("voided") << "voided"
                                << "[]" << oneCoffee << "0/0/0 0/0 -";
        // Both factors are cut before multiplying: 1 x 12,500 = 12,500. Multiplying first would
        // give 18,751.
        QTest::newRow("quantity and price truncated") << "completed"
                                                      << "[]"
                                                      << R"([{"productName":"Roti","quantity":1.5,"price":12500.75}])"
                                                      << "1/0/0 80000/0 Roti x1 = 12500";
        // A corrupt stored line is held to the int range, as the catalogue holds stock.
        QTest::newRow("huge quantity") << "completed"
                                       << "[]"
                                       << R"([{"productName":"Roti","quantity":1e308,"price":2}])"
                                       << "1/0/0 80000/0 Roti x2147483647 = 4294967294";
        // The lower limit of int applies too, and the total is kept in 64 bits: -2147483648 x 1000
        // does not fit in 32.
        QTest::newRow("huge negative quantity") << "completed"
                                                << "[]"
                                                << R"([{"productName":"Roti","quantity":-1e308,"price":1000}])"
                                                << "1/0/0 80000/0 Roti x-2147483648 = -2147483648000";
        const QString hugeLine = QStringLiteral(R"({"productName":"Roti","quantity":1e308,"price":1e308})");
        // The int limit applies per line, not to the merged product: 3 x 2147483647 = 6442450941.
        // The total stops at 9223372036854775807, the largest 64-bit value, instead of wrapping
        // round.
        QTest::newRow("huge lines stop at the end of the range")
            << "completed"
            << "[]" << QStringLiteral("[%1,%1,%1]").arg(hugeLine)
            << "1/0/0 80000/0 Roti x6442450941 = 9223372036854775807";
        // Lines merge by name, whichever of the two key spellings gives it: 2 x 20,000 + 1 x
        // 18,000 = 58,000.
        QTest::newRow("one name at two prices merges")
            << "completed"
            << "[]"
            << R"([{"productName":"Kopi","quantity":2,"price":20000},{"product_name":"Kopi","quantity":1,"price":18000}])"
            << "1/0/0 80000/0 Kopi x3 = 58000";
        // A missing name reads "Unknown" and a missing quantity counts as 1.
        QTest::newRow("missing name and quantity") << "completed"
                                                   << "[]"
                                                   << R"([{"price":5000}])"
                                                   << "1/0/0 80000/0 Unknown x1 = 5000";
        // The sale and its money still count when its items cannot be parsed.
        QTest::newRow("unreadable items count no products") << "completed"
                                                            << "[]"
                                                            << "{broken"
                                                            << "1/0/0 80000/0 -";
    }
    void singleSale()
    {
        QFETCH(QString, status);
        QFETCH(QString, payments);
        QFETCH(QString, items);
        QFETCH(QString, expected);
        // The total is 80,000 in every row and no cash entries are passed, so the refunded figure
        // must stay 0 even for a refunded sale.
        const ClosingFigures f = ClosingFiguresRules::compute({ figuresRow(status, 80000, payments, items) }, {});
        QCOMPARE(f.totalTransactions, 1);
        // Refunded products would be put in place of the sold ones with a prefix, so any that
        // appeared here would break the comparison.
        QString products = f.productSales.isEmpty() ? QString() : figuresProducts(f.productSales);
        if (!f.refundedProducts.isEmpty())
            products = QStringLiteral("refunded: ") + figuresProducts(f.refundedProducts);
        // QString::arg writes a double with six significant digits by default. Amounts from a
        // million upwards would turn into exponent form, so the table's money has to stay below
        // that.
        const QString got = QStringLiteral("%1/%2/%3 %4/%5 %6")
                                .arg(f.completedCount)
                                .arg(f.unpaidCount)
                                .arg(f.refundedTotal)
                                .arg(f.sales.cash)
                                .arg(f.sales.nonCash())
                                .arg(products.isEmpty() ? QStringLiteral("-") : products);
        QCOMPARE(got, expected);
    }

    // A bill paid in parts is one sale: the row paying its rest adds money, never a sale; a rest still
    // held is owed ("Belum Bayar") but is no other bill in the transaction count.
    void billPaidInParts()
    {
        const QString goods = R"([{"productName":"Nasi","quantity":1,"price":35000}])";
        const QString rest = R"([{"productId":"split-sisa-p1","productName":"Sisa Pembayaran","quantity":1}])";
        // Just the 20,000 paid counts from this row, not its total of 35,000.
        SalesFiguresStore::Row part = figuresRow("partial", 35000, R"([{"method":"cash","amount":20000}])", goods);
        SalesFiguresStore::Row paidRest = figuresRow("completed", 15000, R"([{"method":"qris","amount":15000}])", rest);
        // Unpaid with no payments, so its 5,000 adds to unpaidCount and to no money figure.
        SalesFiguresStore::Row heldRest = figuresRow("unpaid", 5000, "[]", rest);
        const ClosingFigures f = ClosingFiguresRules::compute({ part, paidRest, heldRest }, {});
        QCOMPARE(f.totalTransactions, 1);
        QCOMPARE(f.completedCount, 1);
        QCOMPARE(f.unpaidCount, 1);
        // 20,000 from the first part plus 15,000 from the paid rest gives the price of the goods.
        QCOMPARE(f.totalSales(), 35000.0);
        // The "Sisa Pembayaran" line of the rest rows is not goods and must not be listed as a
        // product.
        QCOMPARE(figuresProducts(f.productSales), QStringLiteral("Nasi x1 = 35000"));
    }

    // The selection: paid time decides, a held order from before the shift is not there at all, other tills are out.
    void selection()
    {
        ShiftFixture::seed(*m_store.db());
        // Created at 07:00, an hour before the shift starts, and never paid, so no later paid time
        // can bring it into the period.
        SeedSql::exec(*m_store.db(),
            "INSERT INTO transactions (id, orderId, status, grandTotal, createdAt, device_id) "
            "VALUES ('old-held', 'o', 'unpaid', 5000, ?, 'DEV1')",
            { IsoTime::toLocalIso(ShiftFixture::at(7, 0)) });
        SalesFiguresStore sales(*m_store.db());
        const auto rows = sales.closingRows(IsoTime::toLocalIso(ShiftFixture::shiftStart()), ShiftFixture::kDevice);
        QVERIFY(rows.isOk());
        QCOMPARE(rows->size(), 8);
        // Takes neither a period nor a device, so it counts beyond the 8 rows selected above. The
        // fallback of -1 keeps a failed query from passing for a count, above all for the 0
        // expected below.
        QCOMPARE(sales.pendingUploadCount().valueOr(-1), 10);
        ShiftFixture::markAllUploaded(*m_store.db());
        QCOMPARE(sales.pendingUploadCount().valueOr(-1), 0);
    }

    // A stored list that is not valid UTF-8 counts as its text always did: the damaged byte reads as U+FFFD,
    // the sale keeps its split and its product.
    void damagedText()
    {
        // The byte \xe9 on its own is not valid UTF-8. Binding byte arrays and casting them to
        // TEXT stores the bytes unchanged, whereas binding a QString would have encoded them
        // properly and lost the damage.
        SeedSql::exec(*m_store.db(),
            "INSERT INTO transactions (id, orderId, status, grandTotal, payments, items, createdAt, paidAt, device_id) "
            "VALUES ('d1', 'o', 'completed', 200, CAST(? AS TEXT), CAST(? AS TEXT), ?, ?, 'DEV1')",
            { QByteArray("[{\"method\":\"qris_1\",\"amount\":200,\"methodLabel\":\"QRIS \xe9\"}]"),
                QByteArray("[{\"productName\":\"Caf\xe9\",\"quantity\":2,\"price\":100}]"),
                IsoTime::toLocalIso(ShiftFixture::at(9, 0)), IsoTime::toLocalIso(ShiftFixture::at(9, 5)) });
        SalesFiguresStore sales(*m_store.db());
        const auto rows = sales.closingRows(IsoTime::toLocalIso(ShiftFixture::shiftStart()), ShiftFixture::kDevice);
        QVERIFY(rows.isOk());
        const ClosingFigures f = ClosingFiguresRules::compute(*rows, {});
        // Shows that the damaged payment list was still read: without any payments the whole 200
        // would have counted as cash, as singleSale shows.
        QCOMPARE(f.sales.cash, 0.0);
        QCOMPARE(f.sales.qris, 200.0);
        QCOMPARE(
            f.sales.byLabel, (QList<std::pair<QString, double>> { { QString::fromUtf8("QRIS \xef\xbf\xbd"), 200.0 } }));
        // The bytes ef bf bd are U+FFFD in UTF-8, standing where the damaged byte was; quantity
        // and price are untouched.
        QCOMPARE(figuresProducts(f.productSales), QString::fromUtf8("Caf\xef\xbf\xbd x2 = 200"));
    }

    void periodStart()
    {
        const QDateTime now(QDate(2025, 1, 5), QTime(14, 30), Qt::LocalTime);
        // Without a shift the period begins at midnight of the day in now, which is passed in, so
        // the clock needs no fixing.
        QCOMPARE(ClosingFiguresRules::periodStart(std::nullopt, now), QStringLiteral("2025-01-05T00:00:00.000"));
        // With a shift its start is used as it is, and the 14:30 in now plays no part.
        QCOMPARE(ClosingFiguresRules::periodStart(ShiftFixture::shiftStart(), now),
            QStringLiteral("2025-01-05T08:00:00.000"));
    }
};

QIV_TEST_CLASS(TestClosingFigures)
#include "tst_closing_figures.moc"
