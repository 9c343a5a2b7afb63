#include "providers/sync_progress_notifier.h"

SyncProgressNotifier &SyncProgressNotifier::instance()
{
    static SyncProgressNotifier notifier;
    return notifier;
}

void SyncProgressNotifier::setValue(const SyncProgressState &value)
{
    m_value = value;
    Q_EMIT changed();
}
