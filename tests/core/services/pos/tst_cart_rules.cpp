/*
 * Checks the rules the cart uses for its lines: option text, amounts, batch separators, package
 * headers, merging of equal lines, order labels and typed quantities. The helpers build lines and
 * orders in memory, the tests then set single fields such as batchNumber or packageInstanceId, and
 * CartRules is asked about the result. No database or window is involved. The rules work on the
 * values passed in, including the current time, so the results do not depend on when the tests
 * run.
 */
#include "services/pos/cart_rules.h"
#include "support/test_registry.h"

#include <QTest>

namespace {

// Each option id becomes a modifier priced at 1000 and named after the id in capitals; an id given
// twice yields two modifiers. Tests that check amounts rely on that price.
OrderItem cartLine(const QString &id, const QString &productId, double price, double quantity = 1,
    const QStringList &optionIds = {}, std::optional<QString> notes = std::nullopt)
{
    Product product;
    product.id = productId;
    product.name = QStringLiteral("Produk ") + productId;
    product.price = price;
    QList<SelectedModifier> options;
    for (const QString &option : optionIds) {
        SelectedModifier modifier;
        modifier.id = option;
        modifier.name = option.toUpper();
        modifier.price = 1000;
        options << modifier;
    }
    return OrderItem(id, product, quantity, std::move(notes), options);
}

// The tests change only the lines and fields they care about; the order's id and the second
// argument are the same throughout.
Order cartOrder(QList<OrderItem> items)
{
    return Order(QStringLiteral("o"), QStringLiteral("lainnya"), std::move(items), QString());
}

} // namespace

// The merge test stores an OrderItem in a data column, and QTest keeps columns as QVariant-style
// values, so the type has to be known to the meta-type system.
Q_DECLARE_METATYPE(OrderItem)

class TestCartRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void optionSummaryAndDetail()
    {
        // Three options are given, the last two of them equal, so that grouping can be told apart
        // from the line's own quantity.
        OrderItem line = cartLine("l", "p", 5000, 2, { "k", "t", "t" }, QStringLiteral("pedas"));
        line.modifiers[0].name = QStringLiteral("Keju");
        line.modifiers[1].name = QStringLiteral("Telur");
        line.modifiers[2].name = QStringLiteral("Telur");
        // Two counts are shown: "Telur x2" is the option taken twice on one unit, while "(x2)" is
        // the quantity of the line.
        QCOMPARE(CartRules::optionSummary(line), QStringLiteral("Keju (x2), Telur x2 (x2)"));
        line.commissionUserName = QStringLiteral("Sari");
        QCOMPARE(CartRules::detailText(line), QStringLiteral("Keju (x2), Telur x2 (x2) · 📝 pedas · 👤 Sari"));
        // Options are per unit, each repeat counted.
        QCOMPARE(CartRules::lineAmount(line), 16000.0);
        // At quantity 1 the bracketed count disappears, but the repeat of Telur is still shown.
        line.quantity = 1;
        QCOMPARE(CartRules::optionSummary(line), QStringLiteral("Keju, Telur x2"));
    }

    void batchSeparatorsAndPackageHeaders()
    {
        QList<OrderItem> items;
        // The five lines hold batches 1, 1, 2, 2, 3, so separators are due at positions 2 and 4,
        // where the batch differs from the line before.
        for (const int batch : { 1, 1, 2, 2, 3 }) {
            OrderItem line = cartLine(QString::number(items.size()), "p", 1000);
            line.batchNumber = batch;
            items << line;
        }
        QList<bool> shown;
        for (int i = 0; i < items.size(); ++i)
            shown << CartRules::showsBatchSeparator(items, i);
        QCOMPARE(shown, (QList<bool> { false, false, true, false, true }));
        // The first line never gets one, even of a later batch.
        items[0].batchNumber = 2;
        QVERIFY(!CartRules::showsBatchSeparator(items, 0));

        // At the outlet's clock (UTC+7), whatever zone the till's machine is in.
        QCOMPARE(CartRules::batchSeparatorText(
                     2, QStringLiteral("Budi"), QDateTime(QDate(2026, 1, 2), QTime(2, 5), Qt::UTC)),
            QStringLiteral("Pesanan #2  |  Budi  |  09:05"));
        // Without a name and a time their parts are left out together with the dividers.
        QCOMPARE(CartRules::batchSeparatorText(3, QString(), std::nullopt), QStringLiteral("Pesanan #3"));

        items[0].packageInstanceId = QStringLiteral("a");
        items[1].packageInstanceId = QStringLiteral("a");
        items[3].packageInstanceId = QStringLiteral("a");
        QVERIFY(CartRules::showsPackageHeader(items, 0));
        QVERIFY(!CartRules::showsPackageHeader(items, 1));
        QVERIFY(!CartRules::showsPackageHeader(items, 2));
        // The header depends on the line directly before, so the same package gets a second header
        // after the interruption.
        QVERIFY(CartRules::showsPackageHeader(items, 3));
        items[0].packageDiscountShare = 500;
        items[1].packageDiscountShare = 500;
        QCOMPARE(CartRules::packageGroupTotal(cartOrder(items), QStringLiteral("a")), 2500.0);
        QCOMPARE(CartRules::packageHeaderLabel(items[0]), QStringLiteral("Paket"));
    }

    void sentLinesAndLowering()
    {
        // Whether a line was sent takes three things: an order, that order having been recalled,
        // and a batch number below the current one. The steps below add or remove one condition at
        // a time.
        Order order = cartOrder({ cartLine("a", "p", 1000, 3) });
        order.items[0].batchNumber = 1;
        QVERIFY(!CartRules::isSentLine(order, order.items[0]));
        order.wasRecalled = true;
        order.currentBatch = 2;
        QVERIFY(CartRules::isSentLine(order, order.items[0]));
        // A line of the current batch, 2 of 2, has not been sent yet even in a recalled order.
        order.items[0].batchNumber = 2;
        QVERIFY(!CartRules::isSentLine(order, order.items[0]));
        QVERIFY(!CartRules::isSentLine(std::nullopt, order.items[0]));
        // Lowering takes off one unit and stops at 0, so 0.5 gives 0 and not -0.5.
        QCOMPARE(CartRules::loweredQuantity(2.5), 1.5);
        QCOMPARE(CartRules::loweredQuantity(1), 0.0);
        QCOMPARE(CartRules::loweredQuantity(0.5), 0.0);
    }

    void mergeIdenticalItems_data()
    {
        QTest::addColumn<OrderItem>("second");
        QTest::addColumn<bool>("merges");
        QTest::newRow("options in another order") << cartLine("2", "p", 12500, 2, { "b", "a" }) << true;
        // Prices are compared after rounding, so 12500.4 counts as equal to 12500.
        QTest::newRow("price rounds alike") << cartLine("2", "p", 12500.4, 2, { "a", "b" }) << true;
        QTest::newRow("notes differ") << cartLine("2", "p", 12500, 2, { "a", "b" }, QStringLiteral("x")) << false;
        OrderItem employee = cartLine("2", "p", 12500, 2, { "a", "b" });
        employee.commissionUserId = 7;
        QTest::newRow("commission employee differs") << employee << false;
        OrderItem package = cartLine("2", "p", 12500, 2, { "a", "b" });
        package.packageInstanceId = QStringLiteral("pk2");
        QTest::newRow("another package instance") << package << false;
        OrderItem batch = cartLine("2", "p", 12500, 2, { "a", "b" });
        batch.batchNumber = 2;
        QTest::newRow("another batch") << batch << false;
    }

    void mergeIdenticalItems()
    {
        QFETCH(OrderItem, second);
        QFETCH(bool, merges);
        // An unrelated line x stands between the two candidates, so merging has to find partners
        // that are not neighbours.
        const Order order = cartOrder({ cartLine("1", "p", 12500, 1, { "a", "b" }), cartLine("x", "q", 100), second });
        const Order merged = CartRules::mergeIdenticalItems(order);
        // The rule returns a new order; the one passed in must still have its three lines.
        QCOMPARE(order.items.size(), 3);
        if (!merges) {
            QCOMPARE(merged.items, order.items);
            return;
        }
        QCOMPARE(merged.items.size(), 2);
        // The first line survives with its id, place and price, and only takes over the quantity:
        // 1 + 2 = 3. The later price of 12500.4 is dropped.
        QCOMPARE(merged.items[0].id, QStringLiteral("1"));
        QCOMPARE(merged.items[0].quantity, 3.0);
        QCOMPARE(merged.items[0].product.price, 12500.0);
        QCOMPARE(merged.items[1].id, QStringLiteral("x"));
    }

    void orderTypeLabelAndHeldCount()
    {
        QCOMPARE(CartRules::orderTypeLabel(std::nullopt), QStringLiteral("Jenis Order"));
        Order order = cartOrder({});
        QCOMPARE(CartRules::orderTypeLabel(order), QStringLiteral("Jenis Order"));
        order.orderType = QStringLiteral("takeaway");
        QCOMPARE(CartRules::orderTypeLabel(order), QStringLiteral("Bungkus"));
        // A type without a label of its own here falls under "Lainnya".
        order.orderType = QStringLiteral("reservation");
        QCOMPARE(CartRules::orderTypeLabel(order), QStringLiteral("Lainnya"));

        // Held orders are counted by calendar day, not by the last 24 hours: 00:01 of the same day
        // counts, 23:59 of the day before does not, though it is under eleven hours ago.
        const QDateTime now(QDate(2026, 3, 4), QTime(10, 0));
        Order today = cartOrder({});
        today.createdAt = QDateTime(QDate(2026, 3, 4), QTime(0, 1));
        Order earlier = cartOrder({});
        earlier.createdAt = QDateTime(QDate(2026, 3, 3), QTime(23, 59));
        QCOMPARE(CartRules::heldTodayCount({ today, earlier, today }, now), 2);
        QCOMPARE(CartRules::heldTodayCount({ earlier }, now), 0);
    }

    // A typed quantity the edit dialog cannot save says why; one it can
    // save is one the working quantity takes.
    void editQuantityRefusal_data()
    {
        // An empty refusal column stands for an accepted quantity, because the test turns a
        // missing refusal into an empty string.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("whole") << "2"
                               << "";
        QTest::newRow("decimal comma") << "2,5"
                                       << "";
        QTest::newRow("blanks around") << " 3 "
                                       << "";
        QTest::newRow("above the limit is held, not refused") << "1500"
                                                              << "";
        // The message quotes the text as typed, so a letter O in place of a zero can be spotted.
        QTest::newRow("letter O for a zero") << "1O"
                                             << "Jumlah \"1O\" bukan angka. Ketik angkanya saja, misalnya 2 atau 1,5.";
        QTest::newRow("two marks") << "1.2.3"
                                   << "Jumlah \"1.2.3\" bukan angka. Ketik angkanya saja, misalnya 2 atau 1,5.";
        QTest::newRow("nothing") << ""
                                 << "Jumlah wajib diisi.";
        QTest::newRow("blanks") << "  "
                                << "Jumlah wajib diisi.";
        QTest::newRow("zero") << "0"
                              << "Jumlah harus lebih dari 0.";
        QTest::newRow("below zero") << "-2"
                                    << "Jumlah harus lebih dari 0.";
    }
    void editQuantityRefusal()
    {
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        QCOMPARE(CartRules::editQuantityRefusal(text).value_or(QString()), refusal);
        // Both functions must agree on the same text: a value comes back exactly when there is no
        // refusal. If they drifted apart, the dialog could stay silent about a quantity it does
        // not take.
        QCOMPARE(CartRules::editTypedQuantity(text, CartRules::EditBounds {}).has_value(), refusal.isEmpty());
    }
};

QIV_TEST_CLASS(TestCartRules)
#include "tst_cart_rules.moc"
