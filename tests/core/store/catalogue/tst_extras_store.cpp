/*
 * Runs the option group store and the promo store against a scratch database that is opened anew
 * for each test, then checks the stored rows with plain SQL. A group test seeds one fixed group,
 * fills a draft as the page would, lets ExtraGroupRules::write turn it into a write and hands that
 * to ExtrasStore. The checks compare rows as text with the columns joined by bars, so a changed
 * column or a changed number format shows up at once. The fixed time and the id counter feed the
 * ids of new rows, and each helper needs the store that init opened.
 */
#include "services/catalogue/extra_group_rules.h"
#include "store/catalogue/extras_store.h"
#include "store/catalogue/promo_store.h"
#include "store/database/local_database.h"
#include "support/query_rows.h"
#include "support/scratch_store.h"
#include "support/seed_sql.h"
#include "support/test_registry.h"

#include <QTest>

namespace {

// Fixed, because the id of a new group is built from its milliseconds. It also lies after every
// seeded createdAt, so a group saved with it is the newest one.
const QDateTime kExtrasNow(QDate(2026, 3, 1), QTime(9, 30));

// Sets only what a user can type. The other fields stay at their defaults, and the tests expect
// such an option to be stored as available with stock mode none.
ExtraOptionRecord extrasTyped(const QString &name, double price)
{
    ExtraOptionRecord option;
    option.name = name;
    option.price = price;
    return option;
}

} // namespace

// The option groups and promos as their pages write them: one transaction
// each, kept option rows keep what the page does not show.
class TestExtrasStore : public QObject
{
    Q_OBJECT

private:
    ScratchStore m_store;
    // Shared by all writes of the class, so two options made at the same kExtrasNow still get
    // different ids.
    UniqueMicros m_micros;

    // Dereferences the pointer without a check, so it may be called only between init and cleanup.
    LocalDatabase &database() { return *m_store.db(); }
    QStringList rows(const QByteArray &query) { return queryRows(*database().database(), query); }

    // "Suhu" with "Panas" (unavailable, stock by recipe, with a recipe line
    // and a product_extras row) and "Dingin", offered by Kopi.
    void seedGroup()
    {
        // Parents go in before the rows that point at them. Panas gets isAvailable 0 and stockMode
        // recipe, the opposite of what a new option gets, so a row that was rewritten from
        // defaults can be told from one that was kept. Teh is left unlinked, to be linked by the
        // tests.
        extrasScript(
            "INSERT INTO categories (id, name, createdAt) VALUES ('c1', 'Minuman', '2026-01-01T00:00:00.000');"
            "INSERT INTO products (id, categoryId, name, price, createdAt) VALUES "
            "('kopi', 'c1', 'Kopi', 18000, '2026-01-01T00:00:00.000'), "
            "('teh', 'c1', 'Teh', 8000, '2026-01-01T00:00:00.000');"
            "INSERT INTO extra_groups (id, name, selectionMode, isRequired, createdAt) VALUES "
            "('eg_1', 'Suhu', 'single', 0, '2026-01-01T00:00:00.000');"
            "INSERT INTO extras (id, groupId, name, price, isAvailable, stockMode, createdAt) VALUES "
            "('ex_1', 'eg_1', 'Panas', 0, 0, 'recipe', '2026-01-01T00:00:00.000'), "
            "('ex_2', 'eg_1', 'Dingin', 2000, 1, 'none', '2026-01-01T00:00:00.000');"
            "INSERT INTO extra_raw_materials (id, extraId, rawMaterialId, quantityUsed, unit) VALUES "
            "('erm_1', 'ex_1', 'gula', 5, 'gr'), ('erm_2', 'ex_2', 'es', 50, 'gr');"
            "INSERT INTO product_extras (id, productId, extraId) VALUES ('pe_1', 'kopi', 'ex_1'), "
            "('pe_2', 'kopi', 'ex_2');"
            "INSERT INTO product_extra_groups (id, productId, extraGroupId) VALUES ('peg_1_kopi', 'kopi', 'eg_1');");
    }

    void extrasScript(const char *script)
    {
        // QVERIFY2 returns from this helper only: a failing script marks the test as failed, but
        // the calling test runs on.
        const Result<void> done = database().database()->execScript(script);
        QVERIFY2(done, qPrintable(done.errorMessage()));
    }

    ExtraGroupRecord storedGroup()
    {
        // A failed read and an empty list both give a default record, so the comparisons in the
        // test fail instead of reading a missing value. Only the first group is returned: the
        // seeded one, or the newer one after a save.
        const Result<QList<ExtraGroupRecord>> groups = ExtrasStore(database()).groupRows();
        if (!groups || groups->isEmpty())
            return {};
        return groups->first();
    }

private Q_SLOTS:
    void init() { m_store.open(QStringLiteral("extras")); }
    void cleanup() { m_store.close(); }

