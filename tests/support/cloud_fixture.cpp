#include "support/cloud_fixture.h"

#include "cloud/cloud_client.h"
#include "cloud/table_guard.h"
#include "config/device_id_service.h"
#include "config/preferences.h"
#include "store/database/local_database.h"

#include <QCoroTask>

CloudFixture::CloudFixture() : CloudFixture(Options {})
{ }

CloudFixture::CloudFixture(Options options)
{
    m_preferences = options.preferences;
    if (!m_preferences) {
        m_ownPreferences = std::make_unique<Preferences>(m_dir.filePath(QStringLiteral("preferences.ini")));
        m_preferences = m_ownPreferences.get();
        m_preferences->setString(QStringLiteral("device_id_v3"), QString::fromLatin1(kDeviceId));
    }
    // The hardware lookup fails on purpose, so no test depends on the machine it runs on.
    m_deviceIds = std::make_unique<DeviceIdService>(
        *m_preferences, [] { return Result<DeviceInfo>::failure(QStringLiteral("no hardware in tests")); });
    m_database = options.database;
    if (!m_database) {
        m_ownDatabase = std::make_unique<LocalDatabase>(m_dir.filePath(QStringLiteral("cloud_fixture.db")));
        m_database = m_ownDatabase.get();
    }
    m_stores = std::make_unique<DatabaseStores>(*m_database);
    m_tableGuard = std::make_unique<TableGuard>();
    m_client = std::make_unique<CloudClient>(
        *m_preferences, *m_deviceIds, m_secrets, m_knownSecrets, nullptr, std::move(options.extraHeaders));
    m_api = std::make_unique<ApiSyncService>(
        *m_client, *m_database, m_stores->cloud(), *m_tableGuard, std::move(options.hooks));
    m_cloud = std::make_unique<StandInCloud>();
    // Failure is only noted here; a test has to ask isReady() before relying on the server.
    m_ready = m_dir.isValid() && m_cloud->start();
    QCoro::waitFor(m_client->saveBaseUrl(m_cloud->baseUrl()));
}

CloudFixture::~CloudFixture()
{
    // Members are destroyed in reverse order of declaration, which would end the server before its
    // client. Resetting here ends the facade first, then the client it refers to, while the server
    // still exists.
    m_api.reset();
    m_client.reset();
}

void CloudFixture::signIn(const QString &token)
{
    QCoro::waitFor(m_client->saveToken(token));
}
