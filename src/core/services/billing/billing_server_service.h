#pragma once

#include <QCoroTask>

// The local HTTP server of the time-billing displays. Once started it runs
// until the application ends; there is no stop. Until the display server
// is built, start() only records the request and reports that nothing runs.
class BillingServerService
{
public:
    BillingServerService() = delete;

    // True when the server runs (at once when it already does).
    static QCoro::Task<bool> start();
    static bool isRunning();
    // How often start() was called; for tests of the callers.
    static int startRequests();
    static void resetForTesting();
};
