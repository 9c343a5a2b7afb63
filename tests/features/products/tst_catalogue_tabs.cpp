#include "catalogue_screen_rig.h"
#include "features/products/category_screen.h"
#include "features/settings/settings_screen.h"
#include "features/settings/settings_screen_state.h"
#include "support/test_registry.h"

#include <QPointer>
#include <QTest>

// The settings page's product entry shows the catalogue pages the root
// builds by tab label, and says a tab the root builds no page for cannot open.
class TestCatalogueTabs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void productEntryShowsTheCataloguePages()
    {
        CatalogueScreenRig rig;
        QVERIFY(rig.isReady());
        SettingsScreenState state;
        QStringList asked;
        SettingsScreen::Collaborators with;
        with.buildProductTab = [&rig, &asked](const QString &label) -> QWidget * {
            asked << label;
            return label == QStringLiteral("Kategori") ? new CategoryScreen(rig.services()) : nullptr;
        };
        QPointer<SettingsScreen> screen = new SettingsScreen(state, std::move(with), &rig.window());
        screen->resize(1000, 700);
        screen->show();
        state.chooseEntry(0);
        QTRY_VERIFY(screen->findChild<CategoryScreen *>());
        QVERIFY(screen->findChild<CategoryScreen *>()->isVisible());
        // Nobody signed in: the second visible tab is "Ekstra", for which this root builds no page.
        state.chooseProductTab(1);
        QTRY_VERIFY(!screen->findChild<CategoryScreen *>());
        QVERIFY(screen->findChild<QWidget *>(QStringLiteral("missingServicesPage")));
        QCOMPARE(asked, (QStringList { QStringLiteral("Kategori"), QStringLiteral("Ekstra") }));
        delete screen;
    }
};

QIV_TEST_CLASS(TestCatalogueTabs)
#include "tst_catalogue_tabs.moc"