    void newGroupWritesOptionsAndLinks()
    {
        seedGroup();
        // The group name has blanks around it and must come back trimmed, while the option name
        // made of two blanks must be stored as typed. The products are listed as teh, kopi,
        // against both the seed order and the alphabet, so a store that sorted them would be
        // caught.
        ExtraGroupRules::Draft draft;
        draft.name = QStringLiteral("  Level Pedas ");
        draft.selectionMode = QStringLiteral("multiple");
        draft.isRequired = true;
        draft.options = { extrasTyped(QStringLiteral("  "), 0), extrasTyped(QStringLiteral("Level 2"), 2.5) };
        draft.linkedProductIds = { QStringLiteral("teh"), QStringLiteral("kopi") };
        // No existing group is passed, which makes this a new one with a new id.
        const ExtraGroupWrite write = ExtraGroupRules::write(std::nullopt, draft, kExtrasNow, m_micros);
        QVERIFY(ExtrasStore(database()).saveGroup(write));

        const QString id = QStringLiteral("eg_") + QString::number(kExtrasNow.toMSecsSinceEpoch());
        QCOMPARE(rows("SELECT id, name, selectionMode, isRequired FROM extra_groups ORDER BY createdAt DESC LIMIT 1"),
            QStringList { id + "|Level Pedas|multiple|1" });
        // Options within one clock tick still get distinct ids.
        const QStringList options = rows("SELECT id, name, price, isAvailable, stockMode FROM extras "
                                         "WHERE groupId = '"
            + id.toLatin1() + "' ORDER BY rowid");
        // Ordered by rowid, so the position in the list is the order of insertion and must match
        // the draft: the blank option first, then Level 2.
        QCOMPARE(options.size(), 2);
        QVERIFY(options.at(0).startsWith("ex_"));
        QVERIFY(options.at(0).endsWith("|  |0.0|1|none"));
        QVERIFY(options.at(1).endsWith("|Level 2|2.5|1|none"));
        // The part before the first bar is the id.
        QVERIFY(options.at(0).section('|', 0, 0) != options.at(1).section('|', 0, 0));
        const QStringList links = rows("SELECT id, productId FROM product_extra_groups WHERE extraGroupId = '"
            + id.toLatin1() + "' ORDER BY rowid");
        QCOMPARE(links.size(), 2);
        // A link id ends in its product id, which keeps the two links of one save apart.
        QVERIFY(links.at(0).startsWith("peg_") && links.at(0).endsWith("_teh|teh"));
        QVERIFY(links.at(1).endsWith("_kopi|kopi"));

        // The list reads it back first, with its options and links in order.
        const ExtraGroupRecord group = storedGroup();
        QCOMPARE(group.name, QStringLiteral("Level Pedas"));
        QCOMPARE(group.options.size(), 2);
        QCOMPARE(group.linkedProductIds, QStringList({ "teh", "kopi" }));
    }

    void editKeepsOptionRowsAndDropsRemovedOnes()
    {
        seedGroup();
        const ExtraGroupRecord group = storedGroup();
        // The draft starts from the stored record, so its first option still stands for ex_1.
        // Changing the name in place is an edit of that row, while removing and appending stand
        // for a deleted and a new option.
        ExtraGroupRules::Draft draft = ExtraGroupRules::initial(group);
        QCOMPARE(draft.options.size(), 2);
        draft.options[0].name = QStringLiteral("Hangat");
        draft.options.removeAt(1);
        draft.options.append(extrasTyped(QStringLiteral("Es Batu"), 1000));
        draft.linkedProductIds = { QStringLiteral("teh") };
        // Passing the stored group makes this an edit: the rows below are looked up under eg_1 and
        // not under an id made from the clock.
        QVERIFY(ExtrasStore(database()).saveGroup(ExtraGroupRules::write(group, draft, kExtrasNow, m_micros)));

        const QStringList options
            = rows("SELECT id, name, price, isAvailable, stockMode FROM extras WHERE groupId = 'eg_1' ORDER BY rowid");
        QCOMPARE(options.size(), 2);
        // Only the name moved from Panas to Hangat. The 0 and recipe at the end are the seeded
        // values, which the draft never set.
        QCOMPARE(options.at(0), QStringLiteral("ex_1|Hangat|0.0|0|recipe"));
        QVERIFY(options.at(1).endsWith("|Es Batu|1000.0|1|none"));
        // The kept option keeps its sold-with rows and recipe; the removed
        // one takes its recipe lines and (by cascade) its product rows along.
        QCOMPARE(rows("SELECT id FROM product_extras ORDER BY id"), QStringList { "pe_1" });
        QCOMPARE(rows("SELECT id FROM extra_raw_materials ORDER BY id"), QStringList { "erm_1" });
        QCOMPARE(rows("SELECT productId FROM product_extra_groups WHERE extraGroupId = 'eg_1'"), QStringList { "teh" });
    }

