#pragma once

#include "services/settings/manual_sync.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

// What the sync page shows, kept with the settings screen rather than the
// page: a run started there goes on while the operator is elsewhere and its
// results are there on return.
class SyncDataState : public QObject
{
    Q_OBJECT

public:
    struct Collaborators
    {
        // The services of one run, asked for when it starts.
        std::function<ManualSync::Steps()> steps;
        std::function<QCoro::Task<QString>()> deviceId;
        // "1.4.2" without the build number.
        std::function<QString()> appVersion;
    };

    explicit SyncDataState(Collaborators with, QObject *parent = nullptr);

    const ManualSync::Progress &progress() const { return m_progress; }
    QString deviceIdLabel() const { return m_deviceIdLabel; }
    QString appVersionLabel() const { return m_appVersionLabel; }
    bool deviceInfoLoaded() const { return m_deviceInfoLoaded; }

    // Does nothing while a run is going.
    void startSync();
    // Once per state: a failed load is not tried again.
    void loadDeviceInfo();

Q_SIGNALS:
    void changed();
    // The closing notice of a run; durationMs 0 is the standard time.
    void noticeReady(bool success, const QString &text, int durationMs);

private:
    static QCoro::Task<void> runOf(QPointer<SyncDataState> self, ManualSync::Steps steps);
    static QCoro::Task<void> loadDeviceInfoOf(QPointer<SyncDataState> self, Collaborators with);

    Collaborators m_with;
    ManualSync::Progress m_progress;
    QString m_deviceIdLabel = QStringLiteral("-");
    QString m_appVersionLabel = QStringLiteral("-");
    bool m_deviceInfoLoaded = false;
};
