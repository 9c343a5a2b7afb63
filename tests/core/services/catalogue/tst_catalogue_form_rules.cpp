/*
 * Exercises the rules behind the catalogue forms and lists: reading typed numbers and rupiah
 * amounts, filtering products, costing recipes, refusing bad input and building what gets saved.
 * Input records are decoded from small column maps, so null and absent columns can be tried one by
 * one. Form tests mostly follow the path of a save: initial fills an Input, the test edits its
 * texts, refusal judges it, and write turns it into a record. Slots ending in _data fill a table,
 * and Qt Test runs the slot of the matching name once per row. Slots keep no state between them,
 * so they can run alone or in any order.
 */
#include "models/category_record.h"
#include "models/product_record.h"
#include "models/raw_material_record.h"
#include "services/catalogue/catalogue_numbers.h"
#include "services/catalogue/category_rules.h"
#include "services/catalogue/extra_group_rules.h"
#include "services/catalogue/product_form_rules.h"
#include "services/catalogue/product_list_rules.h"
#include "services/catalogue/raw_material_rules.h"
#include "support/test_registry.h"
#include "utils/currency_formatter.h"
#include "utils/quantity_input.h"
#include "utils/rupiah_input.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

using CatalogueColumns = std::initializer_list<std::pair<const char *, QVariant>>;

// Collects the pairs into a map that owns its keys and values, so the initializer list may die
// with the call. A column named twice keeps the later value, because insert replaces.
QVariantMap catalogueRow(CatalogueColumns values)
{
    QVariantMap row;
    // Keys are read as Latin-1, which is enough for ASCII column names. Text values were already
    // turned into QString from UTF-8 by QVariant, so an emoji literal survives as a value.
    for (const auto &[key, value] : values)
        row.insert(QString::fromLatin1(key), value);
    return row;
}

// Records as the stores decode them from rows with these columns.
ProductRecord productRecord(CatalogueColumns values)
{
    return ProductRecord::fromRow(catalogueRow(values));
}

CategoryRecord categoryRecord(CatalogueColumns values)
{
    return CategoryRecord::fromRow(catalogueRow(values));
}

RawMaterialRecord materialRecord(CatalogueColumns values)
{
    return RawMaterialRecord::fromRow(catalogueRow(values));
}

// Sets just what the permission rules are tried with, role and stock right. The role is stored
// exactly as given, so a test can probe its letter case.
User catalogueUser(const QString &role, bool canManageStock)
{
    User user;
    user.id = QStringLiteral("u");
    user.role = role;
    user.canManageStock = canManageStock;
    return user;
}

// Nulls that still carry a type: the column is present in the row and isNull() is true. That
// differs from leaving the column out, which gives an invalid QVariant, and from an empty string,
// which is a value. CategoryRules::listIcon, for one, treats null and empty differently.
const QVariant kNullText = QVariant(QMetaType::fromType<QString>());
const QVariant kNullReal = QVariant(QMetaType::fromType<double>());

} // namespace

