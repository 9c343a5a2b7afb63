#include "support/cloud_fixture.h"

#include "config/app_environment.h"
#include "config/preferences.h"
#include "services/device_id_service.h"
#include "services/sync/api_sync_service.h"

#include <QCoroTask>

CloudFixture::CloudFixture()
{
    ApiSyncService::resetForTesting();
    AppEnvironment::setExtraHeadersForTesting({});
    m_preferences = std::make_unique<Preferences>(m_dir.filePath(QStringLiteral("preferences.ini")));
    Preferences::setInstanceForTesting(m_preferences.get());
    m_preferences->setString(QStringLiteral("device_id_v3"), QString::fromLatin1(kDeviceId));
    m_deviceIds = std::make_unique<DeviceIdService>(
        [] { return Result<DeviceInfo>::failure(QStringLiteral("no hardware in tests")); });
    DeviceIdService::setInstanceForTesting(m_deviceIds.get());
    ApiSyncService::setSecretStoreForTesting(&m_secrets);
    m_cloud = std::make_unique<StandInCloud>();
    m_ready = m_dir.isValid() && m_cloud->start();
    QCoro::waitFor(ApiSyncService::saveBaseUrl(m_cloud->baseUrl()));
}

CloudFixture::~CloudFixture()
{
    ApiSyncService::resetForTesting();
    AppEnvironment::setExtraHeadersForTesting({});
    DeviceIdService::setInstanceForTesting(nullptr);
    Preferences::setInstanceForTesting(nullptr);
}

void CloudFixture::signIn(const QString &token)
{
    QCoro::waitFor(ApiSyncService::saveToken(token));
}
