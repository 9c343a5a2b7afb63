/*
 * Runs a table of JSON texts through the three readers of ClosingLines and compares them. fullRead
 * and read must both give the expected text of a row. quickRead must return a value exactly on the
 * rows marked quick, and its lines must then equal those of fullRead. linesText turns a reading
 * into one string, so that a row can also state that there is no reading at all.
 */
#include "services/shifts/closing_lines.h"
#include "support/test_registry.h"

#include <QTest>

namespace {

// One line per sale line: name, quantity, price and options, so a table row
// states the whole reading.
QString linesText(const std::optional<QList<ClosingLines::Line>> &lines)
{
    // A refused text must stay apart from an empty list, which joins to an empty string.
    if (!lines)
        return QStringLiteral("<none>");
    QStringList out;
    for (const ClosingLines::Line &line : *lines) {
        // 17 significant digits tell any two different doubles apart, while 25000 still prints as
        // 25000. Each arg call fills the lowest marker left, so a name in the table must not
        // itself contain something like %2.
        out << QStringLiteral("%1 %2@%3 [%4]")
                   .arg(line.name)
                   .arg(line.quantity, 0, 'g', 17)
                   .arg(line.price, 0, 'g', 17)
                   .arg(line.extras.join(QLatin1Char(',')));
    }
    return out.join(QStringLiteral(" | "));
}

} // namespace

// The byte-level reading must give what the full JSON parser gives, and
// leave every text it does not fully cover to that parser.
class TestClosingLines : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsAsTheParser_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("quick");
        QTest::addColumn<QString>("expected");
        // Only options that are objects with a non-empty text name count: the empty name, the
        // number 3 and the bare "Keju" drop out.
        QTest::newRow("a line with options")
            << QByteArray(R"([{"productId":"p1","productName":"Nasi","quantity":2,"price":25000,)"
                          R"("extras":[{"id":"x","name":"Telur"},{"name":""},{"name":3},"Keju",{"name":"Sambal"}]}])")
            << true << "Nasi 2@25000 [Telur,Sambal]";
        // A null productName gives way to product_name. The quantity "2" is text, so it becomes
        // the default 1, and the null price becomes 0.
        QTest::newRow("snake-case fallbacks and defaults")
            << QByteArray(R"([ {"product_name":"Teh","productName":null,"quantity":"2","price":null} ])") << true
            << "Teh 1@0 []";
        QTest::newRow("no name") << QByteArray(R"([{"quantity":1.5,"price":12500.75}])") << true
                                 << "Unknown 1.5@12500.75 []";
        // The later extras list wins although it is empty, so option x must not survive.
        QTest::newRow("the later of two keys wins") << QByteArray(
            R"([{"productName":"A","quantity":1,"productName":"B","quantity":3,"extras":[{"name":"x"}],)"
            R"("extras":[]}])") << true << "B 3@0 []";
        // The first two lines are dropped for an id starting with split-sisa-, the second through
        // product_id although productId holds a number. The third stays, with quantity 1 by
        // default.
        QTest::newRow("a bill remainder is no product")
            << QByteArray(R"([{"productId":"split-sisa-t1","productName":"Sisa","quantity":1},)"
                          R"({"productId":5,"product_id":"split-sisa-t2"},{"productId":7,"productName":"C"}])")
            << true << "C 1@0 []";
        // Elements that are no objects give no line, and an extras value that is an object gives
        // no options.
        QTest::newRow("elements that are no objects, nested values")
            << QByteArray(R"([1,"x",null,[{"a":[]}],{"productName":"D","meta":{"a":[1,{"b":true}],"c":false},)"
                          R"("quantity":-0,"price":1e3,"extras":{"name":"y"}}])")
            << true << "D 0@1000 []";
        // Both huge integers exceed 64 signed bits and must become the nearest double, not wrap or
        // be cut.
        QTest::newRow("large and negative numbers")
            << QByteArray(R"([{"productName":"E","quantity":-3,"price":18446744073709551615},)"
                          R"({"productName":"F","quantity":123456789012345678901234567890,"price":-2.5E-1}])")
            << true << "E -3@1.8446744073709552e+19 [] | F 1.2345678901234568e+29@-0.25 []";
        QTest::newRow("empty list") << QByteArray(" [ ] ") << true << "";
        // Texts the byte-level reading leaves to the parser.
        QTest::newRow("escaped name") << QByteArray("[{\"productName\":\"Es \\\"Teh\\\"\",\"quantity\":1}]") << false
                                      << "Es \"Teh\" 1@0 []";
        QTest::newRow("non-ASCII name") << QByteArray("[{\"productName\":\"Caf\xc3\xa9\",\"quantity\":1}]") << false
                                        << QString::fromUtf8("Caf\xc3\xa9 1@0 []");
        QTest::newRow("name of another type")
            << QByteArray(R"([{"productName":12,"quantity":1}])") << false << "12 1@0 []";
        // Options stored as a string of JSON are decoded a second time by the parser.
        QTest::newRow("options kept as text")
            << QByteArray("[{\"productName\":\"G\",\"extras\":\"[{\\\"name\\\":\\\"Keju\\\"}]\"}]") << false
            << "G 1@0 [Keju]";
        QTest::newRow("not a list") << QByteArray(R"({"productName":"H"})") << false << "<none>";
        QTest::newRow("invalid JSON") << QByteArray(R"([{"productName":"I",}])") << false << "<none>";
        QTest::newRow("trailing text") << QByteArray(R"([] x)") << false << "<none>";
        QTest::newRow("leading zero") << QByteArray(R"([{"productName":"J","quantity":01}])") << false << "<none>";
        QTest::newRow("number out of range")
            << QByteArray(R"([{"productName":"K","price":1e999}])") << false << "<none>";
        // No line shows the discount, yet the number makes the whole text invalid, so the quick
        // reading has to check values it skips.
        QTest::newRow("out of range where nothing reads it")
            << QByteArray(R"([{"productName":"K","quantity":1,"discount":1E400}])") << false << "<none>";
        // The store hands over valid UTF-8 (SalesFiguresStore::Row).
        QTest::newRow("invalid UTF-8") << QByteArray("[{\"productName\":\"Caf\xe9\",\"quantity\":1}]") << false
                                       << "<none>";
        QTest::newRow("empty text") << QByteArray() << false << "<none>";
    }
    void readsAsTheParser()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, quick);
        QFETCH(QString, expected);
        const std::optional<QList<ClosingLines::Line>> full = ClosingLines::fullRead(json);
        QCOMPARE(linesText(full), expected);
        QCOMPARE(linesText(ClosingLines::read(json)), expected);
        const std::optional<QList<ClosingLines::Line>> fast = ClosingLines::quickRead(json);
        // read gives the same lines by either route, so this check alone notices a plain text that
        // falls back to the parser.
        QCOMPARE(fast.has_value(), quick);
        if (fast)
            QCOMPARE(*fast, *full);
    }
};

QIV_TEST_CLASS(TestClosingLines)
#include "tst_closing_lines.moc"
