// The sync engine's side of the realtime channel: connecting it while the
// engine runs, and routing what it announces.
#include "sync/sync_manager_service.h"

#include "cloud/api_sync_service.h"
#include "cloud/cloud_client.h"
#include "config/preferences.h"
#include "realtime/reverb_service.h"
#include "utils/log.h"

#include <exception>

SyncManagerService::SyncManagerService(
    LocalDatabase &database, Stores stores, ApiSyncService &cloud, ReverbService &realtime, QObject *parent)
    : SyncManagerService(database, stores, cloud, parent)
{
    // Kept as a pointer because the other constructor leaves it null; the methods here test it
    // before use.
    m_realtime = &realtime;
}

bool SyncManagerService::isRealtimeConnected() const
{
    return m_realtime && m_realtime->isConnected();
}

void SyncManagerService::connectReverb()
{
    if (!m_realtime)
        return;
    // Subscribed once however often this is called, since a second connection would run the
    // handler twice for each event. It comes before the channel is opened, so the first events
    // already find their handler.
    if (!m_realtimeSubscription)
        m_realtimeSubscription
            = connect(m_realtime, &ReverbService::onDataChanged, this, &SyncManagerService::onRealtimeEvent);
    // Without an outlet there is no channel; the menu-version poll stands in.
    const std::optional<QString> outlet = m_cloud.client().preferences().getString(PreferenceKeys::SelectedOutletId);
    if (outlet && !outlet->isEmpty())
        m_realtime->connect(*outlet);
}

void SyncManagerService::disconnectReverb()
{
    if (m_realtimeSubscription)
        disconnect(m_realtimeSubscription);
    // Emptied so that the next connectReverb() subscribes again.
    m_realtimeSubscription = {};
    if (m_realtime)
        m_realtime->disconnect();
}

void SyncManagerService::pullForRealtime()
{
    ++m_realtimePullRequests;
    triggerPullNow();
}

void SyncManagerService::onRealtimeEvent(const RealtimeEvent &event)
{
    if (!m_started)
        return;
    const QString type = event.type.isEmpty() ? QStringLiteral("data") : event.type;
    // The time must be cleared before the pull below starts, because that cycle reads it to decide
    // whether the staff lists are due.
    if (type == QLatin1String("commission") || type == QLatin1String("employee") || type == QLatin1String("reconnect"))
        clearLastStaffPullTime();
    // An order event without a payload has nothing to apply and falls through to the pull.
    if (type == QLatin1String("order") && event.payload) {
        applyOrderEvent(*event.payload);
        return;
    }
    pullForRealtime();
}

QCoro::Task<void> SyncManagerService::applyOrderEvent(OrderedJson payload)
{
    return applyOrderEventOf(QPointer<SyncManagerService>(this), m_cloud, std::move(payload));
}

QCoro::Task<void> SyncManagerService::applyOrderEventOf(
    QPointer<SyncManagerService> self, ApiSyncService &cloud, OrderedJson payload)
{
    // An empty text means success; both a returned error and a thrown one end up here and lead to
    // the same fallback.
    QString failure;
    // Channel data is outside data: anything but an object goes the long way.
    if (!payload.is_object()) {
        failure = QStringLiteral("order payload is not a JSON object");
    } else {
        try {
            const Result<void> applied = co_await cloud.applyActiveOrderEvent(std::move(payload));
            if (!applied)
                failure = applied.errorMessage();
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
    }
    if (!self)
        co_return;
    if (failure.isEmpty()) {
        // The order is already in place, so the screens are only told to reload and no pull is
        // started.
        self->notifyLocalChange();
        co_return;
    }
    QIV_WARN("Sync") << "_applyOrderEvent error: " + failure + " — fallback ke pull";
    self->pullForRealtime();
}
