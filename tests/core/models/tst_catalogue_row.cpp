/*
 * Checks how CatalogueRow::fromRow turns loosely typed column values into fields. Each table lists
 * stored values once, and its test puts the same value into several columns of one kind, so those
 * columns are held to one rule. catalogueRowWith builds the row around that value, or leaves the
 * column out for the absent marker. The last test covers a change made after reading, which must
 * reach both the field and the kept source map.
 */
#include "models/catalogue_row.h"
#include "support/test_registry.h"

#include <QTest>

#include <optional>

namespace {

// A stand-in for a column the row does not have at all.
const QVariant kRowAbsent = QVariant::fromValue(QStringLiteral("<absent>"));

// Gives a row with the id "p1" and one more column. NULL, an invalid QVariant, is stored under the
// key, while the absent marker leaves the key out, so both ways of having no value are tried.
QVariantMap catalogueRowWith(const QString &key, const QVariant &stored)
{
    QVariantMap row { { "id", "p1" } };
    // Compared by value, so the text "<absent>" cannot serve as test data for a real column.
    if (stored != kRowAbsent)
        row.insert(key, stored);
    return row;
}

} // namespace

class TestCatalogueRow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void numbers_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<std::optional<double>>("number");
        QTest::addColumn<bool>("unreadable");
        QTest::newRow("absent") << kRowAbsent << std::optional<double>() << false;
        QTest::newRow("NULL") << QVariant() << std::optional<double>() << false;
        // This variant is valid and holds a null pointer, so a check with isValid() alone would
        // not see it as empty.
        QTest::newRow("null pointer") << QVariant::fromValue(nullptr) << std::optional<double>() << false;
        QTest::newRow("integer") << QVariant(12500) << std::optional<double>(12500) << false;
        QTest::newRow("real") << QVariant(12500.5) << std::optional<double>(12500.5) << false;
        QTest::newRow("number as text") << QVariant("12500") << std::optional<double>(12500) << false;
        QTest::newRow("words") << QVariant("dua ribu") << std::optional<double>() << true;
        // Empty text is unreadable and not missing: there is no number, as with NULL, but the flag
        // is set.
        QTest::newRow("empty text") << QVariant("") << std::optional<double>() << true;
    }
    void numbers()
    {
        QFETCH(QVariant, stored);
        QFETCH(std::optional<double>, number);
        QFETCH(bool, unreadable);
        const CatalogueRow priced = CatalogueRow::fromRow(catalogueRowWith("price", stored));
        QCOMPARE(priced.price, number);
        // Price alone has its unreadable flag checked. For the other two columns, words and NULL
        // both come out as no number.
        QCOMPARE(priced.priceUnreadable, unreadable);
        QCOMPARE(CatalogueRow::fromRow(catalogueRowWith("stock", stored)).stock, number);
        QCOMPARE(CatalogueRow::fromRow(catalogueRowWith("maxDiscountPct", stored)).maxDiscountPct, number);
    }

    void flags_data()
    {
        QTest::addColumn<QVariant>("stored");
        // The two expectations differ just for absent and NULL; once a value is stored, all four
        // flags follow the same rule.
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("set");
        // Absent or NULL: available, but not negotiable nor a package.
        QTest::newRow("absent") << kRowAbsent << true << false;
        QTest::newRow("NULL") << QVariant() << true << false;
        QTest::newRow("1") << QVariant(1) << true << true;
        QTest::newRow("0") << QVariant(0) << false << false;
        // Only 1 means yes. A plain conversion to bool would turn 2 into true.
        QTest::newRow("2 is not 1") << QVariant(2) << false << false;
        QTest::newRow("text 1") << QVariant("1") << true << true;
        // Unreadable text counts as no, even for isAvailable; the default of available is kept for
        // a missing value.
        QTest::newRow("words") << QVariant("ya") << false << false;
    }
    void flags()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, available);
        QFETCH(bool, set);
        QCOMPARE(CatalogueRow::fromRow(catalogueRowWith("isAvailable", stored)).isAvailable, available);
        QCOMPARE(CatalogueRow::fromRow(catalogueRowWith("isPriceNegotiable", stored)).isPriceNegotiable, set);
        QCOMPARE(CatalogueRow::fromRow(catalogueRowWith("isPackage", stored)).isPackage, set);
        QCOMPARE(CatalogueRow::fromRow(catalogueRowWith("discountAsPromoCost", stored)).discountAsPromoCost, set);
    }

    void servings_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<std::optional<int>>("servings");
        QTest::newRow("absent") << kRowAbsent << std::optional<int>();
        QTest::newRow("NULL") << QVariant() << std::optional<int>();
        // -1 reads the same as a missing value, while 0 in the next row is a real count and must
        // not be lost with it.
        QTest::newRow("not tracked") << QVariant(-1) << std::optional<int>();
        QTest::newRow("none left") << QVariant(0) << std::optional<int>(0);
        QTest::newRow("as text") << QVariant("3") << std::optional<int>(3);
        // Unreadable text has always shown as 0 left, not as untracked.
        QTest::newRow("words") << QVariant("x") << std::optional<int>(0);
    }
    void servings()
    {
        QFETCH(QVariant, stored);
        QFETCH(std::optional<int>, servings);
        QCOMPARE(CatalogueRow::fromRow(catalogueRowWith("maxServings", stored)).maxServings, servings);
    }

    void texts_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<std::optional<QString>>("text");
        QTest::newRow("absent") << kRowAbsent << std::optional<QString>();
        QTest::newRow("NULL") << QVariant() << std::optional<QString>();
        // Empty text stays apart from no value in the optional fields; the fields compared with
        // `matched` below do not keep that difference.
        QTest::newRow("empty") << QVariant("") << std::optional<QString>("");
        QTest::newRow("number") << QVariant(8991) << std::optional<QString>("8991");
        // The spaces stay: text is taken over without trimming.
        QTest::newRow("text") << QVariant(" X1 ") << std::optional<QString>(" X1 ");
    }
    void texts()
    {
        QFETCH(QVariant, stored);
        QFETCH(std::optional<QString>, text);
        using Field = std::optional<QString> CatalogueRow::*;
        // Pairs each column name with the member it fills, so one loop covers them all and a
        // failure prints the column. Another optional text column needs just one more pair.
        const QList<std::pair<const char *, Field>> fields { { "name", &CatalogueRow::name },
            { "sku", &CatalogueRow::sku }, { "categoryName", &CatalogueRow::categoryName },
            { "image", &CatalogueRow::image }, { "photoPath", &CatalogueRow::photoPath } };
        for (const auto &[key, field] : fields)
            QVERIFY2(CatalogueRow::fromRow(catalogueRowWith(QLatin1String(key), stored)).*field == text, key);
        // The columns the screen matches on read "" for nothing.
        const QString matched = text.value_or(QString());
        QCOMPARE(CatalogueRow::fromRow(catalogueRowWith("categoryId", stored)).categoryId, matched);
        QCOMPARE(CatalogueRow::fromRow(catalogueRowWith("trackingMode", stored)).trackingMode, matched);
        // Built by hand because catalogueRowWith puts in the id "p1", which would hide a missing
        // id.
        const QVariantMap idRow = stored == kRowAbsent ? QVariantMap {} : QVariantMap { { "id", stored } };
        QCOMPARE(CatalogueRow::fromRow(idRow).id, matched);
    }

    // The row keeps the map it was read from in `source`, so a switch that changed only the field
    // would leave that copy out of date.
    void availabilitySwitchReachesTheFormsCopy()
    {
        CatalogueRow row = CatalogueRow::fromRow({ { "id", "teh" }, { "isAvailable", 1 }, { "cost", 900 } });
        row.setAvailable(false);
        QVERIFY(!row.isAvailable);
        // The switch is written back as the number 0, the same form as the 1 it was read from.
        QCOMPARE(row.source.value("isAvailable"), QVariant(0));
        QCOMPARE(row.source.value("cost"), QVariant(900));
        // The row had no photos column, which gives an empty list.
        QCOMPARE(row.photos, QStringList());
    }
};

QIV_TEST_CLASS(TestCatalogueRow)
#include "tst_catalogue_row.moc"
