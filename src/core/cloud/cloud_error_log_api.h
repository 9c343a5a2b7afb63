#pragma once

#include "cloud/api_response.h"
#include "store/sync/error_log_store.h"

#include <QCoroTask>

#include <chrono>
#include <optional>

class CloudClient;

// Delivers one of the till's error entries to the cloud's error log.
class CloudErrorLogApi
{
public:
    // Short: an error report must never hold up the work that caused it.
    static constexpr std::chrono::milliseconds kUploadTimeout { 8000 };

    explicit CloudErrorLogApi(CloudClient &client);

    // The cloud's answer, or nullopt when no one is signed in (nothing is
    // sent then).
    QCoro::Task<std::optional<ApiResponse>> uploadErrorLog(ErrorLogStore::Entry entry);

private:
    CloudClient &m_client;
};
