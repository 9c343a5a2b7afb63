/*
 * Checks the font scale and the page index: their start values, what a setter changes and how
 * often `changed` is emitted. The font tests work on a preferences file in a temporary directory,
 * which init() removes first so that no value carries over.
 */
#include "config/preferences.h"
#include "providers/app_state.h"
#include "providers/font_scale_provider.h"
#include "support/test_registry.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class TestAppStateHolders : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<Preferences> m_prefs;

private Q_SLOTS:
    void init()
    {
        QFile::remove(m_dir.filePath("prefs.ini"));
        m_prefs = std::make_unique<Preferences>(m_dir.filePath("prefs.ini"));
    }
    void cleanup() { m_prefs.reset(); }

    void fontScaleIsStoredUnchanged_data()
    {
        QTest::addColumn<QVariant>("stored"); // invalid: nothing stored
        QTest::addColumn<double>("atStart");
        QTest::addColumn<double>("set");
        QTest::newRow("nothing stored") << QVariant() << 1.0 << 1.15;
        QTest::newRow("stored 1.3") << QVariant(1.3) << 1.3 << 0.85;
        // 2.5 has to come back as it was set, not clamped to the offered range.
        QTest::newRow("outside the offered range") << QVariant(1.0) << 1.0 << 2.5;
    }
    void fontScaleIsStoredUnchanged()
    {
        QFETCH(QVariant, stored);
        QFETCH(double, atStart);
        QFETCH(double, set);
        if (stored.isValid())
            m_prefs->setDouble("app_font_scale", stored.toDouble());
        FontScaleProvider fontScale(*m_prefs);
        // Before init() the scale is 1.0 even when another value is stored; init() is what reads
        // the preference.
        QCOMPARE(fontScale.scale(), 1.0);
        QSignalSpy changed(&fontScale, &FontScaleProvider::changed);
        fontScale.init();
        QCOMPARE(fontScale.scale(), atStart);
        fontScale.setScale(set);
        // One signal comes from init() and one from setScale(). init() emits even when the scale
        // stays at 1.0.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(fontScale.scale(), set);
        QCOMPARE(m_prefs->getDouble("app_font_scale"), std::optional<double>(set));
    }

    void appStateStartsAtFirstPage()
    {
        AppState state;
        QCOMPARE(state.index(), 0);
        QSignalSpy changed(&state, &AppState::changed);
        state.setIndex(3);
        QCOMPARE(state.index(), 3);
        QCOMPARE(changed.count(), 1);
    }
};

QIV_TEST_CLASS(TestAppStateHolders)
#include "tst_app_state_holders.moc"
