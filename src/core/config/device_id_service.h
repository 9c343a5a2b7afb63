#pragma once

#include "utils/result.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

class Preferences;

// What the machine says about itself; the source of the device id.
struct DeviceInfo
{
    QString machineId;
    QString computerName;
    qint64 memoryMb = 0;
};

// The till's stable identity: derived once from the machine, stored under
// "device_id_v3" and read from there ever after, so the cloud and stored
// sales keep recognising the till across restarts and database wipes.
class DeviceIdService
{
public:
    using InfoReader = std::function<Result<DeviceInfo>()>;

    // The id is kept in `preferences`; `reader` answers the machine facts
    // (tests pass their own; none: this computer's, as the till profile that
    // keeps `preferences` sees it).
    explicit DeviceIdService(Preferences &preferences, InfoReader reader = {});

    QCoro::Task<QString> getDeviceId();
    // The same id without waiting, for a caller that cannot await (the
    // database upgrade while the file opens).
    QString deviceIdNow();
    // Upper case, at most 5 characters (4 when the id has no "_"); the device
    // part of locally made order numbers.
    QCoro::Task<QString> getShortDeviceId();
    QCoro::Task<QString> getDefaultFriendlyName();

    static QString shortIdOf(const QString &deviceId);
    // The host name and installed memory of this computer, and as its
    // machine id one of the till profile whose preferences file is
    // `profileFile`: the computer's own id (its host name when it has none)
    // joined with the profile's place and hashed. Two profiles on one
    // computer are two tills to the cloud, each with sales of its own.
    static Result<DeviceInfo> systemInfo(const QString &profileFile);

private:
    QString generateDeviceId();

    Preferences &m_preferences;
    InfoReader m_reader;
    std::optional<QString> m_memo;
};
