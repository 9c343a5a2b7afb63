/*
 * Checks how stored loyalty rules and a customer's past orders are turned into text and values.
 * Rules are built as maps of column values and go through RedeemRuleRecord::fromRow before
 * RedeemRuleReading is asked, so the tests cover reading the row as well as interpreting it. The
 * history half passes raw item lists, dates and ids to CustomerHistoryFormat. Much of the data is
 * deliberately incomplete or malformed, and the expected results fix the fallback for each case.
 */
#include "services/customers/customer_history_format.h"
#include "services/customers/redeem_rule_reading.h"
#include "support/test_registry.h"

#include <QTest>

class TestCustomerRules : public QObject
{
    Q_OBJECT

    static QVariantMap rule(std::initializer_list<std::pair<const char *, QVariant>> values)
    {
        // Columns a test does not name are absent from the map, which is how the missing-value
        // cases are made; read({}) is a row with no columns at all.
        QVariantMap map;
        for (const auto &[key, value] : values)
            map.insert(QString::fromLatin1(key), value);
        return map;
    }

    // The rule as the till reads it from its stored row.
    static RedeemRuleRecord read(std::initializer_list<std::pair<const char *, QVariant>> values)
    {
        return RedeemRuleRecord::fromRow(rule(values));
    }

private Q_SLOTS:
    void ruleText_data()
    {
        QTest::addColumn<QVariantMap>("rule");
        QTest::addColumn<QString>("text");
        // Holds the expected points; rows without points_required expect 0.
        QTest::addColumn<int>("needed");
        QTest::newRow("percent") << rule({ { "redeem_type", "payment_discount" }, { "discount_value", 10.0 },
            { "discount_type", "percent" }, { "points_required", 100 } })
                                 << "Diskon 10%" << 100;
        // The amount is shown as whole rupiah with dots between thousands (10000.4 gives 10.000).
        // The points lose their fraction and are not rounded up: 250.9 gives 250.
        QTest::newRow("fixed grouped") << rule({ { "redeem_type", "payment_discount" }, { "discount_value", 10000.4 },
            { "discount_type", "fixed" }, { "points_required", 250.9 } })
                                       << "Diskon Rp 10.000" << 250;
        QTest::newRow("missing type counts as fixed")
            << rule({ { "redeem_type", "payment_discount" }, { "discount_value", 1500000 } }) << "Diskon Rp 1.500.000"
            << 0;
        QTest::newRow("free product") << rule({ { "redeem_type", "free_product" }, { "max_free_qty", 2 } })
                                      << "Gratis maks 2 item" << 0;
        // A null count reads as 1, not 0, so the text still offers one item.
        QTest::newRow("free product without a count")
            << rule({ { "redeem_type", "free_product" }, { "max_free_qty", QVariant() } }) << "Gratis maks 1 item" << 0;
    }

    void ruleText()
    {
        // From here on rule is the fetched map, which hides the static helper of the same name.
        QFETCH(QVariantMap, rule);
        QFETCH(QString, text);
        QFETCH(int, needed);
        QCOMPARE(RedeemRuleReading::ruleText(RedeemRuleRecord::fromRow(rule)), text);
        QCOMPARE(RedeemRuleReading::pointsNeeded(RedeemRuleRecord::fromRow(rule)), needed);
    }

    // product_ids wins only when it is JSON text holding a non-empty list made up of strings.
    // Otherwise the single product_id is used, and with neither the result is empty.
    void freeProductIds_data()
    {
        QTest::addColumn<QVariant>("productIds");
        QTest::addColumn<QVariant>("productId");
        QTest::addColumn<QStringList>("ids");
        // The list keeps its stored order, p3 before p1, and p9 is not added to it.
        QTest::newRow("text list in order")
            << QVariant(R"(["p3","p1"])") << QVariant("p9") << QStringList { "p3", "p1" };
        QTest::newRow("empty list falls back") << QVariant("[]") << QVariant("p9") << QStringList { "p9" };
        QTest::newRow("not JSON falls back") << QVariant("p1,p2") << QVariant("p9") << QStringList { "p9" };
        QTest::newRow("numbers fall back") << QVariant("[1,2]") << QVariant("p9") << QStringList { "p9" };
        // One number among the strings discards the whole list; p1 is not kept on its own.
        QTest::newRow("mixed list falls back") << QVariant(R"(["p1",2])") << QVariant("p9") << QStringList { "p9" };
        QTest::newRow("object falls back") << QVariant(R"({"id":"p1"})") << QVariant("p9") << QStringList { "p9" };
        QTest::newRow("numeric product id as text") << QVariant() << QVariant(15) << QStringList { "15" };
        QTest::newRow("nothing") << QVariant() << QVariant() << QStringList {};
    }

    void freeProductIds()
    {
        QFETCH(QVariant, productIds);
        QFETCH(QVariant, productId);
        QFETCH(QStringList, ids);
        QCOMPARE(
            RedeemRuleReading::freeProductIds(read({ { "product_ids", productIds }, { "product_id", productId } })),
            ids);
    }

