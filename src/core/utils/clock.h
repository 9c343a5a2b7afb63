#pragma once

#include <QDateTime>

#include <functional>

// The one source of "now" for every rule that depends on the time of day
// (business day, retention, back-off). Tests fix it; production never does.
class Clock
{
public:
    static QDateTime now();
    static QDateTime nowUtc();
    static qint64 currentMSecsSinceEpoch();

    // Test seam: freeze "now" at a local time, move it, or hand back control.
    static void setFixed(const QDateTime &localNow);
    static void advance(qint64 milliseconds);
    static void reset();
};
