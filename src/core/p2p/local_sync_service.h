#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

// The till's side of LAN peer sync as the order engine sees it. While peer
// sync is off every event is dropped; when the peer-sync engine starts it
// installs a recorder, which stores the event with the next local sequence
// number and sends it on (master to clients, client to master).
class LocalSyncService : public QObject
{
    Q_OBJECT

public:
    // Records and forwards one event. It may fail; emitEvent logs the failure.
    using Recorder = std::function<QCoro::Task<bool>(QString eventType, QVariantMap payload)>;

    explicit LocalSyncService(QObject *parent = nullptr);

    bool isActive() const { return static_cast<bool>(m_recorder); }
    // An empty recorder turns peer sync off again.
    void setRecorder(Recorder recorder);

    // Never fails to its caller: an order must go on whatever the LAN does.
    QCoro::Task<void> emitEvent(QString eventType, QVariantMap payload);

private:
    Recorder m_recorder;
};