// Qt Test finds the tests through the meta-object, so a new one must be a private slot without
// arguments, and its _data partner must carry the same name. There is no init or cleanup step; a
// slot builds its own inputs. Where a result depends on the time, the test passes in a fixed one,
// which lets it compute the expected id instead of reading a clock.
class TestCatalogueFormRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Plain decimals, without the thousands grouping of the rupiah fields: "15.000" is 15 here,
    // while the price tests below read the same text as 15000. Refused texts carry the value 0,
    // since decimalOrZero gives that where parseDecimal gives nothing.
    void typedDecimals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("parses");
        QTest::newRow("plain") << "18000" << 18000.0 << true;
        QTest::newRow("point is decimal") << "15.000" << 15.0 << true;
        QTest::newRow("comma is no number") << "15,000" << 0.0 << false;
        QTest::newRow("outer spaces") << " 12.5 " << 12.5 << true;
        // Outer spaces are dropped, so a lone space comes down to no digits at all and does not
        // parse.
        QTest::newRow("one space") << " " << 0.0 << false;
        QTest::newRow("letters") << "abc" << 0.0 << false;
        QTest::newRow("exponent") << "1e3" << 1000.0 << true;
        QTest::newRow("infinity refused") << "Infinity" << 0.0 << false;
        QTest::newRow("hex refused") << "0x10" << 0.0 << false;
        QTest::newRow("negative") << "-5" << -5.0 << true;
    }
    void typedDecimals()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QFETCH(bool, parses);
        QCOMPARE(CatalogueNumbers::parseDecimal(text).has_value(), parses);
        // QCOMPARE on doubles allows a tiny relative difference, but against an expected 0 it
        // passes for exactly 0, so the refused rows are strict.
        QCOMPARE(CatalogueNumbers::decimalOrZero(text), value);
    }

    void wholeNumbersAndShownNumbers()
    {
        QCOMPARE(QuantityInput::parseWhole(QStringLiteral("12")), std::optional<qint64>(12));
        // What counts is the value and not the spelling: "12.0" has a point but no fraction, so it
        // is whole, while "12.5" is refused rather than rounded.
        QCOMPARE(QuantityInput::parseWhole(QStringLiteral("12.0")), std::optional<qint64>(12));
        QVERIFY(!QuantityInput::parseWhole(QStringLiteral("12.5")));
        QVERIFY(!QuantityInput::parseWhole(QStringLiteral("abc")));
        // plainText writes at least one decimal and as many digits as are needed to read the same
        // double back, hence the long tail of 0.1 + 0.2 two lines down.
        QCOMPARE(CatalogueNumbers::plainText(15000), QStringLiteral("15000.0"));
        QCOMPARE(CatalogueNumbers::plainText(12.5), QStringLiteral("12.5"));
        QCOMPARE(CatalogueNumbers::plainText(0.1 + 0.2), QStringLiteral("0.30000000000000004"));
        // The type held by the variant decides the text: a double 15000 keeps its ".0", a qint64
        // 12 has none. The second argument is the fallback for null.
        QCOMPARE(CatalogueNumbers::storedText(QVariant(15000.0), QString()), QStringLiteral("15000.0"));
        QCOMPARE(CatalogueNumbers::storedText(QVariant(qint64(12)), QString()), QStringLiteral("12"));
        QCOMPARE(CatalogueNumbers::storedText(kNullReal, QStringLiteral("0")), QStringLiteral("0"));
    }

    // The two filters must both pass. "all" switches the category filter off and an empty search
    // switches the text filter off, so the first row returns the whole list. Expected ids are in
    // list order, because filtering must not reorder.
    void listFiltersCombine_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("all") << "all"
                             << "" << QStringList { "p3", "p2", "p1", "p0" };
        QTest::newRow("category") << "c1"
                                  << "" << QStringList { "p3", "p1" };
        QTest::newRow("search lower-cased") << "all"
                                            << "KOPI" << QStringList { "p3", "p1" };
        QTest::newRow("both") << "c1"
                              << "susu" << QStringList { "p3" };
        // Just "Kopi Susu" contains a space. If the search were trimmed, this row would turn into
        // an empty search and show all four products.
        QTest::newRow("space not trimmed") << "all"
                                           << " " << QStringList { "p3" };
        QTest::newRow("unknown category") << "c9"
                                          << "" << QStringList {};
    }
    void listFiltersCombine()
    {
        QFETCH(QString, category);
        QFETCH(QString, search);
        QFETCH(QStringList, shown);
        // Product p0 has a null category, so it appears under "all" but under no category id,
        // known or unknown.
        const QList<ProductListItem> items = ProductListRules::items({
            productRecord({ { "id", "p3" }, { "name", "Kopi Susu" }, { "categoryId", "c1" } }),
            productRecord({ { "id", "p2" }, { "name", "Teh" }, { "categoryId", "c2" } }),
            productRecord({ { "id", "p1" }, { "name", "Kopi" }, { "categoryId", "c1" } }),
            productRecord({ { "id", "p0" }, { "name", "Roti" }, { "categoryId", kNullText } }),
        });
        QStringList ids;
        // visible returns positions in items and not copies, so they hold as long as that list is
        // unchanged. The loop maps them back to ids to make a failure readable.
        for (int index : ProductListRules::visible(items, category, search))
            ids << items.at(index).id;
        QCOMPARE(ids, shown);
    }

    void listCardTexts()
    {
        // A row of nulls shows the defaults: the SKU becomes "-", the tracking mode reads as
        // "Produk", and a null isAvailable counts as available. Below, a stored 0 makes the
        // product unavailable, so null and 0 must stay distinct when decoded.
        const ProductRecord bare = productRecord({ { "id", "p" }, { "sku", kNullText }, { "trackingMode", kNullText },
            { "isAvailable", QVariant(QMetaType::fromType<qint64>()) } });
        QCOMPARE(ProductListRules::subtitle(bare), QStringLiteral("SKU: - \u2022 Produk"));
        QVERIFY(ProductListRules::item(bare).available);
        QCOMPARE(ProductListRules::subtitle(productRecord({ { "sku", "K-1" }, { "trackingMode", "recipe" } })),
            QStringLiteral("SKU: K-1 \u2022 Resep"));
        QCOMPARE(ProductListRules::subtitle(productRecord({ { "sku", "K-1" }, { "trackingMode", "none" } })),
            QStringLiteral("SKU: K-1 \u2022 Produk"));
        QVERIFY(!ProductListRules::item(productRecord({ { "isAvailable", 0 } })).available);

        const QList<CategoryRecord> categories = { categoryRecord({ { "id", "c1" }, { "icon", "\u2615" } }),
            categoryRecord({ { "id", "c2" }, { "icon", kNullText } }) };
        // The plate is two code points, the emoji and a variation selector. The comparison is by
        // string, so dropping the selector fails the test. It is the fallback both for a category
        // without an icon and for an id that matches no category; categoryLabel falls back to a
        // box instead.
        const QString plate = QStringLiteral("\U0001F37D\uFE0F");
        QCOMPARE(ProductListRules::categoryEmoji(categories, QStringLiteral("c1")), QStringLiteral("\u2615"));
        QCOMPARE(ProductListRules::categoryEmoji(categories, QStringLiteral("c2")), plate);
        QCOMPARE(ProductListRules::categoryEmoji(categories, QStringLiteral("gone")), plate);
        QCOMPARE(ProductListRules::categoryLabel(categoryRecord({ { "icon", kNullText }, { "name", "Makanan" } })),
            QStringLiteral("\U0001F4E6 Makanan"));

        // The role is accepted here with a capital letter. A manager is refused even with the
        // stock right, and so is a missing user.
        QVERIFY(ProductListRules::mayDelete(catalogueUser(QStringLiteral("Owner"), true)));
        QVERIFY(!ProductListRules::mayDelete(catalogueUser(QStringLiteral("manager"), true)));
        QVERIFY(!ProductListRules::mayDelete(std::nullopt));
    }

    void recipeCostAndLines()
    {
        // The three materials cover the choice between the two cost columns: costPrice set and
        // used over cost, costPrice null so cost is used, and costPrice 0, which is a real price
        // and not a gap.
        const QList<RawMaterialRecord> materials = {
            materialRecord(
                { { "id", "gula" }, { "name", "Gula" }, { "unit", "gr" }, { "costPrice", 100.0 }, { "cost", 5.0 } }),
            materialRecord({ { "id", "susu" }, { "name", "Susu" }, { "unit", kNullText }, { "costPrice", kNullReal },
                { "cost", 20.0 } }),
            materialRecord(
                { { "id", "air" }, { "name", "Air" }, { "unit", "ml" }, { "costPrice", 0.0 }, { "cost", 9.0 } }),
        };
        QList<RecipeLine> lines;
        // addToRecipe returns the refusal text, so an empty optional means the line was added. The
        // first two calls name the same material and their quantities add up: 20 + 10 = 30.
        QVERIFY(!ProductFormRules::addToRecipe(lines, materials.at(0), QStringLiteral("20")));
        QVERIFY(!ProductFormRules::addToRecipe(lines, materials.at(0), QStringLiteral("10")));
        QVERIFY(!ProductFormRules::addToRecipe(lines, materials.at(1), QStringLiteral("1")));
        QVERIFY(!ProductFormRules::addToRecipe(lines, materials.at(2), QStringLiteral("50")));
        // The same material twice is one line, so cost and stored recipe agree.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0).quantityUsed, 30.0);
        QCOMPARE(ProductFormRules::doseText(lines.at(0)), QStringLiteral("Takaran: 30 gr"));
        QCOMPARE(lines.at(1).quantityUsed, 1.0);
        // The material for this line has a null unit, and the line falls back to "gr".
        QCOMPARE(lines.at(1).unit, QStringLiteral("gr"));
        // 30 × 100 + 1 × 20 (cost when costPrice is null) + 50 × 0 (a costPrice of 0 wins).
        QCOMPARE(ProductFormRules::totalCost(lines, materials), 3020.0);
        // A line may outlive its material. With no match in the material list it adds nothing to
        // the total, which stays at 3020, and it does not make the calculation fail.
        lines.append(RecipeLine { QStringLiteral("gone"), std::nullopt, 5, QStringLiteral("gr") });
        QCOMPARE(ProductFormRules::totalCost(lines, materials), 3020.0);
    }

    // A recipe quantity is a decimal with a point or a comma ("0.02" kg of
    // beans); 0, below 0 and text are refused and nothing is added.
    void recipeQuantities_data()
    {
        // An empty dose marks a refused row. The test then returns early, so the quantity of such
        // a row is not compared.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("dose");
        QTest::newRow("point") << "0.02" << 0.02 << "Takaran: 0.02 kg";
        QTest::newRow("comma") << "0,02" << 0.02 << "Takaran: 0.02 kg";
        QTest::newRow("whole") << " 20 " << 20.0 << "Takaran: 20 kg";
        // The point is a decimal mark in a quantity, so "1.500" is 1.5 and not 1500 as it would be
        // in a price field. The dose text drops the trailing zeros.
        QTest::newRow("not thousands") << "1.500" << 1.5 << "Takaran: 1.5 kg";
        QTest::newRow("zero") << "0" << 0.0 << QString();
        QTest::newRow("zero with comma") << "0,0" << 0.0 << QString();
        QTest::newRow("negative") << "-1" << 0.0 << QString();
        QTest::newRow("text") << "abc" << 0.0 << QString();
        // The exponent form is refused here although CatalogueNumbers::parseDecimal takes the same
        // "1e3" as 1000, so the two readers cannot be swapped for each other.
        QTest::newRow("exponent") << "1e3" << 0.0 << QString();
        QTest::newRow("empty") << "" << 0.0 << QString();
    }
    void recipeQuantities()
    {
        QFETCH(QString, typed);
        QFETCH(double, quantity);
        QFETCH(QString, dose);
        const RawMaterialRecord beans = materialRecord({ { "id", "kopi" }, { "name", "Biji Kopi" }, { "unit", "kg" } });
        QList<RecipeLine> lines;
        const std::optional<QString> refused = ProductFormRules::addToRecipe(lines, beans, typed);
        if (dose.isEmpty()) {
            QCOMPARE(refused.value_or(QString()),
                QStringLiteral("\u26A0\uFE0F Takaran harus angka lebih dari 0, misalnya 0,02 atau 20!"));
            // A refusal must leave the list as it was, since the form goes on using the same
            // lines.
            QVERIFY(lines.isEmpty());
            return;
        }
        QVERIFY(!refused);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.at(0).quantityUsed, quantity);
        QCOMPARE(ProductFormRules::doseText(lines.at(0)), dose);
    }

    // Price and cost are rupiah as a person writes them; a negative or absurd
    // figure is refused, blank stores 0.
    void productAmountsAreRupiah_data()
    {
        // A row with a refusal text stops before write, so its stored amounts are not compared.
        // The others check that points group thousands and a comma starts the decimals: "Rp
        // 900.000,50" becomes 900000.5.
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("cost");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<double>("storedPrice");
        QTest::addColumn<double>("storedCost");
        QTest::newRow("thousands points") << "15.000"
                                          << "7.500" << QString() << 15000.0 << 7500.0;
        QTest::newRow("currency and millions") << "Rp 1.500.000"
                                               << "Rp 900.000,50" << QString() << 1500000.0 << 900000.5;
        // One digit after a single point cannot be a thousands group, so "15000.0" is read as a
        // decimal. The blank cost beside it is stored as 0.
        QTest::newRow("form's own text") << "15000.0"
                                         << "" << QString() << 15000.0 << 0.0;
        // The ceiling itself is allowed; one rupiah more, a few rows down, is refused.
        QTest::newRow("at the ceiling") << "1.000.000.000"
                                        << "0" << QString() << 1e9 << 0.0;
        QTest::newRow("negative price") << "-5"
                                        << ""
                                        << "\u26A0\uFE0F Harga jual tidak boleh negatif!" << 0.0 << 0.0;
        QTest::newRow("negative cost") << "15.000"
                                       << "-1.000"
                                       << "\u26A0\uFE0F Modal (HPP) tidak boleh negatif!" << 0.0 << 0.0;
        // The exponent form is not an amount at all, so the answer is the "must be a number" text
        // and not the one about the ceiling.
        QTest::newRow("absurd price") << "1e308"
                                      << ""
                                      << "\u26A0\uFE0F Harga jual harus berupa angka, misalnya 15.000!" << 0.0 << 0.0;
        QTest::newRow("above the ceiling") << "1.000.000.001"
                                           << ""
                                           << "\u26A0\uFE0F Harga jual maksimal Rp 1.000.000.000!" << 0.0 << 0.0;
        QTest::newRow("cost above the ceiling") << "5000"
                                                << "99999999999"
                                                << "\u26A0\uFE0F Modal (HPP) maksimal Rp 1.000.000.000!" << 0.0 << 0.0;
        // A comma before exactly three digits could mean 15 or 15000, so it is refused instead of
        // guessed. The same limit explains the extra zero that amountText writes after a
        // three-digit fraction.
        QTest::newRow("comma before three digits")
            << "15,000"
            << ""
            << "\u26A0\uFE0F Harga jual harus berupa angka, misalnya 15.000!" << 0.0 << 0.0;
        QTest::newRow("letters") << "gratis"
                                 << ""
                                 << "\u26A0\uFE0F Harga jual harus berupa angka, misalnya 15.000!" << 0.0 << 0.0;
    }
    void productAmountsAreRupiah()
    {
        QFETCH(QString, price);
        QFETCH(QString, cost);
        QFETCH(QString, refusal);
        QFETCH(double, storedPrice);
        QFETCH(double, storedCost);
        // Starting from the blank form leaves the other fields at values that pass. The name has
        // to be filled in, or its own refusal would be the one returned.
        ProductFormRules::Input input = ProductFormRules::initial(std::nullopt);
        input.name = QStringLiteral("Kopi");
        input.price = price;
        input.costPrice = cost;
        QCOMPARE(ProductFormRules::refusal(input).value_or(QString()), refusal);
        if (!refusal.isEmpty())
            return;
        ProductFormRules::Context context;
        context.now = QDateTime(QDate(2026, 3, 1), QTime(9, 30));
        const ProductWrite write = ProductFormRules::write(input, context);
        QCOMPARE(write.price, storedPrice);
        QCOMPARE(write.costPrice, storedCost);
    }

    // Every other rupiah field reads the same way.
    void optionPriceAndMaterialCostAreRupiah()
    {
        const std::optional<ExtraOptionRecord> option
            = ExtraGroupRules::typedOption(QStringLiteral("Keju"), QStringLiteral("5.000"));
        // Checked before the arrow is used, because typedOption returns an optional and reading
        // through an empty one is undefined.
        QVERIFY(option);
        QCOMPARE(option->price, 5000.0);
        QCOMPARE(ExtraGroupRules::typedOption(QStringLiteral("Es"), QStringLiteral("Rp 2.500,5"))->price, 2500.5);

        // A stored cost with three decimals shows in a form that reads back to it.
        RawMaterialRules::Input material
            = RawMaterialRules::initial(materialRecord({ { "name", "Gula" }, { "unit", "gr" }, { "cost", 12.125 } }));
        // The added zero matters: "12.125" has one point and three digits after it, which reads as
        // the grouped number 12125. With four digits the point can be nothing but a decimal mark,
        // and the value comes back as 12.125.
        QCOMPARE(material.price, QStringLiteral("12.1250"));
        QCOMPARE(
            RawMaterialRules::write(std::nullopt, material, QDateTime(QDate(2026, 3, 1), QTime(9, 30))).cost, 12.125);
        material.price = QStringLiteral("45.000");
        QCOMPARE(
            RawMaterialRules::write(std::nullopt, material, QDateTime(QDate(2026, 3, 1), QTime(9, 30))).cost, 45000.0);
    }

    // An option's extra price and a material's purchase price refuse, in the
    // product form's words, what the product form refuses.
    void optionPriceAndMaterialCostRefusals_data()
    {
        // The column holds just the tail of the message. The test puts the field's label in front,
        // so a single table serves both the option price and the material price.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<double>("stored");
        const QString notAmount = QStringLiteral("harus berupa angka, misalnya 15.000!");
        QTest::newRow("comma before three digits") << "15,000" << notAmount << 0.0;
        QTest::newRow("Rp with a dash for cents") << "Rp 1.500.000,-" << notAmount << 0.0;
        QTest::newRow("negative") << "-2.000" << QStringLiteral("tidak boleh negatif!") << 0.0;
        // Built from kCeiling so that the row follows a changed limit. The 'f' format with 0
        // decimals is needed: the default format would write a number of this size with an
        // exponent, and that gets the "must be a number" refusal instead.
        QTest::newRow("above the ceiling")
            << QString::number(RupiahInput::kCeiling * 2, 'f', 0)
            << QStringLiteral("maksimal ") + CurrencyFormatter::format(RupiahInput::kCeiling) + QLatin1Char('!') << 0.0;
        QTest::newRow("blank stores 0") << " " << QString() << 0.0;
        QTest::newRow("grouped") << "Rp 1.500.000" << QString() << 1500000.0;
        QTest::newRow("the form's own text") << "2500.0" << QString() << 2500.0;
    }
    void optionPriceAndMaterialCostRefusals()
    {
        QFETCH(QString, text);
        QFETCH(QString, refusal);
        QFETCH(double, stored);
        // Gives no value for an accepted row, so the comparisons below also fail when a rule
        // refuses a text it should take.
        const auto refused = [&refusal](const QString &label) {
            return refusal.isEmpty()
                ? std::optional<QString>()
                : std::optional(QStringLiteral("\u26A0\uFE0F ") + label + QLatin1Char(' ') + refusal);
        };
        QCOMPARE(ExtraGroupRules::priceRefusal(text), refused(QStringLiteral("Harga tambahan")));
        // Name and unit are filled in so that the price is the one thing left for refusal to
        // object to.
        RawMaterialRules::Input material = RawMaterialRules::initial(std::nullopt);
        material.name = QStringLiteral("Gula");
        material.unit = QStringLiteral("kg");
        material.price = text;
        QCOMPARE(RawMaterialRules::refusal(std::nullopt, material), refused(QStringLiteral("Harga beli")));
        if (!refusal.isEmpty())
            return;
        QCOMPARE(ExtraGroupRules::typedOption(QStringLiteral("Keju"), text)->price, stored);
        QCOMPARE(
            RawMaterialRules::write(std::nullopt, material, QDateTime(QDate(2026, 3, 1), QTime(9, 30))).cost, stored);
    }

    // A refused row breaks a single rule, so the table says nothing about which message wins when
    // several fields are wrong.
    void productRefusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("stock");
        QTest::addColumn<QString>("refusal");
        const QString none;
        QTest::newRow("blank name") << "   "
                                    << "1"
                                    << "none"
                                    << "0"
                                    << "\u26A0\uFE0F Nama menu wajib diisi!";
        QTest::newRow("empty price") << "Kopi"
                                     << ""
                                     << "none"
                                     << "0"
                                     << "\u26A0\uFE0F Harga jual wajib diisi!";
        // An empty price is refused but a lone space is not: it passes as a blank amount, which is
        // stored as 0.
        QTest::newRow("space price passes") << "Kopi"
                                            << " "
                                            << "none"
                                            << "0" << none;
        QTest::newRow("fraction stock in product mode") << "Kopi"
                                                        << "1"
                                                        << "product"
                                                        << "12.5"
                                                        << "\u26A0\uFE0F Stok harus bilangan bulat!";
        // The whole-number rule applies to stock in product mode. In recipe mode the text is let
        // through, and productWrite below shows that write then stores 0.
        QTest::newRow("fraction stock elsewhere") << "Kopi"
                                                  << "1"
                                                  << "recipe"
                                                  << "12.5" << none;
        QTest::newRow("whole stock") << "Kopi"
                                     << "1"
                                     << "product"
                                     << "12" << none;
    }
    void productRefusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, price);
        QFETCH(QString, mode);
        QFETCH(QString, stock);
        QFETCH(QString, refusal);
        ProductFormRules::Input input = ProductFormRules::initial(std::nullopt);
        input.name = name;
        input.price = price;
        input.trackingMode = mode;
        input.stock = stock;
        QCOMPARE(ProductFormRules::refusal(input).value_or(QString()), refusal);
    }

    // Runs write three times on one Input, changing the context and a few fields in between, so
    // later steps depend on what earlier ones left behind. The order is a new recipe product, an
    // edit of an existing one, then a switch to product mode.
    void productWrite()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // The documents folder sits one level below the temporary folder, which leaves room for a
        // photo that exists but lies outside it. QTemporaryDir removes the whole tree at the end
        // of the slot.
        QDir(folder.path()).mkpath(QStringLiteral("documents"));
        const QString documents = folder.filePath(QStringLiteral("documents"));
        const QString ownPhoto = documents + QStringLiteral("/prod_1.jpg");
        const QString strayPhoto = folder.filePath(QStringLiteral("elsewhere.jpg"));
        // The files must really exist: isOwnPhoto also refuses a path inside documents when there
        // is no file there.
        for (const QString &path : { ownPhoto, strayPhoto }) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("jpg");
        }

        ProductFormRules::Input input = ProductFormRules::initial(std::nullopt);
        input.name = QStringLiteral("  Kopi  ");
        input.price = QStringLiteral("15.000");
        input.costPrice = QStringLiteral("500");
        input.stock = QStringLiteral("12.5");
        input.trackingMode = QString(ProductFormRules::kRecipe);
        input.recipe = { RecipeLine { QStringLiteral("free"), QStringLiteral("Air"), 3, QStringLiteral("ml") } };
        input.photoPath = ownPhoto;
        ProductFormRules::Context context;
        context.now = QDateTime(QDate(2026, 3, 1), QTime(9, 30));
        context.nowMicros = 42;
        context.documentsDir = documents;
        // The recipe costs 3 × 0 = 0, and a zero total does not replace the typed 500.
        context.materials = { materialRecord({ { "id", "free" }, { "costPrice", 0.0 } }) };

        ProductWrite write = ProductFormRules::write(input, context);
        QCOMPARE(write.id, QStringLiteral("p_") + QString::number(context.now.toMSecsSinceEpoch()));
        QVERIFY(write.create);
        QCOMPARE(write.name, QStringLiteral("Kopi"));
        QCOMPARE(write.price, 15000.0);
        // A recipe that costs nothing keeps the typed cost.
        QCOMPARE(write.costPrice, 500.0);
        // Stock was typed as "12.5", but a recipe product keeps no stock of its own.
        QCOMPARE(write.stock, qint64(0));
        // The context has no categories and the test picks none, hence the fixed id. Once the
        // context holds c1, the second write uses that.
        QCOMPARE(write.categoryId, QStringLiteral("uncategorized"));
        QCOMPARE(write.recipe.size(), 1);
        QVERIFY(write.photo);
        QCOMPARE(write.photo->id, QStringLiteral("sqf_42"));

        // Now the recipe costs 3 × 7 = 21, and a total above zero replaces the typed 500.
        context.materials = { materialRecord({ { "id", "free" }, { "costPrice", 7.0 } }) };
        context.categories = { categoryRecord({ { "id", "c1" } }) };
        // A product in the context turns the write into an edit: its id is kept and create is
        // false.
        context.product = productRecord({ { "id", "p_9" } });
        input.photoPath = strayPhoto;
        write = ProductFormRules::write(input, context);
        QCOMPARE(write.id, QStringLiteral("p_9"));
        QVERIFY(!write.create);
        QCOMPARE(write.costPrice, 21.0);
        QCOMPARE(write.categoryId, QStringLiteral("c1"));
        // The stray photo exists but is outside documents, so no photo record is written for it.
        QVERIFY(!write.photo);

        // The recipe lines are still in the input, yet write leaves them out in this mode, and the
        // cost returns to the typed 500.
        input.trackingMode = QString(ProductFormRules::kProduct);
        input.photoPath = QStringLiteral("https://cdn.example/p.jpg");
        write = ProductFormRules::write(input, context);
        QVERIFY(write.recipe.isEmpty());
        QCOMPARE(write.costPrice, 500.0);
        QVERIFY(!write.photo);
        QVERIFY(!ProductFormRules::isOwnPhoto(documents + QStringLiteral("/missing.jpg"), documents));
        // This file does exist, so the refusal comes from where the path leads once ".." is
        // resolved. Comparing the start of the text alone would accept it.
        QVERIFY(!ProductFormRules::isOwnPhoto(documents + QStringLiteral("/../elsewhere.jpg"), documents));
    }

    void productFormFirstTexts()
    {
        // Nulls do not all open alike: the cost shows as empty text, the stock as "0", and the
        // tracking mode as "none".
        const ProductFormRules::Input edit
            = ProductFormRules::initial(productRecord({ { "name", "Kopi" }, { "sku", kNullText }, { "price", 15000.0 },
                { "costPrice", kNullReal }, { "stock", QVariant(QMetaType::fromType<qint64>()) },
                { "categoryId", "c1" }, { "trackingMode", kNullText }, { "photoPath", kNullText } }));
        QCOMPARE(edit.price, QStringLiteral("15.000"));
        QCOMPARE(edit.costPrice, QString());
        QCOMPARE(edit.stock, QStringLiteral("0"));
        QCOMPARE(edit.sku, QString());
        QCOMPARE(edit.trackingMode, QStringLiteral("none"));
        QVERIFY(!edit.photoPath);
    }

    // A stored price shows as an owner types it, and a save of the form
    // as it opened stores the same price.
    void productAmountText_data()
    {
        QTest::addColumn<double>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("thousands") << 18000.0 << "18.000";
        QTest::newRow("cost") << 3920.0 << "3.920";
        QTest::newRow("millions") << 1500000.0 << "1.500.000";
        QTest::newRow("below a thousand") << 250.0 << "250";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("half a rupiah") << 3920.5 << "3.920,5";
        // Written as "12,125" the text would be refused, being a comma before exactly three
        // digits. The zero after it keeps the value and makes the form readable again.
        QTest::newRow("fraction of three digits") << 12.125 << "12,1250";
        QTest::newRow("grouped with three decimals") << 1234.125 << "1.234,1250";
        // The round trip covers a negative amount too, so RupiahInput::parse accepts the sign;
        // refusing it is left to the form's refusal.
        QTest::newRow("negative") << -1500.0 << "-1.500";
    }
    void productAmountText()
    {
        QFETCH(double, stored);
        QFETCH(QString, shown);
        QCOMPARE(ProductFormRules::amountText(stored), shown);
        QCOMPARE(RupiahInput::parse(shown), std::optional<double>(stored));
        // The cost is put in as a qint64 to cover a column holding an integer. The cast cuts the
        // fraction, so 3920.5 is stored as 3920 and must show as "3.920".
        const ProductFormRules::Input input = ProductFormRules::initial(productRecord({ { "name", "Kopi" },
            { "price", stored }, { "costPrice", QVariant::fromValue(qint64(stored)) }, { "categoryId", "c1" } }));
        QCOMPARE(input.price, shown);
        QCOMPARE(input.costPrice, ProductFormRules::amountText(double(qint64(stored))));
        ProductFormRules::Context context;
        context.product = productRecord({ { "id", "p1" }, { "name", "Kopi" }, { "price", stored } });
        QCOMPARE(ProductFormRules::write(input, context).price, stored);
    }

    void categoryWrites()
    {
        const QDateTime now(QDate(2026, 3, 1), QTime(9, 30));
        const QString box = QStringLiteral("\U0001F4E6");
        QCOMPARE(CategoryRules::refusal(QStringLiteral("  ")).value_or(QString()),
            QStringLiteral("\u26A0\uFE0F Nama kategori wajib diisi!"));
        QVERIFY(!CategoryRules::refusal(QStringLiteral("Kopi")));

        // A new category without a chosen icon gets the box in the record as well as in the upload
        // item.
        CategoryWrite created = CategoryRules::write(std::nullopt, QStringLiteral(" Kopi "), QString(), now);
        QVERIFY(created.create);
        QCOMPARE(created.id, QStringLiteral("c_") + QString::number(now.toMSecsSinceEpoch()));
        QCOMPARE(created.name, QStringLiteral("Kopi"));
        QCOMPARE(created.icon, box);
        QCOMPARE(created.uploadItem["id"].get<std::string>(), created.id.toStdString());
        QCOMPARE(created.uploadItem["icon"].get<std::string>(), box.toStdString());
        QCOMPARE(created.uploadItem["createdAt"].get<std::string>(), created.createdAt->toStdString());
        // Counts the keys so that a field added to the upload of a new category is noticed here.
        QCOMPARE(created.uploadItem.size(), size_t(4));

        const CategoryRecord stored = categoryRecord({ { "id", "c_1" }, { "name", "Kopi" }, { "icon", "\u2615" } });
        // On an edit the empty icon is not replaced by the stored one. The record keeps it empty
        // while the upload item carries the box, so the two differ on purpose in this test. The
        // creation time goes out with a new category but not with an edit.
        CategoryWrite edited = CategoryRules::write(stored, QStringLiteral("Kopi "), QString(), now);
        QCOMPARE(edited.icon, QString());
        QCOMPARE(edited.uploadItem["name"].get<std::string>(), std::string("Kopi"));
        QCOMPARE(edited.uploadItem["icon"].get<std::string>(), box.toStdString());
        QVERIFY(!edited.uploadItem.contains("createdAt"));

        // A null icon shows the box, but an icon stored as empty text stays empty.
        QCOMPARE(CategoryRules::listIcon(categoryRecord({ { "icon", kNullText } })), box);
        QCOMPARE(CategoryRules::listIcon(categoryRecord({ { "icon", "" } })), QString());
        // Both the size and one position are checked, so reordering the palette can fail the test
        // as well as adding to it.
        QCOMPARE(CategoryRules::palette().size(), 14);
        QCOMPARE(CategoryRules::palette().at(8), QStringLiteral("\U0001F355"));
    }

    void rawMaterialRules()
    {
        // The null costPrice makes the card show cost, and a null isTrackingActive opens the form
        // with tracking on.
        const RawMaterialRecord kilo = materialRecord(
            { { "id", "rm_1" }, { "name", "Kopi" }, { "unit", "kg" }, { "stock", 12.0 }, { "cost", 15000.0 },
                { "costPrice", kNullReal }, { "isTrackingActive", QVariant(QMetaType::fromType<qint64>()) } });
        QCOMPARE(RawMaterialRules::cardLine(kilo), QStringLiteral("Stok: 12.0 kg \u2022 Modal: Rp 15.000"));
        QCOMPARE(RawMaterialRules::stockText(kilo), QStringLiteral("12.0 kg"));
        QVERIFY(!RawMaterialRules::isOut(kilo));
        QVERIFY(RawMaterialRules::isOut(materialRecord({ { "stock", -1.0 } })));

        RawMaterialRules::Input input = RawMaterialRules::initial(kilo);
        // The price here is plain decimal text with a point, unlike the product form, which would
        // show the same amount as "15.000".
        QCOMPARE(input.price, QStringLiteral("15000.0"));
        QCOMPARE(input.stock, QStringLiteral("12.0"));
        QVERIFY(input.trackingActive);

        QVERIFY(RawMaterialRules::mayDelete(catalogueUser(QStringLiteral("owner"), true)));
        // The capital letter matters for materials, while ProductListRules::mayDelete accepts
        // "Owner".
        QVERIFY(!RawMaterialRules::mayDelete(catalogueUser(QStringLiteral("Owner"), true)));
        QVERIFY(RawMaterialRules::mayManage(catalogueUser(QStringLiteral("manager"), true)));
        QVERIFY(!RawMaterialRules::mayManage(catalogueUser(QStringLiteral("cashier"), false)));

        // The name is blank while the unit is still valid, then the other way round, so each
        // message is tied to its own field. The values set next have outer spaces, which write
        // must trim.
        input.name = QStringLiteral(" ");
        QCOMPARE(RawMaterialRules::refusal(std::nullopt, input).value_or(QString()),
            QStringLiteral("\u26A0\uFE0F Nama bahan baku wajib diisi!"));
        input.name = QStringLiteral(" Gula ");
        input.unit = QStringLiteral(" ");
        QCOMPARE(RawMaterialRules::refusal(std::nullopt, input).value_or(QString()),
            QStringLiteral("\u26A0\uFE0F Satuan wajib diisi! (contoh: kg, gr, pcs)"));
        input.unit = QStringLiteral(" gr ");
        input.price = QStringLiteral("15.000");
        input.stock = QStringLiteral("7.5");
        const QDateTime now(QDate(2026, 3, 1), QTime(9, 30));
        RawMaterialWrite created = RawMaterialRules::write(std::nullopt, input, now);
        QCOMPARE(created.id, QStringLiteral("rm_") + QString::number(now.toMSecsSinceEpoch()));
        QCOMPARE(created.name, QStringLiteral("Gula"));
        QCOMPARE(created.unit, QStringLiteral("gr"));
        QCOMPARE(created.cost, 15000.0);
        // Material stock keeps its fraction, whereas product stock is a whole number.
        QCOMPARE(created.stock, 7.5);
        // The same input written against an existing record keeps that record's id, and the time
        // is not used to make a new one.
        RawMaterialWrite edited = RawMaterialRules::write(kilo, input, now);
        QCOMPARE(edited.id, QStringLiteral("rm_1"));
        QVERIFY(!edited.create);
    }
};

// The moc output has to be included below the class, because a class with Q_OBJECT is defined here
// in a .cpp and not in a header.
QIV_TEST_CLASS(TestCatalogueFormRules)
#include "tst_catalogue_form_rules.moc"
