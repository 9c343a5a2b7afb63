#include "services/billing/billing_server_service.h"

#include "utils/log.h"

namespace {
bool g_running = false;
int g_startRequests = 0;
} // namespace

QCoro::Task<bool> BillingServerService::start()
{
    ++g_startRequests;
    if (g_running)
        co_return true;
    QIV_INFO("BillingServer") << "Gagal start server: display server not available in this build";
    co_return false;
}

bool BillingServerService::isRunning()
{
    return g_running;
}

int BillingServerService::startRequests()
{
    return g_startRequests;
}

void BillingServerService::resetForTesting()
{
    g_startRequests = 0;
}
