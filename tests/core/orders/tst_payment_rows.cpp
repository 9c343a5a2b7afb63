/*
 * Checks how plain store records and cloud maps become the rows a payment page works with. Method
 * records go straight through methodRowsOf, while a cloud map passes through
 * RedeemRuleRecord::fromRow and then redeemRulesOf before it is compared with the expected rule.
 * No state is shared between the tests.
 */
#include "orders/payment_rows.h"
#include "support/test_registry.h"

#include <QTest>

// Lets a RedeemRule travel through the "expected" column of the test table.
Q_DECLARE_METATYPE(PaymentModel::RedeemRule)

// The payment page's method and redeem-rule rows as the store and the
// cloud give them.
class TestPaymentRows : public QObject
{
    Q_OBJECT

private slots:
    void methodRowsKeepIdNameAndType()
    {
        // The second record has an empty id and type: it must stay in the list, in its place, with
        // both still empty.
        const QList<PaymentModel::MethodRow> rows
            = PaymentRows::methodRowsOf({ { QStringLiteral("7"), QStringLiteral("QRIS BCA"), QStringLiteral("qris") },
                { QString(), QStringLiteral("Transfer"), QString() } });
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).id, QStringLiteral("7"));
        QCOMPARE(rows.at(0).name, QStringLiteral("QRIS BCA"));
        QCOMPARE(rows.at(0).type, QStringLiteral("qris"));
        QCOMPARE(rows.at(1).id, QString());
        QCOMPARE(rows.at(1).type, QString());
        QVERIFY(PaymentRows::methodRowsOf({}).isEmpty());
    }

    void redeemRuleFromCloudRow_data()
    {
        QTest::addColumn<QVariantMap>("row");
        QTest::addColumn<PaymentModel::RedeemRule>("expected");
        QTest::newRow("percent discount")
            << QVariantMap { { "id", "r1" }, { "name", "Diskon 10%" }, { "redeem_type", "payment_discount" },
                   { "points_required", 100 }, { "discount_type", "percent" }, { "discount_value", 10 } }
            << PaymentModel::RedeemRule { "r1", "Diskon 10%", "payment_discount", 100, "percent", 10 };
        // The number 12 becomes the id "12", and the texts "250" and "15000.5" become numbers.
        QTest::newRow("numbers sent as text")
            << QVariantMap { { "id", 12 }, { "name", "Potongan" }, { "redeem_type", "payment_discount" },
                   { "points_required", "250" }, { "discount_type", "fixed" }, { "discount_value", "15000.5" } }
            << PaymentModel::RedeemRule { "12", "Potongan", "payment_discount", 250, "fixed", 15000.5 };
        // Missing discount keys give an empty type and a value of 0.
        QTest::newRow("free product without discount keys") << QVariantMap {
            { "id", "r3" }, { "name", "Es Teh Gratis" }, { "redeem_type", "free_product" }, { "points_required", 50 }
        } << PaymentModel::RedeemRule { "r3", "Es Teh Gratis", "free_product", 50, QString(), 0 };
        // An empty map still yields one rule, equal to a default-built one.
        QTest::newRow("empty row") << QVariantMap {} << PaymentModel::RedeemRule {};
    }

    void redeemRuleFromCloudRow()
    {
        QFETCH(QVariantMap, row);
        QFETCH(PaymentModel::RedeemRule, expected);
        const QList<PaymentModel::RedeemRule> rules = PaymentRows::redeemRulesOf({ RedeemRuleRecord::fromRow(row) });
        QCOMPARE(rules.size(), 1);
        QCOMPARE(rules.at(0), expected);
    }
};

QIV_TEST_CLASS(TestPaymentRows)
#include "tst_payment_rows.moc"
