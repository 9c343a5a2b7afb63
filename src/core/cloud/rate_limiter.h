#pragma once

#include <QDateTime>

// Token bucket that keeps periodic cycles from hammering the cloud. The
// bucket is refilled all at once after a full window, never gradually, so a
// burst of charged cycles is cut off until the window has passed.
class RateLimiter
{
public:
    static constexpr int kCapacity = 150;
    static constexpr qint64 kRefillAfterMs = 60000;

    RateLimiter();

    // Takes one token if there is one.
    bool tryConsume();
    int tokens() const { return m_tokens; }

private:
    void refillIfNeeded();

    int m_capacity = kCapacity;
    int m_tokens = kCapacity;
    QDateTime m_lastRefill;
};
