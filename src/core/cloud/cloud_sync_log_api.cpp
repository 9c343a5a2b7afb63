/*
 * Fetches one page of the cloud's sync log, starting after a given id or time. `pullSyncLogs`
 * requires a token, builds the path, and lets `syncLogPageOf` check the answer before it becomes a
 * `Page`. Problems on the way are logged where there is something to report and come back as a
 * page marked `failed`, so callers must look at that flag before taking a page without entries as
 * the end of the log.
 */
#include "cloud/cloud_sync_log_api.h"

#include "cloud/cloud_client.h"
#include "utils/log.h"

#include <QUrl>

namespace {

CloudSyncLogApi::Page failedSyncLogPage()
{
    CloudSyncLogApi::Page page;
    page.failed = true;
    return page;
}

// Members that are absent or null keep the defaults of `Page`, but one of the wrong type refuses
// the whole page.
Result<CloudSyncLogApi::Page> syncLogPageOf(const QByteArray &body)
{
    Result<OrderedJson> parsed = JsonUtil::parse(body);
    if (!parsed)
        return parsed.error();
    const OrderedJson &answer = *parsed;
    if (!answer.is_object())
        return Error { QStringLiteral("answer is not a JSON object") };
    CloudSyncLogApi::Page page;
    if (const auto logs = answer.find("sync_logs"); logs != answer.end() && !logs->is_null()) {
        if (!logs->is_array())
            return Error { QStringLiteral("sync_logs is not a list") };
        // All entries are checked before the list is taken over, so one stray text among three
        // entries yields an error and not a page of two.
        for (const OrderedJson &entry : *logs) {
            if (!entry.is_object())
                return Error { QStringLiteral("sync_logs holds an entry that is not an object") };
        }
        page.logs = *logs;
    }
    if (const auto lastId = answer.find("last_id"); lastId != answer.end() && !lastId->is_null()) {
        // A number with a fraction part or a quoted one is refused, as this value is the position
        // in the log and must not be rounded or guessed.
        if (!lastId->is_number_integer())
            return Error { QStringLiteral("last_id is not an integer") };
        page.lastId = lastId->get<qint64>();
    }
    if (const auto hasMore = answer.find("has_more"); hasMore != answer.end() && !hasMore->is_null()) {
        if (!hasMore->is_boolean())
            return Error { QStringLiteral("has_more is not a boolean") };
        page.hasMore = hasMore->get<bool>();
    }
    return page;
}

} // namespace

CloudSyncLogApi::CloudSyncLogApi(CloudClient &client) : m_client(client)
{ }

QCoro::Task<CloudSyncLogApi::Page> CloudSyncLogApi::pullSyncLogs(
    std::optional<qint64> afterId, std::optional<QString> afterTime)
{
    const std::optional<QString> token = co_await m_client.getToken();
    if (!token)
        co_return failedSyncLogPage();
    QString path = QStringLiteral("/sync/logs?limit=%1").arg(kPageSize);
    // The id takes precedence over the time. An `afterId` of 0 or less counts as none, so 0
    // together with a time asks by time; with neither, the request carries only the limit.
    if (afterId && *afterId > 0)
        path += QStringLiteral("&after_id=%1").arg(*afterId);
    else if (afterTime && !afterTime->isEmpty())
        path += QStringLiteral("&after=") + QString::fromLatin1(QUrl::toPercentEncoding(*afterTime));

    const ApiResponse response = co_await m_client.get(path, kTimeout);
    if (!response.hasResponse()) {
        QIV_WARN("API") << "pullSyncLogs error: " + response.error;
        co_return failedSyncLogPage();
    }
    if (response.statusCode != 200) {
        QIV_WARN("API") << QStringLiteral("pullSyncLogs HTTP %1").arg(response.statusCode);
        co_return failedSyncLogPage();
    }
    Result<Page> page = syncLogPageOf(response.body);
    if (!page) {
        QIV_WARN("API") << "pullSyncLogs error: " + page.errorMessage();
        co_return failedSyncLogPage();
    }
    QIV_INFO("API") << QStringLiteral("pullSyncLogs: %1 events, lastId=%2, hasMore=%3")
                           .arg(page->logs.size())
                           .arg(page->lastId ? QString::number(*page->lastId) : QStringLiteral("null"))
                           .arg(page->hasMore ? QStringLiteral("true") : QStringLiteral("false"));
    co_return std::move(page).value();
}
