/*
 * Checks when a points rule opens for a customer's balance. The data function supplies a
 * requirement, a balance and the expected answer, and the test builds a raw row from them, turns
 * it into a record and asks for the verdict. Going through the row matters, as the requirement may
 * come as a number, as text or not at all.
 */
#include "services/pos/claim_point_rules.h"
#include "support/test_registry.h"

#include <QTest>

class TestClaimPointRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aRuleOpensOnceTheBalanceCoversIt_data()
    {
        QTest::addColumn<QVariant>("pointsRequired");
        QTest::addColumn<int>("balance");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("balance above") << QVariant(100) << 150 << true;
        QTest::newRow("balance equal") << QVariant(100) << 100 << true;
        QTest::newRow("one point short") << QVariant(100) << 99 << false;
        // A fractional figure is cut, never rounded up against the customer.
        QTest::newRow("fraction cut") << QVariant(100.9) << 100 << true;
        QTest::newRow("figure as text") << QVariant(QStringLiteral("50")) << 49 << false;
        // A missing requirement counts as 0, so a balance of 0 opens the rule while -5 does not.
        QTest::newRow("no figure, no points") << QVariant() << 0 << true;
        QTest::newRow("negative balance, no figure") << QVariant() << -5 << false;
    }
    void aRuleOpensOnceTheBalanceCoversIt()
    {
        QFETCH(QVariant, pointsRequired);
        QFETCH(int, balance);
        QFETCH(bool, enabled);
        QVariantMap rule { { QStringLiteral("name"), QStringLiteral("Diskon") } };
        // An invalid variant leaves the key out of the row altogether, which is how the two "no
        // figure" rows reach the record.
        if (pointsRequired.isValid())
            rule.insert(QStringLiteral("points_required"), pointsRequired);
        QCOMPARE(ClaimPointRules::isRuleEnabled(RedeemRuleRecord::fromRow(rule), balance), enabled);
    }
};

QIV_TEST_CLASS(TestClaimPointRules)
#include "tst_claim_point_rules.moc"
