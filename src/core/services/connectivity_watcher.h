#pragma once

#include <QObject>

// Whether the till has a network connection, for the shell and its header.
// Without a platform backend (no network manager on the bus) the till
// counts as online and the sync timers find out the rest.
class ConnectivityWatcher : public QObject
{
    Q_OBJECT

public:
    // `followPlatform` false leaves the state to setOnline(), for tests.
    explicit ConnectivityWatcher(bool followPlatform = true, QObject *parent = nullptr);

    bool isOnline() const { return m_online; }
    // Announces only real changes.
    void setOnline(bool online);

Q_SIGNALS:
    void onlineChanged(bool online);

private:
    bool m_online = true;
};
