#include "orders/sale_completion.h"
#include "orders/split_product_choice.h"
#include "orders/split_product_flow.h"
#include "store/local_database.h"
#include "store/sql/database.h"
#include "support/sale_completion_rig.h"
#include "support/test_registry.h"

#include <QCoroTask>
#include <QTest>

namespace {

Order splitProductOrder()
{
    Order order = SaleCompletionRig::order(QStringLiteral("o"), 3, 1);
    order.items.append(OrderItem(QStringLiteral("o-half"),
        SaleCompletionRig::product(QStringLiteral("teh"), 5000, QStringLiteral("Minuman")), 2.5));
    return order;
}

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

    double stockOf(const char *product) { return m_rig->number("SELECT stock FROM products WHERE id = ?", product); }

    QList<QByteArray> lockBodies(const QString &orderId)
    {
        QList<QByteArray> bodies;
        for (const auto &request : m_rig->standIn().requests("POST", "/orders/" + orderId + "/split-lock"))
            bodies.append(request.body);
        return bodies;
    }

    SplitProductFlow::Outcome run(const Order &order, const SplitProductChoice &choice)
    {
        SplitProductFlow::Collaborators with { &m_rig->orders(), &m_rig->parts().stock, &m_rig->database() };
        return QCoro::waitFor(SplitProductFlow::run(with, order, choice, QStringLiteral("Sari")));
    }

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
        order.taxEnabled = false;
        order.serviceChargeEnabled = false;
        PaymentModel payment(order, 100, 0);
        payment.selectMethod(QString(PaymentModel::kCash));
        payment.setSplitPayNowAmount(12400);
        payment.setTenderText(QStringLiteral("12400"));
        SaleCompletion::Collaborators with = m_rig->collaborators();
        double earnedOn = 0;
        with.earnPoints = [&earnedOn](QList<PaymentLookups::EarnLine>, double amount) -> QCoro::Task<int> {
            earnedOn = amount;
            co_return int(amount / 1000);
        };
        const SaleCompletion::Outcome outcome = QCoro::waitFor(
            SaleCompletion::complete(with, { payment, QStringLiteral("Sari"), std::nullopt, std::nullopt }));
        QVERIFY2(outcome.stored, qPrintable(outcome.error));
        QCOMPARE(earnedOn, 12400.0);
        QCOMPARE(m_rig->number("SELECT total_spent FROM customers WHERE id = ?", "cust_1"), 12400.0);
        QCOMPARE(m_rig->number("SELECT points FROM customers WHERE id = ?", "cust_1"), 112.0);
    }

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
        choice.decrement(three);
        QVERIFY(choice.canProcess(order));
        QCOMPARE(choice.entries().first().first, three.id); // kept in the order chosen
    }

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
        QCOMPARE(outcome.reduced->id, QStringLiteral("n1"));
        QCOMPARE(outcome.reduced->items.size(), 2);
        QCOMPARE(outcome.reduced->items.first().id, QStringLiteral("n1-nasi"));
        QCOMPARE(outcome.reduced->items.first().quantity, 1.0);
        QVERIFY(held(outcome.newBill->id));
        QVERIFY(!m_rig->orders().currentOrder());
        QCOMPARE(stockOf("nasi"), 17.0);
        QCOMPARE(stockOf("teh"), 19.0);

        const SaleCompletion::Outcome paidReduced = QCoro::waitFor(
            SaleCompletion::complete(m_rig->collaborators(), splitProductCashRequest(*outcome.reduced)));
        QVERIFY2(paidReduced.stored, qPrintable(paidReduced.error));
        const SaleCompletion::Outcome paidBill = QCoro::waitFor(
            SaleCompletion::complete(m_rig->collaborators(), splitProductCashRequest(*outcome.newBill)));
        QVERIFY2(paidBill.stored, qPrintable(paidBill.error));
        QCOMPARE(stockOf("nasi"), 17.0);
        QCOMPARE(stockOf("teh"), 19.0);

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
        tea.batchNumber = recalled.currentBatch;
        recalled.items.append(tea);
        orders.setCurrentOrderForTesting(recalled);

        SplitProductChoice choice;
        choice.increment(recalled.items.at(0)); // one "nasi" of the held two
        choice.increment(recalled.items.at(1)); // one "teh" of the new three
        const SplitProductFlow::Outcome outcome = run(recalled, choice);
        QVERIFY(outcome.newBill && outcome.reduced);
        QCOMPARE(stockOf("nasi"), 18.0);
        QCOMPARE(stockOf("teh"), 17.0);
        const SaleCompletion::Outcome paid = QCoro::waitFor(
            SaleCompletion::complete(m_rig->collaborators(), splitProductCashRequest(*outcome.reduced)));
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
        const Order heldOrder = *held(QStringLiteral("s1"));
        const Order cart = SaleCompletionRig::order(QStringLiteral("c2"), 1, 2);
        orders.setCurrentOrderForTesting(cart);

        SplitProductChoice choice;
        choice.increment(heldOrder.items.at(0));
        const SplitProductFlow::Outcome outcome = run(heldOrder, choice);
        QVERIFY(outcome.newBill && outcome.reduced);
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
        QVERIFY(!m_rig->orders().currentOrder()->splitPaymentPending);
        QCOMPARE(stockOf("nasi"), 20.0);
        QTRY_COMPARE(lockBodies(QStringLiteral("f1")).size(), 2);
        QVERIFY(lockBodies(QStringLiteral("f1")).at(1).contains("false"));
    }
};

QIV_TEST_CLASS(TestSplitPayment)
#include "tst_split_payment.moc"
