#pragma once

#include "providers/sync_progress_state.h"

#include <QObject>

// The one app-wide holder of the background download's progress. Only the
// post-login flow writes it; the progress overlay listens to changed().
class SyncProgressNotifier : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    const SyncProgressState &value() const { return m_value; }
    // Notifies on every call, also when the value is unchanged.
    void setValue(const SyncProgressState &value);

Q_SIGNALS:
    void changed();

private:
    SyncProgressState m_value;
};
