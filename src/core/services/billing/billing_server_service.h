#pragma once

#include <QCoroTask>

// The local HTTP server of the time-billing displays. Once started it runs
// until the application ends; there is no stop. Until the display server
// is built, start() only records the request and reports that nothing runs.
class BillingServerService
{
public:
    // True when the server runs (at once when it already does).
    QCoro::Task<bool> start();
    bool isRunning() const;
    // How often start() was called; for tests of the callers.
    int startRequests() const;
    void resetForTesting();

private:
    bool m_running = false;
    int m_startRequests = 0;
};
