/*
 * Runs split payments from start to finish through the sale and order code and checks the money,
 * points, stock and locks they leave behind. The helpers at the top build small orders and cash
 * requests, and the fixture makes a new rig before a test or data row and drops it afterwards, so
 * nothing carries over. A split by amount goes through SaleCompletion, which stores the part and
 * leaves a held order for the rest. A split by product goes from SplitProductChoice, which names
 * the lines, to SplitProductFlow, which makes two bills that are then paid like others. Results
 * are read back with SQL, while cloud requests are polled for because they can arrive after the
 * call that caused them.
 */
#include "cloud/api_sync_service.h"
#include "orders/order_sale_mapping.h"
#include "orders/sale_completion.h"
#include "orders/saved_orders_loader.h"
#include "orders/split_product_choice.h"
#include "orders/split_product_flow.h"
#include "store/database/local_database.h"
#include "store/sql/database.h"
#include "store/sql/statement.h"
#include "support/sale_completion_rig.h"
#include "support/test_registry.h"
#include "utils/json_util.h"

#include <QCoroTask>
#include <QTest>

namespace {

Order splitProductOrder()
{
    // The rig's order gives 3 "nasi" and 1 "teh"; the line added below has a quantity of 2.5, so
    // the choice rules are also tried on a quantity that is not whole. Tests address the three
    // lines by index, so their order matters.
    Order order = SaleCompletionRig::order(QStringLiteral("o"), 3, 1);
    order.items.append(OrderItem(QStringLiteral("o-half"),
        SaleCompletionRig::product(QStringLiteral("teh"), 5000, QStringLiteral("Minuman")), 2.5));
    return order;
}

// One line of `price`.
Order billOf(const QString &id, double price)
{
    // The line id is made from the order id, so two bills in one store do not share a line. With
    // one unit and no tax or service the total is the price itself: 35350 gives 35350 before
    // rounding.
    return Order(id, QStringLiteral("lainnya"),
        { OrderItem(id + QStringLiteral("-l"),
            SaleCompletionRig::product(QStringLiteral("nasi"), price, QStringLiteral("Makanan")), 1) },
        QStringLiteral("N-") + id);
}

// Cash of exactly what the page shows as due, for the whole bill or a part.
SaleCompletion::Request exactCash(const Order &order, qint64 step, std::optional<double> part = std::nullopt)
{
    // The same step goes into both rounding arguments, so the result does not depend on which of
    // them the payment method picks.
    PaymentModel payment(order, step, step);
    // The part is set before the amount due is read below. In the other order the tender would
    // cover the whole bill and the sale would end with change.
    if (part)
        payment.applySplitAmount(*part);
    payment.selectMethod(QString(PaymentModel::kCash));
    // Tender equals the rounded amount due: a bill of 35350 in steps of 1000 with a part of 20350
    // gives a text of 21000, hence change of 0.
    payment.setTenderText(PaymentModel::wholeNumberText(payment.amountDueNow()));
    return SaleCompletion::Request { std::move(payment), QStringLiteral("Sari"), std::nullopt, std::nullopt };
}

// Pays a whole bill with no rounding step and 1000 more than the total. The cast to qint64 drops a
// fraction of the total, and the extra 1000 keeps the tender above it all the same; a total of
// 15000 is paid with 16000.
SaleCompletion::Request splitProductCashRequest(const Order &order)
{
    PaymentModel payment(order, 0, 0);
    payment.selectMethod(QString(PaymentModel::kCash));
    payment.setTenderText(QString::number(qint64(payment.effectiveGrandTotal()) + 1000));
    return SaleCompletion::Request { std::move(payment), QStringLiteral("Sari"), std::nullopt, std::nullopt };
}

} // namespace

// Split payment over the order engine with the stand-in cloud: what a part
// payment credits, choosing lines for a product split, and the split itself.
class TestSplitPayment : public QObject
{
    Q_OBJECT

    std::unique_ptr<SaleCompletionRig> m_rig;

    // Tests compare with a starting stock of 20 for both "nasi" and "teh", so 17 means that three
    // units were taken once.
    double stockOf(const char *product) { return m_rig->number("SELECT stock FROM products WHERE id = ?", product); }

