/*
 * Prepares a till's folders before the till is started, by writing its server address, token and
 * printer through the till's own storage classes. Each writing method creates the folders it
 * needs, builds its objects for that one call and returns whether it succeeded; only the home path
 * is kept between calls.
 */
#include "support/till_profile.h"

#include "cloud/cloud_client.h"
#include "cloud/known_secrets.h"
#include "config/device_id_service.h"
#include "config/preferences.h"
#include "config/system_secret_store.h"
#include "printing/multi_printer_manager.h"
#include "printing/outlet_info.h"
#include "store/database/local_database.h"
#include "support/memory_secret_store.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QSaveFile>

TillProfile::TillProfile(const QString &home) : m_home(home)
{ }

// The organisation and application names are those AppPaths gives the till.
QString TillProfile::dataFolder() const
{
    return m_home + QStringLiteral("/share/qiv/qivpos");
}

QString TillProfile::preferencesFile() const
{
    return m_home + QStringLiteral("/config/qiv/qivpos/preferences.ini");
}

bool TillProfile::presetServer(const QString &address) const
{
    if (!QDir().mkpath(QFileInfo(preferencesFile()).absolutePath()))
        return false;
    Preferences preferences(preferencesFile());
    DeviceIdService deviceIds(preferences);
    MemorySecretStore secrets;
    KnownSecrets knownSecrets;
    CloudClient client(preferences, deviceIds, secrets, knownSecrets);
    QCoro::waitFor(client.saveBaseUrl(address));
    preferences.sync();
    // Judged by the key being present, not by its text equalling `address`, which the client may
    // have normalized.
    return preferences.getString(QStringLiteral("api_base_url")).has_value();
}

bool TillProfile::storeToken(const QString &token) const
{
    if (!QDir().mkpath(dataFolder()))
        return false;
    const SystemSecretStore store(QStringLiteral("qivpos"), dataFolder());
    QSaveFile file(store.fallbackPath(QString::fromLatin1(kTokenKey)));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Set before the token is written, so its bytes are not first held in a file with wider
    // permissions.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.write(token.toUtf8());
    // QSaveFile writes to a temporary file and renames it here; if a write failed, this returns
    // false and an earlier token stays as it was.
    return file.commit();
}

bool TillProfile::presetPrinter(const PrinterConfig &printer) const
{
    // Two folders are needed because the database and the preference file live in separate trees.
    if (!QDir().mkpath(dataFolder()) || !QDir().mkpath(QFileInfo(preferencesFile()).absolutePath()))
        return false;
    Preferences preferences(preferencesFile());
    LocalDatabase database(dataFolder() + QStringLiteral("/qiv_pos.db"));
    OutletInfo outlet(database, preferences);
    MultiPrinterManager printers(database, preferences, outlet);
    // Saved only: the till connects when it starts.
    printers.setReconnectInterval(std::chrono::hours(1));
    printers.setQueueInterval(std::chrono::hours(1));
    if (!QCoro::waitFor(printers.initialize()))
        return false;
    const bool saved = QCoro::waitFor(printers.savePrinter(printer)).isOk();
    // The result is kept in `saved` so that the preferences are synced whether or not the save
    // succeeded.
    preferences.sync();
    return saved;
}
