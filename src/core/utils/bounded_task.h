#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

// Waits for a task at most a given time. The task is not stopped when the
// time is up: it goes on in the background and ends on its own, so a slow
// download still lands while the caller has moved on.
class BoundedTask : public QObject
{
    Q_OBJECT

public:
    // Nothing when `task` finished within `limit`; otherwise why not (the
    // time ran out, or the task failed with an exception).
    static QCoro::Task<std::optional<QString>> waitAtMost(QCoro::Task<void> task, std::chrono::milliseconds limit);

Q_SIGNALS:
    void settled();

private:
    BoundedTask() = default;
    static std::shared_ptr<BoundedTask> startWatch(std::chrono::milliseconds limit);
    static QCoro::Task<void> runToEnd(QCoro::Task<void> task, std::shared_ptr<BoundedTask> watch);
    void finish(std::optional<QString> failure);

    QTimer m_limit;
    bool m_settled = false;
    std::optional<QString> m_failure;
};
