/*
 * Feeds JSON texts to the three entry points of PaymentList and holds them to one expected reading
 * per text. listText flattens a list to one line, with fieldText and numberText marking absent and
 * wrongly typed fields. Each table row also states whether quickRead should take the text or
 * decline it. The test compares fullRead with the table first, then read, and at last the quick
 * result with the full one.
 */
#include "services/shifts/payment_list.h"
#include "support/test_registry.h"

#include <QTest>

namespace {

// The flag wins over the value. An absent value shows as a dash, so a missing key and a JSON null
// look alike in the table.
QString fieldText(const std::optional<QString> &value, bool bad)
{
    return bad ? QStringLiteral("<bad>") : value.value_or(QStringLiteral("-"));
}

// Seventeen significant digits tell any two doubles apart, so a difference in the last bit shows
// up. The price is that 0.1 prints as 0.10000000000000001.
QString numberText(const std::optional<double> &value, bool bad)
{
    return bad ? QStringLiteral("<bad>") : value ? QString::number(*value, 'g', 17) : QStringLiteral("-");
}

// One part per payment (method, amount, applied amount, label), so a table
// row states the whole reading.
QString listText(const PaymentList::List &list)
{
    // An undecoded list must not look like an empty one, which joins to an empty string.
    if (!list.decoded)
        return QStringLiteral("<none>");
    QStringList out;
    for (const PaymentList::Entry &entry : list.entries) {
        if (!entry.object) {
            out << QStringLiteral("<no object>");
            continue;
        }
        // Passing the four texts in one arg call keeps a label that holds something like %1 from
        // being replaced in turn. The applied amount comes without a bad flag, so a wrongly typed
        // one shows as a dash.
        out << QStringLiteral("%1 %2 %3 %4")
                   .arg(fieldText(entry.method, entry.methodBad), numberText(entry.amount, entry.amountBad),
                       numberText(entry.applied, false), fieldText(entry.label, entry.labelBad));
    }
    return out.join(QStringLiteral(" | "));
}

} // namespace