    SaleCompletion::Outcome complete(SaleCompletion::Request request)
    {
        // The temporary SaleCompletion lives until the end of this full expression, and waitFor()
        // returns only when the coroutine has finished, so the coroutine does not outlive the
        // object it runs on. Calls share state through the rig alone.
        return QCoro::waitFor(SaleCompletion(m_rig->collaborators()).complete(std::move(request)));
    }

    // The one payment stored with a sale.
    OrderedJson paymentOf(const QString &saleId)
    {
        const Result<OrderedJson> payments
            = JsonUtil::parse(m_rig->text("SELECT payments FROM transactions WHERE id = ?", saleId));
        // A list that fails to parse or holds another number of payments gives a null value, so a
        // sale stored with two payments is not mistaken for a correct one.
        return payments && payments.value().size() == 1 ? payments.value()[0] : OrderedJson();
    }

    // The held order holding the rest of `paidOrderId`.
    std::optional<Order> restOf(const QList<Order> &held, const QString &paidOrderId)
    {
        // The rest is a new order with an id of its own, so it is found by its link back to the
        // paid order and not by comparing ids. The match is returned as a copy, which stays valid
        // when the held orders change.
        for (const Order &order : held) {
            if (OrderSaleMapping::splitRemainderOf(order) == paidOrderId)
                return order;
        }
        return std::nullopt;
    }

    // Bodies come in the order the test cloud lists its requests, which lets tests read index 0 as
    // the setting of the lock and index 1 as its lifting. Wait for the expected count with
    // QTRY_COMPARE before indexing.
    QList<QByteArray> lockBodies(const QString &orderId)
    {
        QList<QByteArray> bodies;
        for (const auto &request : m_rig->standIn().requests("POST", "/orders/" + orderId + "/split-lock"))
            bodies.append(request.body);
        return bodies;
    }

    SplitProductFlow::Outcome run(const Order &order, const SplitProductChoice &choice)
    {
        // The flow works on the rig's own engine, stock and database, so what it changes is
        // visible to held(), stockOf() and a later sale in the same test.
        SplitProductFlow::Collaborators with { &m_rig->orders(), &m_rig->parts().stock, &m_rig->database() };
        return QCoro::waitFor(SplitProductFlow(with).run(order, choice, QStringLiteral("Sari")));
    }

    // Looks in the engine's list in memory and not in the database; null means that no held order
    // has this id. To prove that an order was stored, reload the held orders first.
    const Order *held(const QString &id)
    {
        for (const Order &order : m_rig->orders().holdOrders()) {
            if (order.id == id)
                return &order;
        }
        return nullptr;
    }

private Q_SLOTS:
    void init()
    {
        // Qt Test calls init() before a test function and again for each of its data rows, so
        // stock starts at 20 and customer "cust_1" at 100 points in each of them.
        m_rig = std::make_unique<SaleCompletionRig>();
        QVERIFY(m_rig->isReady());
    }
    void cleanup() { m_rig.reset(); }

    // 12,400 paid now of 35,000: the customer earns and is credited for the
    // 12,400 only; the order holding the rest credits its own part later.
    void partPaymentCreditsOnlyThePartPaid()
    {
        Order order = SaleCompletionRig::order(QStringLiteral("c1"), 2, 3);
        order.customerId = QStringLiteral("cust_1");
        order.customerName = QStringLiteral("Budi");
        // Tax and service are switched off so that the bill is the plain 35,000 and the 12,400
        // needs no share of either.
        order.taxEnabled = false;
        order.serviceChargeEnabled = false;
        PaymentModel payment(order, 100, 0);
        payment.selectMethod(QString(PaymentModel::kCash));
        payment.setSplitPayNowAmount(12400);
        payment.setTenderText(QStringLiteral("12400"));
        SaleCompletion::Collaborators with = m_rig->collaborators();
        double earnedOn = 0;
        // Replaces the points lookup with one that notes the amount it is asked about. It answers
        // int(12400 / 1000) = 12 points; had it been given the whole bill, it would answer 35. The
        // reference to earnedOn stays valid because the sale is waited for inside this function.
        with.earnPoints = [&earnedOn](QList<PaymentLookups::EarnLine>, double amount,
                              PaymentLookups::EarnScope) -> QCoro::Task<int> {
            earnedOn = amount;
            co_return int(amount / 1000);
        };
        const SaleCompletion::Outcome outcome = QCoro::waitFor(
            SaleCompletion(with).complete({ payment, QStringLiteral("Sari"), std::nullopt, std::nullopt }));
        QVERIFY2(outcome.stored, qPrintable(outcome.error));
        QCOMPARE(earnedOn, 12400.0);
        QCOMPARE(m_rig->number("SELECT total_spent FROM customers WHERE id = ?", "cust_1"), 12400.0);
        // The customer starts with 100 points and the 12 earned on the part are added; crediting
        // the whole bill would show 135.
        QCOMPARE(m_rig->number("SELECT points FROM customers WHERE id = ?", "cust_1"), 112.0);
    }

