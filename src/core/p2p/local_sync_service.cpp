#include "p2p/local_sync_service.h"

#include "utils/log.h"

LocalSyncService::LocalSyncService(QObject *parent) : QObject(parent)
{ }

void LocalSyncService::setRecorder(Recorder recorder)
{
    m_recorder = std::move(recorder);
}

QCoro::Task<void> LocalSyncService::emitEvent(QString eventType, QVariantMap payload)
{
    if (!m_recorder)
        co_return;
    // A copy, so a recorder swapped while this one runs stays alive.
    const Recorder recorder = m_recorder;
    const bool recorded = co_await recorder(eventType, payload);
    if (!recorded)
        QIV_WARN("LocalSyncService") << "emitEvent gagal (diabaikan, tidak boleh ganggu alur order): " << eventType;
}
