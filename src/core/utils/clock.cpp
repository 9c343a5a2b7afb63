/*
 * Answers the time from one optional fixed moment, or from the system clock while none is set. A
 * single mutex guards that moment.
 */
#include "utils/clock.h"

#include <mutex>
#include <optional>

namespace {
std::mutex g_mutex;
std::optional<QDateTime> g_fixed;
} // namespace

QDateTime Clock::now()
{
    std::lock_guard lock(g_mutex);
    return g_fixed ? g_fixed->toLocalTime() : QDateTime::currentDateTime();
}

QDateTime Clock::nowUtc()
{
    std::lock_guard lock(g_mutex);
    return g_fixed ? g_fixed->toUTC() : QDateTime::currentDateTimeUtc();
}

qint64 Clock::currentMSecsSinceEpoch()
{
    std::lock_guard lock(g_mutex);
    return g_fixed ? g_fixed->toMSecsSinceEpoch() : QDateTime::currentMSecsSinceEpoch();
}

void Clock::setFixed(const QDateTime &localNow)
{
    std::lock_guard lock(g_mutex);
    g_fixed = localNow;
}

void Clock::advance(qint64 milliseconds)
{
    std::lock_guard lock(g_mutex);
    // Only a fixed moment can be moved, so setFixed() must come first; otherwise the call does
    // nothing.
    if (g_fixed)
        g_fixed = g_fixed->addMSecs(milliseconds);
}

void Clock::reset()
{
    std::lock_guard lock(g_mutex);
    g_fixed.reset();
}
