/*
 * Races a task against a single-shot timer. Both end in finish(), where the first arrival fixes
 * the outcome that waitAtMost() returns.
 */
#include "utils/bounded_task.h"

#include <QCoroSignal>

#include <exception>

std::shared_ptr<BoundedTask> BoundedTask::startWatch(std::chrono::milliseconds limit)
{
    // Shared with the background runner, which outlives the wait when the time runs out.
    std::shared_ptr<BoundedTask> watch(new BoundedTask);
    BoundedTask *raw = watch.get();
    raw->m_limit.setSingleShot(true);
    raw->m_limit.setInterval(limit);
    // Captures the raw pointer: a shared one, stored in the watch's own timer connection, would
    // keep the watch alive forever.
    connect(&raw->m_limit, &QTimer::timeout, raw,
        [raw, limit] { raw->finish(QStringLiteral("batas waktu %1 ms habis").arg(limit.count())); });
    raw->m_limit.start();
    return watch;
}

QCoro::Task<std::optional<QString>> BoundedTask::waitAtMost(QCoro::Task<void> task, std::chrono::milliseconds limit)
{
    std::shared_ptr<BoundedTask> watch = startWatch(limit);
    runToEnd(std::move(task), watch);
    // A task that ends without suspending has already emitted settled(); awaiting the signal now
    // would miss it.
    if (!watch->m_settled)
        co_await qCoro(watch.get(), &BoundedTask::settled);
    const std::optional<QString> failure = watch->m_failure;
    co_return failure;
}

QCoro::Task<void> BoundedTask::runToEnd(QCoro::Task<void> task, std::shared_ptr<BoundedTask> watch)
{
    std::optional<QString> failure;
    try {
        co_await std::move(task);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = QStringLiteral("kesalahan tak dikenal");
    }
    watch->finish(failure);
}

void BoundedTask::finish(std::optional<QString> failure)
{
    // The later of timer and task must not overwrite the outcome or signal twice.
    if (m_settled)
        return;
    m_settled = true;
    m_failure = std::move(failure);
    m_limit.stop();
    Q_EMIT settled();
}
