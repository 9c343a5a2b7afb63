#include "orders/order_sale_mapping.h"
#include "support/test_registry.h"

#include <QTest>

namespace {

Product mappedProduct(const QString &id, double price)
{
    Product p;
    p.id = id;
    p.name = QStringLiteral("Produk ") + id;
    p.price = price;
    return p;
}

// Two lines from two batches signed by different cashiers, one with an
// option, and an order discount with a promotion.
Order heldOrder()
{
    SelectedModifier cheese;
    cheese.id = QStringLiteral("x1");
    cheese.name = QStringLiteral("Keju");
    cheese.price = 2000;
    OrderItem first(QStringLiteral("l1"), mappedProduct(QStringLiteral("p1"), 10000), 2, std::nullopt, { cheese });
    first.batchNumber = 1;
    first.batchCashierName = QStringLiteral("Ani");
    OrderItem second(QStringLiteral("l2"), mappedProduct(QStringLiteral("p2"), 5000), 1);
    second.batchNumber = 2;
    second.batchCashierName = QStringLiteral("Budi");
    Order order(QStringLiteral("o1"), QStringLiteral("dine_in"), { first, second }, QStringLiteral("A-1"));
    order.cashierName = QStringLiteral("Ani");
    order.tableName = QStringLiteral("Meja 3");
    order.discountAmount = 1000;
    order.promoId = QStringLiteral("promo");
    order.promoName = QStringLiteral("Promo");
    order.currentBatch = 2;
    return order;
}

} // namespace

class TestOrderSaleMapping : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The forms differ only where the callers need them to.
    void formsOfOneOrder()
    {
        const Order order = heldOrder();
        const Transaction held = OrderSaleMapping::toSale(order, QStringLiteral("Citra"), QStringLiteral("dev"));
        QCOMPARE(held.cashierName, QStringLiteral("Citra"));
        QCOMPARE(held.items[0].batchCashierName, std::optional<QString>(QStringLiteral("Citra")));
        QCOMPARE(held.items[1].batchNumber, std::optional<int>(2));
        QCOMPARE(held.items[0].total, 20000.0); // options are not in the line total
        QCOMPARE(held.discount, 1000.0);
        QCOMPARE(held.promoId, order.promoId);

        const Transaction own = OrderSaleMapping::toSale(
            order, *order.cashierName, QStringLiteral("dev"), OrderSaleMapping::Form::HeldAsOwn);
        QCOMPARE(own.items[0].batchCashierName, std::optional<QString>(QStringLiteral("Ani")));
        QCOMPARE(own.items[1].batchCashierName, std::optional<QString>(QStringLiteral("Budi")));

        const Transaction split = OrderSaleMapping::toSale(
            order, *order.cashierName, QStringLiteral("dev"), OrderSaleMapping::Form::SplitPart);
        QCOMPARE(split.items[0].total, 24000.0);
        QVERIFY(!split.items[0].batchNumber);
        QVERIFY(!split.items[1].batchCashierName);
        QCOMPARE(split.discount, 0.0);
        QVERIFY(!split.promoId);
    }

    // Back from the stored sale: journal ids in journal order, the table by
    // name when the sale has no table id, the batch the order is in.
    void heldOrderFromItsSale()
    {
        Transaction sale = OrderSaleMapping::toSale(heldOrder(), QStringLiteral("Ani"), QStringLiteral("dev"));
        QHash<QString, QStringList> journal;
        journal[OrderSaleMapping::journalKey(QStringLiteral("o1"), QStringLiteral("p1"), 1)]
            = QStringList { QStringLiteral("j1") };
        RestaurantTable table;
        table.id = QStringLiteral("t3");
        table.name = QStringLiteral("Meja 3");

        const Order order = OrderSaleMapping::toHeldOrder(sale, journal, { table });
        QCOMPARE(order.items.size(), 2);
        QCOMPARE(order.items[0].id, QStringLiteral("j1"));
        // No journal row: the sale's id and the line's place, the same on every reload.
        QCOMPARE(order.items[1].id, QStringLiteral("o1-1"));
        QHash<QString, QStringList> noJournal;
        const Order again = OrderSaleMapping::toHeldOrder(sale, noJournal, { table });
        QCOMPARE(again.items[0].id, QStringLiteral("o1-0"));
        QCOMPARE(again.items[1].id, order.items[1].id);
        QCOMPARE(order.items[0].modifiers.size(), 1);
        QCOMPARE(order.tableId, std::optional<QString>(QStringLiteral("t3")));
        QCOMPARE(order.currentBatch, 2);
        QCOMPARE(order.discountAmount, 1000.0);
        QCOMPARE(order.promoId, std::optional<QString>(QStringLiteral("promo")));
        QVERIFY(journal.value(OrderSaleMapping::journalKey(QStringLiteral("o1"), QStringLiteral("p1"), 1)).isEmpty());
    }
};

QIV_TEST_CLASS(TestOrderSaleMapping)
#include "tst_order_sale_mapping.moc"
