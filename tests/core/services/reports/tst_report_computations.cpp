/*
 * Tests the report calculations on sales built in memory, with no database behind them.
 * computeSale makes a plain sale of 10.000, and a test then sets only what its case is about:
 * times and status, an option on a line, payments and MDR, or the cashier. The sale goes to a
 * function of ReportComputations and the result is compared with a figure worked out by hand.
 * Together the cases fix which sales a date range keeps, how options and MDR are worked out, how
 * ties are ordered and how times become text.
 */
#include "services/reports/report_computations.h"
#include "support/test_registry.h"

#include <QTest>

namespace {

// Text without an offset becomes a local time. The milliseconds may be left out, so both 23:50:00
// and 23:59:59.600 can be given.
QDateTime computeAt(const QString &text)
{
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

// The id, number and total are the same whatever the case. An empty paid text leaves paidAt as the
// constructor made it, which gives a sale without a payment time.
Transaction computeSale(const QString &status, const QString &created, const QString &paid = QString())
{
    Transaction sale(QStringLiteral("s"), QStringLiteral("s"), QStringLiteral("A-1"), QStringLiteral("dine_in"),
        QStringLiteral("Kasir"), {}, 0, 0, 10000, {});
    sale.status = status;
    sale.createdAt = computeAt(created);
    if (!paid.isEmpty())
        sale.paidAt = computeAt(paid);
    return sale;
}

} // namespace

class TestReportComputations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The range is 1 to 31 March 2026. The payment time decides where there is one, the creation
    // time where there is none.
    void rangeKeepsSaleTimeAndStatus_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("created");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<bool>("counted");
        QTest::newRow("paid the same day") << "completed"
                                           << "2026-03-31T23:50:00"
                                           << "2026-03-31T23:55:00" << true;
        // Made on 31 March but paid on 1 April, so it belongs to April.
        QTest::newRow("paid after midnight") << "completed"
                                             << "2026-03-31T23:50:00"
                                             << "2026-04-01T00:10:00" << false;
        QTest::newRow("paid at the last second") << "completed"
                                                 << "2026-03-31T23:00:00"
                                                 << "2026-03-31T23:59:59.000" << true;
        // The last day runs up to the next midnight and not just to 23:59:59.000. A bound at the
        // whole second would drop this sale from March, while April starts only 0.4 seconds later.
        QTest::newRow("paid in the last second's second half") << "completed"
                                                               << "2026-03-31T23:00:00"
                                                               << "2026-03-31T23:59:59.600" << true;
        QTest::newRow("paid at the next day's first moment") << "completed"
                                                             << "2026-03-31T23:00:00"
                                                             << "2026-04-01T00:00:00.000" << false;
        // The mirror case: made on 28 February, paid on 1 March, so March keeps it.
        QTest::newRow("made before the range, paid in it") << "completed"
                                                           << "2026-02-28T23:50:00"
                                                           << "2026-03-01T00:10:00" << true;
        // The creation time stands in here, and the first midnight of the range lies inside it.
        QTest::newRow("first moment, unpaid time") << "completed"
                                                   << "2026-03-01T00:00:00"
                                                   << "" << true;
        QTest::newRow("paid before the range") << "completed"
                                               << "2026-03-01T00:10:00"
                                               << "2026-02-28T23:59:00" << false;
        // Dated well inside the range, so the status alone keeps this sale and the next one out.
        QTest::newRow("partly refunded") << "partial_refund"
                                         << "2026-03-10T10:00:00"
                                         << "" << false;
        QTest::newRow("refunded") << "refunded"
                                  << "2026-03-10T10:00:00"
                                  << "" << false;
    }
    void rangeKeepsSaleTimeAndStatus()
    {
        QFETCH(QString, status);
        QFETCH(QString, created);
        QFETCH(QString, paid);
        QFETCH(bool, counted);
        // Both dates are inclusive, and the last argument lists the statuses to keep.
        const QList<Transaction> kept = ReportComputations::inRange(
            { computeSale(status, created, paid) }, QDate(2026, 3, 1), QDate(2026, 3, 31), { "completed" });
        QCOMPARE(kept.size(), counted ? 1 : 0);
    }

    void extrasCountTheirOwnQuantity_data()
    {
        QTest::addColumn<QVariantMap>("option");
        QTest::addColumn<QString>("row");
        // Without its own quantity the option goes with each of the 3 pieces of the line: 3 x
        // 2.000 = 6.000.
        QTest::newRow("no quantity: the line's")
            << QVariantMap { { "name", "Keju" }, { "price", 2000 } } << "Keju|3|6000";
        // Its own quantity replaces the line's and is not multiplied by it: 1 x 2.000, not 3 x
        // 2.000.
        QTest::newRow("own quantity") << QVariantMap { { "name", "Keju" }, { "quantity", 1 }, { "price", 2000 } }
                                      << "Keju|1|2000";
        // With nothing to read, the name falls back to Ekstra, the quantity to the line's 3 and
        // the price to 0.
        QTest::newRow("not a map, read as empty") << QVariantMap {} << "Ekstra|3|0";
        // A quantity that is not a number makes the whole report fail, rather than count as 0 or
        // as the line's 3.
        QTest::newRow("quantity as text") << QVariantMap { { "name", "Keju" }, { "quantity", "dua" } } << "error";
    }
    void extrasCountTheirOwnQuantity()
    {
        QFETCH(QVariantMap, option);
        QFETCH(QString, row);
        Transaction sale = computeSale("completed", "2026-03-10T10:00:00");
        TransactionItem line(QStringLiteral("p1"), QStringLiteral("Roti"), 3, 10000, 30000);
        line.extras = QList<QVariantMap> { option };
        sale.items = { line };
        const Result<QVariantMap> result = ReportComputations::extras({ sale });
        if (row == QLatin1String("error")) {
            QVERIFY(!result);
            return;
        }
        QVERIFY(result);
        // value(0) gives an empty map when there is no row, so a missing row shows as a text
        // mismatch and not as a read past the end.
        const QVariantMap got = result->value("items").toList().value(0).toMap();
        QCOMPARE(QStringList({ got["name"].toString(), got["qty"].toString(), got["revenue"].toString() })
                     .join(QLatin1Char('|')),
            row);
    }

    // The payments report's MDR column adds up to the sales' MDR.
    void mdrFollowsTheChargedPayments_data()
    {
        QTest::addColumn<QList<double>>("amounts");
        QTest::addColumn<QStringList>("methods");
        QTest::addColumn<double>("mdr");
        QTest::addColumn<QList<double>>("shares");
        // Cash is left out of the base, so the QRIS payment carries the whole 210. Spread over all
        // 80.000 it would carry only 78.75.
        QTest::newRow("cash takes none") << QList<double> { 50000, 30000 } << QStringList { "cash", "qris_7" } << 210.0
                                         << QList<double> { 0, 210 };
        // Both payments are charged: 100 x 10.000/40.000 = 25 and 100 x 30.000/40.000 = 75.
        QTest::newRow("by amount") << QList<double> { 10000, 30000 } << QStringList { "edc_1", "qris_7" } << 100.0
                                   << QList<double> { 25, 75 };
        // No other payment can take the fee, so the cash payments share it. With shares of 0 the
        // column would fall 50 short of the sale's MDR.
        QTest::newRow("cash alone carries it")
            << QList<double> { 20000, 20000 } << QStringList { "cash", "cash" } << 50.0 << QList<double> { 25, 25 };
        QTest::newRow("no fee") << QList<double> { 20000 } << QStringList { "edc_1" } << 0.0 << QList<double> { 0 };
    }
    void mdrFollowsTheChargedPayments()
    {
        QFETCH(QList<double>, amounts);
        QFETCH(QStringList, methods);
        QFETCH(double, mdr);
        QFETCH(QList<double>, shares);
        Transaction sale = computeSale("completed", "2026-03-10T10:00:00");
        // amounts and methods are read in step, so a data row needs a method for each amount.
        for (int i = 0; i < amounts.size(); ++i)
            sale.payments.append(Payment(methods[i], amounts[i]));
        sale.mdrAmount = mdr;
        QCOMPARE(ReportComputations::mdrShares(sale), shares);
    }

    // Both cashiers total 10.000. Budi is given first and must stay first, where an alphabetical
    // tie-break would put Ani ahead.
    void equalTotalsKeepFirstAppearance()
    {
        Transaction first = computeSale("completed", "2026-03-10T10:00:00");
        first.cashierName = QStringLiteral("Budi");
        Transaction second = computeSale("completed", "2026-03-10T11:00:00");
        second.cashierName = QStringLiteral("Ani");
        const QVariantList rows = ReportComputations::perCashier({ first, second })["items"].toList();
        QCOMPARE(rows[0].toMap()["cashier_name"].toString(), QStringLiteral("Budi"));
        QCOMPARE(rows[1].toMap()["cashier_name"].toString(), QStringLiteral("Ani"));
    }

    void dateKeyUsesTheTimesOwnFields()
    {
        // The year is padded to four digits, which keeps the keys in date order when they are
        // sorted as text.
        QCOMPARE(ReportComputations::dateKey(QDateTime(QDate(999, 1, 2), QTime(0, 0))), QStringLiteral("0999-01-02"));
        // 23:30 UTC is already 11 March on a clock at UTC+7. The key stays on 10 March because it
        // is taken from the time as given, without conversion.
        const QDateTime utc(QDate(2026, 3, 10), QTime(23, 30), Qt::UTC);
        QCOMPARE(ReportComputations::dateKey(utc), QStringLiteral("2026-03-10"));
        QCOMPARE(ReportComputations::isoText(utc), QStringLiteral("2026-03-10T23:30:00.000Z"));
    }
};

QIV_TEST_CLASS(TestReportComputations)
#include "tst_report_computations.moc"
