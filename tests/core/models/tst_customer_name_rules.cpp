/*
 * Checks, row by row, how a stored customer name becomes the name to show: notes that order
 * operations left in it are cut away, and an empty optional comes back when no real name remains.
 * The data method fills a table and Qt Test runs the method of the same name once per row.
 */
#include "models/customer_name_rules.h"
#include "support/test_registry.h"

#include <QTest>

class TestCustomerNameRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shownName_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("hasName");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain name") << QStringLiteral("Budi") << true << QStringLiteral("Budi");
        QTest::newRow("split-off order has only its note") << QStringLiteral("[Pisah dari A5]") << false << QString();
        QTest::newRow("name with a move note")
            << QStringLiteral("Budi [Pindah dari A1]") << true << QStringLiteral("Budi");
        QTest::newRow("notes piled up by several operations")
            << QStringLiteral("Sari [Pindah dari A1] [Sebagian dipindah ke B2] [Gabung dengan C3]") << true
            << QStringLiteral("Sari");
        QTest::newRow("merged order") << QStringLiteral("[Digabung dari A2]") << false << QString();
        QTest::newRow("remainder of a split bill")
            << QStringLiteral("Rina [Sisa dari split nominal TRX-0012]") << true << QStringLiteral("Rina");
        // The words of this note stand outside the brackets, so cutting bracketed parts alone
        // would leave "Meja Teras Dipindah dari meja".
        QTest::newRow("converted to a free table with a label")
            << QStringLiteral("Meja Teras Dipindah dari meja [A5]") << true << QStringLiteral("Meja Teras");
        QTest::newRow("converted without a label") << QStringLiteral("Dipindah dari meja") << false << QString();
        // Only certain wordings count as notes; a rule that dropped any bracket pair would shorten
        // this to "Budi".
        QTest::newRow("brackets the cashier typed stay")
            << QStringLiteral("Budi [VIP]") << true << QStringLiteral("Budi [VIP]");
        QTest::newRow("an opening never closed stays")
            << QStringLiteral("Budi [Pisah dari") << true << QStringLiteral("Budi [Pisah dari");
        QTest::newRow("blank") << QStringLiteral("   ") << false << QString();
    }

    void shownName()
    {
        QFETCH(QString, stored);
        QFETCH(bool, hasName);
        QFETCH(QString, shown);
        const std::optional<QString> name = CustomerNameRules::shownName(stored);
        QCOMPARE(name.has_value(), hasName);
        // Dereferencing an empty optional is undefined, so the text is compared only in rows that
        // expect a name.
        if (hasName)
            QCOMPARE(*name, shown);
    }

    void noNameStaysNone() { QVERIFY(!CustomerNameRules::shownName(std::nullopt)); }
};

QIV_TEST_CLASS(TestCustomerNameRules)
#include "tst_customer_name_rules.moc"
