/*
 * Checks how a stored item list is recognised as belonging to a row that pays a bill's rest: by a
 * product id starting with "split-sisa". Lists go in as raw JSON bytes, and input that cannot be
 * read as a list counts as no rest.
 */
#include "services/shifts/bill_rest.h"
#include "support/test_registry.h"

#include <QTest>

class TestBillRest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Which stored item lists are those of a row paying a bill's rest.
    void restRows_data()
    {
        QTest::addColumn<QByteArray>("items");
        QTest::addColumn<bool>("rest");
        QTest::newRow("goods") << QByteArray(R"([{"productId":"p1","productName":"Nasi","quantity":1}])") << false;
        QTest::newRow("the rest's line") << QByteArray(R"([{"productId":"split-sisa-o1","productName":"Sisa"}])")
                                         << true;
        QTest::newRow("snake-case id") << QByteArray(R"([{"product_id":"split-sisa-o1"}])") << true;
        // A numeric productId is passed over, not taken as the answer, so product_id still
        // decides.
        QTest::newRow("an id that is no text leaves the other")
            << QByteArray(R"([{"productId":7,"product_id":"split-sisa-o1"}])") << true;
        QTest::newRow("prefix spelt with an escape") << QByteArray("[{\"productId\":\"\\u0073plit-sisa-o1\"}]") << true;
        QTest::newRow("prefix in a name only")
            << QByteArray(R"([{"productId":"p1","productName":"split-sisa-o1"}])") << false;
        // The prefix is there, but the closing brackets are missing.
        QTest::newRow("unreadable") << QByteArray(R"([{"productId":"split-sisa-o1")") << false;
        QTest::newRow("not a list") << QByteArray(R"({"productId":"split-sisa-o1"})") << false;
    }
    void restRows()
    {
        QFETCH(QByteArray, items);
        QTEST(BillRest::isRestRow(items), "rest");
    }

    void noListIsNoRest() { QVERIFY(!BillRest::isRestRow(std::nullopt)); }
};

QIV_TEST_CLASS(TestBillRest)
#include "tst_bill_rest.moc"