    // A bill costs the same paid whole or in two parts. The part is charged
    // rounded like the bill, and the rest is the rounded bill less what
    // the part settled, so paying the rest adds no rounding of its own.
    void partAndRestCostTheWholeBill_data()
    {
        // "bill" is the price before rounding and "part" is what the cashier types. "whole" and
        // "charged" are these two rounded up to the step, and "rest" is "whole" minus "charged".
        QTest::addColumn<double>("bill");
        QTest::addColumn<qint64>("step");
        QTest::addColumn<double>("part");
        QTest::addColumn<double>("whole");
        QTest::addColumn<double>("charged");
        QTest::addColumn<double>("rest");
        // 35350 goes up to 36000 and 20350 up to 21000, which leaves 36000 - 21000 = 15000.
        QTest::newRow("35,350 by 1,000, 20,350 now")
            << 35350.0 << qint64(1000) << 20350.0 << 36000.0 << 21000.0 << 15000.0;
        // The part is already a multiple of the step, so it is charged as typed and the bill's
        // whole rounding of 650 falls on the rest: 15350 becomes 16000.
        QTest::newRow("35,350 by 1,000, 20,000 now")
            << 35350.0 << qint64(1000) << 20000.0 << 36000.0 << 20000.0 << 16000.0;
        // The bill needs no rounding but the part does. Rounding the unpaid 14650 by itself would
        // give 15000 and a sum of 36000 for a bill of 35000; subtracting the charged 21000 gives
        // the 14000 expected here.
        QTest::newRow("35,000 by 1,000, 20,350 now")
            << 35000.0 << qint64(1000) << 20350.0 << 35000.0 << 21000.0 << 14000.0;
        // Rounding the two pieces separately would give 12400 + 23100 = 35500, which is 100 more
        // than the whole bill of 35400.
        QTest::newRow("35,350 by 100, 12,345 now")
            << 35350.0 << qint64(100) << 12345.0 << 35400.0 << 12400.0 << 23000.0;
        // A step of 0 means no rounding, so the figures pass through unchanged.
        QTest::newRow("no step") << 35350.0 << qint64(0) << 20350.0 << 35350.0 << 20350.0 << 15000.0;
    }
    void partAndRestCostTheWholeBill()
    {
        QFETCH(double, bill);
        QFETCH(qint64, step);
        QFETCH(double, part);
        QFETCH(double, charged);
        QFETCH(double, rest);
        const Order order = billOf(QStringLiteral("w"), bill);
        // QTEST looks up the expected value in the named column itself, which is why "whole" is
        // not fetched above with the others.
        QTEST(exactCash(order, step).payment.amountDueNow(), "whole");

        const SaleCompletion::Outcome first = complete(exactCash(order, step, part));
        QVERIFY2(first.stored, qPrintable(first.error));
        QCOMPARE(first.completion.finalTotal, charged);
        QCOMPARE(first.completion.finalChange, 0.0);
        QCOMPARE(first.completion.splitRemaining, rest);
        // The rest is taken from the engine straight after the first sale, so this also proves
        // that completing a part puts the new held order in place without a reload.
        const std::optional<Order> held = restOf(m_rig->orders().holdOrders(), order.id);
        QVERIFY(held);
        QCOMPARE(held->grandTotal(), rest);

        const SaleCompletion::Outcome second = complete(exactCash(*held, step));
        QVERIFY2(second.stored, qPrintable(second.error));
        QCOMPARE(second.completion.finalTotal, rest);
        // The rest is already a multiple of the step, for example 15000 in steps of 1000, so
        // paying it with the same step must add nothing.
        QCOMPARE(second.completion.roundingAmount, 0.0);
        // What each payment settled adds up to the whole bill.
        QTEST(paymentOf(order.id)["applied_amount"].get<double>() + paymentOf(held->id)["applied_amount"].get<double>(),
            "whole");
    }

