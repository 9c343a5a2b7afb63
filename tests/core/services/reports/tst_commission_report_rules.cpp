/*
 * Checks how commission entries and employee summaries, held as loosely typed JSON, turn into the
 * Indonesian texts and figures of a report. A table of raw entries drives the title and subtitle
 * checks, and one hand-written summary list feeds the employee checks, the donut and the lookup of
 * an employee's detail entries. Many cases use members that are absent, null or of another type,
 * for which a fallback text is expected.
 */
#include "services/reports/commission_report_rules.h"
#include "support/test_registry.h"

#include <QTest>

namespace {

OrderedJson commissionJson(const char *text)
{
    return OrderedJson::parse(text);
}

} // namespace

class TestCommissionReportRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entryLines_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("percentage with group")
            << R"({"order_number":"A-1","transaction_date":"2026-03-15T10:00:00","product_name":"Creambath",)"
               R"("group_name":"Grup","commission_value_type":"percentage","commission_value":10,"amount":5000})"
            << "Creambath"
            << "A-1 · 15 Mar 2026 10:00 · Grup · 10%";
        // Without a commission_value_type the value prints as money, 5000 as Rp 5.000, and without
        // a group its part and separator are left out. The trailing Z does not shift the hour:
        // 09:05 stays 09:05.
        QTest::newRow("no product, no group: three parts")
            << R"({"order_number":"A-2","transaction_date":"2026-08-01T09:05:00.000Z","commission_value":5000})"
            << "Per Transaksi"
            << "A-2 · 01 Agu 2026 09:05 · Rp 5.000";
        // A numeric text is still read as a number and rounded to a whole percent, 12.6 to 13%,
        // while an unreadable date and an absent order number each keep their place as a dash.
        QTest::newRow("absent and unreadable")
            << R"({"transaction_date":"kemarin","commission_value_type":"percentage","commission_value":"12.6"})"
            << "Per Transaksi"
            << "- · - · 13%";
        // An array as product name gives a dash, unlike a null or absent name, which falls back to
        // Per Transaksi.
        QTest::newRow("other types")
            << R"({"order_number":7,"product_name":[1],"transaction_date":5,"commission_value":{"a":1}})"
            << "-"
            << "7 · - · -";
        QTest::newRow("null members") << R"({"product_name":null,"group_name":null,"commission_value":null})"
                                      << "Per Transaksi"
                                      << "- · - · Rp 0";
    }
    void entryLines()
    {
        QFETCH(QString, entry);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        const OrderedJson json = commissionJson(entry.toUtf8().constData());
        QCOMPARE(CommissionReportRules::entryTitle(json), title);
        QCOMPARE(CommissionReportRules::entrySubtitle(json), subtitle);
    }

    void employeesAndTheirEntries()
    {
        const OrderedJson summary
            = commissionJson(R"([{"employee_id":1,"employee_name":"Ani","record_count":2,"total_commission":"7500"},)"
                             R"({"employee_id":"2","employee_name":null,"record_count":"3","total_commission":12500},)"
                             R"({"employee_id":3,"employee_name":42,"total_commission":true}])");
        QCOMPARE(CommissionReportRules::employeeName(summary[0]), QStringLiteral("Ani"));
        QCOMPARE(CommissionReportRules::employeeName(summary[1]), QStringLiteral("-"));
        QCOMPARE(CommissionReportRules::employeeName(summary[2]), QStringLiteral("42"));
        QCOMPARE(CommissionReportRules::recordCountText(summary[1]), QStringLiteral("3 transaksi"));
        QCOMPARE(CommissionReportRules::recordCountText(summary[2]), QStringLiteral("- transaksi"));
        QCOMPARE(CommissionReportRules::money(summary[0], "total_commission"), QStringLiteral("Rp 7.500"));
        QCOMPARE(CommissionReportRules::money(summary[2], "total_commission"), QStringLiteral("-"));

        // Donut entries come largest first, so the nameless employee at 12.500 precedes Ani at
        // 7.500 although Ani is first in the summary.
        const auto donut = CommissionReportRules::donutEntries(summary);
        QCOMPARE(donut.size(), 3);
        QCOMPARE(donut[0], qMakePair(QStringLiteral("-"), 12500.0));
        QCOMPARE(donut[1], qMakePair(QStringLiteral("Ani"), 7500.0));

        // Matched by the decoded value: 1 and 1.0 are one id, "2" and 2 are not.
        const OrderedJson detail = commissionJson(
            R"([{"employee_id":1.0,"amount":1},{"employee_id":2,"amount":2},{"employee_id":1,"amount":3},{"amount":4}])");
        QCOMPARE(CommissionReportRules::entriesOf(detail, summary[0]).size(), 2);
        QCOMPARE(CommissionReportRules::entriesOf(detail, summary[1]).size(), 0);
        QCOMPARE(CommissionReportRules::entriesOf(OrderedJson::array(), summary[0]).size(), 0);
    }

    void requestDate() { QCOMPARE(CommissionReportRules::isoDate(QDate(2024, 3, 5)), QStringLiteral("2024-03-05")); }
};

QIV_TEST_CLASS(TestCommissionReportRules)
#include "tst_commission_report_rules.moc"
