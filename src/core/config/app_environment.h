#pragma once

#include <QList>
#include <QPair>
#include <QString>

// Build-time facts about the cloud this till talks to. A build for another
// environment changes these values, not the code that reads them.
class AppEnvironment
{
public:
    using HeaderList = QList<QPair<QString, QString>>;

    static QString environmentName();
    // HTTPS address ending in "/api"; the CMake cache value QIV_DEFAULT_API_BASE_URL.
    static QString defaultApiUrl();
    // Added to every cloud request after X-Outlet-Id and before Authorization.
    static HeaderList extraHeaders();
    // The key the realtime server knows this application by: 20 lower-case
    // letters or digits, the CMake cache value QIV_REALTIME_APP_KEY.
    static QString realtimeAppKey();
    // Four framed lines naming the environment and the start of the default address.
    static void printInfo();
};
