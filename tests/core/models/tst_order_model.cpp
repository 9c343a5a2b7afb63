/*
 * Pins down the arithmetic and the copying of orders, their lines and products. Small helpers
 * build orders whose totals can be worked out by hand; table-driven tests then vary a rate, a mode
 * or a package share and compare the resulting amounts. The copy tests build the expected object
 * from the same base and compare whole objects, so a field that was changed or dropped by mistake
 * shows up too. A fixed clock outlives the test that sets it, which is why cleanup resets it.
 */
#include "models/line_total.h"
#include "models/order.h"
#include "models/order_constants.h"
#include "support/test_registry.h"
#include "utils/clock.h"

#include <QTest>

#include <array>

namespace {

// Sets id, name and price only; the other members keep their defaults, so a test that needs a
// category, a cost price or option groups adds them itself.
Product product(double price)
{
    return Product { .id = QStringLiteral("p_kopi"), .name = QStringLiteral("Kopi Susu"), .price = price };
}

// Lines built here share one product id and are told apart by the line id passed in. The options
// are taken by value and moved on, so a list the caller still holds stays as it was.
OrderItem line(const QString &id, double price, double quantity, QList<SelectedModifier> modifiers = {})
{
    return OrderItem(id, product(price), quantity, std::nullopt, std::move(modifiers));
}

// The creation time is not passed in; the constructor takes it from Clock. Two orders built one
// after the other can therefore differ in it, and tests that compare whole orders should derive
// both sides from one base.
Order orderOf(QList<OrderItem> items)
{
    return Order(
        QStringLiteral("ord-1"), QString(OrderTypes::DineIn), std::move(items), QStringLiteral("2408050001-1"));
}

// Subtotal 100,000 less 10,000: the worked example every tax mode is checked against.
Order workedExample()
{
    // 2 x 40,000 + 1 x 20,000 = 100,000. No percent is set, so the fixed amount of 10,000 is the
    // discount that counts, and the rates stay at their defaults of 0.11 and 0.05.
    Order order = orderOf({ line(QStringLiteral("l1"), 40'000, 2), line(QStringLiteral("l2"), 20'000, 1) });
    order.discountAmount = 10'000;
    order.taxEnabled = true;
    order.serviceChargeEnabled = true;
    return order;
}

// A line per entry: "A=6000" is package instance A with a share of 6,000,
// "A" an instance without a share, "=500" a share without an instance.
QList<OrderItem> packageLines(const QStringList &entries)
{
    QList<OrderItem> lines;
    for (const QString &entry : entries) {
        // One unit at 10,000 for each entry, whatever the entry says about packages, so ten
        // entries make a subtotal of 100,000. The size before appending gives the ids l0, l1 and
        // so on.
        OrderItem item = line(QStringLiteral("l%1").arg(lines.size()), 10'000, 1);
        // Without a "=" this section is the whole text, so "A" yields the instance A. For "=500"
        // it is empty, and the instance stays unset rather than becoming an empty string.
        const QString instance = entry.section(QLatin1Char('='), 0, 0);
        if (!instance.isEmpty())
            item.packageInstanceId = instance;
        if (entry.contains(QLatin1Char('=')))
            item.packageDiscountShare = entry.section(QLatin1Char('='), 1).toDouble();
        lines.append(item);
    }
    return lines;
}

// An order with every field set to something other than its default.
Order fullyFilledOrder()
{
    OrderItem item = line(QStringLiteral("l1"), 25'000, 2);
    // The optional fields need values here, because a copy that lost the cashier id or the
    // commission would still compare equal to a base in which they were empty.
    Order order = orderOf({ item });
    order.tableId = QStringLiteral("t_5");
    order.tableName = QStringLiteral("Meja 5");
    order.customerId = QStringLiteral("cust_1");
    order.customerName = QStringLiteral("Budi");
    order.cashierId = QStringLiteral("u_1");
    order.cashierName = QStringLiteral("Sari");
    order.guestCount = 4;
    order.promoId = QStringLiteral("promo_1");
    order.promoName = QStringLiteral("Happy Hour");
    order.outletId = QStringLiteral("outlet_1");
    order.txCommissionGroupId = 7;
    order.txCommissionGroupName = QStringLiteral("Komisi Meja");
    order.txCommissionUserId = 12;
    order.txCommissionUserName = QStringLiteral("Andi");
    order.txCommissionValueType = QStringLiteral("percentage");
    order.txCommissionValue = 2.5;
    order.parentOrderId = QStringLiteral("ord-0");
    return order;
}

} // namespace

class TestOrderModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test function and each data row, failed or not, so a time
    // fixed in one test cannot reach the next.
    void cleanup() { Clock::reset(); }

    void constructionDefaults()
    {
        const QDateTime now(QDate(2024, 8, 5), QTime(9, 5));
        // The clock has to be fixed before the order is built, since createdAt is taken during
        // construction.
        Clock::setFixed(now);
        const Order order = orderOf({});
        QCOMPARE(order.status, QStringLiteral("pending"));
        QCOMPARE(order.createdAt, now);
        // Rates are fractions, 0.11 being 11 percent, whereas discountPercent is given in whole
        // percent, 10.0 being 10 percent. Mixing the two up is off by a factor of 100.
        QCOMPARE(order.taxRate, 0.11);
        QCOMPARE(order.serviceChargeRate, 0.05);
        QCOMPARE(order.taxMode, QStringLiteral("before_discount"));
        QCOMPARE(order.taxName, QStringLiteral("Pajak"));
        QCOMPARE(order.currentBatch, 1);
        QVERIFY(!order.taxEnabled && !order.serviceChargeEnabled && !order.wasRecalled);
        QVERIFY(!order.voidApprovalPending && !order.splitPaymentPending);
        // These start as empty optionals, which is not the same as holding an empty string or 0.
        QVERIFY(!order.tableId && !order.guestCount && !order.txCommissionGroupId);

        const OrderItem item = line(QStringLiteral("l1"), 1'000, 1);
        QCOMPARE(item.batchNumber, 1);
        QVERIFY(!item.notes && !item.packageInstanceId && !item.commissionUserId);
        QVERIFY(Product {}.isAvailable);
        QCOMPARE(ModifierGroup {}.selectionMode, QStringLiteral("single"));
    }

    void emptyOrderHasZeroTotals()
    {
        Order order = orderOf({});
        order.taxEnabled = true;
        order.serviceChargeEnabled = true;
        // Both charges are switched on so that the formula of each mode really runs on an empty
        // order instead of being skipped.
        for (const QString &mode :
            { QString(TaxModes::BeforeDiscount), QString(TaxModes::AfterDiscount), QString(TaxModes::Inclusive) }) {
            order.taxMode = mode;
            // QCOMPARE allows doubles a relative tolerance, which shrinks to nothing at zero, so
            // these totals have to be exactly 0.
            QCOMPARE(order.subtotal(), 0.0);
            QCOMPARE(order.orderDiscount(), 0.0);
            QCOMPARE(order.packageDiscountTotal(), 0.0);
            QCOMPARE(order.afterDiscount(), 0.0);
            QCOMPARE(order.taxAmount(), 0.0);
            QCOMPARE(order.serviceChargeAmount(), 0.0);
            QCOMPARE(order.grandTotal(), 0.0);
            QCOMPARE(order.totalItems(), 0.0);
        }
    }

    void optionsScaleWithQuantity()
    {
        const QList<SelectedModifier> options { { QStringLiteral("m1"), QStringLiteral("Extra Shot"), 2'000 },
            { QStringLiteral("m2"), QStringLiteral("Oat Milk"), 3'000 } };
        Order order = orderOf({ line(QStringLiteral("l1"), 10'000, 2, options) });
        // modifierTotal already includes the quantity: (2,000 + 3,000) x 2 = 10,000. The subtotal
        // adds it once to 2 x 10,000, giving 30,000; multiplying it by the quantity again would
        // give 40,000.
        QCOMPARE(order.items.at(0).modifierTotal(), 10'000.0);
        QCOMPARE(order.subtotal(), 30'000.0);

        // The engine edits quantities in place; nothing may be cached.
        order.items[0].quantity = 3;
        // With three units the options come to 5,000 x 3 = 15,000 and the subtotal to 30,000 +
        // 15,000 = 45,000.
        QCOMPARE(order.items.at(0).modifierTotal(), 15'000.0);
        QCOMPARE(order.subtotal(), 45'000.0);
    }

    void lineTotalAddsOptionsPerUnit_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QList<double>>("optionPrices");
        QTest::addColumn<double>("expected");
        QTest::newRow("no options") << 12'500.0 << 3.0 << QList<double> {} << 37'500.0;
        QTest::newRow("options scale with quantity") << 10'000.0 << 2.0 << QList<double> { 2'000, 3'000 } << 30'000.0;
        // 2 x (5,000 + 1,000 + 2,000 + 2,000) = 20,000. Merging the two equal options would give
        // 16,000.
        QTest::newRow("a repeated option counts twice")
            << 5'000.0 << 2.0 << QList<double> { 1'000, 2'000, 2'000 } << 20'000.0;
        // A quarter unit takes a quarter of its option as well: 0.25 x (40,000 + 4,000) = 11,000.
        QTest::newRow("fractional quantity") << 40'000.0 << 0.25 << QList<double> { 4'000 } << 11'000.0;
        QTest::newRow("free line keeps paid options") << 0.0 << 2.0 << QList<double> { 1'500 } << 3'000.0;
        QTest::newRow("no units") << 9'000.0 << 0.0 << QList<double> { 1'000 } << 0.0;
    }

    void lineTotalAddsOptionsPerUnit()
    {
        QFETCH(double, price);
        QFETCH(double, quantity);
        QFETCH(QList<double>, optionPrices);
        QFETCH(double, expected);
        QList<SelectedModifier> options;
        // Each price becomes an option with an id of its own, m0, m1 and so on. std::as_const
        // keeps the loop from detaching the shared list.
        for (const double optionPrice : std::as_const(optionPrices))
            options.append(
                { QStringLiteral("m") + QString::number(options.size()), QStringLiteral("Opsi"), optionPrice });
        // The second line, 1 x 1,000, is there so that the subtotal has something to add up; with
        // one line alone it could not be told from that line's total.
        const Order order
            = orderOf({ line(QStringLiteral("l1"), price, quantity, options), line(QStringLiteral("l2"), 1'000, 1) });
        QCOMPARE(lineTotal(order.items.at(0)), expected);
        // The subtotal is the sum of the line totals.
        QCOMPARE(order.subtotal(), expected + 1'000.0);
    }

    void totalItemsSumsQuantities()
    {
        // Units are summed, not lines, and fractions are kept: 1.5 + 2 = 3.5, where counting lines
        // would give 2.
        const Order order = orderOf({ line(QStringLiteral("l1"), 5'000, 1.5), line(QStringLiteral("l2"), 5'000, 2) });
        QCOMPARE(order.totalItems(), 3.5);
    }

    void orderDiscount_data()
    {
        QTest::addColumn<double>("percent");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QStringList>("packages");
        QTest::addColumn<double>("expected");

        // The lines of the package rows make the subtotal 100,000 as well.
        const QStringList plain(10, QString());
        // Ten empty entries make ten lines outside any package. Only the first becomes instance A
        // with a share of 8,000, which leaves the subtotal at 100,000.
        QStringList withPackage = plain;
        withPackage[0] = QStringLiteral("A=8000");
        // 10 percent of 100,000 is 10,000; the amount of 5,000 is ignored, not added.
        QTest::newRow("percent wins over amount") << 10.0 << 5'000.0 << plain << 10'000.0;
        QTest::newRow("amount without percent") << 0.0 << 5'000.0 << plain << 5'000.0;
        // A percent of zero or below counts as not set, so -5 neither raises the price nor blocks
        // the amount.
        QTest::newRow("negative percent falls back to amount") << -5.0 << 5'000.0 << plain << 5'000.0;
        QTest::newRow("no discount") << 0.0 << 0.0 << plain << 0.0;
        // The percent is taken from the full subtotal: 10,000 + 8,000 = 18,000. Taking it from the
        // 92,000 left after the package would give 17,200.
        QTest::newRow("package adds to percent") << 10.0 << 0.0 << withPackage << 18'000.0;
        QTest::newRow("package adds to amount") << 0.0 << 5'000.0 << withPackage << 13'000.0;
    }

    void orderDiscount()
    {
        QFETCH(double, percent);
        QFETCH(double, amount);
        QFETCH(QStringList, packages);
        QFETCH(double, expected);

        Order order = orderOf(packageLines(packages));
        // The expected values in the table hold only for this subtotal, so it is checked before
        // any discount is set.
        QCOMPARE(order.subtotal(), 100'000.0);
        order.discountPercent = percent;
        order.discountAmount = amount;
        QCOMPARE(order.orderDiscount(), expected);
        QCOMPARE(order.afterDiscount(), 100'000.0 - expected);
    }

    void packageDiscountCountsEachInstanceOnce_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<double>("expected");

        // The share belongs to the instance and is repeated on its lines: 6,000 + 2,000 = 8,000.
        // Adding line by line would give 20,000.
        QTest::newRow("three lines of one instance plus another")
            << QStringList { "A=6000", "A=6000", "A=6000", "B=2000" } << 8'000.0;
        // Comparing each line with the one before it is not enough to spot a repeat; with A and B
        // taking turns that would count all four shares, 16,000.
        QTest::newRow("instances interleaved") << QStringList { "A=6000", "B=2000", "A=6000", "B=2000" } << 8'000.0;
        // An instance counts as seen only once a share was taken from it. Marking it at the first
        // line, which has none, would lose the 6,000.
        QTest::newRow("line without share does not mark its instance")
            << QStringList { "A", "A=6000", "A=6000" } << 6'000.0;
        QTest::newRow("share without instance is ignored") << QStringList { "=500", "B=2000" } << 2'000.0;
        // Neither the last share, the larger one nor the sum is used, so the order of the lines
        // matters when their shares differ.
        QTest::newRow("first line's share wins") << QStringList { "A=6000", "A=9000" } << 6'000.0;
        QTest::newRow("no package lines") << QStringList { QString(), QString() } << 0.0;
    }

    void packageDiscountCountsEachInstanceOnce()
    {
        QFETCH(QStringList, lines);
        QFETCH(double, expected);
        const Order order = orderOf(packageLines(lines));
        QCOMPARE(order.packageDiscountTotal(), expected);
    }

    void taxAndServiceByMode_data()
    {
        QTest::addColumn<QString>("taxMode");
        QTest::addColumn<bool>("taxEnabled");
        QTest::addColumn<double>("taxRate");
        QTest::addColumn<bool>("serviceEnabled");
        QTest::addColumn<double>("tax");
        QTest::addColumn<double>("service");
        QTest::addColumn<double>("grand");

        const QString before(TaxModes::BeforeDiscount);
        const QString after(TaxModes::AfterDiscount);
        const QString inclusive(TaxModes::Inclusive);
        // The net part of 90,000 at 11 percent is 90,000 / 1.11 = 81,081.08, and the rest is the
        // tax contained in the price.
        const double includedTax = 8'918.918918918919; // 90,000 - 90,000 / 1.11

        // The tax is 11 percent of the 100,000 before the discount, while the service charge is 5
        // percent of the 90,000 after it: 90,000 + 11,000 + 4,500 = 105,500.
        QTest::newRow("before_discount") << before << true << 0.11 << true << 11'000.0 << 4'500.0 << 105'500.0;
        // Here the tax follows the discounted amount as well: 0.11 x 90,000 = 9,900, and 90,000 +
        // 9,900 + 4,500 = 104,400.
        QTest::newRow("after_discount") << after << true << 0.11 << true << 9'900.0 << 4'500.0 << 104'400.0;
        // The tax is reported but not added, as the 90,000 already contains it: 90,000 + 4,500 =
        // 94,500.
        QTest::newRow("inclusive") << inclusive << true << 0.11 << true << includedTax << 4'500.0 << 94'500.0;
        QTest::newRow("unknown mode acts as before_discount")
            << QStringLiteral("vat") << true << 0.11 << true << 11'000.0 << 4'500.0 << 105'500.0;
        QTest::newRow("mode names are case-sensitive")
            << QStringLiteral("Inclusive") << true << 0.11 << true << 11'000.0 << 4'500.0 << 105'500.0;
        QTest::newRow("tax off, before_discount") << before << false << 0.11 << true << 0.0 << 4'500.0 << 94'500.0;
        QTest::newRow("tax off, after_discount") << after << false << 0.11 << true << 0.0 << 4'500.0 << 94'500.0;
        QTest::newRow("tax off, inclusive") << inclusive << false << 0.11 << true << 0.0 << 4'500.0 << 94'500.0;
        QTest::newRow("zero rate") << before << true << 0.0 << true << 0.0 << 4'500.0 << 94'500.0;
        // A negative rate gives no tax at all, not a deduction of 9,000.
        QTest::newRow("negative rate") << after << true << -0.1 << true << 0.0 << 4'500.0 << 94'500.0;
        QTest::newRow("service off, before_discount")
            << before << true << 0.11 << false << 11'000.0 << 0.0 << 101'000.0;
        QTest::newRow("service off, inclusive") << inclusive << true << 0.11 << false << includedTax << 0.0 << 90'000.0;
    }

    void taxAndServiceByMode()
    {
        QFETCH(QString, taxMode);
        QFETCH(bool, taxEnabled);
        QFETCH(double, taxRate);
        QFETCH(bool, serviceEnabled);
        QFETCH(double, tax);
        QFETCH(double, service);
        QFETCH(double, grand);

        Order order = workedExample();
        // Each row overrides the mode, the tax and the service switch of the worked example; the
        // service rate stays at 5 percent throughout.
        order.taxMode = taxMode;
        order.taxEnabled = taxEnabled;
        order.taxRate = taxRate;
        order.serviceChargeEnabled = serviceEnabled;

        // These three amounts do not depend on the tax mode, so they are fixed here rather than
        // listed in the table.
        QCOMPARE(order.subtotal(), 100'000.0);
        QCOMPARE(order.orderDiscount(), 10'000.0);
        QCOMPARE(order.afterDiscount(), 90'000.0);
        QCOMPARE(order.taxAmount(), tax);
        QCOMPARE(order.serviceChargeAmount(), service);
        QCOMPARE(order.grandTotal(), grand);
    }

    void discountBeyondSubtotalIsNotClamped()
    {
        Order order = workedExample();
        order.discountAmount = 150'000;
        order.taxMode = QString(TaxModes::AfterDiscount);
        // 100,000 - 150,000 = -50,000, and both charges follow it below zero: 5 percent is -2,500
        // and 11 percent is -5,500, together -58,000.
        QCOMPARE(order.afterDiscount(), -50'000.0);
        QCOMPARE(order.serviceChargeAmount(), -2'500.0);
        QCOMPARE(order.taxAmount(), -5'500.0);
        QCOMPARE(order.grandTotal(), -58'000.0);

        // Before discount the tax still follows the undiscounted subtotal.
        order.taxMode = QString(TaxModes::BeforeDiscount);
        // 11 percent of the untouched 100,000 stays positive, so the total is -50,000 + 11,000 -
        // 2,500 = -41,500.
        QCOMPARE(order.taxAmount(), 11'000.0);
        QCOMPARE(order.grandTotal(), -41'500.0);
    }

    void orderCopyReplacesEveryGivenField()
    {
        const Order base = fullyFilledOrder();
        const QList<OrderItem> newItems { line(QStringLiteral("l9"), 7'000, 3) };
        // Designated initialisers have to follow the order in which Order::Changes declares its
        // members, so a new field must be put in its place here, not just at the end.
        const Order copy = base.copyWith({
            .items = newItems,
            .status = OrderStatuses::Hold,
            .orderNumber = QStringLiteral("2408050002-1"),
            .orderType = OrderTypes::Takeaway,
            .tableId = QStringLiteral("t_6"),
            .tableName = QStringLiteral("Meja 6"),
            .customerId = QStringLiteral("cust_2"),
            .customerName = QStringLiteral("Citra"),
            .cashierName = QStringLiteral("Dewi"),
            .guestCount = 2,
            .discountPercent = 15.0,
            .discountAmount = 3'000.0,
            .promoId = QStringLiteral("promo_2"),
            .promoName = QStringLiteral("Promo Pagi"),
            .taxEnabled = true,
            .serviceChargeEnabled = true,
            .taxRate = 0.1,
            .serviceChargeRate = 0.07,
            .taxMode = TaxModes::Inclusive,
            .taxName = QStringLiteral("PB1"),
            .currentBatch = 3,
            .wasRecalled = true,
            .pendingFreeProductPoints = 50,
            .voidApprovalPending = true,
            .splitPaymentPending = true,
        });

        // Starting from the base, not from the copy, is what makes the comparison cover the fields
        // that were not given.
        Order expected = base;
        expected.items = newItems;
        // Plain texts are used on this side where the copy was given constants, so the spelling
        // behind OrderStatuses, OrderTypes and TaxModes is checked too.
        expected.status = QStringLiteral("hold");
        expected.orderNumber = QStringLiteral("2408050002-1");
        expected.orderType = QStringLiteral("takeaway");
        expected.tableId = QStringLiteral("t_6");
        expected.tableName = QStringLiteral("Meja 6");
        expected.customerId = QStringLiteral("cust_2");
        expected.customerName = QStringLiteral("Citra");
        expected.cashierName = QStringLiteral("Dewi");
        expected.guestCount = 2;
        expected.discountPercent = 15;
        expected.discountAmount = 3'000;
        expected.promoId = QStringLiteral("promo_2");
        expected.promoName = QStringLiteral("Promo Pagi");
        expected.taxEnabled = true;
        expected.serviceChargeEnabled = true;
        expected.taxRate = 0.1;
        expected.serviceChargeRate = 0.07;
        expected.taxMode = QStringLiteral("inclusive");
        expected.taxName = QStringLiteral("PB1");
        expected.currentBatch = 3;
        expected.wasRecalled = true;
        expected.pendingFreeProductPoints = 50;
        expected.voidApprovalPending = true;
        expected.splitPaymentPending = true;
        // id, createdAt, cashierId, outletId, the transaction commission and
        // parentOrderId come along untouched.
        QVERIFY(copy == expected);
    }

    void orderCopyKeepsWhatIsNotGiven()
    {
        const Order base = fullyFilledOrder();
        QVERIFY(base.copyWith({}) == base);
        // An empty value is "not given" for these, so nothing is cleared.
        QVERIFY(base.copyWith({ .tableId = std::nullopt, .cashierName = std::nullopt, .guestCount = std::nullopt })
            == base);
        // One given field must not disturb the others, so an optional number and an optional text
        // are looked at besides the status.
        const Order held = base.copyWith({ .status = OrderStatuses::Hold });
        QCOMPARE(held.status, QStringLiteral("hold"));
        QCOMPARE(held.guestCount, std::optional<int>(4));
        QCOMPARE(held.tableId, std::optional<QString>(QStringLiteral("t_5")));
    }

    void orderCopyClearsTableCustomerAndPromo()
    {
        struct Case
        {
            // QVERIFY2 prints this on failure; the cases run in a plain loop and have no data row
            // names to tell them apart.
            const char *name;
            Order::Changes changes;
            // A pointer to the member that the case clears, which lets one loop both read it in
            // the copy and reset it in the expected order.
            std::optional<QString> Order::*field;
        };
        // The type matters. An empty std::optional<QString> counts as a given value that happens
        // to be empty, so the field is cleared, while a bare std::nullopt means "not given" and
        // leaves the field alone, as orderCopyKeepsWhatIsNotGiven shows. Writing std::nullopt in
        // the cases below would clear nothing.
        const std::optional<QString> none;
        const std::array cases {
            Case { "tableId", { .tableId = none }, &Order::tableId },
            Case { "tableName", { .tableName = none }, &Order::tableName },
            Case { "customerId", { .customerId = none }, &Order::customerId },
            Case { "customerName", { .customerName = none }, &Order::customerName },
            Case { "promoId", { .promoId = none }, &Order::promoId },
            Case { "promoName", { .promoName = none }, &Order::promoName },
        };
        const Order base = fullyFilledOrder();
        for (const Case &c : cases) {
            const Order copy = base.copyWith(c.changes);
            // The parentheses are needed because ! binds tighter than .* and would otherwise apply
            // to the order itself.
            QVERIFY2(!(copy.*c.field), c.name);
            Order expected = base;
            expected.*c.field = std::nullopt;
            QVERIFY2(copy == expected, c.name); // only that field changed
        }
    }

    void itemCopyReplacesAndClears()
    {
        // The option and the batch fields are filled in so that a copy which lost them could not
        // pass the comparisons below.
        OrderItem base = line(QStringLiteral("l1"), 10'000, 2, { { QStringLiteral("m1"), QStringLiteral("Es"), 500 } });
        base.notes = QStringLiteral("tanpa gula");
        base.batchNumber = 2;
        base.batchCashierName = QStringLiteral("Sari");
        base.batchCreatedAt = QDateTime(QDate(2024, 8, 5), QTime(10, 0));
        base.commissionGroupId = 3;
        base.commissionGroupName = QStringLiteral("Barista");
        base.commissionUserId = 9;
        base.commissionUserName = QStringLiteral("Andi");
        base.commissionValueType = QStringLiteral("percentage");
        base.commissionValue = 5;
        base.commissionAmount = 1'000;
        base.packageLabel = QStringLiteral("Paket Hemat");
        base.packageInstanceId = QStringLiteral("pkg-1");
        base.packageDiscountShare = 4'000;

        QVERIFY(base.copyWith({}) == base);

        const OrderItem replaced = base.copyWith({ .id = QStringLiteral("l2"),
            .product = product(12'000),
            .quantity = 3.0,
            .notes = QStringLiteral("pedas"),
            .batchNumber = 4,
            .commissionUserId = 10,
            .packageDiscountShare = 2'500.0 });
        // The commission and package fields that were not given, such as commissionValue and
        // packageLabel, must come over from the base unchanged.
        OrderItem expected = base;
        expected.id = QStringLiteral("l2");
        expected.product = product(12'000);
        expected.quantity = 3;
        expected.notes = QStringLiteral("pedas");
        expected.batchNumber = 4;
        expected.commissionUserId = 10;
        expected.packageDiscountShare = 2'500;
        QVERIFY(replaced == expected);

        // The typed empty optionals ask for clearing, as with orders; std::nullopt in their place
        // would read as "not given".
        const OrderItem cleared = base.copyWith({
            .commissionGroupId = std::optional<qint64> {},
            .commissionGroupName = std::optional<QString> {},
            .commissionUserId = std::optional<qint64> {},
            .commissionUserName = std::optional<QString> {},
            .commissionValueType = std::optional<QString> {},
            .commissionValue = std::optional<double> {},
            .commissionAmount = std::optional<double> {},
            .packageLabel = std::optional<QString> {},
            .packageInstanceId = std::optional<QString> {},
            .packageDiscountShare = std::optional<double> {},
        });
        QVERIFY(!cleared.commissionGroupId && !cleared.commissionGroupName && !cleared.commissionUserId
            && !cleared.commissionUserName && !cleared.commissionValueType && !cleared.commissionValue
            && !cleared.commissionAmount && !cleared.packageLabel && !cleared.packageInstanceId
            && !cleared.packageDiscountShare);
        // Options and batch data always come along.
        QCOMPARE(cleared.modifiers, base.modifiers);
        QCOMPARE(cleared.batchCashierName, base.batchCashierName);
        QCOMPARE(cleared.batchCreatedAt, base.batchCreatedAt);
        // The notes survive because they were not among the given changes.
        QCOMPARE(cleared.notes, base.notes);
    }

    void productCopyReplacesPriceAndGroups()
    {
        Product base = product(15'000);
        base.categoryId = QStringLiteral("cat_1");
        base.costPrice = 6'000;
        base.isPriceNegotiable = true;
        base.maxDiscountPct = 20;
        const ModifierGroup sugar { .extraGroupId = QStringLiteral("eg_1"),
            .name = QStringLiteral("Gula"),
            .maxSelection = 1,
            .modifiers = { { QStringLiteral("m1"), QStringLiteral("Normal"), 0 } } };
        base.modifierGroups = { sugar };

        const Product cheaper = base.copyWith({ .price = 12'000.0 });
        Product expected = base;
        expected.price = 12'000;
        QVERIFY(cheaper == expected);

        // An empty list is a given value and removes the groups; leaving the member out keeps
        // them, as the first copy shows.
        const Product plain = base.copyWith({ .modifierGroups = QList<ModifierGroup> {} });
        // Started afresh from the base, since the lowered price of the first half must not carry
        // over.
        expected = base;
        expected.modifierGroups.clear();
        QVERIFY(plain == expected);
        QVERIFY(base.copyWith({}) == base);
    }
};

QIV_TEST_CLASS(TestOrderModel)
#include "tst_order_model.moc"
