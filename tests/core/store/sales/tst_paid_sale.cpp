/*
 * Tests the rules that turn a stored sale into money received: which statuses count, how much of
 * the total each payment settles, and which total a part of a split bill is measured against. The
 * functions under test take plain values, so no database is involved, and cases are rows of a data
 * table. Payments and expected shares are written as short texts, which two helpers translate to
 * and from the real types.
 */
#include "store/sales/paid_sale.h"
#include "support/test_registry.h"

#include <QTest>

namespace paid_sale_test {

// "method:amount[:applied[:change]]" entries joined by spaces; an empty
// applied amount is none.
QList<Payment> payments(const QString &text)
{
    // Method and amount must be present in an entry, as both are read without a check.
    // "cash:50000::30000" splits into four fields with the third empty: a tender of 50000, no
    // applied amount and 30000 change.
    QList<Payment> list;
    for (const QString &part : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList fields = part.split(QLatin1Char(':'));
        Payment payment(fields.at(0), fields.at(1).toDouble());
        // Leaves the applied amount unset when the field is empty. That differs from 0, which
        // counts as an amount that was really applied.
        if (fields.size() > 2 && !fields.at(2).isEmpty())
            payment.appliedAmount = fields.at(2).toDouble();
        if (fields.size() > 3)
            payment.changeAmount = fields.at(3).toDouble();
        list.append(payment);
    }
    return list;
}

// Rounds to whole units, so the cases have to use whole amounts; a difference of less than half a
// unit would not show.
QString sharesText(const QList<double> &shares)
{
    QStringList parts;
    for (const double share : shares)
        parts << QString::number(share, 'f', 0);
    return parts.join(QLatin1Char(' '));
}

} // namespace paid_sale_test

