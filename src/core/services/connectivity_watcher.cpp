/*
 * Keeps one online flag, set from the platform's first reading and then by its change signal, and
 * announces it when it flips. With no platform source the flag keeps its starting value until
 * setOnline() is called.
 */
#include "services/connectivity_watcher.h"

#include "utils/log.h"

#include <QNetworkInformation>

namespace {

bool reachable(QNetworkInformation::Reachability reachability)
{
    // An unknown state counts as reachable, as does a merely local network.
    return reachability != QNetworkInformation::Reachability::Disconnected;
}

} // namespace

ConnectivityWatcher::ConnectivityWatcher(bool followPlatform, QObject *parent) : QObject(parent)
{
    if (!followPlatform)
        return;
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)
        || !QNetworkInformation::instance()) {
        QIV_DEBUG("Connectivity") << "No network status backend; counting the till as online";
        return;
    }
    QNetworkInformation *info = QNetworkInformation::instance();
    // Set directly, without a signal, since nobody can be connected to this object while it is
    // being constructed.
    m_online = reachable(info->reachability());
    connect(info, &QNetworkInformation::reachabilityChanged, this,
        [this](QNetworkInformation::Reachability reachability) { setOnline(reachable(reachability)); });
}

void ConnectivityWatcher::setOnline(bool online)
{
    if (m_online == online)
        return;
    m_online = online;
    Q_EMIT onlineChanged(online);
}
