/*
 * Checks the text search over held orders by running each query against the same four orders and
 * comparing the ids that come back, order included. A query may match part of the order number,
 * the customer name or the table name, whatever the letter case. The sample orders leave different
 * fields unset, so missing names are covered as well.
 */
#include "services/pos/held_order_search.h"
#include "support/test_registry.h"

#include <QTest>

namespace {

Order heldSearchOrder(
    const QString &id, const QString &number, std::optional<QString> customer, std::optional<QString> table)
{
    Order order(id, QStringLiteral("dine_in"), {}, number);
    order.customerName = std::move(customer);
    order.tableName = std::move(table);
    return order;
}

// The last order has no number, customer or table, so it can turn up only for an empty query.
QList<Order> heldSearchOrders()
{
    return { heldSearchOrder(QStringLiteral("o1"), QStringLiteral("A-101"), QStringLiteral("Budi Santoso"),
                 QStringLiteral("Meja 5")),
        heldSearchOrder(QStringLiteral("o2"), QStringLiteral("A-102"), std::nullopt, QStringLiteral("Teras 1")),
        heldSearchOrder(QStringLiteral("o3"), QStringLiteral("B-7"), QStringLiteral("Sari"), std::nullopt),
        heldSearchOrder(QStringLiteral("o4"), QString(), std::nullopt, std::nullopt) };
}

} // namespace

class TestHeldOrderSearch : public QObject
{
    Q_OBJECT

private slots:
    void matching_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expectedIds");
        QTest::newRow("empty query lists all") << QString() << QStringList { "o1", "o2", "o3", "o4" };
        QTest::newRow("number part") << QStringLiteral("a-10") << QStringList { "o1", "o2" };
        QTest::newRow("customer, letter case aside") << QStringLiteral("SANTOSO") << QStringList { "o1" };
        QTest::newRow("table name") << QStringLiteral("teras") << QStringList { "o2" };
        // Found in "Santoso", "Teras" and "Sari": a customer for o1, a table for o2 and a customer
        // for o3.
        QTest::newRow("one letter across fields") << QStringLiteral("s") << QStringList { "o1", "o2", "o3" };
        QTest::newRow("no match") << QStringLiteral("zzz") << QStringList {};
        // The blank is searched for literally. It occurs in "Budi Santoso" and "Teras 1", but in
        // no field of o3 or o4, so trimming the query would wrongly list all four.
        QTest::newRow("blank is not trimmed") << QStringLiteral(" ") << QStringList { "o1", "o2" };
    }

    void matching()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expectedIds);
        QStringList ids;
        for (const Order &order : HeldOrderSearch::matching(heldSearchOrders(), query))
            ids.append(order.id);
        QCOMPARE(ids, expectedIds);
    }
};

QIV_TEST_CLASS(TestHeldOrderSearch)
#include "tst_held_order_search.moc"