class TestPaidSale : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // No row sets more than one flag, and a voided sale sets none, so the three answers cannot be
    // derived from each other. A partial refund still keeps money, and letter case makes no
    // difference.
    void statuses_data()
    {
        QTest::addColumn<QVariant>("status");
        QTest::addColumn<bool>("keeps");
        QTest::addColumn<bool>("refunded");
        QTest::addColumn<bool>("held");
        QTest::newRow("completed") << QVariant(QStringLiteral("completed")) << true << false << false;
        QTest::newRow("absent reads completed") << QVariant() << true << false << false;
        QTest::newRow("part of a split bill") << QVariant(QStringLiteral("partial")) << true << false << false;
        QTest::newRow("partly refunded") << QVariant(QStringLiteral("partial_refund")) << true << false << false;
        QTest::newRow("capitals") << QVariant(QStringLiteral("Partial_Refund")) << true << false << false;
        QTest::newRow("refunded") << QVariant(QStringLiteral("refunded")) << false << true << false;
        QTest::newRow("held") << QVariant(QStringLiteral("hold")) << false << false << true;
        QTest::newRow("unpaid") << QVariant(QStringLiteral("unpaid")) << false << false << true;
        QTest::newRow("voided") << QVariant(QStringLiteral("voided")) << false << false << false;
    }
    void statuses()
    {
        QFETCH(QVariant, status);
        QFETCH(bool, keeps);
        QFETCH(bool, refunded);
        QFETCH(bool, held);
        // A null variant stands for a sale without a status, which is not the same as an empty
        // one.
        const std::optional<QString> value = status.isNull() ? std::nullopt : std::optional<QString>(status.toString());
        QCOMPARE(PaidSale::keepsMoney(value), keeps);
        QCOMPARE(PaidSale::isRefunded(value), refunded);
        QCOMPARE(PaidSale::isHeld(value), held);
    }

    // Shares follow the order of the payments and together never exceed the total. With 80000 due,
    // 50000 and 50000 settle 50000 and then the remaining 30000. A shortfall is not filled up, and
    // a negative amount counts as 0.
    void settled_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("payments");
        QTest::addColumn<QString>("shares");
        QTest::newRow("cash with change, kept applied") << 20000.0 << "cash:50000:20000"
                                                        << "20000";
        QTest::newRow("cash with change, stored before") << 20000.0 << "cash:50000"
                                                         << "20000";
        QTest::newRow("two payments over the total") << 80000.0 << "cash:50000 qris_1:50000"
                                                     << "50000 30000";
        QTest::newRow("applied above what remains") << 10000.0 << "qris_1:10000:12000"
                                                    << "10000";
        QTest::newRow("shortfall stays short") << 80000.0 << "cash:30000"
                                               << "30000";
        QTest::newRow("negative amount") << 10000.0 << "cash:-5000"
                                         << "0";
        QTest::newRow("zero total") << 0.0 << "cash:5000"
                                    << "0";
        // A till that kept only the tender and its change: what it did not give back.
        QTest::newRow("tender less its change") << 35000.0 << "cash:50000::30000"
                                                << "20000";
        // 50000 less 30000 change is 20000, but only 15000 was due, so the cap applies after the
        // change is taken off.
        QTest::newRow("tender less its change, capped") << 15000.0 << "cash:50000::30000"
                                                        << "15000";
        // A payment of no amount settles what the others left; the first of several.
        QTest::newRow("no amount settles the total") << 25500.0 << "edc_5:0"
                                                     << "25500";
        QTest::newRow("two without amounts: the first") << 10000.0 << "edc_5:0 transfer_7:0"
                                                        << "10000 0";
        // The payment without an amount stands first, yet gets 45500 - 20000 = 25500. Payments
        // with amounts must therefore be settled before it, wherever they stand.
        QTest::newRow("no amount takes what the others left") << 45500.0 << "edc_5:0 cash:20000"
                                                              << "25500 20000";
        QTest::newRow("nothing left for no amount") << 20000.0 << "cash:50000 edc_5:0"
                                                    << "20000 0";
        // Only a missing applied amount lets a payment take the rest. A stored 0 stays 0, and
        // 10000 remains unsettled.
        QTest::newRow("an applied 0 is an amount") << 10000.0 << "qris_1:0:0"
                                                   << "0";
    }
    void settled()
    {
        QFETCH(double, total);
        QFETCH(QString, payments);
        QFETCH(QString, shares);
        const QList<Payment> list = paid_sale_test::payments(payments);
        QCOMPARE(paid_sale_test::sharesText(PaidSale::settledShares(list, total)), shares);
        // Ties the two functions together: the total must be the sum of the shares, so a rule
        // changed in one and not in the other fails here.
        double sum = 0;
        for (const double share : PaidSale::settledShares(list, total))
            sum += share;
        QCOMPARE(PaidSale::settledTotal(list, total), sum);
    }

    // A part of a bill stores the whole bill's total.
    void settleBase_data()
    {
        QTest::addColumn<double>("grandTotal");
        QTest::addColumn<QVariant>("billRest");
        QTest::addColumn<bool>("allApplied");
        QTest::addColumn<double>("base");
        // 35000 for the whole bill less the 15000 paid by the other part leaves 20000 for this
        // one.
        QTest::newRow("part whose rest is known") << 35000.0 << QVariant(15000.0) << false << 20000.0;
        // With applied amounts on all payments the known rest is ignored, as those amounts already
        // say what this part settled.
        QTest::newRow("payments that kept what they applied") << 35000.0 << QVariant(15000.0) << true << 35000.0;
        QTest::newRow("rest not stored here") << 35000.0 << QVariant() << false << 35000.0;
        // 10000 - 15000 would be negative, so the base stops at 0.
        QTest::newRow("rest above the bill") << 10000.0 << QVariant(15000.0) << false << 0.0;
    }
    void settleBase()
    {
        QFETCH(double, grandTotal);
        QFETCH(QVariant, billRest);
        QFETCH(bool, allApplied);
        const std::optional<double> rest
            = billRest.isNull() ? std::nullopt : std::optional<double>(billRest.toDouble());
        // QTEST takes the expected value from the data column of that name.
        QTEST(PaidSale::settleBase(grandTotal, rest, allApplied), "base");
    }
};

QIV_TEST_CLASS(TestPaidSale)
#include "tst_paid_sale.moc"
