/*
 * Exercises the arithmetic and state rules behind a payment screen, with no user interface
 * involved. Each test builds a small order with a known total, wraps it in its own PaymentModel,
 * makes the calls a page would make and reads back what is due, the change and whether paying is
 * allowed. Loaded data such as points, methods and fees is handed in by the test itself, so its
 * arrival can be placed before or after other steps. Call order matters: choosing a method
 * rewrites the tender, so a typed tender is set afterwards, and a fee must carry the number that
 * its sub-method choice returned.
 */
#include "orders/payment_model.h"
#include "support/test_registry.h"

#include <QTest>

#include <cmath>

namespace {

// An order whose grand total is exactly `total`: one line of that price.
Order orderOf(double total, std::optional<QString> customer = std::nullopt)
{
    // Quantity 1 with no options and no order discount makes the price equal to the total, so the
    // numbers in each table can be read directly as bills. A test that sets a discount on the
    // returned order changes that total itself.
    Product product;
    product.id = QStringLiteral("p1");
    product.name = QStringLiteral("Nasi Goreng");
    product.price = total;
    Order order(QStringLiteral("o1"), QStringLiteral("lainnya"), { OrderItem(QStringLiteral("l1"), product, 1) },
        QStringLiteral("A-1"));
    order.customerId = std::move(customer);
    return order;
}

// The name doubles as the id, so a test can carry a rule in an order, or recognise the selected
// one, by its readable name. The default type is the one the model keeps for this page;
// pointsMultiplier passes another type to see it filtered out.
PaymentModel::RedeemRule redeemRule(const QString &name, int points, const QString &discountType, double value,
    const QString &type = QStringLiteral("payment_discount"))
{
    PaymentModel::RedeemRule r;
    r.id = name;
    r.name = name;
    r.redeemType = type;
    r.pointsRequired = points;
    r.discountType = discountType;
    r.discountValue = value;
    return r;
}

} // namespace