    void choiceAndCount()
    {
        QVERIFY(RedeemRuleReading::cashierChoice(read({ { "cashier_choice", 1 } })));
        QVERIFY(!RedeemRuleReading::cashierChoice(read({ { "cashier_choice", 0 } })));
        // The flag is not read as "anything but zero": 2 counts as no choice.
        QVERIFY(!RedeemRuleReading::cashierChoice(read({ { "cashier_choice", 2 } })));
        // With no columns at all the count is still 1 and the type is empty.
        QCOMPARE(RedeemRuleReading::maxFreeQty(read({})), 1);
        QCOMPARE(RedeemRuleReading::type(read({})), QString());
    }

    void itemSummary_data()
    {
        // The column is a QVariant because the items may come as JSON text, as an already decoded
        // list, or not at all.
        QTest::addColumn<QVariant>("items");
        QTest::addColumn<QString>("summary");
        QTest::newRow("a whole real quantity reads without decimals")
            << QVariant(R"([{"productName":"Nasi","quantity":2.0},{"productName":"Teh","quantity":1.5}])")
            << "2× Nasi, 1.5× Teh";
        // A quantity stored as text is read as a number, so "3.0" is shown as 3 just like a real
        // 3.0.
        QTest::newRow("quantity as text") << QVariant(R"([{"productName":"Nasi","quantity":"3.0"}])") << "3× Nasi";
        // The first two items are written out and the rest only counted: 5 - 2 = 3, hence "+3
        // lagi". C, D and E carry no quantity, and that does not affect the count.
        QTest::newRow("five items") << QVariant(R"([{"productName":"A","quantity":1},{"productName":"B","quantity":1},)"
                                                R"({"productName":"C"},{"productName":"D"},{"productName":"E"}])")
                                    << "1× A, 1× B +3 lagi";
        // Both spellings of the keys are accepted, qty for quantity and product_name for
        // productName.
        QTest::newRow("qty and product_name") << QVariant(R"([{"qty":3,"product_name":"Kopi"}])") << "3× Kopi";
        // A missing quantity is shown as 1.
        QTest::newRow("no quantity") << QVariant(R"([{"productName":"Roti"}])") << "1× Roti";
        // Text that is not a JSON list gives an empty summary and is not shown raw, unlike an
        // unreadable date, which is.
        QTest::newRow("not JSON") << QVariant("nasi goreng") << QString();
        QTest::newRow("not a list") << QVariant(R"({"productName":"A"})") << QString();
        QTest::newRow("missing") << QVariant() << QString();
        QTest::newRow("a list already") << QVariant(
            QVariantList { QVariantMap { { "productName", "Es" }, { "quantity", 2.0 } } })
                                        << "2× Es";
    }

    void itemSummary()
    {
        QFETCH(QVariant, items);
        QFETCH(QString, summary);
        QCOMPARE(CustomerHistoryFormat::itemSummary(items), summary);
    }

    // The clock time is cut from the text as written: seconds are dropped and no zone is applied,
    // so 23:30+07:00 stays 23:30 on a machine in any zone.
    void dateTexts_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("local iso") << "2026-03-05T09:07:00.123"
                                   << "05/03/2026  09:07";
        QTest::newRow("zone kept as written") << "2026-03-05T23:30:00+07:00"
                                              << "05/03/2026  23:30";
        QTest::newRow("utc kept as written") << "2026-03-05T01:02:03Z"
                                             << "05/03/2026  01:02";
        QTest::newRow("space separator") << "2026-12-31 23:59:59"
                                         << "31/12/2026  23:59";
        QTest::newRow("unreadable") << "kemarin sore"
                                    << "kemarin sore";
        // The text has the right shape, but 30 February does not exist; it comes back unchanged
        // and is not moved into March.
        QTest::newRow("impossible day") << "2026-02-30T10:00:00"
                                        << "2026-02-30T10:00:00";
        QTest::newRow("empty") << ""
                               << "";
    }

    void dateTexts()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        // The second argument is what stands between date and time, here two blanks, as in the
        // expected texts.
        QCOMPARE(CustomerHistoryFormat::dateTimeText(stored, QStringLiteral("  ")), shown);
    }

    void idForms()
    {
        QCOMPARE(CustomerHistoryFormat::serverForm("7"), "srv_7");
        // Both conversions can be repeated: an id that already has the prefix does not get a
        // second one, and an id without srv_ passes through bareForm unchanged.
        QCOMPARE(CustomerHistoryFormat::serverForm("srv_7"), "srv_7");
        QCOMPARE(CustomerHistoryFormat::bareForm("srv_7"), "7");
        QCOMPARE(CustomerHistoryFormat::bareForm("cust_1"), "cust_1");
        QCOMPARE(CustomerHistoryFormat::fmtDate(QDate(1990, 3, 5)), "05/03/1990");
    }
};

QIV_TEST_CLASS(TestCustomerRules)
#include "tst_customer_rules.moc"
