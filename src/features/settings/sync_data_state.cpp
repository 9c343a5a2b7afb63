/*
 * Runs a manual sync and loads the device labels as detached coroutines that outlive any page, and
 * announces results through changed() and noticeReady(). Both coroutines are static and hold a
 * QPointer, which they test after each wait, so deleting the state in the middle of a run is
 * allowed.
 */
#include "features/settings/sync_data_state.h"

#include "config/app_build.h"
#include "utils/log.h"

#include <QPointer>

#include <exception>

SyncDataState::SyncDataState(Collaborators with, QObject *parent) : QObject(parent), m_with(std::move(with))
{ }

void SyncDataState::startSync()
{
    // Nothing in this class clears isSyncing; after this point m_progress changes only through the
    // apply callback in runOf.
    if (m_progress.isSyncing || !m_with.steps)
        return;
    // Marked at once so a second press before the run's first step is ignored.
    m_progress.isSyncing = true;
    emit changed();
    runOf(QPointer<SyncDataState>(this), m_with.steps());
}

QCoro::Task<void> SyncDataState::runOf(QPointer<SyncDataState> self, ManualSync::Steps steps)
{
    // The false result tells the run that its state is gone and the change was not made.
    const ManualSync::Apply apply = [self](const std::function<void(ManualSync::Progress &)> &change) {
        if (!self)
            return false;
        change(self->m_progress);
        emit self->changed();
        return true;
    };
    const std::optional<ManualSync::Notice> notice = co_await ManualSync::run(std::move(steps), apply);
    if (notice && self)
        emit self->noticeReady(notice->success, notice->text, notice->durationMs);
}

void SyncDataState::loadDeviceInfo()
{
    if (m_deviceInfoLoaded)
        return;
    // Set before the load starts, so it means asked for, not arrived: the labels can still read
    // "-".
    m_deviceInfoLoaded = true;
    // The coroutine takes its own copy of the collaborators, which stays valid if this object is
    // deleted during the wait.
    loadDeviceInfoOf(QPointer<SyncDataState>(this), m_with);
}

QCoro::Task<void> SyncDataState::loadDeviceInfoOf(QPointer<SyncDataState> self, Collaborators with)
{
    try {
        if (!with.deviceId || !with.appVersion)
            co_return;
        const QString deviceId = co_await with.deviceId();
        const QString version = AppBuild::versionWithBuild(with.appVersion());
        if (!self)
            co_return;
        self->m_deviceIdLabel = deviceId;
        self->m_appVersionLabel = version;
        emit self->changed();
    } catch (const std::exception &error) {
        QIV_DEBUG("Settings") << QStringLiteral("device info: ") + QString::fromUtf8(error.what());
    }
}
