/*
 * Checks how a promotion row is judged against an order and how much it takes off. Two helpers
 * build the order and the promotion in memory, and the tests hand both to PromoPickerRules with a
 * fixed present time, so results do not depend on the day of the run. evaluate gives the verdict,
 * the saving and the scope text, while application gives what is put on the bill, and the first
 * test holds the two to the same figure. Qt Test runs a slot once for each row of the slot with
 * the same name plus _data.
 */
#include "services/pos/promo_picker_rules.h"
#include "support/log_capture.h"
#include "support/test_registry.h"

#include <QTest>

namespace {

// The dates in outOfTime are set around this moment: an end one minute earlier and a start on the
// next day. Moving it means moving them too.
const QDateTime kPromoNow(QDate(2026, 12, 15), QTime(10, 0));

// Lines of 100 a unit ("a" ×1, "b" ×1 with an option of 55 and so on).
Order promoOrder(const QList<std::tuple<QString, double, double>> &lines)
{
    QList<OrderItem> items;
    int n = 0;
    // Only the id and price of the product are set. A product name in a scope text therefore
    // cannot come from the order, only from the map given to evaluate.
    for (const auto &[id, price, quantity] : lines) {
        Product product;
        product.id = id;
        product.price = price;
        items.append(OrderItem(QStringLiteral("l%1").arg(++n), product, quantity));
    }
    return Order(QStringLiteral("o"), QStringLiteral("lainnya"), items, QStringLiteral("A-1"));
}

// minOrder is an amount for per_transaksi but a number of units for per_produk. products is the
// raw text of the id list, which need not be valid JSON. The dates are left unset, so a test about
// time sets its own.
PromoPickerStore::Promo promo(const QString &scope, const QString &type, double value, double minOrder = 0,
    const std::optional<QString> &products = std::nullopt)
{
    PromoPickerStore::Promo promo;
    promo.id = QStringLiteral("pr1");
    promo.name = QStringLiteral("Hemat");
    promo.scope = scope;
    promo.type = type;
    promo.value = value;
    promo.minOrder = minOrder;
    promo.productIds = products;
    return promo;
}

} // namespace

class TestPromoPickerRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void applicabilityAndSaving_data()
    {
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("minOrder");
        QTest::addColumn<double>("subtotal");
        QTest::addColumn<bool>("applicable");
        QTest::addColumn<double>("saving");
        // The saving is worked out even when the minimum is missed: 400 is under 500, so the row
        // does not apply, yet 50 is still reported.
        QTest::newRow("minimum above the subtotal") << "per_transaksi"
                                                    << "nominal" << 50.0 << 500.0 << 400.0 << false << 50.0;
        // The minimum is inclusive: a subtotal of exactly 500 meets 500.
        QTest::newRow("minimum met") << "per_transaksi"
                                     << "nominal" << 50.0 << 500.0 << 500.0 << true << 50.0;
        QTest::newRow("percent of the subtotal") << "per_transaksi"
                                                 << "percent" << 10.0 << 0.0 << 850.0 << true << 85.0;
        // Product lines of 155 in all (two units, one "c" outside).
        QTest::newRow("fixed product saving capped") << "per_produk"
                                                     << "nominal" << 255.0 << 0.0 << 0.0 << true << 155.0;
        // The amount is taken once, not per unit. Two units match, yet the saving is 100 and not
        // 200 cut to the 155 those lines cost.
        QTest::newRow("fixed product saving below the cap") << "per_produk"
                                                            << "nominal" << 100.0 << 0.0 << 0.0 << true << 100.0;
        // 10 % of 100 + 55 is 15.5, kept unrounded. The 4000 of "c" is outside the id list and
        // adds nothing.
        QTest::newRow("percent of the product lines") << "per_produk"
                                                      << "percent" << 10.0 << 0.0 << 0.0 << true << 15.5;
        QTest::newRow("minimum quantity met") << "per_produk"
                                              << "percent" << 10.0 << 2.0 << 0.0 << true << 15.5;
        // Only matching units count towards the minimum: the order holds six, but "a" and "b" make
        // two, short of 3. Unlike the missed amount above, this also brings the saving to 0.
        QTest::newRow("minimum quantity missed") << "per_produk"
                                                 << "percent" << 10.0 << 3.0 << 0.0 << false << 0.0;
    }
    void applicabilityAndSaving()
    {
        QFETCH(QString, scope);
        QFETCH(QString, type);
        QFETCH(double, value);
        QFETCH(double, minOrder);
        QFETCH(double, subtotal);
        QFETCH(bool, applicable);
        QFETCH(double, saving);
        // The subtotal column feeds only the per_transaksi rows, as the price of a single line.
        // The per_produk rows share one fixed order, which is why their subtotal is 0.
        const Order order = scope == "per_produk" ? promoOrder({ { "a", 100, 1 }, { "b", 55, 1 }, { "c", 1000, 4 } })
                                                  : promoOrder({ { "x", subtotal, 1 } });
        // The ids go to per_transaksi rows as well. Their order holds only "x", so a full saving
        // there shows that the list is not consulted for that scope.
        const PromoPickerStore::Promo rule = promo(scope, type, value, minOrder, R"(["a", "b"])");
        const PromoPickerRules::Evaluation evaluation = PromoPickerRules::evaluate(rule, order, kPromoNow, {});
        QCOMPARE(evaluation.applicable, applicable);
        QCOMPARE(evaluation.saving, saving);
        // What is shown is what is applied.
        if (scope == "per_produk" && applicable) {
            // A percentage on products is applied as the amount already worked out: the 10 % row
            // becomes type nominal with value 15.5. If the two calculations drifted apart, the
            // bill would differ from the saving shown beforehand.
            const PromoPickerRules::Application applied = PromoPickerRules::application(rule, order);
            QCOMPARE(applied.value, saving);
            QCOMPARE(applied.type, QString("nominal"));
            QCOMPARE(applied.name, QString("(Prod) Hemat"));
        }
    }

    void outOfTime()
    {
        const Order order = promoOrder({ { "x", 1000, 1 } });
        PromoPickerStore::Promo rule = promo("per_transaksi", "percent", 10);
        // One minute before kPromoNow, so an end with a time is compared to the minute and not by
        // day.
        rule.endDate = "2026-12-15T09:59:00";
        QVERIFY(PromoPickerRules::evaluate(rule, order, kPromoNow, {}).outOfTime);
        QVERIFY(!PromoPickerRules::evaluate(rule, order, kPromoNow, {}).applicable);
        // The end moves into the future first, so that from here on only the start can put the
        // promotion out of time.
        rule.endDate = "2026-12-31";
        rule.startDate = "2026-12-16T00:00:00";
        QVERIFY(PromoPickerRules::evaluate(rule, order, kPromoNow, {}).outOfTime);
        // A start that cannot be read as a date sets no limit, so the promotion is in time again.
        rule.startDate = "bukan tanggal";
        QVERIFY(!PromoPickerRules::evaluate(rule, order, kPromoNow, {}).outOfTime);
    }

    void productScope_data()
    {
        QTest::addColumn<QString>("products");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("applicable");
        QTest::newRow("one known product") << R"(["a"])"
                                           << "Berlaku untuk: Ayam" << true;
        // The text counts the ids in the list, known or not. One of them in the order is enough to
        // apply, so the missing "zz" does no harm.
        QTest::newRow("two products") << R"(["a", "zz"])"
                                      << "Berlaku untuk 2 produk" << true;
        // With no name for the id the text falls back to a general one. It does not apply because
        // the order holds only "a".
        QTest::newRow("unknown product") << R"(["zz"])"
                                         << "Berlaku untuk produk tertentu" << false;
        // Text that is not JSON is taken whole as a single id, so it behaves like the first row.
        QTest::newRow("plain text is one id") << "a"
                                              << "Berlaku untuk: Ayam" << true;
        // Readable JSON that is not an array is not treated as an id. It yields no products, so
        // nothing in the order can match.
        QTest::newRow("not a list") << R"({"a": 1})"
                                    << "Berlaku untuk produk tertentu" << false;
    }
    void productScope()
    {
        QFETCH(QString, products);
        QFETCH(QString, text);
        QFETCH(bool, applicable);
        const PromoPickerRules::Evaluation evaluation
            = PromoPickerRules::evaluate(promo("per_produk", "nominal", 10, 0, products),
                promoOrder({ { "a", 100, 1 } }), kPromoNow, { { "a", "Ayam" } });
        QCOMPARE(evaluation.scopeText, text);
        QCOMPARE(evaluation.applicable, applicable);
    }

    void discountTexts()
    {
        // The percentage is shown without its decimals, so 10.4 reads as 10.
        QCOMPARE(PromoPickerRules::discountText(promo("per_transaksi", "percent", 10.4)), QString("10% OFF"));
        QCOMPARE(PromoPickerRules::discountText(promo("per_transaksi", "nominal", 5000)), QString("-Rp 5.000"));
    }

    // A row whose value is not above 0 is not offered (one log line names
    // them all), and what a negative row would apply is nothing off.
    void worthlessPromotionsAreNotOffered()
    {
        QList<PromoPickerStore::Promo> rows;
        for (const auto &[id, value] : { std::pair { "minus", -5000.0 }, { "nol", 0.0 }, { "ok", 5000.0 } }) {
            PromoPickerStore::Promo row = promo(QStringLiteral("per_transaksi"), QStringLiteral("nominal"), value);
            row.id = QString::fromLatin1(id);
            rows.append(row);
        }
        // The capture must exist before offered is called, since the line is written during that
        // call.
        LogCapture log;
        const QList<PromoPickerStore::Promo> offered = PromoPickerRules::offered(rows);
        QCOMPARE(offered.size(), 1);
        QCOMPARE(offered.constFirst().id, QStringLiteral("ok"));
        // Zero is left out just like a negative value, and the ids are named in the order of the
        // rows.
        QCOMPARE(log.count(QStringLiteral("value not above 0: minus, nol")), 1);

        const Order bill = promoOrder({ { QStringLiteral("a"), 20000, 1 } });
        // offered would drop rows like these, so the rules are called directly to show that they
        // hold the floor of 0 themselves. Without it, -10 % of 20000 would add 2000 to the bill.
        for (const PromoPickerStore::Promo &negative :
            { promo(QStringLiteral("per_transaksi"), QStringLiteral("nominal"), -5000),
                promo(QStringLiteral("per_transaksi"), QStringLiteral("percent"), -10),
                promo(QStringLiteral("per_produk"), QStringLiteral("nominal"), -5000, 0, QStringLiteral("[\"a\"]")) }) {
            QCOMPARE(PromoPickerRules::evaluate(negative, bill, kPromoNow, {}).saving, 0.0);
            const PromoPickerRules::Application applied = PromoPickerRules::application(negative, bill);
            // The message names the scope and type, as the loop would otherwise not tell which of
            // the promotions failed.
            QVERIFY2(applied.value >= 0, qPrintable(negative.scope + negative.type));
        }
    }
};

// The moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file, and
// it must come after the class.
QIV_TEST_CLASS(TestPromoPickerRules)
#include "tst_promo_picker_rules.moc"
