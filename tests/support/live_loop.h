#pragma once

#include <chrono>
#include <functional>

// Runs `action` from inside a running event loop, as a person's tap reaches
// a till, and keeps that loop running until `done` holds or `limit` passes;
// answers `done()`. QTest's waits process events from outside any loop,
// where Qt holds back the deletions a dialog queues on closing: a real loop
// runs them at once, before the calls queued after them.
namespace LiveLoop {

bool run(const std::function<void()> &action, const std::function<bool()> &done,
    std::chrono::milliseconds limit = std::chrono::milliseconds(10000));

} // namespace LiveLoop
