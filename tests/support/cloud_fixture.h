#pragma once

#include "config/preferences.h"
#include "support/memory_secret_store.h"
#include "support/stand_in_cloud.h"

#include <QTemporaryDir>

#include <memory>

class DeviceIdService;

// Everything a cloud test needs, fresh per test: own preferences file, a
// secret store in memory, a fixed device id, the stand-in cloud as base
// address, and the cloud client's shared state reset.
class CloudFixture
{
public:
    static constexpr const char *kDeviceId = "win_TESTTILL_4096mb";

    CloudFixture();
    ~CloudFixture();
    CloudFixture(const CloudFixture &) = delete;
    CloudFixture &operator=(const CloudFixture &) = delete;

    bool isReady() const { return m_ready; }
    StandInCloud &cloud() { return *m_cloud; }
    MemorySecretStore &secrets() { return m_secrets; }
    Preferences &preferences() { return *m_preferences; }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Signs in with `token` (through the client, so the cache is set too).
    void signIn(const QString &token);

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<DeviceIdService> m_deviceIds;
    MemorySecretStore m_secrets;
    std::unique_ptr<StandInCloud> m_cloud;
    bool m_ready = false;
};