    // A flat rule of 5 points a transaction and the visit count go to the
    // bill once, with its first part; the rest adds only its spending.
    void flatPointsAndTheVisitOncePerBill()
    {
        // The rule gives 5 points whatever the amount and has a minimum of 0, so the rest would
        // also qualify if it were counted as a transaction of its own.
        QVERIFY(m_rig->database().database()->execScript(
            "INSERT INTO point_earn_rules (id, name, rule_type, points_per_earn, min_transaction, is_active, "
            "is_multiplicative) VALUES (1, 'Tiap transaksi', 'per_transaction', 5, 0, 1, 0)"));
        SaleCompletion::Collaborators with = m_rig->collaborators();
        // Uses the lookup that reads the stored rules. Both sales below go through the same
        // `with`, so the rest is asked about under the same rule as the first part.
        with.earnPoints = PaymentLookups::cloudEarnPoints(with.cloud);
        Order order = billOf(QStringLiteral("v1"), 35000);
        order.customerId = QStringLiteral("cust_1");
        order.customerName = QStringLiteral("Budi");
        const SaleCompletion::Outcome first
            = QCoro::waitFor(SaleCompletion(with).complete(exactCash(order, 100, 12400)));
        QVERIFY2(first.stored, qPrintable(first.error));
        const std::optional<Order> held = restOf(m_rig->orders().holdOrders(), order.id);
        QVERIFY(held);
        const SaleCompletion::Outcome second = QCoro::waitFor(SaleCompletion(with).complete(exactCash(*held, 100)));
        QVERIFY2(second.stored, qPrintable(second.error));
        QCOMPARE(first.completion.pointsEarned, 5);
        QCOMPARE(second.completion.pointsEarned, 0);
        // 100 points at the start plus 5 for the first part and 0 for the rest. Spending is added
        // both times, 12400 + 22600 = 35000, while the visit count stays at 1.
        QCOMPARE(m_rig->number("SELECT points FROM customers WHERE id = ?", "cust_1"), 105.0);
        QCOMPARE(m_rig->number("SELECT visit_count FROM customers WHERE id = ?", "cust_1"), 1.0);
        QCOMPARE(m_rig->number("SELECT total_spent FROM customers WHERE id = ?", "cust_1"), 35000.0);
    }

