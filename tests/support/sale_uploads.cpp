/*
 * Searches the recorded upload requests for one sale's sync_id. Matching items are counted, not
 * requests, so a sale listed twice in one body counts twice; bodies without readable items are
 * skipped.
 */
#include "support/sale_uploads.h"

#include "support/stand_in_cloud.h"
#include "utils/json_util.h"

int SaleUploads::count(const StandInCloud &cloud, const QString &syncId)
{
    int count = 0;
    for (const StandInCloud::Request &request : cloud.requests("POST", "/sync/upload")) {
        const Result<OrderedJson> body = JsonUtil::parse(request.body);
        if (!body || !body->is_object() || !body->contains("items"))
            continue;
        for (const OrderedJson &item : (*body)["items"]) {
            if (item.value("sync_id", std::string()) == syncId.toStdString())
                ++count;
        }
    }
    return count;
}