// Qt Test pairs each slot with the function of the same name plus `_data` and runs the slot once
// per row. Renaming one of the pair without the other leaves the slot without its table, and its
// QFETCH calls then fail.
class TestPaymentModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rounding_data()
    {
        QTest::addColumn<double>("grandTotal");
        QTest::addColumn<QString>("method");
        // Values streamed into a row must have exactly the column's type, which is why the rows
        // below write qint64(1000) rather than a plain 1000. A plain string literal is accepted
        // for a QString column.
        QTest::addColumn<qint64>("cashStep");
        QTest::addColumn<qint64>("noncashStep");
        QTest::addColumn<double>("expected");
        // The charge goes up to the next multiple of the step: 47300 becomes 48000 with a step of
        // 1000, and 47500 with 500 in the next row.
        QTest::newRow("cash step 1000") << 47300.0 << "cash" << qint64(1000) << qint64(0) << 48000.0;
        QTest::newRow("cash step 500") << 47300.0 << "cash" << qint64(500) << qint64(0) << 47500.0;
        // The non-cash step is set here to show that a cash payment without its own step does not
        // borrow it; using it would give 48000.
        QTest::newRow("no step") << 47300.0 << "cash" << qint64(0) << qint64(1000) << 47300.0;
        // A negative step counts as no rounding, the same as zero.
        QTest::newRow("negative step") << 47300.0 << "cash" << qint64(-500) << qint64(0) << 47300.0;
        // Rounding up must not add a whole step to a bill that already fits, so 48000 stays 48000
        // and does not become 49000.
        QTest::newRow("already a multiple") << 48000.0 << "cash" << qint64(1000) << qint64(0) << 48000.0;
        QTest::newRow("no method uses the non-cash step") << 47300.0 << "" << qint64(1000) << qint64(500) << 47500.0;
        // 47300 is already a multiple of 100, so it stays as it is; taking the cash step by
        // mistake would show up as 48000.
        QTest::newRow("qris uses the non-cash step") << 47300.0 << "qris" << qint64(1000) << qint64(100) << 47300.0;
    }
    void rounding()
    {
        QFETCH(double, grandTotal);
        QFETCH(QString, method);
        QFETCH(qint64, cashStep);
        QFETCH(qint64, noncashStep);
        QFETCH(double, expected);
        PaymentModel model(orderOf(grandTotal), cashStep, noncashStep);
        // An empty method means that none has been chosen yet, which is a state of its own, so
        // selectMethod is not called at all.
        if (!method.isEmpty())
            model.selectMethod(method);
        QCOMPARE(model.effectiveGrandTotal(), expected);
        // With no split in place, the amount due now is the whole rounded total.
        QCOMPARE(model.amountDueNow(), expected);
    }

    // What the page asks for is what is charged: a part is due rounded up
    // to the method's step like a whole bill, the change is measured from
    // that, and the pay button wants a tender of at least that much.
    void dueChangeAndPayButtonFollowTheCharge_data()
    {
        QTest::addColumn<double>("bill");
        QTest::addColumn<double>("part"); // 0: the whole bill
        QTest::addColumn<QString>("method");
        QTest::addColumn<qint64>("cashStep");
        QTest::addColumn<qint64>("noncashStep");
        QTest::addColumn<QString>("tender");
        QTest::addColumn<double>("due");
        QTest::addColumn<double>("change");
        QTest::addColumn<bool>("canPay");
        QTest::newRow("part in cash, tender the rounded charge")
            << 35000.0 << 20350.0 << "cash" << qint64(1000) << qint64(0) << "21000" << 21000.0 << 0.0 << true;
        // The change is the tender less the rounded charge: 20350 - 21000 = -650. A negative
        // change means the tender falls short, so paying stays blocked even though the typed part
        // is covered.
        QTest::newRow("part in cash, tender the typed part")
            << 35000.0 << 20350.0 << "cash" << qint64(1000) << qint64(0) << "20350" << 21000.0 << -650.0 << false;
        QTest::newRow("part in cash without a step")
            << 35000.0 << 20350.0 << "cash" << qint64(0) << qint64(1000) << "20350" << 20350.0 << 0.0 << true;
        // With no method there is no tender either, and it counts as 0, so the change is 0 - 20500
        // = -20500.
        QTest::newRow("part before a method takes the non-cash step")
            << 35000.0 << 20350.0 << "" << qint64(1000) << qint64(500) << "" << 20500.0 << -20500.0 << false;
        // Choosing a non-cash method fills the tender with the charge, 20350 rounded up to 20400,
        // hence a change of 0. Paying is still refused because no sub-method has been picked, a
        // rule that payButtonRules covers.
        QTest::newRow("part by qris is filled with the charge")
            << 35000.0 << 20350.0 << "qris" << qint64(1000) << qint64(100) << "" << 20400.0 << 0.0 << false;
        QTest::newRow("whole bill, tender the unrounded total")
            << 47300.0 << 0.0 << "cash" << qint64(1000) << qint64(0) << "47300" << 48000.0 << -700.0 << false;
        QTest::newRow("whole bill, tender the rounded total")
            << 47300.0 << 0.0 << "cash" << qint64(1000) << qint64(0) << "48000" << 48000.0 << 0.0 << true;
    }
    void dueChangeAndPayButtonFollowTheCharge()
    {
        QFETCH(double, bill);
        QFETCH(double, part);
        QFETCH(QString, method);
        QFETCH(QString, tender);
        QFETCH(qint64, cashStep);
        QFETCH(qint64, noncashStep);
        PaymentModel model(orderOf(bill), cashStep, noncashStep);
        // The split goes in before the method so that the tender filled by a non-cash method is
        // the part's charge and not the whole bill's. The typed tender comes last because
        // selectMethod would overwrite it.
        if (part > 0)
            model.applySplitAmount(part);
        if (!method.isEmpty())
            model.selectMethod(method);
        if (!tender.isEmpty())
            model.setTenderText(tender);
        // QTEST looks up the expected value in the named column by itself, so due, change and
        // canPay are not fetched above.
        QTEST(model.amountDueNow(), "due");
        QTEST(model.changeAmount(), "change");
        QTEST(model.canPay(), "canPay");
        if (part > 0)
            QCOMPARE(*model.splitPayNowAmount(), part); // kept as typed
    }

    // A points discount of 30000 and a compliment of 30000 together exceed the bill of 47300. The
    // total stops at 0 instead of going to -12700, and cash with an empty tender can then be paid,
    // since 0 covers 0.
    void discountsAboveTheTotalLeaveNothingDue()
    {
        PaymentModel model(orderOf(47300, QStringLiteral("c1")), 1000, 1000);
        model.applyPointData({ redeemRule(QStringLiteral("R"), 10, QStringLiteral("fixed"), 30000) }, 100, 0);
        model.selectRedeemRule(model.redeemRules().first());
        model.setComplimentText(QStringLiteral("30000"));
        // The compliment deducts nothing until it is authorized; without this call 17300 would
        // remain, rounded up to 18000.
        model.authorizeCompliment(QStringLiteral("Bos"));
        model.selectMethod(QStringLiteral("cash"));
        QCOMPARE(model.effectiveGrandTotal(), 0.0);
        QVERIFY(model.canPay());
    }

    void tenderThatIsNoNumberCountsAsNothing_data()
    {
        QTest::addColumn<QString>("tender");
        QTest::newRow("empty") << QString();
        QTest::newRow("letters") << QStringLiteral("abc");
        // Qt's text-to-double conversion accepts "inf" as a number, so a check that parsing
        // succeeded is not enough. An infinite tender would otherwise cover any bill.
        QTest::newRow("not finite") << QStringLiteral("inf");
    }
    void tenderThatIsNoNumberCountsAsNothing()
    {
        QFETCH(QString, tender);
        PaymentModel model(orderOf(48000), 1000, 0);
        model.selectMethod(QStringLiteral("cash"));
        model.setTenderText(tender);
        QCOMPARE(model.paidAmount(), 0.0);
        QCOMPARE(model.changeAmount(), -48000.0);
        QVERIFY(!model.canPay());
    }

    void quickAmounts_data()
    {
        QTest::addColumn<double>("due");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("37,500") << 37500.0 << QList<qint64> { 38000, 40000, 50000, 100000 };
        // The suggestions climb through rounder amounts: 47300 gives 48000 as the next whole
        // thousand, then 50000, 60000 and 100000.
        QTest::newRow("47,300") << 47300.0 << QList<qint64> { 48000, 50000, 60000, 100000 };
        QTest::newRow("48,000") << 48000.0 << QList<qint64> { 48000, 50000, 60000, 100000 };
        // An amount that is already round is offered itself, so the exact tender stays one of the
        // choices.
        QTest::newRow("50,000 exact") << 50000.0 << QList<qint64> { 50000, 60000, 100000, 200000 };
        QTest::newRow("nothing due") << 0.0 << QList<qint64> { 0, 1000, 2000, 3000 };
        QTest::newRow("780,000 second pass") << 780000.0 << QList<qint64> { 1000, 780000, 800000, 1000000 };
        // The due amount is a double, and its fraction must not be cut off in a way that suggests
        // too little; 12345.5 starts at 13000.
        QTest::newRow("fraction rounds up") << 12345.5 << QList<qint64> { 13000, 14000, 15000, 20000 };
        // Converting NaN to an integer is undefined in C++, so it has to be caught before the
        // conversion. The expected list is the same as for nothing due.
        QTest::newRow("not a number") << std::nan("") << QList<qint64> { 0, 1000, 2000, 3000 };
    }
    void quickAmounts()
    {
        QFETCH(double, due);
        QFETCH(QList<qint64>, expected);
        QCOMPARE(PaymentModel::quickAmountsFor(due), expected);
    }

    void choosingAMethodResetsTheTender()
    {
        PaymentModel model(orderOf(47300), 1000, 500);
        model.selectMethod(QStringLiteral("qris"));
        // 47300 rounded up to the non-cash step of 500 is 47500, and that charge is filled in as
        // the tender.
        QCOMPARE(model.tenderText(), QStringLiteral("47500"));
        model.selectMethod(QStringLiteral("cash"));
        // Switching to cash empties the tender, so the 47500 filled in for qris cannot pass for
        // cash received. The amount due also moves to the cash step, 48000.
        QCOMPARE(model.tenderText(), QString());
        QCOMPARE(model.amountDueNow(), 48000.0);
    }

    void feePreview()
    {
        PaymentModel model(orderOf(25000), 0, 0);
        model.applyPaymentMethods(QList<PaymentModel::MethodRow> {
            { QStringLiteral("q1"), QStringLiteral("QRIS BCA"), QStringLiteral("qris") } });
        model.selectMethod(QStringLiteral("qris"));
        // The returned number identifies this one choice. The fee is supplied later together with
        // that number, and until then the preview stays at 0.
        const quint64 choice = model.selectSubMethod(QStringLiteral("q1"));
        QCOMPARE(model.mdrFeeAmount(), 0.0);
        model.applySubMethodFee(choice, 0.7);
        // The fee is a percentage of the amount: 25000 * 0.7 / 100 = 175.
        QCOMPARE(model.mdrFeeAmount(), 175.0);
        QCOMPARE(model.resolveMethodLabel(QStringLiteral("qris_q1")), QStringLiteral("QRIS BCA"));

        // Leaving the method drops both the sub-method and its fee, and returning to qris does not
        // bring them back, so the sub-method has to be chosen again.
        model.selectMethod(QStringLiteral("cash"));
        QCOMPARE(model.mdrFeeAmount(), 0.0);
        QVERIFY(!model.selectedSubMethodId());
        model.selectMethod(QStringLiteral("qris"));
        QVERIFY(!model.selectedSubMethodId());
        // The same key gave "QRIS BCA" above while q1 was selected. With no sub-method chosen it
        // comes back unchanged, so a caller must be ready to receive the raw key.
        QCOMPARE(model.resolveMethodLabel(QStringLiteral("qris_q1")), QStringLiteral("qris_q1"));

        const quint64 zeroFee = model.selectSubMethod(QStringLiteral("q1"));
        model.applySubMethodFee(zeroFee, 0);
        QCOMPARE(model.mdrFeeAmount(), 0.0);
    }

    // A fee that answers after the cashier chose another sub-method, or left
    // for cash, must not land on the new choice.
    void lateFeeIsDroppedOnceTheChoiceChanged()
    {
        PaymentModel model(orderOf(25000), 0, 0);
        model.selectMethod(QStringLiteral("qris"));
        const quint64 first = model.selectSubMethod(QStringLiteral("q1"));
        // The second choice makes the first number stale. If the 2.0 percent fee were accepted,
        // the preview would show 500 instead of 0, and the 1.0 percent for the current choice
        // gives 250.
        const quint64 second = model.selectSubMethod(QStringLiteral("q2"));
        model.applySubMethodFee(first, 2.0);
        QCOMPARE(model.mdrFeeAmount(), 0.0);
        model.applySubMethodFee(second, 1.0);
        QCOMPARE(model.mdrFeeAmount(), 250.0);

        // Choosing q1 once more, then leaving for cash, makes this number stale too. Matching a
        // late fee by number rather than by sub-method id also keeps apart two separate choices of
        // the same id.
        const quint64 third = model.selectSubMethod(QStringLiteral("q1"));
        model.selectMethod(QStringLiteral("cash"));
        model.applySubMethodFee(third, 2.0);
        QCOMPARE(model.mdrFeeAmount(), 0.0);
    }

    // Free-form type names are reduced to a few kinds. Letter case, a hyphen, or spaces inside or
    // around the name do not prevent a match, and debit and credit cards both fall under edc.
    void normalizePayType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("kind");
        QTest::newRow("Bank Transfer") << "Bank Transfer"
                                       << "transfer";
        QTest::newRow("bank_transfer") << "bank_transfer"
                                       << "transfer";
        QTest::newRow("EDC-Kartu") << "EDC-Kartu"
                                   << "edc";
        QTest::newRow("Debit") << "Debit"
                               << "edc";
        QTest::newRow("CREDIT") << "CREDIT"
                                << "edc";
        QTest::newRow("ShopeePay") << "ShopeePay"
                                   << "ewallet";
        QTest::newRow("Link Aja") << "Link Aja"
                                  << "ewallet";
        QTest::newRow("QRIS") << " QRIS "
                              << "qris";
        // A type that matches nothing, like an empty one, falls back to transfer, so a method is
        // never left without a kind.
        QTest::newRow("Voucher") << "Voucher"
                                 << "transfer";
        QTest::newRow("empty") << ""
                               << "transfer";
    }
    void normalizePayType()
    {
        QFETCH(QString, type);
        QFETCH(QString, kind);
        QCOMPARE(PaymentModel::normalizePayType(type), kind);
    }

    void paymentMethodsLoad()
    {
        PaymentModel none(orderOf(1000), 0, 0);
        QVERIFY(none.loadingMethods());
        // An empty list means that loading worked but nothing is set up, and the model then offers
        // one plain QRIS entry.
        none.applyPaymentMethods(QList<PaymentModel::MethodRow>());
        QVERIFY(!none.loadingMethods());
        // The extra parentheses keep the commas inside the braces from being read as further
        // arguments of the QCOMPARE macro.
        QCOMPARE(none.paymentMethods(),
            (QList<PaymentModel::SubMethod> {
                { QStringLiteral("qris"), QStringLiteral("QRIS"), QStringLiteral("qris") } }));

        PaymentModel failed(orderOf(1000), 0, 0);
        // No value means that loading failed. That ends the loading state as well, but gives no
        // QRIS entry, so a failure stays distinct from an empty setup.
        failed.applyPaymentMethods(std::nullopt);
        QVERIFY(!failed.loadingMethods());
        QVERIFY(failed.paymentMethods().isEmpty());

        PaymentModel some(orderOf(1000), 0, 0);
        some.applyPaymentMethods(QList<PaymentModel::MethodRow> {
            { QStringLiteral("b1"), QStringLiteral("BCA"), QStringLiteral("Bank Transfer") },
            { QStringLiteral("g1"), QStringLiteral("GoPay"), QStringLiteral("gopay") },
            { QString(), QStringLiteral("Mandiri"), QStringLiteral("transfer") },
        });
        // Three rows make two groups, because "Bank Transfer" and "transfer" normalize to the same
        // kind. Groups appear in the order in which their kind was first seen.
        QCOMPARE(some.methodsByType().size(), 2);
        QCOMPARE(some.methodsByType().at(0).first, QStringLiteral("transfer"));
        QCOMPARE(some.methodsOfKind(QStringLiteral("transfer")).size(), 2);
        // A row without an id takes its name as the id, so it can still be selected.
        QCOMPARE(some.methodsOfKind(QStringLiteral("transfer")).at(1).id, QStringLiteral("Mandiri"));
        // The flat list follows the groups and not the loaded order: GoPay was the second row but
        // comes third, after both transfer entries.
        QCOMPARE(some.paymentMethods().at(2).name, QStringLiteral("GoPay"));
        // The built-in QRIS entry is not added once real rows exist.
        QVERIFY(some.methodsOfKind(QStringLiteral("qris")).isEmpty());
        QCOMPARE(some.resolveMethodLabel(QStringLiteral("cash")), QStringLiteral("Tunai"));
        QCOMPARE(some.resolveMethodLabel(QStringLiteral("compliment")), QStringLiteral("Compliment"));
    }

    void pointsMultiplier()
    {
        PaymentModel model(orderOf(40000, QStringLiteral("c1")), 0, 0);
        model.applyPointData(
            { redeemRule(QStringLiteral("Hemat"), 50, QStringLiteral("fixed"), 2500),
                redeemRule(QStringLiteral("Gratis"), 10, QStringLiteral("fixed"), 1, QStringLiteral("free_product")),
                redeemRule(QStringLiteral("Mahal"), 500, QStringLiteral("fixed"), 90000) },
            120, 12);
        // The free_product rule is left out, which leaves two. Of these, a balance of 120 affords
        // the one for 50 points but not the one for 500.
        QCOMPARE(model.redeemRules().size(), 2);
        QCOMPARE(model.affordableRules().size(), 1);
        QVERIFY(model.showsPointRedeem());

        model.selectRedeemRule(model.affordableRules().first());
        QVERIFY(!model.canDecreaseMultiplier());
        QVERIFY(model.canIncreaseMultiplier());
        // The multiplier is capped by the balance: twice 50 points is 100 of the 120 available,
        // while a third would need 150. The discount scales with it, 2 * 2500 = 5000.
        model.increaseMultiplier();
        QCOMPARE(model.redeemMultiplier(), 2);
        QCOMPARE(model.pointsToRedeem(), 100);
        QCOMPARE(model.pointDiscountAmount(), 5000.0);
        QVERIFY(model.canDecreaseMultiplier());
        QVERIFY(!model.canIncreaseMultiplier());
        // At the cap a further increase is ignored, so a caller that skips canIncreaseMultiplier
        // cannot overdraw the balance.
        model.increaseMultiplier();
        QCOMPARE(model.redeemMultiplier(), 2);

        // Clearing the rule also resets the multiplier, so the next rule does not start with an
        // old count.
        model.selectRedeemRule(std::nullopt);
        QCOMPARE(model.redeemMultiplier(), 1);
        QCOMPARE(model.pointDiscountAmount(), 0.0);
    }

    void percentRuleIsOnTheSubtotal()
    {
        Order order = orderOf(35000, QStringLiteral("c1"));
        order.discountAmount = 5000;
        PaymentModel model(order, 0, 0);
        model.applyPointData({ redeemRule(QStringLiteral("Sepuluh"), 10, QStringLiteral("percent"), 10) }, 100, 0);
        model.selectRedeemRule(model.redeemRules().first());
        model.increaseMultiplier();
        // The percentage is taken from the subtotal before the order discount: 10 percent of 35000
        // is 3500, doubled by the multiplier to 7000. Using the discounted 30000 would give 6000.
        // The total is then 35000 - 5000 - 7000 = 23000.
        QCOMPARE(model.pointDiscountAmount(), 7000.0);
        QCOMPARE(model.effectiveGrandTotal(), 23000.0);
    }

    // The rule chosen with "Tukar Poin" in the cart arrives chosen, once the
    // rules are known, and only while the balance still affords it.
    void ruleChosenInTheCartArrivesChosen_data()
    {
        QTest::addColumn<QString>("carried");
        QTest::addColumn<int>("balance");
        QTest::addColumn<QString>("chosen"); // empty: "Tidak tukar poin"
        QTest::newRow("affordable rule") << "Hemat" << 120 << "Hemat";
        QTest::newRow("balance too low now") << "Mahal" << 120 << "";
        QTest::newRow("rule no longer active") << "Hilang" << 120 << "";
        QTest::newRow("nothing carried") << "" << 120 << "";
    }
    void ruleChosenInTheCartArrivesChosen()
    {
        QFETCH(QString, carried);
        QFETCH(int, balance);
        QFETCH(QString, chosen);
        Order order = orderOf(40000, QStringLiteral("c1"));
        if (!carried.isEmpty())
            order.pendingRedeemRuleId = carried;
        PaymentModel model(order, 0, 0);
        // The carried id alone selects nothing, since neither the rule's cost nor the balance is
        // known before applyPointData.
        QVERIFY(!model.selectedRedeemRule());
        model.applyPointData({ redeemRule(QStringLiteral("Hemat"), 50, QStringLiteral("fixed"), 2500),
                                 redeemRule(QStringLiteral("Mahal"), 500, QStringLiteral("fixed"), 90000) },
            balance, 0);
        // No selection is turned into an empty string to match the table's empty `chosen` rows,
        // which also avoids reading through an empty optional.
        QCOMPARE(model.selectedRedeemRule() ? model.selectedRedeemRule()->id : QString(), chosen);
        if (!chosen.isEmpty()) {
            // The carried rule starts at a multiplier of 1, although 120 points would afford two
            // rounds of 50.
            QCOMPARE(model.redeemMultiplier(), 1);
            QCOMPARE(model.pointDiscountAmount(), 2500.0);
        }
    }

    void pendingFreeProductPointsCount()
    {
        Order order = orderOf(20000, QStringLiteral("c1"));
        order.pendingFreeProductPoints = 30;
        PaymentModel model(order, 0, 0);
        model.applyPointData({ redeemRule(QStringLiteral("Dua puluh"), 20, QStringLiteral("fixed"), 1000) }, 40, 0);
        model.selectMethod(QStringLiteral("cash"));
        // The tender covers the bill both before and after the 1000 discount, so the change in
        // canPay below comes from the points alone.
        model.setTenderText(QStringLiteral("20000"));
        // The 30 points pending for free products count even with no rule selected, and they fit
        // the balance of 40.
        QCOMPARE(model.pointsToRedeem(), 30);
        QVERIFY(model.canPay());
        // Affordability compares the rule's own 20 points with the whole balance of 40 and does
        // not first subtract the 30 pending. The combined need shows after the choice: 30 + 20 =
        // 50 exceeds 40, which blocks both paying and a higher multiplier.
        QCOMPARE(model.affordableRules().size(), 1);
        model.selectRedeemRule(model.affordableRules().first());
        QCOMPARE(model.pointsToRedeem(), 50);
        QVERIFY(!model.canPay());
        QVERIFY(!model.canIncreaseMultiplier());

        PaymentModel noCustomer(orderOf(20000), 0, 0);
        QVERIFY(!noCustomer.showsPointRedeem());
    }

    void complimentPresets_data()
    {
        QTest::addColumn<double>("grandTotal");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QString>("text");
        QTest::newRow("full") << 47300.0 << 1.0 << "47300";
        // Presets round to the nearest whole amount: half of 47301 is 23650.5 and becomes 23651,
        // while a quarter is 11825.25 and becomes 11825. The base is the unrounded total, so the
        // full preset of 47300 is not raised to 48000 by the steps.
        QTest::newRow("half rounds up") << 47301.0 << 0.5 << "23651";
        QTest::newRow("quarter") << 47301.0 << 0.25 << "11825";
    }
    void complimentPresets()
    {
        QFETCH(double, grandTotal);
        QFETCH(double, fraction);
        QFETCH(QString, text);
        PaymentModel model(orderOf(grandTotal), 1000, 1000);
        model.toggleCompliment();
        model.applyComplimentPreset(fraction);
        QCOMPARE(model.complimentText(), text);
        // Filling in the amount does not deduct it yet; the deduction takes effect with the
        // authorization that follows.
        QCOMPARE(model.complimentDeduction(), 0.0);
        model.authorizeCompliment(QStringLiteral("Bos"));
        QCOMPARE(model.complimentDeduction(), text.toDouble());
    }

    void complimentApprovalAndRemoval()
    {
        PaymentModel model(orderOf(47300), 1000, 1000);
        model.selectMethod(QStringLiteral("cash"));
        // 48000 already covers the rounded cash bill, so the refusal below can only come from the
        // unapproved compliment.
        model.setTenderText(QStringLiteral("48000"));
        model.toggleCompliment();
        QVERIFY(model.complimentTabActive());
        model.applyComplimentPreset(1.0);
        QVERIFY2(!model.canPay(), "an unapproved compliment on the open panel blocks paying");
        model.setComplimentAuthorizerId(QStringLiteral("u1"));
        model.authorizeCompliment(QStringLiteral("Bos"));
        QCOMPARE(model.amountDueNow(), 0.0);
        QVERIFY(model.canPay());

        // Another method keeps the approved compliment.
        model.selectMethod(QStringLiteral("cash"));
        // Choosing a method closes the panel, but the tab still counts as active because an
        // approved compliment is in force.
        QVERIFY(!model.showCompliment());
        QVERIFY(model.complimentTabActive());
        QCOMPARE(model.complimentDeduction(), 47300.0);

        // Removal clears the amount, the authorizer and the approval together, so an old approval
        // cannot carry over to a new amount. The due amount returns to 47300 rounded up to 48000.
        model.removeCompliment();
        QCOMPARE(model.complimentText(), QString());
        QVERIFY(!model.complimentAuthorizerId());
        QVERIFY(!model.complimentAuthorized());
        QCOMPARE(model.amountDueNow(), 48000.0);
    }

    void customCompliment()
    {
        // With the flag set, 10 is a percentage of the total, 4730; without it, 10 is the amount
        // itself and the total is not used.
        const double amount = PaymentModel::customComplimentAmount(true, 10, 47300);
        QCOMPARE(PaymentModel::wholeNumberText(amount), QStringLiteral("4730"));
        QCOMPARE(PaymentModel::customComplimentAmount(false, 10, 47300), 10.0);
    }

    void payButtonRules_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("tender");
        QTest::addColumn<QString>("subMethod");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("no method") << ""
                                   << ""
                                   << "" << false;
        QTest::newRow("cash short") << "cash"
                                    << "45000"
                                    << "" << false;
        QTest::newRow("cash exact") << "cash"
                                    << "48000"
                                    << "" << true;
        QTest::newRow("cash more") << "cash"
                                   << "50000"
                                   << "" << true;
        QTest::newRow("qris without sub-method") << "qris"
                                                 << ""
                                                 << "" << false;
        QTest::newRow("qris with sub-method") << "qris"
                                              << ""
                                              << "q1" << true;
        QTest::newRow("transfer with sub-method") << "transfer"
                                                  << ""
                                                  << "b1" << true;
    }
    void payButtonRules()
    {
        QFETCH(QString, method);
        QFETCH(QString, tender);
        QFETCH(QString, subMethod);
        QFETCH(bool, enabled);
        // 48000 fits the cash step and the non-cash step is 0, so every row faces the same due
        // amount and only the method, tender and sub-method decide.
        PaymentModel model(orderOf(48000), 1000, 0);
        if (!method.isEmpty())
            model.selectMethod(method);
        if (!tender.isEmpty())
            model.setTenderText(tender);
        // The choice number is deliberately dropped, as no fee is delivered here. The enabled rows
        // therefore also show that paying does not wait for the fee.
        if (!subMethod.isEmpty())
            (void)model.selectSubMethod(subMethod);
        QCOMPARE(model.canPay(), enabled);
        // While a payment is being processed the button stays off, including for rows that were
        // payable a moment before.
        model.setProcessing(true);
        QVERIFY(!model.canPay());
    }

    void wholePercent_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<int>("percent");
        // 0.29 * 100 is slightly below 29 in binary floating point, so plain truncation would give
        // 28. Rounding to the nearest would repair that but turn 12.5 into 13 in the 0.125 row, so
        // the method has to absorb the tiny error and still drop a real fraction.
        QTest::newRow("0.29") << 0.29 << 29;
        QTest::newRow("0.57") << 0.57 << 57;
        QTest::newRow("0.11") << 0.11 << 11;
        QTest::newRow("0.125 drops the fraction") << 0.125 << 12;
        QTest::newRow("0.05") << 0.05 << 5;
        QTest::newRow("0.58") << 0.58 << 58;
        // Here the error goes the other way, with 0.07 * 100 slightly above 7, so rounding up
        // would give 8.
        QTest::newRow("0.07") << 0.07 << 7;
        QTest::newRow("0.14") << 0.14 << 14;
    }
    void wholePercent()
    {
        QFETCH(double, fraction);
        QFETCH(int, percent);
        QCOMPARE(PaymentModel::wholePercent(fraction), percent);
    }

    void texts()
    {
        QCOMPARE(PaymentModel::quantityChip(2), QStringLiteral("2x"));
        QCOMPARE(PaymentModel::quantityChip(1.5), QStringLiteral("1.5x"));
        QCOMPARE(PaymentModel::realText(3), QStringLiteral("3"));
        QCOMPARE(PaymentModel::realText(2.5), QStringLiteral("2.5"));

        Product product;
        product.id = QStringLiteral("p");
        product.price = 10000;
        const SelectedModifier cheese { QStringLiteral("m1"), QStringLiteral("Keju"), 3000 };
        const SelectedModifier egg { QStringLiteral("m2"), QStringLiteral("Telur"), 0 };
        // Shares the id m1 with the first entry under a new name and price. Entries are grouped by
        // id, and the later one supplies the name and price shown.
        const SelectedModifier cheeseRenamed { QStringLiteral("m1"), QStringLiteral("Keju Extra"), 3500 };
        const OrderItem line(QStringLiteral("l"), product, 2, std::nullopt, { cheese, egg, cheeseRenamed });
        const QList<PaymentModel::ModifierRow> rows = PaymentModel::modifierRows(line);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).name, QStringLiteral("Keju Extra"));
        // The count comes from the two m1 entries and is not multiplied by the line quantity of 2,
        // which would make it 4. The price stays that of a single option, 3500, not the sum of
        // both.
        QCOMPARE(rows.at(0).count, 2);
        QCOMPARE(rows.at(0).price, 3500.0);
        // An option priced at 0 still gets its row, and rows keep the order in which their ids
        // first appear.
        QCOMPARE(rows.at(1).name, QStringLiteral("Telur"));
    }

    void transactionCommission()
    {
        Order order = orderOf(10000);
        order.txCommissionGroupId = 7;
        order.txCommissionUserId = 3;
        order.txCommissionUserName = QStringLiteral("Sari");
        order.txCommissionValueType = QStringLiteral("percentage");
        order.txCommissionValue = 2.5;
        PaymentModel model(order, 0, 0);
        // A commission already stored on the order is taken over when the model is built. The
        // getters return optionals, so "none" stays distinct from an id or value of 0.
        QCOMPARE(model.txCommissionUserId(), std::optional<qint64>(3));
        QCOMPARE(model.txCommissionUserName(), std::optional<QString>(QStringLiteral("Sari")));

        CommissionGroup group;
        group.id = 9;
        group.name = QStringLiteral("Kasir");
        group.commissionValueType = QStringLiteral("fixed");
        group.commissionValue = 1500;
        // The group supplies its id, value type and value, and the employee is chosen in a
        // separate call. Together they replace what came from the order: percentage 2.5 for user 3
        // becomes fixed 1500 for user 4.
        model.applyTxCommissionGroup(group);
        model.chooseTxCommissionEmployee({ 4, QStringLiteral("Dodi"), QStringLiteral("waiter") });
        QCOMPARE(model.txCommissionGroupId(), std::optional<qint64>(9));
        QCOMPARE(model.txCommissionUserId(), std::optional<qint64>(4));
        QCOMPARE(model.txCommissionValueType(), std::optional<QString>(QStringLiteral("fixed")));
        QCOMPARE(model.txCommissionValue(), std::optional<double>(1500));
        // Skipping clears all five fields at once, so no value is left behind without its group or
        // employee.
        model.skipTxCommission();
        QVERIFY(!model.txCommissionGroupId() && !model.txCommissionUserId() && !model.txCommissionUserName()
            && !model.txCommissionValueType() && !model.txCommissionValue());
    }
};

// The Q_OBJECT class is declared in a .cpp file, so the generated meta-object code has to be
// included after it, as the next line does; without that include the class would not link.
QIV_TEST_CLASS(TestPaymentModel)
#include "tst_payment_model.moc"