    // Bill 107,000 (97,000 with PB1 10 %, in 1,000s), 50,000 paid now of
    // 100,000 tendered: the payment tells what it settled and the change,
    // and the rest, 57,000, is taxed and charged service by no rebuild of
    // the held orders, nor after a restart.
    void restKeepsTaxAndServiceOffThroughReloads()
    {
        QVERIFY(m_rig->database().database()->execScript(
            "UPDATE outlet_settings SET taxPercentage = 10, serviceCharge = 5, roundingCash = 1000, "
            "roundingNoncash = 0, taxName = 'PB1' WHERE id = 'default'"));
        OrderProvider &orders = m_rig->orders();
        // The settings were changed by SQL behind the engine's back, so it has to read them again
        // before they count as its defaults.
        QCoro::waitFor(orders.loadSettingsFromDb());
        // The test means something only while the outlet's defaults would charge tax and service.
        // A rest that took over the default tax would show 57000 * 1.1 = 62700 or more instead of
        // 57000.
        QVERIFY(orders.taxAppliesTo(QStringLiteral("lainnya")) && orders.serviceChargeEnabled());
        Order order = billOf(QStringLiteral("t1"), 97000);
        order.taxEnabled = true;
        order.taxRate = 0.1;
        PaymentModel payment(order, 1000, 0);
        payment.applySplitAmount(50000);
        payment.selectMethod(QString(PaymentModel::kCash));
        payment.setTenderText(QStringLiteral("100000"));
        // 97000 plus 10 % is 106700, which goes up to 107000 in steps of 1000.
        QCOMPARE(payment.effectiveGrandTotal(), 107000.0);
        const SaleCompletion::Outcome outcome
            = complete({ payment, QStringLiteral("Sari"), std::nullopt, std::nullopt });
        QVERIFY2(outcome.stored, qPrintable(outcome.error));
        QCOMPARE(outcome.completion.splitRemaining, 57000.0);
        const OrderedJson paid = paymentOf(order.id);
        // "amount" is the cash handed over and "applied_amount" is what went towards the bill; the
        // change is the difference, 100000 - 50000.
        QCOMPARE(paid["amount"].get<double>(), 100000.0);
        QCOMPARE(paid["applied_amount"].get<double>(), 50000.0);
        QCOMPARE(paid["change_amount"].get<double>(), 50000.0);

        // A missing rest gives -1, which no comparison below expects, so a lost order fails the
        // test instead of passing as a total of zero.
        const auto restTotal = [&](const QList<Order> &held) {
            const std::optional<Order> rest = restOf(held, order.id);
            return rest ? rest->grandTotal() : -1.0;
        };
        QCOMPARE(restTotal(orders.holdOrders()), 57000.0);
        // From here the rest is rebuilt from stored rows and no longer read from the object made
        // by the split. The page loader below is another path to the same rows and is given the
        // engine's defaults, with tax on.
        QCoro::waitFor(orders.loadHoldOrdersFromDb());
        QCOMPARE(restTotal(orders.holdOrders()), 57000.0);
        SavedOrdersLoader savedOrders(m_rig->database());
        const Result<SavedOrdersLoader::Snapshot> page
            = savedOrders.load(std::nullopt, SavedOrdersLoader::Defaults::of(orders));
        QVERIFY(page);
        QCOMPARE(restTotal(page.value().orders), 57000.0);

        // A restart builds the engine afresh over the same file.
        OrderProvider::Collaborators again = m_rig->parts().collaborators();
        // Starting is left to the explicit init() below, so the test can wait until the held
        // orders are loaded before it reads them.
        again.startImmediately = false;
        OrderProvider restarted(again);
        QCoro::waitFor(restarted.init());
        QCOMPARE(restTotal(restarted.holdOrders()), 57000.0);

        const std::optional<Order> rest = restOf(restarted.holdOrders(), order.id);
        // Reading *rest needs no check of its own: the comparison above would already have ended
        // the test with -1 if the rest were missing.
        const SaleCompletion::Outcome last = complete(exactCash(*rest, 1000));
        QVERIFY2(last.stored, qPrintable(last.error));
        QCOMPARE(last.completion.finalTotal, 57000.0);
        QCOMPARE(m_rig->number("SELECT tax FROM transactions WHERE id = ?", rest->id), 0.0);
    }

    // A till that stopped with a split lock set lifts the locks of its own
    // orders when it starts again, here and in the cloud; a lock another
    // till holds on its own order stays.
    void startUpLiftsOwnSplitLocks()
    {
        // The lock belongs to a device, so the rows below need the id the rig's own cloud client
        // reports and not a made-up one.
        const QString me = QCoro::waitFor(m_rig->cloud().deviceIds().getDeviceId());
        sql::Database *db = m_rig->database().database();
        // The three rows differ in owner and flag: own and locked, own and free, another till's
        // and locked. They are written by SQL, as a previous run would have left them.
        sql::Statement insert = db->prepare("INSERT INTO active_orders (id, device_id, splitPaymentPending) VALUES "
                                            "('mine', ?, 1), ('mine-free', ?, 0), ('theirs', 'till-b', 1)");
        insert.bindAll(me, me);
        QVERIFY(insert.exec());

        OrderProvider::Collaborators again = m_rig->parts().collaborators();
        again.startImmediately = false;
        OrderProvider restarted(again);
        QCoro::waitFor(restarted.init());
        const auto locked = [this](const char *id) {
            return m_rig->number("SELECT splitPaymentPending FROM active_orders WHERE id = ?", id);
        };
        QCOMPARE(locked("mine"), 0.0);
        QCOMPARE(locked("mine-free"), 0.0);
        QCOMPARE(locked("theirs"), 1.0);
        // The lifting is posted to the cloud and may arrive after init() has returned, hence the
        // polling. Once it is there, the two other orders are checked to have sent nothing,
        // because they had no lock of this till to lift.
        QTRY_COMPARE(lockBodies(QStringLiteral("mine")).size(), 1);
        QVERIFY(lockBodies(QStringLiteral("mine")).first().contains("false"));
        QVERIFY(lockBodies(QStringLiteral("mine-free")).isEmpty());
        QVERIFY(lockBodies(QStringLiteral("theirs")).isEmpty());
    }

