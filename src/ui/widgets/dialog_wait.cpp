#include "ui/widgets/dialog_wait.h"

#include <QCoreApplication>
#include <QDialog>
#include <QPointer>

#include <coroutine>
#include <memory>

namespace {

struct DialogWaitState
{
    bool resumed = false;
    std::optional<int> result;
};

// Resumes the waiting coroutine from the event loop, never from inside the
// dialog's own signal or destructor: what follows may open the next dialog.
// Awaited as a named value with plain members: GCC 12 destroys temporaries
// of a co_await expression twice.
struct DialogWaitAwaiter
{
    QObject *watched = nullptr;
    QDialog *dialog = nullptr; // when its finished() ends the wait
    const std::shared_ptr<DialogWaitState> *state = nullptr;

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> waiting)
    {
        // Shared with the connections, which outlive the wait when the
        // dialog is destroyed after it has finished.
        const std::shared_ptr<DialogWaitState> shared = *state;
        const auto resume = [waiting, shared](std::optional<int> result) {
            if (shared->resumed)
                return;
            shared->resumed = true;
            shared->result = result;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiting] { waiting.resume(); }, Qt::QueuedConnection);
        };
        if (dialog)
            QObject::connect(
                dialog, &QDialog::finished, QCoreApplication::instance(), [resume](int result) { resume(result); });
        QObject::connect(
            watched, &QObject::destroyed, QCoreApplication::instance(), [resume] { resume(std::nullopt); });
    }

    void await_resume() const noexcept { }
};

} // namespace

namespace DialogWait {

QCoro::Task<std::optional<int>> finished(QDialog *dialog)
{
    if (!dialog)
        co_return std::nullopt;
    const QPointer<QDialog> watched(dialog);
    // Deleted here once the awaiter has had its answers, not by Qt before it resumes.
    const bool deletesItself = dialog->testAttribute(Qt::WA_DeleteOnClose);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    const std::shared_ptr<DialogWaitState> state = std::make_shared<DialogWaitState>();
    DialogWaitAwaiter closed { dialog, dialog, &state };
    co_await closed;
    if (deletesItself && watched)
        watched->deleteLater();
    co_return state->result;
}

QCoro::Task<void> destroyed(QObject *object)
{
    if (!object)
        co_return;
    const std::shared_ptr<DialogWaitState> state = std::make_shared<DialogWaitState>();
    DialogWaitAwaiter gone { object, nullptr, &state };
    co_await gone;
}

} // namespace DialogWait
