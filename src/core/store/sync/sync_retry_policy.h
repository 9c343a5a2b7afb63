#pragma once

#include <QDateTime>
#include <QString>

#include <chrono>

// The retry rules of the upload steps: how long a failing row waits before
// its next try, and when it is given up.
class SyncRetryPolicy
{
public:
    static constexpr int kMaxTries = 5;

    // min(5 × 2^n, 60) seconds for n failed tries.
    static std::chrono::seconds backoffDuration(int failedTries);

    // True when a row with these retry columns may be sent at `now`: it never
    // failed, or its back-off has strictly passed. An unreadable time counts
    // as never failed, so a damaged column cannot hold a row back for ever.
    static bool isDue(int failedTries, const QString &lastRetryAt, const QDateTime &now);

    // Status written after one more failed try of a row that had `failedTries`.
    static QString statusAfterFailure(int failedTries);
};
