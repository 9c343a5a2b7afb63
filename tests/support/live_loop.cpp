/*
 * Queues the action on a local event loop, polls the condition every 5 ms, and quits once it holds
 * or the time limit passes.
 */
#include "support/live_loop.h"

#include <QEventLoop>
#include <QTimer>

namespace LiveLoop {

bool run(const std::function<void()> &action, const std::function<bool()> &done, std::chrono::milliseconds limit)
{
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&action] { action(); });
    QTimer check;
    check.setInterval(5);
    QObject::connect(&check, &QTimer::timeout, &loop, [&loop, &done] {
        if (done())
            loop.quit();
    });
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);
    check.start();
    giveUp.start(limit);
    loop.exec();
    // Asked again because the loop may have ended on the limit.
    return done();
}

} // namespace LiveLoop