    // The stepper moves in whole units between nothing and the line's quantity, while a tick takes
    // the line's full quantity at once, fractions included. A choice can be processed when it
    // holds something and leaves something behind.
    void tickAndStepperRules()
    {
        const Order order = splitProductOrder();
        const OrderItem &three = order.items.at(0);
        const OrderItem &one = order.items.at(1);
        const OrderItem &half = order.items.at(2);
        SplitProductChoice choice;
        QCOMPARE(choice.count(), 0);
        QVERIFY(!choice.canProcess(order));

        choice.increment(three); // from nothing: one
        QCOMPARE(choice.quantityOf(three.id), 1.0);
        choice.increment(three);
        choice.increment(three);
        choice.increment(three); // stops at the line's quantity
        QCOMPARE(choice.quantityOf(three.id), 3.0);
        choice.decrement(three);
        QCOMPARE(choice.quantityOf(three.id), 2.0);

        choice.setTicked(half, true); // the whole 2.5
        QCOMPARE(choice.quantityOf(half.id), 2.5);
        // count() counts chosen lines and not units: 2 of one line and 2.5 of another make 2.
        QCOMPARE(choice.count(), 2);
        QVERIFY(choice.canProcess(order));

        choice.setTicked(half, false);
        choice.decrement(three);
        choice.decrement(three); // at 1: dropped
        QCOMPARE(choice.quantityOf(three.id), 0.0);
        QCOMPARE(choice.count(), 0);

        // Every line whole: nothing would be left to pay here.
        choice.setTicked(three, true);
        choice.setTicked(one, true);
        choice.setTicked(half, true);
        QVERIFY(choice.movesEverything(order));
        QVERIFY(!choice.canProcess(order));
        // Going from 3 to 2 leaves one unit on the order, which is enough to make the split
        // possible again. The line keeps its first place among the entries when its quantity
        // changes.
        choice.decrement(three);
        QVERIFY(choice.canProcess(order));
        QCOMPARE(choice.entries().first().first, three.id); // kept in the order chosen
    }

    // A line that is divided ends up on both sides, so the moved part needs an id of its own and
    // the part that stays keeps the old one. A line that moves whole exists on one side only and
    // keeps its id.
    void partOfALineIsCopiedWithANewId()
    {
        const Order order = splitProductOrder();
        SplitProductChoice choice;
        choice.increment(order.items.at(0));
        choice.increment(order.items.at(0));
        choice.setTicked(order.items.at(1), true);
        const SplitProductChoice::Partition parts = choice.partition(order);
        QCOMPARE(parts.split.size(), 2);
        QVERIFY(parts.split.at(0).id != order.items.at(0).id);
        QCOMPARE(parts.split.at(0).quantity, 2.0);
        QCOMPARE(parts.split.at(0).product.id, QStringLiteral("nasi"));
        QCOMPARE(parts.split.at(1).id, order.items.at(1).id);
        // Of 3 "nasi" one stays, the "teh" has gone completely, and the untouched 2.5 line remains
        // as it was.
        QCOMPARE(parts.remaining.size(), 2);
        QCOMPARE(parts.remaining.at(0).id, order.items.at(0).id);
        QCOMPARE(parts.remaining.at(0).quantity, 1.0);
        QCOMPARE(parts.remaining.at(1).id, QStringLiteral("o-half"));
    }