    void failedSaveChangesNothing()
    {
        seedGroup();
        const ExtraGroupRecord group = storedGroup();
        // Renames the group, drops one option, adds another and swaps the product link, so the
        // save has updates, deletes and inserts that could be left half done.
        ExtraGroupRules::Draft draft = ExtraGroupRules::initial(group);
        draft.name = QStringLiteral("Suhu Baru");
        draft.options.removeAt(1);
        draft.options.append(extrasTyped(QStringLiteral("Es"), 500));
        draft.linkedProductIds = { QStringLiteral("teh") };
        // Folds the five tables into a single row, so one comparison covers the whole state before
        // and after a failed save.
        const QByteArray snapshot = "SELECT (SELECT group_concat(name) FROM extra_groups), "
                                    "(SELECT group_concat(id || name || isAvailable) FROM extras), "
                                    "(SELECT group_concat(id) FROM extra_raw_materials), "
                                    "(SELECT group_concat(id) FROM product_extras), "
                                    "(SELECT group_concat(id) FROM product_extra_groups)";
        const QStringList before = rows(snapshot);
        // Each statement of the save in turn fails: all or nothing.
        for (int failAt = 0; failAt < 9; ++failAt) {
            // Makes the statement with this index fail, counted from 0. The bound of 9 belongs to
            // this draft: each index must hit a statement of the save, or the save succeeds and
            // the check below fails. If the save gains statements, raise the bound to cover them.
            database().database()->failStatementAt(failAt);
            const Result<void> saved
                = ExtrasStore(database()).saveGroup(ExtraGroupRules::write(group, draft, kExtrasNow, m_micros));
            // Must be switched off before the snapshot is read, or the planned failure could hit
            // that query instead.
            database().database()->failStatementAt(-1);
            QVERIFY2(!saved, qPrintable(QString::number(failAt)));
            QCOMPARE(rows(snapshot), before);
        }
    }

    void deleteRemovesGroupOptionsAndLinks()
    {
        seedGroup();
        // A second group with its own option shows that the delete is limited to eg_1. The
        // products must survive too, as only their links to the group go.
        extrasScript(
            "INSERT INTO extra_groups (id, name, createdAt) VALUES ('eg_2', 'Lain', '2026-01-02T00:00:00.000');"
            "INSERT INTO extras (id, groupId, name, price, createdAt) VALUES "
            "('ex_9', 'eg_2', 'X', 0, '2026-01-02T00:00:00.000');");
        QVERIFY(ExtrasStore(database()).removeGroup(QStringLiteral("eg_1")));
        QCOMPARE(rows("SELECT id FROM extra_groups"), QStringList { "eg_2" });
        QCOMPARE(rows("SELECT id FROM extras"), QStringList { "ex_9" });
        QCOMPARE(rows("SELECT count(*) FROM product_extras"), QStringList { "0" });
        QCOMPARE(rows("SELECT count(*) FROM extra_raw_materials"), QStringList { "0" });
        QCOMPARE(rows("SELECT count(*) FROM product_extra_groups"), QStringList { "0" });
        QCOMPARE(rows("SELECT count(*) FROM products"), QStringList { "2" });
    }

    void promoEditKeepsItsOwnColumns()
    {
        // isAutomatic and createdAt get values here that the edit below never sets, so they must
        // come through the save unchanged.
        SeedSql::exec(database(),
            "INSERT INTO promos (id, name, type, value, isAutomatic, scope, productId, createdAt) VALUES "
            "('srv_1', 'Lama', 'percent', 5, 1, 'per_produk', '[\"p1\"]', '2026-01-01T00:00:00.000')");
        PromoWrite edit;
        edit.id = QStringLiteral("srv_1");
        edit.name = QStringLiteral("Baru");
        // Empty but not null: it is stored as an empty text and shows as nothing between two bars.
        edit.description = QStringLiteral("");
        edit.type = QStringLiteral("nominal");
        edit.scope = QStringLiteral("per_transaksi");
        edit.value = 5000;
        edit.isActive = false;
        QVERIFY(PromoStore::save(database(), edit));
        // The old product list is gone because the edit leaves the product unset, hence the 1 for
        // productId IS NULL. The value reads 5000.0, as the column holds a real number.
        QCOMPARE(rows("SELECT id, name, description, type, scope, productId IS NULL, value, isActive, isAutomatic, "
                      "createdAt FROM promos"),
            QStringList { "srv_1|Baru||nominal|per_transaksi|1|5000.0|0|1|2026-01-01T00:00:00.000" });
        QVERIFY(PromoStore::remove(database(), QStringLiteral("srv_1")));
        QCOMPARE(rows("SELECT count(*) FROM promos"), QStringList { "0" });
    }
};

// With Q_OBJECT in a .cpp, the moc file has to be included after the class, or the class does not
// link.
QIV_TEST_CLASS(TestExtrasStore)
#include "tst_extras_store.moc"
