/*
 * Checks how a till's device id is made, stored and shortened, by running DeviceIdService over a
 * preferences file in a temporary folder. Most tests pass in a reader lambda instead of the real
 * hardware read, so machine id, name and memory are known, or the read fails on purpose. The id
 * lives under the key device_id_v3: a non-empty stored value is returned as it is, otherwise a new
 * one is made and saved there. Tests therefore either begin with that key absent or set it first,
 * and a second service on the same preferences shows what was stored.
 */
#include "config/device_id_service.h"
#include "config/preferences.h"
#include "support/log_capture.h"
#include "support/test_registry.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class TestDeviceIdService : public QObject
{
    Q_OBJECT

private:
    // Declared before the preferences so that it is destroyed after them. Only prefs.ini is
    // removed between tests; the profile folders made further down stay until this object goes.
    QTemporaryDir m_dir;
    std::unique_ptr<Preferences> m_preferences;

    // The lambda captures by copy because the service calls it after these arguments have gone out
    // of scope.
    static DeviceIdService::InfoReader reader(
        const QString &machineId, const QString &name = "KASIR1", qint64 memoryMb = 8192)
    {
        return [=] { return Result<DeviceInfo>(DeviceInfo { machineId, name, memoryMb }); };
    }
    // The failure text matters: one test looks for it at the end of the logged error.
    static DeviceIdService::InfoReader failingReader()
    {
        return [] { return Result<DeviceInfo>::failure("registry unreadable"); };
    }

private Q_SLOTS:
    void init()
    {
        m_preferences = std::make_unique<Preferences>(m_dir.filePath(QStringLiteral("prefs.ini")));
        // With no stored id the service has to make one, which is where most tests start.
        m_preferences->remove("device_id_v3");
    }

    void cleanup()
    {
        // Preferences are saved when closed, so closing them after the removal could write the
        // file back for the next test.
        m_preferences.reset();
        QFile::remove(m_dir.filePath(QStringLiteral("prefs.ini")));
    }

    void generatedForms_data()
    {
        QTest::addColumn<QString>("machineId");
        QTest::addColumn<QString>("expected");
        // A usable machine id is taken whole after "win_", braces included; name and memory play
        // no part.
        QTest::newRow("machine id") << "{6F1E-22AB}"
                                    << "win_{6F1E-22AB}";
        // "unknown" and an empty text both count as no machine id. The id is then built from the
        // reader's defaults: name KASIR1 and 8192 MB give win_KASIR1_8192mb.
        QTest::newRow("unknown machine id") << "unknown"
                                            << "win_KASIR1_8192mb";
        QTest::newRow("empty machine id") << ""
                                          << "win_KASIR1_8192mb";
    }

    void generatedForms()
    {
        QFETCH(QString, machineId);
        QFETCH(QString, expected);
        DeviceIdService service(*m_preferences, reader(machineId));
        QCOMPARE(QCoro::waitFor(service.getDeviceId()), expected);
        QCOMPARE(m_preferences->getString("device_id_v3"), std::optional(expected));
    }

    void unreadableDeviceGivesStoredUuidForm()
    {
        LogCapture log;
        DeviceIdService service(*m_preferences, failingReader());
        const QString id = QCoro::waitFor(service.getDeviceId());
        // The shape of a version 4 UUID in lower case without braces: the third group starts with
        // 4 and the fourth with 8, 9, a or b.
        QVERIFY(QRegularExpression("^device_[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")
                    .match(id)
                    .hasMatch());
        QVERIFY(log.contains("[DeviceId] Error generating hardware ID: registry unreadable"));
        // Once stored it stays, even when the hardware becomes readable.
        DeviceIdService later(*m_preferences, reader("abc"));
        QCOMPARE(QCoro::waitFor(later.getDeviceId()), id);
    }

    void storedIdWins_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("stored kept") << "win_OLD_1024mb"
                                     << "win_OLD_1024mb";
        // An empty stored text counts as no id, so the reader's "abc" is used and gives win_abc.
        QTest::newRow("empty stored replaced") << ""
                                               << "win_abc";
    }

    void storedIdWins()
    {
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        m_preferences->setString("device_id_v3", stored);
        DeviceIdService service(*m_preferences, reader("abc"));
        QCOMPARE(QCoro::waitFor(service.getDeviceId()), expected);
    }

    // Two tills started on one computer, each with its own profile, are two
    // devices to the cloud; a profile asked again makes the same id.
    void eachTillProfileGetsItsOwnId()
    {
        // The preferences are opened and closed within each call, so a repeated id must come from
        // the profile's file or be derived afresh. No reader is passed here, so the service reads
        // the machine the test runs on.
        const auto idOf = [this](const QString &profile, bool forget) {
            Preferences preferences(m_dir.filePath(profile + QStringLiteral("/config/qiv/qivpos/preferences.ini")));
            if (forget)
                preferences.remove("device_id_v3");
            return QCoro::waitFor(DeviceIdService(preferences).getDeviceId());
        };
        const QString first = idOf(QStringLiteral("kasir-1"), false);
        const QString second = idOf(QStringLiteral("kasir-2"), false);
        QVERIFY(!first.isEmpty());
        QVERIFY2(first != second, qPrintable(first));
        // The short form keeps only the end of an id, so two different ids could still look the
        // same there.
        QVERIFY(DeviceIdService::shortIdOf(first) != DeviceIdService::shortIdOf(second));
        QCOMPARE(idOf(QStringLiteral("kasir-1"), false), first);
        // Only the "win_" form can be made again after the stored key is removed; the UUID form
        // would come out different.
        if (first.startsWith(QLatin1String("win_")))
            QCOMPARE(idOf(QStringLiteral("kasir-1"), true), first);
    }

    void overlappingFirstCallsShareOneId()
    {
        // The failing reader forces the UUID form. With readable hardware two separate runs would
        // give equal ids anyway, and the test would prove nothing.
        DeviceIdService service(*m_preferences, failingReader());
        QString first;
        QString second;
        // Both calls are started before either is waited for, so the second begins without the
        // caller having seen a finished first id.
        auto a = service.getDeviceId().then([&](const QString &id) { first = id; });
        auto b = service.getDeviceId().then([&](const QString &id) { second = id; });
        QCoro::waitFor(std::move(a));
        QCoro::waitFor(std::move(b));
        QVERIFY(!first.isEmpty());
        QCOMPARE(second, first);
        QCOMPARE(m_preferences->getString("device_id_v3"), std::optional(first));
    }

    void shortIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("expected");
        // With an underscore, the last five characters after the last one are kept in upper case:
        // "8192mb" gives "192MB", and the shorter "1mb" is used whole. Without an underscore the
        // last four are kept, so "abcdefg" gives "DEFG".
        QTest::newRow("memory form") << "win_KASIR1_8192mb"
                                     << "192MB";
        QTest::newRow("small memory") << "win_AB_1mb"
                                      << "1MB";
        QTest::newRow("no underscore, short") << "ABC"
                                              << "ABC";
        QTest::newRow("no underscore, long") << "abcdefg"
                                             << "DEFG";
        QTest::newRow("uuid form") << "device_0b7f2c1e-4a5d-4e6f-8a9b-1c2d3e4f5a6b"
                                   << "F5A6B";
        QTest::newRow("brace kept last") << "win_{6F1E-22AB}"
                                         << "22AB}";
    }

    void shortIds()
    {
        QFETCH(QString, id);
        QFETCH(QString, expected);
        m_preferences->setString("device_id_v3", id);
        // The failing reader shows that the short form comes from the stored id: a newly made one
        // would not match these rows.
        DeviceIdService service(*m_preferences, failingReader());
        QCOMPARE(QCoro::waitFor(service.getShortDeviceId()), expected);
    }

    void friendlyName()
    {
        QCOMPARE(QCoro::waitFor(DeviceIdService(*m_preferences, reader("x", "KASIR-DEPAN")).getDefaultFriendlyName()),
            QStringLiteral("KASIR-DEPAN"));
        // When the device cannot be read, the name falls back to a fixed text instead of an error
        // or an empty name.
        QCOMPARE(QCoro::waitFor(DeviceIdService(*m_preferences, failingReader()).getDefaultFriendlyName()),
            QStringLiteral("Perangkat Baru"));
    }
};

QIV_TEST_CLASS(TestDeviceIdService)
#include "tst_device_id_service.moc"