    // An order never held: 2 of 3 "nasi" go to the new bill. Every unit is
    // taken from stock once, at the split, and not again when either bill
    // is paid; the lock is set, then lifted.
    void neverHeldOrderIsChargedOnce()
    {
        const Order order = SaleCompletionRig::order(QStringLiteral("n1"), 3, 1);
        m_rig->orders().setCurrentOrderForTesting(order);
        SplitProductChoice choice;
        choice.increment(order.items.at(0));
        choice.increment(order.items.at(0));
        const SplitProductFlow::Outcome outcome = run(order, choice);
        QVERIFY(!outcome.failed);
        QVERIFY(outcome.newBill);
        QVERIFY(outcome.reduced);
        QCOMPARE(outcome.newBill->items.size(), 1);
        QVERIFY(outcome.newBill->items.first().id != QStringLiteral("n1-nasi"));
        QCOMPARE(outcome.newBill->items.first().quantity, 2.0);
        QCOMPARE(outcome.newBill->tableId, order.tableId);
        // The order being split keeps its id and its old line ids; it is the moved part that gets
        // new ones, so references to the first order still hold.
        QCOMPARE(outcome.reduced->id, QStringLiteral("n1"));
        QCOMPARE(outcome.reduced->items.size(), 2);
        QCOMPARE(outcome.reduced->items.first().id, QStringLiteral("n1-nasi"));
        QCOMPARE(outcome.reduced->items.first().quantity, 1.0);
        QVERIFY(held(outcome.newBill->id));
        // The split leaves both bills to be paid as separate orders, so the selling screen must no
        // longer show the undivided one.
        QVERIFY(!m_rig->orders().currentOrder());
        // All of the units are taken at the split, whichever bill they went to: 20 - 3 = 17 and 20
        // - 1 = 19. The same figures are checked after both payments, where a second charge would
        // show as 14 or 18.
        QCOMPARE(stockOf("nasi"), 17.0);
        QCOMPARE(stockOf("teh"), 19.0);

        const SaleCompletion::Outcome paidReduced = QCoro::waitFor(
            SaleCompletion(m_rig->collaborators()).complete(splitProductCashRequest(*outcome.reduced)));
        QVERIFY2(paidReduced.stored, qPrintable(paidReduced.error));
        const SaleCompletion::Outcome paidBill = QCoro::waitFor(
            SaleCompletion(m_rig->collaborators()).complete(splitProductCashRequest(*outcome.newBill)));
        QVERIFY2(paidBill.stored, qPrintable(paidBill.error));
        QCOMPARE(stockOf("nasi"), 17.0);
        QCOMPARE(stockOf("teh"), 19.0);

        // First the lock is set, then it is lifted; the count has to reach 2 before the two bodies
        // can be told apart by index.
        QTRY_COMPARE(lockBodies(QStringLiteral("n1")).size(), 2);
        QVERIFY(lockBodies(QStringLiteral("n1")).at(0).contains("true"));
        QVERIFY(lockBodies(QStringLiteral("n1")).at(1).contains("false"));
    }

    // A held order with a line added after its recall: that line joins the
    // batch the split's hold sends, so it is journalled and charged once.
    void lineAddedAfterRecallIsChargedOnce()
    {
        OrderProvider &orders = m_rig->orders();
        orders.setCurrentOrderForTesting(SaleCompletionRig::order(QStringLiteral("h1"), 2, 0));
        QVERIFY(QCoro::waitFor(orders.holdOrder(QStringLiteral("Sari"))));
        QCOMPARE(stockOf("nasi"), 18.0);
        orders.recallOrderDirect(orders.holdOrders().first());
        Order recalled = *orders.currentOrder();
        OrderItem tea(QStringLiteral("h1-teh"),
            SaleCompletionRig::product(QStringLiteral("teh"), 5000, QStringLiteral("Minuman")), 3);
        // The current batch is the one not yet sent. With the number of the batch already held,
        // the tea would look like something charged before.
        tea.batchNumber = recalled.currentBatch;
        recalled.items.append(tea);
        orders.setCurrentOrderForTesting(recalled);

        SplitProductChoice choice;
        choice.increment(recalled.items.at(0)); // one "nasi" of the held two
        choice.increment(recalled.items.at(1)); // one "teh" of the new three
        const SplitProductFlow::Outcome outcome = run(recalled, choice);
        QVERIFY(outcome.newBill && outcome.reduced);
        QCOMPARE(stockOf("nasi"), 18.0);
        // All three "teh" leave the stock at the split, 20 - 3 = 17, although just one goes to the
        // new bill. "nasi" stays at 18, because its two units were taken by the first hold.
        QCOMPARE(stockOf("teh"), 17.0);
        const SaleCompletion::Outcome paid = QCoro::waitFor(
            SaleCompletion(m_rig->collaborators()).complete(splitProductCashRequest(*outcome.reduced)));
        QVERIFY2(paid.stored, qPrintable(paid.error));
        QCOMPARE(stockOf("teh"), 17.0);
        QCOMPARE(stockOf("nasi"), 18.0);
    }

