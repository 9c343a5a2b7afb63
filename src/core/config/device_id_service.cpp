#include "config/device_id_service.h"

#include "config/preferences.h"
#include "utils/log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSysInfo>
#include <QUuid>

#include <unistd.h>

namespace {

const QString kDeviceIdKey = QStringLiteral("device_id_v3");

} // namespace

DeviceIdService::DeviceIdService(Preferences &preferences, InfoReader reader)
    : m_preferences(preferences), m_reader(std::move(reader))
{
    if (!m_reader)
        m_reader = [profile = preferences.fileName()] { return systemInfo(profile); };
}

Result<DeviceInfo> DeviceIdService::systemInfo(const QString &profileFile)
{
    DeviceInfo info;
    const QString machine = QString::fromLatin1(QSysInfo::machineUniqueId());
    info.computerName = QSysInfo::machineHostName();
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages > 0 && pageSize > 0)
        info.memoryMb = qint64(pages) * pageSize / (1024 * 1024);
    const QString computer = machine.isEmpty() ? info.computerName : machine;
    if (computer.isEmpty())
        return Result<DeviceInfo>::failure(QStringLiteral("neither machine id nor host name is available"));
    // The computer's id alone would give every profile on it one id, and a
    // second till beside the first would take the first's sales for its own
    // wherever figures are kept per device. 32 hex digits, as a machine id.
    const QString profile = QDir::cleanPath(QFileInfo(profileFile).absoluteFilePath());
    info.machineId = QString::fromLatin1(
        QCryptographicHash::hash((computer + u'\n' + profile).toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
    return info;
}

// Runs without a suspension point between reading the preference and
// storing the new id, so calls that overlap on the UI thread cannot make two
// different ids: the first one to run stores it, the others read it.
QCoro::Task<QString> DeviceIdService::getDeviceId()
{
    // A copy: QCoro's co_return moves from the lvalue it is handed.
    const QString id = deviceIdNow();
    co_return QString(id);
}

QString DeviceIdService::deviceIdNow()
{
    if (m_memo)
        return *m_memo;
    const QString stored = m_preferences.getString(kDeviceIdKey, QString());
    if (!stored.isEmpty()) {
        m_memo = stored;
        return stored;
    }
    const QString generated = generateDeviceId();
    m_memo = generated;
    m_preferences.setString(kDeviceIdKey, generated);
    return generated;
}

QString DeviceIdService::generateDeviceId()
{
    // The machine-based forms keep the "win_" prefix on every platform: ids
    // already stored on tills and known to the cloud have this shape.
    const QString fallback = QStringLiteral("device_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const Result<DeviceInfo> info = m_reader ? m_reader() : Result<DeviceInfo>::failure(QStringLiteral("no reader"));
    if (!info) {
        QIV_DEBUG("DeviceId") << "Error generating hardware ID: " + info.errorMessage();
        return fallback;
    }
    if (!info->machineId.isEmpty() && info->machineId != QLatin1String("unknown"))
        return QStringLiteral("win_") + info->machineId;
    return QStringLiteral("win_%1_%2mb").arg(info->computerName).arg(info->memoryMb);
}

QString DeviceIdService::shortIdOf(const QString &deviceId)
{
    const QStringList parts = deviceId.split(u'_');
    QString tail;
    if (parts.size() > 1) {
        tail = parts.last();
        if (tail.size() > 5)
            tail = tail.right(5);
    } else {
        tail = deviceId;
        if (tail.size() > 4)
            tail = tail.right(4);
    }
    return tail.toUpper();
}

QCoro::Task<QString> DeviceIdService::getShortDeviceId()
{
    const QString id = co_await getDeviceId();
    co_return shortIdOf(id);
}

QCoro::Task<QString> DeviceIdService::getDefaultFriendlyName()
{
    const Result<DeviceInfo> info = m_reader ? m_reader() : Result<DeviceInfo>::failure(QStringLiteral("no reader"));
    if (!info || info->computerName.isEmpty())
        co_return QStringLiteral("Perangkat Baru");
    co_return info->computerName;
}
