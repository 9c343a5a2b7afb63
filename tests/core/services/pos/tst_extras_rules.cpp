/*
 * Covers choosing extras for a product and how many servings of each option the stock allows. The
 * selection tests build groups in memory and apply taps one at a time to a shared list, which the
 * rules change in place. The database tests seed groups, links, materials and recipes into a
 * scratch store, read them back through the extras store and check the records or pass them on to
 * the rules. Serving figures also depend on a cache owned by the caller, which is both read and
 * updated.
 */
#include "services/pos/extras_rules.h"
#include "store/catalogue/extras_store.h"
#include "store/database/local_database.h"
#include "support/extras_seed.h"
#include "support/sample_catalogue.h"
#include "support/scratch_store.h"
#include "support/test_registry.h"

#include <QTest>

namespace {

// Makes a group whose option ids are the group id plus an index and whose prices rise by 1000:
// group "a" with 3 options holds a0, a1 and a2 at 0, 1000 and 2000. The selection limit equals the
// number of options.
ModifierGroup extrasGroup(const QString &id, const QString &mode, int options, bool required = false)
{
    ModifierGroup group;
    group.extraGroupId = id;
    group.name = QStringLiteral("Grup ") + id;
    group.selectionMode = mode;
    group.isRequired = required;
    group.maxSelection = options;
    for (int i = 0; i < options; ++i)
        group.modifiers.append(Modifier { id + QString::number(i), QStringLiteral("Opsi %1").arg(i), 1000.0 * i });
    return group;
}

// Reduces a selection to its ids in order, repeats included, so an option chosen three times shows
// up three times.
QStringList extrasIds(const QList<SelectedModifier> &selection)
{
    QStringList ids;
    for (const SelectedModifier &chosen : selection)
        ids << chosen.id;
    return ids;
}

} // namespace

class TestExtrasRules : public QObject
{
    Q_OBJECT

    ScratchStore m_store;

private Q_SLOTS:
    void init() { m_store.open(QStringLiteral("extras")); }
    void cleanup() { m_store.close(); }

