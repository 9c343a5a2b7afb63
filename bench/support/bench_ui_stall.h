#pragma once

// The longest time the UI thread could not answer the operator: a 0 ms
// timer runs at every turn of the event loop, and the longest gap between
// two turns is the longest stall.
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <functional>

// Turns the event loop until `done` has held for `settle` nanoseconds (or
// `giveUp` nanoseconds of `clock` have passed); returns the longest gap
// between turns, counted from `clock`'s start, or -1 when `done` never came.
inline qint64 longestGapUntil(
    const QElapsedTimer &clock, const std::function<bool()> &done, qint64 settle, qint64 giveUp = 60'000'000'000)
{
    QEventLoop loop;
    QTimer turn;
    turn.setInterval(0);
    qint64 last = 0;
    qint64 longest = 0;
    qint64 doneAt = -1;
    bool timedOut = false;
    QObject::connect(&turn, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
        if (doneAt < 0 && done())
            doneAt = now;
        if (doneAt >= 0 && now - doneAt >= settle) {
            loop.quit();
        } else if (now > giveUp) {
            timedOut = true;
            loop.quit();
        }
    });
    turn.start();
    loop.exec();
    return timedOut ? -1 : longest;
}
