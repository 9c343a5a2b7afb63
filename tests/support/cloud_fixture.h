#pragma once

#include "cloud/api_sync_service.h"
#include "cloud/known_secrets.h"
#include "config/app_environment.h"
#include "config/preferences.h"
#include "support/database_stores.h"
#include "support/memory_secret_store.h"
#include "support/stand_in_cloud.h"

#include <QTemporaryDir>

#include <memory>

class CloudClient;
class DeviceIdService;
class LocalDatabase;
class TableGuard;

// Everything a cloud test needs, fresh per test: own preferences file, a
// secret store in memory, a fixed device id, a database file of its own
// (opened on first use), a table guard, and a cloud client and facade
// pointed at the stand-in cloud.
class CloudFixture
{
public:
    static constexpr const char *kDeviceId = "win_TESTTILL_4096mb";

    struct Options
    {
        // The build's extra request headers the client sends.
        AppEnvironment::HeaderList extraHeaders;
        // What the endpoints call back into; empty by default.
        ApiSyncService::Hooks hooks;
        // A test's own store (ScratchStore) instead of the fixture's files;
        // given preferences are not seeded with the device id.
        Preferences *preferences = nullptr;
        LocalDatabase *database = nullptr;
    };

    // A client over a test's own ScratchStore files.
    static Options over(Preferences *preferences, LocalDatabase *database)
    {
        Options options;
        options.preferences = preferences;
        options.database = database;
        return options;
    }

    CloudFixture();
    explicit CloudFixture(Options options);
    ~CloudFixture();
    CloudFixture(const CloudFixture &) = delete;
    CloudFixture &operator=(const CloudFixture &) = delete;

    bool isReady() const { return m_ready; }
    StandInCloud &cloud() { return *m_cloud; }
    MemorySecretStore &secrets() { return m_secrets; }
    KnownSecrets &knownSecrets() { return m_knownSecrets; }
    Preferences &preferences() { return *m_preferences; }
    DeviceIdService &deviceIds() { return *m_deviceIds; }
    LocalDatabase &database() { return *m_database; }
    // The stores over database(), as the app root builds them.
    DatabaseStores &stores() { return *m_stores; }
    TableGuard &tableGuard() { return *m_tableGuard; }
    CloudClient &client() { return *m_client; }
    ApiSyncService &api() { return *m_api; }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Signs in with `token` (through the client, so the cache is set too).
    void signIn(const QString &token);

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Preferences> m_ownPreferences;
    Preferences *m_preferences = nullptr;
    std::unique_ptr<DeviceIdService> m_deviceIds;
    MemorySecretStore m_secrets;
    KnownSecrets m_knownSecrets;
    std::unique_ptr<LocalDatabase> m_ownDatabase;
    LocalDatabase *m_database = nullptr;
    std::unique_ptr<DatabaseStores> m_stores;
    std::unique_ptr<TableGuard> m_tableGuard;
    std::unique_ptr<CloudClient> m_client;
    std::unique_ptr<ApiSyncService> m_api;
    std::unique_ptr<StandInCloud> m_cloud;
    bool m_ready = false;
};
