#pragma once

#include <QObject>

// Broadcasts of one cloud client; it lives as long as that client.
class ApiSyncEvents : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

Q_SIGNALS:
    // One emission per HTTP 401 answer on the common request paths; the
    // token stays stored, the listener decides what to do.
    void sessionExpired();
};