// The byte-level reading of a payment list must give what the full JSON
// parser gives, and leave every text it does not fully cover to that parser:
// these lists are the money of the closing figures.
class TestPaymentList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsAsTheParser_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("quick");
        QTest::addColumn<QString>("expected");
        QTest::newRow("cash with change, as the till writes it")
            << QByteArray(R"([{"method":"cash","amount":100000.0,"reference":null,"methodLabel":"Tunai",)"
                          R"("applied_amount":75000.0,"change_amount":25000.0}])")
            << true << "cash 100000 75000 Tunai";
        QTest::newRow("split payment, cash and qris")
            << QByteArray(R"([{"method":"cash","amount":200000,"reference":null,"methodLabel":"Tunai"},)"
                          R"( {"method":"qris_3","amount":100000,"reference":"QR-000123","methodLabel":"QRIS BCA"}])")
            << true << "cash 200000 - Tunai | qris_3 100000 - QRIS BCA";
        QTest::newRow("non-cash without a label")
            << QByteArray(R"([{"method":"edc_2","amount":100000}])") << true << "edc_2 100000 - -";
        QTest::newRow("compliment") << QByteArray(R"([{"method":"compliment","amount":0,"reference":null,)"
                                                  R"("methodLabel":"Compliment","applied_amount":0}])")
                                    << true << "compliment 0 0 Compliment";
        QTest::newRow("nulls are absent, padded labels kept") << QByteArray(
            "[\n  {\"method\": null, \"amount\": null, \"methodLabel\": \"  QRIS \", "
            "\"applied_amount\": null}\n]") << true << "- - -   QRIS ";
        // The object under method in the second element has to be skipped as a whole, inner list
        // included, for the fields after it to be read.
        QTest::newRow("fields of another type")
            << QByteArray(R"([{"method":5,"amount":"30000","methodLabel":true,"applied_amount":"1"},)"
                          R"({"method":{"a":[1,{"b":null}]},"amount":[],"methodLabel":{}}])")
            << true << "<bad> <bad> - <bad> | <bad> <bad> - <bad>";
        QTest::newRow("elements that are no objects")
            << QByteArray(R"([1,"cash",null,[{"method":"cash"}],{"method":"cash","amount":1}])") << true
            << "<no object> | <no object> | <no object> | <no object> | cash 1 - -";
        // A repeated key replaces both value and flag: cash becomes qris_1, the null clears the 5,
        // and the 7 turns label A into a bad one.
        QTest::newRow("the later of two keys wins") << QByteArray(
            R"([{"method":"cash","amount":5,"method":"qris_1","amount":null,"methodLabel":"A",)"
            R"("methodLabel":7}])") << true << "qris_1 - - <bad>";
        // 18446744073709551615 is 2^64 - 1, which no double holds exactly, so it reads as 2^64.
        QTest::newRow("large, negative and fractional amounts")
            << QByteArray(R"([{"method":"cash","amount":-2500,"applied_amount":1.5e3},)"
                          R"({"method":"cash","amount":18446744073709551615,"applied_amount":-0},)"
                          R"({"method":"cash","amount":123456789012345678901234567890,"applied_amount":0.1}])")
            << true
            << "cash -2500 1500 - | cash 1.8446744073709552e+19 0 - | cash 1.2345678901234568e+29 0.10000000000000001 "
               "-";
        QTest::newRow("empty objects and list") << QByteArray(R"( [ {} , { } ] )") << true << "- - - - | - - - -";
        QTest::newRow("empty list") << QByteArray("[]") << true << "";
        // Texts the byte-level reading leaves to the parser.
        QTest::newRow("escaped label") << QByteArray(
            "[{\"method\":\"cash\",\"amount\":1,\"methodLabel\":\"Tunai \\\"A\\\"\"}]")
                                       << false << "cash 1 - Tunai \"A\"";
        // The space before BCA also ends the \x93 escape; without it the letters B, C and A would
        // be taken as further hex digits.
        QTest::newRow("non-ASCII label") << QByteArray(
            "[{\"method\":\"qris_1\",\"amount\":1,\"methodLabel\":\"QRIS \xe2\x80\x93 BCA\"}]")
                                         << false << QString::fromUtf8("qris_1 1 - QRIS \xe2\x80\x93 BCA");
        // The store hands over valid UTF-8 (SalesFiguresStore::Row).
        QTest::newRow("invalid UTF-8") << QByteArray("[{\"method\":\"cash\",\"amount\":1,\"methodLabel\":\"Caf\xe9\"}]")
                                       << false << "<none>";
        QTest::newRow("not a list") << QByteArray(R"({"method":"cash","amount":1})") << false << "<none>";
        QTest::newRow("invalid JSON") << QByteArray(R"([{"method":"cash",}])") << false << "<none>";
        QTest::newRow("cut short") << QByteArray(R"([{"method":"cash","amount":1})") << false << "<none>";
        QTest::newRow("trailing text") << QByteArray(R"([] [])") << false << "<none>";
        QTest::newRow("leading zero") << QByteArray(R"([{"method":"cash","amount":050}])") << false << "<none>";
        QTest::newRow("amount out of range")
            << QByteArray(R"([{"method":"cash","amount":1e999}])") << false << "<none>";
        // change_amount does not appear in the reading, yet its overflow rejects the whole list,
        // so numbers that are skipped need the range check too.
        QTest::newRow("out of range where nothing reads it")
            << QByteArray(R"([{"method":"cash","amount":1,"change_amount":-2E+400}])") << false << "<none>";
        QTest::newRow("nested deeper than the quick reading goes")
            << QByteArray(R"([{"method":"cash","amount":1,"x":[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]}])") << false
            << "cash 1 - -";
        QTest::newRow("empty text") << QByteArray() << false << "<none>";
    }
    void readsAsTheParser()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, quick);
        QFETCH(QString, expected);
        const PaymentList::List full = PaymentList::fullRead(json);
        QCOMPARE(listText(full), expected);
        QCOMPARE(listText(PaymentList::read(json)), expected);
        const std::optional<PaymentList::List> fast = PaymentList::quickRead(json);
        // Checked both ways: taking a text marked false fails just like declining one marked true.
        QCOMPARE(fast.has_value(), quick);
        // Comparing the lists themselves can catch what the text hides, such as a label that is a
        // dash against an absent one.
        if (fast)
            QCOMPARE(*fast, full);
    }
};

QIV_TEST_CLASS(TestPaymentList)
#include "tst_payment_list.moc"
