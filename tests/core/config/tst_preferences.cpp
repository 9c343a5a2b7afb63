/*
 * Exercises Preferences on real INI files in temporary folders. Values are written by one object
 * and read by a later one on the same path, so the closing brace of a block is the moment of
 * saving. The tests also cover the fallbacks for absent or unreadable values and the treatment of
 * a lock file found beside the INI file.
 */
#include "config/preferences.h"
#include "support/test_registry.h"

#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTest>

class TestPreferences : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A till killed mid-save leaves an empty lock file; the next start must
    // not wait for it to go stale before its first save. A lock that names
    // a running owner is left alone.
    void lockOfAKilledSaveIsCleared()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("prefs.ini");
        const QString lockPath = path + ".lock";
        {
            // Opening for writing and closing at once leaves a lock file of zero bytes that names
            // no owner.
            QFile abandoned(lockPath);
            QVERIFY(abandoned.open(QIODevice::WriteOnly));
        }
        {
            Preferences prefs(path);
            // The empty lock must be gone as soon as the object is constructed, before anything is
            // saved.
            QVERIFY(!QFile::exists(lockPath));
            prefs.setString("selectedOutletId", "OUT-7");
        }
        QCOMPARE(Preferences(path).getString("selectedOutletId"), std::optional<QString>("OUT-7"));

        QLockFile held(lockPath);
        // Tries once without waiting. The lock now names this running process, so it is not an
        // abandoned one.
        QVERIFY(held.tryLock(0));
        Preferences beside(path);
        QVERIFY(QFile::exists(lockPath));
        // Reading works while someone else holds the lock.
        QCOMPARE(beside.getString("selectedOutletId"), std::optional<QString>("OUT-7"));
    }

    void typedValuesSurviveARestart()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("prefs.ini");
        {
            Preferences prefs(path);
            prefs.setString("selectedOutletId", "OUT-7");
            prefs.setBool("allow_portrait", false);
            prefs.setInt("order_counter", 42);
            prefs.setDouble("app_font_scale", 1.15);
            prefs.setStringList("taxOrderTypes", { "dine_in", "takeaway" });
        }
        Preferences prefs(path);
        QCOMPARE(prefs.getString("selectedOutletId"), std::optional<QString>("OUT-7"));
        // The defaults differ from the stored values here and below (true against false, 0 against
        // 42, 1.0 against 1.15), so a lost value cannot pass for a stored one.
        QCOMPARE(prefs.getBool("allow_portrait", true), false);
        QCOMPARE(prefs.getInt("order_counter", 0), 42);
        QCOMPARE(prefs.getDouble("app_font_scale", 1.0), 1.15);
        QCOMPARE(
            prefs.getStringList("taxOrderTypes"), std::optional<QStringList>(QStringList { "dine_in", "takeaway" }));
    }

    void absentAndUnreadableValuesFallBack()
    {
        QTemporaryDir dir;
        Preferences prefs(dir.filePath("prefs.ini"));
        QVERIFY(!prefs.getString("missing").has_value());
        QCOMPARE(prefs.getBool("allow_portrait", true), true);
        // Text that is no number must give the caller's default 7, not the 0 that a plain
        // conversion yields.
        prefs.setString("order_counter", "dua");
        QCOMPARE(prefs.getInt("order_counter", 7), 7);
        prefs.remove("order_counter");
        QVERIFY(!prefs.contains("order_counter"));
    }
};

QIV_TEST_CLASS(TestPreferences)
#include "tst_preferences.moc"