    // Taps on one group, in order; "+a1" is plus on option 1, "-a1" minus.
    void selectionSteps_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("taps");
        QTest::addColumn<QStringList>("expected");
        // In single mode a tap on another option replaces the choice instead of being refused.
        QTest::newRow("single takes one") << "single" << QStringList { "+a0", "+a1" } << QStringList { "a1" };
        QTest::newRow("single: second tap clears") << "single" << QStringList { "+a1", "+a1" } << QStringList {};
        // The group is built with three options and so a limit of 3. Repeats of one option use up
        // places, which is why the tap on a1 has no effect.
        QTest::newRow("multiple stops at its limit")
            << "multiple" << QStringList { "+a0", "+a0", "+a0", "+a1" } << QStringList { "a0", "a0", "a0" };
        // Minus removes one of the three a0 entries, and the freed place goes to a2.
        QTest::newRow("minus frees a place")
            << "multiple" << QStringList { "+a0", "+a0", "+a0", "-a0", "+a2" } << QStringList { "a0", "a0", "a2" };
        QTest::newRow("minus on an unchosen option") << "multiple" << QStringList { "-a1" } << QStringList {};
        QTest::newRow("any other mode is multiple")
            << "checkbox" << QStringList { "+a0", "+a2" } << QStringList { "a0", "a2" };
    }
    void selectionSteps()
    {
        QFETCH(QString, mode);
        QFETCH(QStringList, taps);
        QFETCH(QStringList, expected);
        const ModifierGroup group = extrasGroup("a", mode, 3);
        QList<SelectedModifier> selection;
        for (const QString &tap : taps) {
            // Skips the sign and the one-letter group id, so "+a1" gives index 1. A longer group
            // id would break this.
            const int index = tap.mid(2).toInt();
            ExtrasRules::step(selection, group.modifiers.at(index), group, tap.startsWith('+') ? 1 : -1);
        }
        QCOMPARE(extrasIds(selection), expected);
    }

    void requiredGroupsStartChosenAndAreChecked()
    {
        Product product;
        product.modifierGroups = { extrasGroup("a", "multiple", 2), extrasGroup("b", "multiple", 3, true),
            extrasGroup("c", "single", 2, true) };
        QList<SelectedModifier> selection = ExtrasRules::initialSelection(product);
        // Each required group starts with its first option, b0 and c0, while the optional group
        // "a" starts empty.
        QCOMPARE(extrasIds(selection), (QStringList { "b0", "c0" }));
        QVERIFY(!ExtrasRules::firstMissingRequiredGroup(product, selection));
        // Clearing the single group: it is named; the optional one never is.
        ExtrasRules::step(selection, product.modifierGroups.at(2).modifiers.at(0), product.modifierGroups.at(2), 1);
        QCOMPARE(ExtrasRules::firstMissingRequiredGroup(product, selection), std::optional<QString>("Grup c"));
        // Removes b0, so both required groups are now empty. Group "b" is named because it comes
        // before "c" in the product.
        ExtrasRules::step(selection, product.modifierGroups.at(1).modifiers.at(0), product.modifierGroups.at(1), -1);
        QCOMPARE(ExtrasRules::firstMissingRequiredGroup(product, selection), std::optional<QString>("Grup b"));
    }

    void groupsComeInLinkOrder()
    {
        ExtrasSeed seed(*m_store.db());
        seed.group("g1", "Topping", "multiple", false);
        seed.group("g2", "Gula", "single", true);
        seed.group("g3", "Kosong", "single", false);
        seed.option("x1", "g1", "Keju", 3000);
        seed.option("x2", "g1", "Telur", 4000);
        seed.option("x3", "g2", "Normal", 0);
        SampleCatalogue catalogue(*m_store.db());
        // Links are added in the order the groups should come back, which differs from the order
        // in which the groups were seeded.
        catalogue.extraGroupLink("mie", "g2");
        catalogue.extraGroupLink("mie", "g3"); // no options: left out
        catalogue.extraGroupLink("mie", "gone"); // no such group
        catalogue.extraGroupLink("mie", "g1");
        catalogue.extraGroupLink("mie", "g2"); // linked twice, listed twice
        catalogue.extraGroupLink("teh", "g1");

        const Result<QList<ModifierGroup>> groups = ExtrasStore(*m_store.db()).modifierGroupsFor("mie");
        QVERIFY(groups.isOk());
        // Of the five links for "mie", the one to the empty group and the one to the unknown group
        // drop out, leaving g2, g1 and g2 again.
        QCOMPARE(groups->size(), 3);
        QCOMPARE(groups->at(0).name, QString("Gula"));
        QVERIFY(groups->at(0).isRequired);
        QCOMPARE(groups->at(0).selectionMode, QString("single"));
        QCOMPARE(groups->at(1).name, QString("Topping"));
        // No limit was seeded by hand; the 2 matches the number of options in the group.
        QCOMPARE(groups->at(1).maxSelection, 2);
        QCOMPARE(groups->at(1).modifiers.at(1), (Modifier { "x2", "Telur", 4000 }));
        QCOMPARE(groups->at(2).extraGroupId, QString("g2"));
        // A product without links gives an empty list, not an error.
        QVERIFY(ExtrasStore(*m_store.db()).modifierGroupsFor("none")->isEmpty());
    }

    void servingsOfRecipeOptions()
    {
        ExtrasSeed seed(*m_store.db());
        seed.group("g1", "Topping", "multiple", false);
        seed.option("habis", "g1", "Keju", 3000, "recipe");
        seed.option("sedikit", "g1", "Telur", 3000, "recipe");
        seed.option("banyak", "g1", "Sosis", 3000, "recipe");
        seed.option("dua", "g1", "Saus", 0, "recipe");
        // Marked as a recipe option but given no recipe rows, so its servings can come only from
        // the earlier figures.
        seed.option("tanpa", "g1", "Bawang", 0, "recipe");
        seed.option("biasa", "g1", "Es", 0);
        // Negative stock is passed through: -3 with 1 needed per serving gives -3, not 0.
        seed.rawMaterial("keju", -3);
        seed.rawMaterial("telur", 10);
        seed.rawMaterial("sosis", 60);
        seed.optionRecipe("habis", "keju", 1);
        // 10 in stock at 3 per serving makes 3 whole servings, and the remainder is dropped.
        seed.optionRecipe("sedikit", "telur", 3);
        seed.optionRecipe("banyak", "sosis", 10);
        // The scarcest material decides; a material not found counts as none.
        seed.optionRecipe("dua", "sosis", 10);
        // Sosis would allow 60 / 10 = 6 servings but telur only 10 / 5 = 2, so the option gets 2.
        seed.optionRecipe("dua", "telur", 5);
        const QStringList ids { "habis", "sedikit", "banyak", "dua", "tanpa", "biasa" };

        // Stands for the figures kept from an earlier computation. The call below reads it and
        // also writes its new results into it.
        QHash<QString, int> last { { "tanpa", 4 } };
        const Result<RecipeStockRecord> stock = ExtrasStore(*m_store.db()).recipeStock(ids);
        QVERIFY(stock.isOk());
        const QHash<QString, int> servings = ExtrasRules::servings(stock.value(), last);
        QCOMPARE(servings.value("habis"), -3);
        QCOMPARE(servings.value("sedikit"), 3);
        QCOMPARE(servings.value("banyak"), 6);
        QCOMPARE(servings.value("dua"), 2);
        // Without recipe rows: the figure computed earlier on this screen.
        QCOMPARE(servings.value("tanpa"), 4);
        // An option without the recipe type gets no entry at all, so a caller can tell it apart
        // from one with 0 servings.
        QVERIFY(!servings.contains("biasa"));
        // The new figure was stored for next time, although only "tanpa" was there before the
        // call.
        QCOMPARE(last.value("banyak"), 6);

        QHash<QString, int> fresh;
        // With no recipe rows and no earlier figure the option is left out rather than reported as
        // 0.
        QVERIFY(!ExtrasRules::servings(stock.value(), fresh).contains("tanpa"));
    }
};

QIV_TEST_CLASS(TestExtrasRules)
#include "tst_extras_rules.moc"
