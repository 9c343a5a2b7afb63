/*
 * Counts each start request before looking at the running flag, so a call for a running server
 * counts too; the test reset clears only the count.
 */
#include "services/billing/billing_server_service.h"

#include "utils/log.h"

QCoro::Task<bool> BillingServerService::start()
{
    ++m_startRequests;
    if (m_running)
        co_return true;
    QIV_INFO("BillingServer") << "Gagal start server: display server not available in this build";
    co_return false;
}

bool BillingServerService::isRunning() const
{
    return m_running;
}

int BillingServerService::startRequests() const
{
    return m_startRequests;
}

void BillingServerService::resetForTesting()
{
    m_startRequests = 0;
}
