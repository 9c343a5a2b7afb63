#pragma once

#include "utils/json_util.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

class CloudClient;

// The cloud's change log of the outlet, read one page after a cursor.
class CloudSyncLogApi
{
public:
    static constexpr std::chrono::milliseconds kTimeout { 15000 };
    static constexpr int kPageSize = 200;

    struct Page
    {
        OrderedJson logs = OrderedJson::array(); // each element an object
        std::optional<qint64> lastId;
        bool hasMore = false;
        // True unless the cloud answered 200 with a readable page. The page
        // is then empty, as for a page without entries, but a time cursor
        // must not move past the changes made while the cloud was away.
        bool failed = false;
    };

    explicit CloudSyncLogApi(CloudClient &client);

    // `after_id` when `afterId` is above 0, else `after` when a time is given.
    QCoro::Task<Page> pullSyncLogs(std::optional<qint64> afterId, std::optional<QString> afterTime);

private:
    CloudClient &m_client;
};
