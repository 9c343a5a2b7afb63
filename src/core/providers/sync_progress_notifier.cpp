/*
 * Stores the new progress before signalling, so listeners read the current value.
 */
#include "providers/sync_progress_notifier.h"

void SyncProgressNotifier::setValue(const SyncProgressState &value)
{
    m_value = value;
    Q_EMIT changed();
}
