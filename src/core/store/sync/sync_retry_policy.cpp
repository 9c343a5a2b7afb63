/*
 * The wait doubles from 5 seconds and stops at a minute, and the fifth failed try turns a pending
 * row into a failed one.
 */
#include "store/sync/sync_retry_policy.h"

#include "utils/iso_time.h"

#include <algorithm>

std::chrono::seconds SyncRetryPolicy::backoffDuration(int failedTries)
{
    // The clamp keeps the shift in range for a damaged count. 3 gives 40 seconds, 4 gives 80 cut
    // to 60.
    const int n = std::clamp(failedTries, 0, 8);
    return std::chrono::seconds(std::min(5 * (1 << n), 60));
}

bool SyncRetryPolicy::isDue(int failedTries, const QString &lastRetryAt, const QDateTime &now)
{
    if (lastRetryAt.isEmpty())
        return true;
    const QDateTime last = IsoTime::parse(lastRetryAt);
    if (!last.isValid())
        return true;
    const qint64 waitMs = qint64(backoffDuration(failedTries).count()) * 1000;
    return last.addMSecs(waitMs) < now;
}

QString SyncRetryPolicy::statusAfterFailure(int failedTries)
{
    return failedTries + 1 < kMaxTries ? QStringLiteral("pending") : QStringLiteral("failed");
}