    // A held order split from the saved orders while the selling screen has
    // another cart open: that cart is held first, so it survives the split
    // and the next reload of the held orders.
    void openCartOfAnotherOrderIsHeldFirst()
    {
        OrderProvider &orders = m_rig->orders();
        orders.setCurrentOrderForTesting(SaleCompletionRig::order(QStringLiteral("s1"), 3, 1));
        QVERIFY(QCoro::waitFor(orders.holdOrder(QStringLiteral("Sari"))));
        // Taken as a copy, so the order given to run() keeps its state while the flow changes the
        // engine's held orders.
        const Order heldOrder = *held(QStringLiteral("s1"));
        const Order cart = SaleCompletionRig::order(QStringLiteral("c2"), 1, 2);
        orders.setCurrentOrderForTesting(cart);

        SplitProductChoice choice;
        choice.increment(heldOrder.items.at(0));
        const SplitProductFlow::Outcome outcome = run(heldOrder, choice);
        QVERIFY(outcome.newBill && outcome.reduced);
        // Reading the held orders again from the database drops what existed in memory alone, so
        // "c2" is found afterwards only if the split really stored it.
        QCoro::waitFor(orders.loadHoldOrdersFromDb());
        QVERIFY(held(QStringLiteral("c2")));
        QCOMPARE(held(QStringLiteral("c2"))->items.size(), cart.items.size());
        QVERIFY(held(QStringLiteral("s1")));
        QVERIFY(held(outcome.newBill->id));
    }

    // The new bill cannot be stored: the order stays as it was, nothing is
    // taken from stock and the lock is lifted again.
    void failedNewBillChangesNothing()
    {
        const Order order = SaleCompletionRig::order(QStringLiteral("f1"), 3, 1);
        m_rig->orders().setCurrentOrderForTesting(order);
        // The trigger makes inserts into order_items fail, so the error comes from the database
        // while the split is storing its lines. It is created after the order has become current,
        // and setting up the order does not run into it.
        QVERIFY(m_rig->database().database()->execScript("CREATE TRIGGER refuse_journal BEFORE INSERT ON order_items "
                                                         "BEGIN SELECT RAISE(ABORT, 'disk full'); END;"));
        SplitProductChoice choice;
        choice.increment(order.items.at(0));
        const SplitProductFlow::Outcome outcome = run(order, choice);
        QVERIFY(outcome.failed);
        QVERIFY(!outcome.newBill);
        QVERIFY(m_rig->orders().holdOrders().isEmpty());
        QVERIFY(m_rig->orders().currentOrder());
        QCOMPARE(m_rig->orders().currentOrder()->items, order.items);
        // The flag on the open order must be cleared as well as the cloud's lock, or the order
        // would stay marked as being split here.
        QVERIFY(!m_rig->orders().currentOrder()->splitPaymentPending);
        QCOMPARE(stockOf("nasi"), 20.0);
        QTRY_COMPARE(lockBodies(QStringLiteral("f1")).size(), 2);
        QVERIFY(lockBodies(QStringLiteral("f1")).at(1).contains("false"));
    }
};

// A class with Q_OBJECT declared in a .cpp file needs its moc output included in that same file,
// after the class, which is what the line below does.
QIV_TEST_CLASS(TestSplitPayment)
#include "tst_split_payment.moc"
