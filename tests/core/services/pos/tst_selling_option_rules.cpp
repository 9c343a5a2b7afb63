/*
 * Checks the rules for selling at something other than a product's list price: a negotiated price,
 * a custom item typed in by hand, and a package of several products. For the first two, typed text
 * is parsed into an optional price, which is then checked against its limits. For packages,
 * component records and a catalogue row go into PackagePlan::build, which prices the lines, and
 * packageInstanceFor picks an id that the open order does not hold yet. The tests share no state
 * and pass in clock readings as plain numbers.
 */
#include "services/pos/custom_item_rules.h"
#include "services/pos/nego_price_rules.h"
#include "services/pos/package_plan.h"
#include "support/optional_metatypes.h"
#include "support/test_registry.h"

#include <QTest>

#include <optional>

namespace {

// An invalid price variant means that the component has no product at all. A valid variant holding
// null gives a product whose price is null, which build treats differently. The quantity is passed
// on raw, so text or an absent value reaches build unchanged.
PackageComponentRecord optionComponent(const QString &id, const QVariant &price, const QVariant &quantity)
{
    PackageComponentRecord component;
    component.componentProductId = id;
    component.quantity = quantity;
    if (price.isValid()) {
        PackageComponentRecord::ComponentProduct product;
        product.id = id;
        product.name = QStringLiteral("Produk ") + id;
        product.price = price;
        product.categoryId = QStringLiteral("c1");
        component.product = product;
    }
    return component;
}

} // namespace

class TestSellingOptionRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void negotiatedBounds_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<std::optional<double>>("maxPct");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QList<int>>("chips");
        // 25000 less 10 % is 22500. The chips go up in steps of 5 and include the maximum itself.
        QTest::newRow("10 % of 25,000") << 25000.0 << std::optional<double>(10) << 22500.0 << 10
                                        << QList<int> { 5, 10 };
        QTest::newRow("8,499.15 rounds down")
            << 9999.0 << std::optional<double>(15) << 8499.0 << 15 << QList<int> { 5, 10, 15 };
        // 25 less 10 % is 22.5, which becomes 23. With the row above, this shows rounding to the
        // nearest whole rupiah and not simply cutting off decimals.
        QTest::newRow("a half rounds away from zero")
            << 25.0 << std::optional<double>(10) << 23.0 << 10 << QList<int> { 5, 10 };
        QTest::newRow("20 % still steps by 5")
            << 10000.0 << std::optional<double>(20) << 8000.0 << 20 << QList<int> { 5, 10, 15, 20 };
        // Above 20 the step becomes 10. The maximum is offered only when a step lands on it, so 25
        // gives 10 and 20.
        QTest::newRow("25 % steps by 10")
            << 10000.0 << std::optional<double>(25) << 7500.0 << 25 << QList<int> { 10, 20 };
        // Ten steps of 10 would fit under 100, but the list stops after the fifth. The floor drops
        // to 0.
        QTest::newRow("at most five chips")
            << 10000.0 << std::optional<double>(100) << 0.0 << 100 << QList<int> { 10, 20, 30, 40, 50 };
        // The floor uses the exact percentage, 10000 × 0.995 = 9950, while the shown maximum is a
        // whole number and becomes 0.
        QTest::newRow("0.5 %: a floor, but nothing shown")
            << 10000.0 << std::optional<double>(0.5) << 9950.0 << 0 << QList<int> {};
        // Shown is 0 here as well, but the floor is 0 and not 9950, so a shown 0 alone does not
        // tell whether a maximum is set.
        QTest::newRow("no maximum: anything down to 0")
            << 10000.0 << std::optional<double>() << 0.0 << 0 << QList<int> {};
    }
    void negotiatedBounds()
    {
        QFETCH(double, price);
        QFETCH(std::optional<double>, maxPct);
        QFETCH(double, minimum);
        QFETCH(int, shown);
        QFETCH(QList<int>, chips);
        QCOMPARE(NegoPriceRules::minimumPrice(price, maxPct), minimum);
        QCOMPARE(NegoPriceRules::maxDiscountShown(maxPct), shown);
        // The chips are built from the whole number on show, not from maxPct, so a fraction below
        // one percent leaves none.
        QCOMPARE(NegoPriceRules::quickDiscounts(shown), chips);
    }

    // A product of 25.000 that may go down to 22.500.
    void negotiatedFieldText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("price");
        QTest::addColumn<int>("check");
        // The check travels as an int because that is the type of the column, and the test casts
        // its result the same way.
        const auto valid = int(NegoPriceRules::Check::Valid);
        QTest::newRow("empty: the normal price") << "" << std::optional<double>(25000) << valid;
        QTest::newRow("dot groups thousands") << "23.750" << std::optional<double>(23750) << valid;
        QTest::newRow("with Rp") << "Rp 23.750" << std::optional<double>(23750) << valid;
        // Spaces around the digits are ignored. 22500 is exactly the floor and still valid, so the
        // lower limit is inclusive.
        QTest::newRow("plain digits") << " 22500 " << std::optional<double>(22500) << valid;
        // A dot before a single digit is a decimal point. Taken as grouping, this text would
        // become 225000.
        QTest::newRow("the field's own text") << "22500.0" << std::optional<double>(22500) << valid;
        // The price is still read when it is out of range. Parsing and judging are separate, so
        // only the check changes.
        QTest::newRow("below the floor") << "22.499" << std::optional<double>(22499)
                                         << int(NegoPriceRules::Check::BelowMinimum);
        QTest::newRow("above normal") << "25.001" << std::optional<double>(25001)
                                      << int(NegoPriceRules::Check::AboveNormal);
        // A comma before three digits could mean 23.75 or 23750, so the text is refused and not
        // guessed at.
        QTest::newRow("comma before three digits")
            << "23,750" << std::optional<double>() << int(NegoPriceRules::Check::Unreadable);
        QTest::newRow("letters") << "abc" << std::optional<double>() << int(NegoPriceRules::Check::Unreadable);
    }
    void negotiatedFieldText()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<double>, price);
        QFETCH(int, check);
        // The second argument is the normal price, used as the answer for an empty field. The
        // floor plays no part until check.
        const std::optional<double> parsed = NegoPriceRules::parsedPrice(text, 25000);
        QCOMPARE(parsed, price);
        QCOMPARE(int(NegoPriceRules::check(parsed, 22500, 25000)), check);
        // The field text has no grouping dots, and plain digits are a form that parsedPrice reads
        // back.
        QCOMPARE(NegoPriceRules::fieldText(23750), QStringLiteral("23750"));
    }

    void customItemPrice_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<double>>("price");
        QTest::addColumn<QString>("refusal");
        const QString notAmount = QStringLiteral("\u26A0\uFE0F Harga satuan harus berupa angka, misalnya 15.000!");
        QTest::newRow("dots") << "15.000" << std::optional(15000.0) << QString();
        QTest::newRow("prefix") << "Rp 25.000" << std::optional(25000.0) << QString();
        // A comma before one digit is a decimal mark, unlike the three digits of "Rp 15,000"
        // further down.
        QTest::newRow("decimal comma") << "1,5" << std::optional(1.5) << QString();
        QTest::newRow("leading zeros") << "000250" << std::optional(250.0) << QString();
        // Zero gives a price and no message. It is canAdd that keeps such an item off the order.
        QTest::newRow("zero reads, cannot be added") << "0" << std::optional(0.0) << QString();
        // An empty field gives neither a price nor a message. In the negotiated field the same
        // text means the normal price.
        QTest::newRow("empty waits") << "" << std::optional<double>() << QString();
        // The whole text is refused. Skipping the letter would turn a meant 20.000 into 2.000.
        QTest::newRow("letter O for a zero") << "2O.000" << std::optional<double>() << notAmount;
        QTest::newRow("English grouping") << "Rp 15,000" << std::optional<double>() << notAmount;
        QTest::newRow("letters only") << "abc" << std::optional<double>() << notAmount;
        QTest::newRow("negative") << "-5" << std::optional<double>()
                                  << QStringLiteral("\u26A0\uFE0F Harga satuan tidak boleh negatif!");
        // One rupiah over the limit. The text is readable, so the message names the ceiling and
        // not the format.
        QTest::newRow("above the ceiling") << "1.000.000.001" << std::optional<double>()
                                           << QStringLiteral("\u26A0\uFE0F Harga satuan maksimal Rp 1.000.000.000!");
        // This is far above the ceiling too, yet it gets the format message: too long a number
        // counts as unreadable before its size is compared.
        QTest::newRow("too many digits to be a price")
            << "12345678901234567890" << std::optional<double>() << notAmount;
    }
    void customItemPrice()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<double>, price);
        QFETCH(QString, refusal);
        QCOMPARE(CustomItemRules::unitPrice(text), price);
        // No refusal is turned into an empty string, so an empty refusal column means that no
        // message is shown.
        QCOMPARE(CustomItemRules::priceRefusal(text).value_or(QString()), refusal);
    }

    void customItemProduct()
    {
        // The name must hold more than spaces and the price must be present and above 0. Each of
        // the next calls breaks one of these, and 1 is enough to pass.
        QVERIFY(!CustomItemRules::canAdd(QStringLiteral("   "), 5000));
        QVERIFY(!CustomItemRules::canAdd(QStringLiteral("Jasa"), 0));
        QVERIFY(!CustomItemRules::canAdd(QStringLiteral("Jasa"), std::nullopt));
        QVERIFY(CustomItemRules::canAdd(QStringLiteral("Jasa"), 1));
        // The last argument becomes the tail of the id, so two items made with the same reading
        // would share an id.
        const Product product = CustomItemRules::product(QStringLiteral("  Jasa Cuci  "), 25000, 1765789200123);
        QCOMPARE(product.id, QStringLiteral("custom-1765789200123"));
        QCOMPARE(product.name, QStringLiteral("Jasa Cuci"));
        QCOMPARE(product.categoryName, std::optional<QString>(QStringLiteral("Custom")));
        // The item carries the category name "Custom" but no category id, so looking it up by id
        // finds nothing.
        QCOMPARE(product.categoryId, QString());
        QCOMPARE(product.price, 25000.0);
        QVERIFY(product.isAvailable && !product.isPriceNegotiable && !product.maxDiscountPct);
    }

    void packagePricing_data()
    {
        QTest::addColumn<double>("packagePrice");
        QTest::addColumn<int>("promoCost");
        QTest::addColumn<QList<double>>("unitPrices");
        QTest::addColumn<std::optional<double>>("share");
        // The components cost 30000 + 2 × 10000 = 50000, so the factor is 0.8. The lines become
        // 24000 and 8000, and 24000 + 2 × 8000 gives back the package price.
        QTest::newRow("scaled: 40,000 of 50,000")
            << 40000.0 << 0 << QList<double> { 24000, 8000 } << std::optional<double>();
        QTest::newRow("scaled: at the normal total")
            << 50000.0 << 0 << QList<double> { 30000, 10000 } << std::optional<double>();
        // With the flag set, the lines keep their own prices, and the difference of 50000 - 40000
        // is reported as a discount share.
        QTest::newRow("own prices with a share")
            << 40000.0 << 1 << QList<double> { 30000, 10000 } << std::optional<double>(10000);
        // The package costs 10000 more than its parts. The share is left empty and not set to a
        // negative figure.
        QTest::newRow("own prices above the normal total: no share")
            << 60000.0 << 1 << QList<double> { 30000, 10000 } << std::optional<double>();
    }
    void packagePricing()
    {
        QFETCH(double, packagePrice);
        QFETCH(int, promoCost);
        QFETCH(QList<double>, unitPrices);
        QFETCH(std::optional<double>, share);
        const QVariantMap row { { "id", "pk" }, { "name", "Hemat" }, { "price", packagePrice },
            { "discountAsPromoCost", promoCost } };
        // The component without a product sits in the middle on purpose: it is skipped and adds
        // nothing to the total, so "b" moves up to index 1 in the plan.
        const QList<PackageComponentRecord> components { optionComponent("a", 30000, 1),
            optionComponent("gone", QVariant(), 1), optionComponent("b", 10000, 2) };
        const PackagePlan plan = PackagePlan::build(CatalogueRow::fromRow(row), components,
            { CategoryRecord::fromRow({ { "id", "c1" }, { "name", "Minuman" } }) });
        QCOMPARE(plan.label, QStringLiteral("Hemat"));
        QCOMPARE(plan.normalTotal, 50000.0);
        QCOMPARE(plan.discountShare, share);
        QCOMPARE(plan.skipped, 1);
        QCOMPARE(plan.lines.size(), 2);
        QCOMPARE(plan.lines.at(0).product.price, unitPrices.at(0));
        QCOMPARE(plan.lines.at(1).product.price, unitPrices.at(1));
        QCOMPARE(plan.lines.at(1).quantity, 2.0);
        // The component's product knows only the category id "c1"; the name is looked up in the
        // category list given to build.
        QCOMPARE(plan.lines.at(1).product.categoryName, std::optional<QString>(QStringLiteral("Minuman")));
        QVERIFY(plan.lines.at(1).product.isAvailable);
    }

    void packageOddRows()
    {
        // All components free: factor 1, lines at 0; a component without a
        // price counts 0; unreadable or non-positive counts are left out.
        const QList<PackageComponentRecord> components { optionComponent("a", 0, 1),
            optionComponent("b", QVariant::fromValue(nullptr), QVariant()), optionComponent("c", 5000, 0),
            optionComponent("d", 5000, "abc") };
        // The row has no name, so the label falls back to "Paket". The normal total is 0, so there
        // is nothing to divide 10000 by.
        const PackagePlan plan
            = PackagePlan::build(CatalogueRow::fromRow({ { "id", "pk" }, { "price", 10000 } }), components, {});
        QCOMPARE(plan.label, QStringLiteral("Paket"));
        QCOMPARE(plan.factor, 1.0);
        QCOMPARE(plan.lines.size(), 2);
        // Component "b" has no quantity at all and counts as one. That differs from 0 or "abc",
        // which drop the component.
        QCOMPARE(plan.lines.at(1).quantity, 1.0);
        QCOMPARE(plan.lines.at(0).product.price + plan.lines.at(1).product.price, 0.0);
        QCOMPARE(plan.skipped, 2);
        // badQuantities counts the components left out for their quantity, "c" and "d" here, and
        // they are part of skipped as well.
        QCOMPARE(plan.badQuantities, 2);
        QCOMPARE(
            PackagePlan::instanceId(QStringLiteral("pk"), 1765789200000123), QStringLiteral("pkg_pk_1765789200000123"));
    }

    void packageInstanceFor_data()
    {
        QTest::addColumn<bool>("hasOrder");
        QTest::addColumn<QStringList>("instancesInOrder");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no open order") << false << QStringList() << QStringLiteral("pkg_pk_500");
        // The empty entry stands for a line that belongs to no package.
        QTest::newRow("order without packages") << true << QStringList { QString() } << QStringLiteral("pkg_pk_500");
        QTest::newRow("same reading taken") << true << QStringList { "pkg_pk_500" } << QStringLiteral("pkg_pk_501");
        // The search goes up one at a time until an id is free, whatever the order of the lines:
        // 500, 501 and 502 are taken, so 503.
        QTest::newRow("next readings taken too")
            << true << QStringList { "pkg_pk_501", "pkg_pk_500", "pkg_pk_502" } << QStringLiteral("pkg_pk_503");
        // The whole id is compared, package included, so another package with the same reading is
        // no clash.
        QTest::newRow("another package at that reading")
            << true << QStringList { "pkg_other_500" } << QStringLiteral("pkg_pk_500");
        // The search starts at the reading itself and not after the highest one in use, so 500 is
        // still free.
        QTest::newRow("a later reading does not matter")
            << true << QStringList { "pkg_pk_501" } << QStringLiteral("pkg_pk_500");
    }

    void packageInstanceFor()
    {
        QFETCH(bool, hasOrder);
        QFETCH(QStringList, instancesInOrder);
        QFETCH(QString, expected);
        std::optional<Order> order;
        if (hasOrder) {
            QList<OrderItem> lines;
            for (const QString &instance : std::as_const(instancesInOrder)) {
                OrderItem item(QStringLiteral("line") + QString::number(lines.size()), Product(), 1);
                // Left unset, not set to an empty string, so the line looks like an ordinary
                // product.
                if (!instance.isEmpty())
                    item.packageInstanceId = instance;
                lines << item;
            }
            order = Order(QStringLiteral("o1"), QStringLiteral("lainnya"), lines, QStringLiteral("1"));
        }
        // 500 plays the clock reading. If a taken id came back, the lines of two separate packages
        // would carry the same instance id.
        QCOMPARE(PackagePlan::packageInstanceFor(QStringLiteral("pk"), 500, order), expected);
    }
};

QIV_TEST_CLASS(TestSellingOptionRules)
#include "tst_selling_option_rules.moc"
