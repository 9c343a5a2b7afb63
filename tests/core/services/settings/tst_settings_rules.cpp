/*
 * Checks three small groups of settings rules: which menu entries and product tabs a user sees,
 * how stored display options are read, and who may log the account out. Roles arrive as optional
 * text, where an absent value means nobody is signed in. The rules are called directly on plain
 * values, so no settings store or signed-in session is needed.
 */
#include "services/settings/account_logout.h"
#include "services/settings/display_options.h"
#include "services/settings/settings_menu.h"
#include "support/test_registry.h"

#include <QTest>

class TestSettingsRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entriesByRole_data()
    {
        QTest::addColumn<QString>("role"); // "-": nobody signed in
        QTest::addColumn<QList<int>>("visible");

        // Lacks entry 9 alone, which the table grants to the exact role "owner" and to nobody
        // else.
        const QList<int> allButPeers { 0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11 };
        QTest::newRow("owner") << "owner" << QList<int> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 };
        QTest::newRow("manager") << "manager" << allButPeers;
        QTest::newRow("admin") << "admin" << allButPeers;
        QTest::newRow("kitchen") << "kitchen" << allButPeers;
        QTest::newRow("nobody") << "-" << allButPeers;
        // A cashier loses entries 0, 4, 5 and 6 as well as 9. The role comes in two spellings, and
        // both must give the same list.
        QTest::newRow("cashier") << "cashier" << QList<int> { 1, 2, 3, 7, 8, 10, 11 };
        QTest::newRow("kasir") << "kasir" << QList<int> { 1, 2, 3, 7, 8, 10, 11 };
        // Role names are compared with their case: "Owner" is not "owner", so entry 9 stays
        // hidden.
        QTest::newRow("Owner spelled otherwise") << "Owner" << allButPeers;
    }

    void entriesByRole()
    {
        QFETCH(QString, role);
        QFETCH(QList<int>, visible);
        const std::optional<QString> who = role == QLatin1String("-") ? std::nullopt : std::optional<QString>(role);
        QCOMPARE(SettingsMenu::visibleEntries(who), visible);
    }

    void menuTableAndTabs()
    {
        QCOMPARE(SettingsMenu::entries().size(), 12);
        // The enumerator serves as an index into the table, so the order of the enum and that of
        // the table must change together.
        QCOMPARE(SettingsMenu::entries().at(SettingsMenu::LanPeers).label, QStringLiteral("Sinkron Lokal (Waiter)"));
        QCOMPARE(SettingsMenu::entries().at(SettingsMenu::Logout).accent, 0xFFDC2626u);

        const QList<SettingsMenu::Entry> all = SettingsMenu::visibleProductTabs(true);
        QCOMPARE(all.size(), 5);
        const QList<SettingsMenu::Entry> few = SettingsMenu::visibleProductTabs(false);
        QCOMPARE(few.size(), 2);
        QCOMPARE(few.at(0).label, QStringLiteral("Kategori"));
        QCOMPARE(few.at(1).label, QStringLiteral("Ekstra"));

        // The index counts within the list passed in, not within the full set of tabs: 1 is the
        // second of the two tabs left.
        QCOMPARE(SettingsMenu::productPageLabel(few, 1), QStringLiteral("Ekstra"));
        // A tab chosen among five that the list of two no longer has.
        QCOMPARE(SettingsMenu::productPageLabel(few, 4), QStringLiteral("Kategori"));
        QCOMPARE(SettingsMenu::productPageLabel(all, 4), QStringLiteral("Inventaris"));
        // An index below the list falls back to the first tab, just as one beyond its end does.
        QCOMPARE(SettingsMenu::productPageLabel(all, -1), QStringLiteral("Kategori"));

        // The limit belongs to the wide layout: 700 is wide, 699 is not.
        QVERIFY(SettingsMenu::isWide(700));
        QVERIFY(!SettingsMenu::isWide(699));
    }

    void fontChoiceHighlight_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QString>("chosen"); // empty: none

        QTest::newRow("default") << 1.0 << "Sedang";
        QTest::newRow("large") << 1.15 << "Besar";
        // A scale that went through a float comes back slightly off, so the match needs a
        // tolerance instead of equality.
        QTest::newRow("stored through a float") << 1.1500001 << "Besar";
        // This row and the next enclose the edge of that tolerance: 0.8591 still highlights
        // "Kecil", 0.8601 highlights nothing.
        QTest::newRow("just inside") << 0.8591 << "Kecil";
        QTest::newRow("just outside") << 0.8601 << "";
        // A scale between two choices highlights none; it is not drawn to the nearest.
        QTest::newRow("between") << 1.2 << "";
    }

    void fontChoiceHighlight()
    {
        QFETCH(double, scale);
        QFETCH(QString, chosen);
        // Collects every match instead of stopping at the first, so a tolerance wide enough for
        // two choices to overlap would fail the comparison.
        QStringList highlighted;
        for (const DisplayOptions::FontChoice &choice : DisplayOptions::fontChoices()) {
            if (DisplayOptions::isChosen(scale, choice.scale))
                highlighted << choice.label;
        }
        QCOMPARE(highlighted, chosen.isEmpty() ? QStringList() : QStringList { chosen });
    }

    void portraitSwitchShowsWhatStartUpDoes()
    {
        // A setting never stored counts as allowed; just an explicit false turns portrait off.
        QVERIFY(DisplayOptions::portraitAllowed(std::nullopt));
        QVERIFY(DisplayOptions::portraitAllowed(true));
        QVERIFY(!DisplayOptions::portraitAllowed(false));
    }

    void accountRules_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("may");
        QTest::addColumn<QString>("chip");

        QTest::newRow("owner") << "owner" << true << "Owner";
        QTest::newRow("admin") << "admin" << true << "Admin";
        // The chip text does not follow the permission: roles other than "admin" read "Owner",
        // even those that may not log out.
        QTest::newRow("manager") << "manager" << false << "Owner";
        QTest::newRow("cashier") << "cashier" << false << "Owner";
        QTest::newRow("kitchen") << "kitchen" << false << "Owner";
    }

    void accountRules()
    {
        QFETCH(QString, role);
        QFETCH(bool, may);
        QFETCH(QString, chip);
        QCOMPARE(AccountLogout::mayLogout(role), may);
        QCOMPARE(AccountLogout::chipLabel(role), chip);
        QVERIFY(!AccountLogout::mayLogout(std::nullopt));
    }
};

QIV_TEST_CLASS(TestSettingsRules)
#include "tst_settings_rules.moc"
