/*
 * Hands out one token per call, first refilling the bucket if a full window has passed since the
 * last refill.
 */
#include "cloud/rate_limiter.h"

#include "utils/clock.h"

RateLimiter::RateLimiter() : m_lastRefill(Clock::now())
{ }

void RateLimiter::refillIfNeeded()
{
    const QDateTime now = Clock::now();
    if (m_lastRefill.msecsTo(now) >= kRefillAfterMs) {
        m_tokens = m_capacity;
        // The new window starts at this call, not when the old one ran out.
        m_lastRefill = now;
    }
}

bool RateLimiter::tryConsume()
{
    refillIfNeeded();
    if (m_tokens < 1)
        return false;
    --m_tokens;
    return true;
}
